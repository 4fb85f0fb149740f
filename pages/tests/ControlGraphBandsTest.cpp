/*
 * Checks the response graph control, which holds up to ten elements and builds for each a set of
 * band identifiers, proxies and values. A test gives the graph a control identifier and a record
 * per element, expands the records into bands, and then binds proxies for online use or attaches a
 * module for offline use. Changes enter through proxy broadcasts, module updates or setters, and
 * GraphBandsView notes which element the graph reports to its views, with 10 standing for all of
 * them. Addresses are the link between these sources and the bands, so many tests depend on which
 * bands share one. The rest covers cloning, listener order, proxy counts and number conversion.
 */
#include "compiler/modules/KDSPComponentEditingAttributes.h"
#include "dsp/KDSPGraphControlInfo.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "pages/KControlButtonComponent.h"
#include "pages/KControlGraphComponent.h"
#include "pages/tests/KGraphTestSupport.h"
#include "pages/tests/KPagesTestModule.h"
#include "proxies/KDSPProxy.h"
#include "proxies/tests/KDSPRecordingProxy.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <set>
#include <vector>

namespace
{
    // The band parameters of the filter modules: gain in tenths of dB within +-15 dB, the rest
    // plain numbers without range of interest.
    const char* const graphBandsModule = R"XML(<DEFINITION ID="9140" NAME="GRAPHEQ0" DESC="Graph bands" DRAG_TYPE="KelvanDSPTreeItem">
      <DSP_PARAMETER ID="1" NAME="Gain" VT="0" DEFAULT="0" D_MIN="-150" D_MAX="150" D_STEP="1" PRECISION="1" UNIT="dB"/>
      <DSP_PARAMETER ID="2" NAME="Frequency" VT="0" DEFAULT="1000" D_MIN="20" D_MAX="20000" D_STEP="1" UNIT="Hz"/>
      <DSP_PARAMETER ID="3" NAME="Bandwidth" VT="0" DEFAULT="10" D_MIN="1" D_MAX="100" D_STEP="1"/>
      <DSP_PARAMETER ID="4" NAME="Slope" VT="0" DEFAULT="0" D_MIN="0" D_MAX="8" D_STEP="1"/>
      <DSP_PARAMETER ID="5" NAME="Angle" VT="0" DEFAULT="0" D_MIN="0" D_MAX="360" D_STEP="1"/>
      <DSP_PARAMETER ID="6" NAME="Bypass" VT="0" DEFAULT="0" D_MIN="0" D_MAX="1" D_STEP="1"/>
      <DSP_PARAMETER ID="7" NAME="Type" VT="0" DEFAULT="0" D_MIN="0" D_MAX="3" D_STEP="1"/>
    </DEFINITION>)XML";

    // Also written as text in the COMPONENT elements of the loading and factory tests, so it has
    // to be changed there too.
    constexpr int graphBandsObjectID = 112010;
    constexpr juce::uint64 graphBandsDevice = 0x0A0B0C0D0E07ull;
    constexpr juce::uint16 graphBandsPermID = 7;
    constexpr juce::uint16 graphBandsModuleID = 5;
    constexpr juce::uint8 graphBandsModuleType = 3;

    // Which band kinds each element has, and its band-count range.
    const std::set<int> graphBandsKinds[] = {
        { 0, 1, 2, 5 }, { 0, 1, 2, 5 }, { 0, 1, 2, 5 }, { 1, 4, 5 }, { 1, 2, 5 },
        { 1, 3, 5, 6 }, { 1, 3, 5, 6 }, { 0, 5 }, { 7, 8, 9, 10 }, { 11 },
    };
    // Indexed by element, like the kinds above and the maximum below. Element 7 takes 10 to 31
    // bands and element 0 takes 1 to 8, while elements 1 to 6 are fixed at one.
    constexpr int graphBandsMinimum[] = { 1, 1, 1, 1, 1, 1, 1, 10, 1, 1 };
    constexpr int graphBandsMaximum[] = { 8, 1, 1, 1, 1, 1, 1, 31, 10, 10 };

    /** The control's own identifier, the model of every band identifier. */
    std::unique_ptr<KDSPKelvanParameterID> graphBandsOwnParameter (int dspType = KDSPKelvanParameterID::kDSPTypeNumeric)
    {
        // Device, perm ID, module type and DSP type set here are expected again in every band
        // identifier, so the values differ from one another where the tests must tell them apart.
        auto identifier = std::make_unique<KDSPKelvanParameterID>();
        identifier->KsetModuleDefinitionName ("GRAPHEQ0");
        identifier->KsetModuleID (1);
        identifier->KsetModuleType (graphBandsModuleType);
        identifier->KsetParameterNumber (1);
        identifier->KsetDevicePhysicalID (graphBandsDevice);
        identifier->KsetDevicePermID (graphBandsPermID);
        identifier->KsetDSPType (dspType);
        // Comes after all setters, so that the key is made from the complete identifier.
        identifier->KupdateParameterKey();
        return identifier;
    }

    // Without the identifier the graph builds no bands at all, which one test relies on. It is
    // added after KobjectInitialize, the same order in which the proxy test gives an initialised
    // graph a new one.
    std::unique_ptr<KControlGraphComponent> graphBandsMake (bool withParameter = true, int dspType = KDSPKelvanParameterID::kDSPTypeNumeric)
    {
        auto graph = std::make_unique<KControlGraphComponent>();
        graph->KsetObjectID (graphBandsObjectID);
        graph->KobjectInitialize();
        if (withParameter)
            graph->KappendDSPParameterID (graphBandsOwnParameter (dspType));
        return graph;
    }

    // The helper is given the base module ID, but the record's module ID depends on the type too:
    // the expansion test finds 5 + type in the bands, for example 12 for type 7.
    std::unique_ptr<KDSPGraphControlInfo> graphBandsRecord (int type, int bands)
    {
        return KPagesTest::KmakeGraphRecord (type, bands, "GRAPHEQ0", graphBandsModuleID);
    }

    // Counts the identifiers, so it tells how many bands were built and not whether their proxies
    // are bound.
    int graphBandsCount (KControlGraphComponent& graph, int element, int kind)
    {
        return graph.KgetBandParameters (element, kind)->parameterIDs.size();
    }

    // The band must exist. The reference belongs to the graph's present bands and should not be
    // kept across a call that rebuilds them, so tests take the address or ask again.
    KDSPParameterID& graphBandsID (KControlGraphComponent& graph, int element, int kind, int band)
    {
        return *graph.KgetBandParameters (element, kind)->parameterIDs[band];
    }

    /** Records what the graph tells its views, in call order, under a name. */
    struct GraphBandsView : KControlGraphComponentListener
    {
        // The journal is held by reference and must outlive the view. Several views can share one
        // journal, which makes the order between them visible.
        GraphBandsView (std::vector<std::pair<int, int>>& journalToFill, int nameToUse) : journal (journalToFill), name (nameToUse) {}
        void KgraphValuesChanged (KControlGraphComponent*, int element) override { journal.push_back ({ name, element }); }

        std::vector<std::pair<int, int>>& journal;
        int name;
    };

    using GraphBandsModule = KPagesTest::KGraphSettingsModule;

    // Gives the module a preset, without which it would hold none when the graph is attached. The
    // assertion leaves just this helper, so a caller would go on with an empty module.
    void graphBandsLoadPreset (KCompilableComponent& module)
    {
        const auto element = KTest::KparseXML (R"(<COMPONENT><PRESET ID="1000"/></COMPONENT>)");
        ASSERT_NE (nullptr, element);
        module.KloadXML (*element);
    }

    class ControlGraphBandsTest : public ::testing::Test
    {
    protected:
        // Runs after the graphs of the test body are destroyed, so their proxies have been given
        // back by then.
        void TearDown() override { KPagesTest::KresetOnlineWorld(); }

        // Built in this order and destroyed in reverse, so the recording proxies go first and the
        // core objects, on which the others are set up, go last.
        KTest::KScopedCoreObjects coreObjects;
        KTest::KLogCapture log { 2 };
        KTest::KScopedDefinition graphDefinition { K_LIBRARY_CONTROL, graphBandsObjectID, "Graph", "Response graph" };
        KTest::KScopedDefinition module { K_LIBRARY_DSP, KTest::KdspModuleDefinition (graphBandsModule) };
        KTest::KScopedDSPRecordingProxies recording;
    };
}

// Each element type builds bands of its own kinds only, up to its maximum, addressed on the
// control's device and the record's module; the FIR elements give every band the same address.
TEST_F (ControlGraphBandsTest, EachGraphTypeExpandsItsKindsUpToItsMaximum)
{
    // The expected bands are the record's number held at the element's maximum: 12 becomes 8, 5
    // becomes 1 for a shelf, and 40 becomes 31.
    const struct
    {
        const char* name;
        int type, recordBands, bands;
    } cases[] = {
        { "peaking equaliser above its maximum", 0, 12, 8 },
        { "peaking equaliser", 0, 3, 3 },
        { "high shelf", 1, 1, 1 },
        { "low shelf asking for five", 2, 5, 1 },
        { "first-order all-pass", 3, 1, 1 },
        { "second-order all-pass", 4, 1, 1 },
        { "high-pass", 5, 1, 1 },
        { "low-pass", 6, 1, 1 },
        { "graphic equaliser", 7, 31, 31 },
        { "graphic equaliser above its maximum", 7, 40, 31 },
        { "designed FIR", 8, 4, 4 },
        { "custom FIR", 9, 1, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The DSP type differs from the helper's default, so the check on the last band shows that
        // it was copied from the control's identifier.
        auto graph = graphBandsMake (true, KDSPKelvanParameterID::kDSPTypeTargetPath);
        // A new graph for each row, with one record in the element of its own type, so that bands
        // in another element can only be a mistake of the expansion.
        graph->KsetGraphElement (c.type, graphBandsRecord (c.type, c.recordBands));
        graph->kexpandDSPParameterBasedOnBand (c.type);

        const auto& kinds = graphBandsKinds[c.type];
        // Goes through all kinds and not just the expected ones, so a kind that does not belong to
        // the element must stay at 0.
        for (int kind = 0; kind < KControlGraphComponent::kNumGraphParameterKinds; ++kind)
            EXPECT_EQ (kinds.count (kind) != 0 ? c.bands : 0, graphBandsCount (*graph, c.type, kind)) << "kind " << kind;

        const bool fir = c.type >= 8;
        // The set holds addresses, not bands. Three peaking bands of four kinds have 12 addresses,
        // but four designed FIR bands of four kinds have just 4, since the bands share them.
        EXPECT_EQ (fir ? kinds.size() : kinds.size() * (size_t) c.bands, graph->KgetBandKeySet (c.type).size());

        // The highest kind and the last band are the sample, as an error in counting would show up
        // there first.
        const int kind = *kinds.rbegin();
        auto& last = dynamic_cast<KDSPKelvanParameterID&> (graphBandsID (*graph, c.type, kind, c.bands - 1));
        EXPECT_EQ (graphBandsDevice, last.KgetDevicePhysicalID());
        EXPECT_EQ (graphBandsPermID, last.KgetDevicePermID());
        EXPECT_EQ (graphBandsModuleID + c.type, last.KgetModuleID());
        EXPECT_EQ (juce::String ("GRAPHEQ0"), last.KgetModuleDefinitionName());
        EXPECT_EQ (graphBandsModuleType, last.KgetModuleType());
        EXPECT_EQ (255, last.KgetChannel());
        // The band's index goes into this field, and that is what makes the addresses differ. FIR
        // bands all keep 0 and therefore share one address.
        EXPECT_EQ (fir ? 0 : c.bands - 1, last.KgetAux());
        EXPECT_EQ (KDSPKelvanParameterID::kDSPTypeTargetPath, last.KgetDSPType());
        EXPECT_EQ (1u, graph->KgetBandKeySet (c.type).count (last.KgetParameterAddress()));

        // The other elements stay empty.
        for (int element = 0; element < KControlGraphComponent::kNumGraphElements; ++element)
        {
            if (element != c.type)
            {
                EXPECT_TRUE (graph->KgetBandKeySet (element).empty());
            }
        }
    }
}

// A kind the record has no number for builds no bands; a record in another type's element
// builds none and is logged; without an identifier of its own the graph builds nothing.
TEST_F (ControlGraphBandsTest, MissingNumbersMismatchedRecordsAndNoParameterBuildNoBands)
{
    auto graph = graphBandsMake();
    auto record = graphBandsRecord (0, 2);
    // Taking away the gain number leaves the other numbers in place: kind 0 builds nothing, while
    // kind 5 still gets both bands.
    record->KsetParameterNumber (KDSPGraphControlInfo::kSlotGain, KDSPGraphControlInfo::kNoParameter);
    graph->KsetGraphElement (0, std::move (record));
    // A record of type 2 is put into element 4 on purpose; the expansion compares the record's
    // type with the element's index.
    graph->KsetGraphElement (4, graphBandsRecord (2, 1));
    graph->kexpandDSPParameterBasedOnBand();

    EXPECT_EQ (0, graphBandsCount (*graph, 0, 0));
    EXPECT_EQ (2, graphBandsCount (*graph, 0, 5));
    EXPECT_TRUE (graph->KgetBandKeySet (4).empty());
    EXPECT_TRUE (log.Kcontains ("KControlGraphComponent->kexpandDSPParameterBasedOnBand: Invalid mismatch graphType:2"));

    // The same kind of record as above, but with no identifier to copy device and module type
    // from.
    auto bare = graphBandsMake (false);
    bare->KsetGraphElement (0, graphBandsRecord (0, 2));
    bare->kexpandDSPParameterBasedOnBand (0);
    EXPECT_EQ (0, graphBandsCount (*bare, 0, 1));
    EXPECT_TRUE (log.Kcontains ("KControlGraphComponent::kexpandDSPParameterBasedOnBand: NO Control Parameter detected! ignore controlling of graph"));
}

// A loaded graph expands the bands its records name and binds their proxies.
TEST_F (ControlGraphBandsTest, LoadingExpandsAndBindsTheRecordsBands)
{
    // Made without an identifier, because the MOD_ and DEV_ID attributes of the element supply it;
    // the check for one identifier after loading confirms this.
    auto graph = graphBandsMake (false);
    const auto element = KTest::KparseXML ("<COMPONENT DEF_ID=\"112010\" MOD_DEF_NAME=\"GRAPHEQ0\" MOD_ID=\"1\" DEV_ID=\"7\" "
                                           "MOD_TYPE=\"3\" CHNL_ID=\"0\" AUX_ID=\"0\" PARAM_ID=\"1\">"
                                           "<GRAPH_CONTROL GRAPH_TYPE=\"0\" GRAPH_MODULE_ID=\"5\" GRAPH_MODULE_DEF_NAME=\"GRAPHEQ0\" "
                                           "GRAPH_GAIN_PARAM_ID=\"1\" GRAPH_FREQ_PARAM_ID=\"2\" GRAPH_NUM_BAND=\"12\"/>"
                                           "</COMPONENT>");
    ASSERT_NE (nullptr, element);
    ASSERT_TRUE (graph->KloadXML (*element));
    ASSERT_EQ (1, graph->KgetNumParameterIDs());

    // The count keeps the 12 from the file, while the bands are held at 8, so the two numbers must
    // not be used for each other.
    EXPECT_EQ (12, graph->KgetBandCount (0));
    EXPECT_EQ (8, graphBandsCount (*graph, 0, 0));
    EXPECT_EQ (8, graphBandsCount (*graph, 0, 1));
    // The record names a gain and a frequency parameter and nothing else, so kind 2 has no bands.
    EXPECT_EQ (0, graphBandsCount (*graph, 0, 2));
    // One proxy for each of the 8 bands. The test never calls the binding itself, so KloadXML must
    // have done it.
    EXPECT_EQ (8u, graph->KgetBandParameters (0, 1)->proxies.size());
}

// The factory builds the graph from its object ID, as a page being read does, with the ID of
// its view.
TEST_F (ControlGraphBandsTest, TheFactoryBuildsTheGraphWithItsView)
{
    // Goes through KloadObject and not a constructor. The cast that follows fails unless the
    // object ID leads to the graph class.
    const auto made = KTest::KloadObject ("<COMPONENT DEF_ID=\"112010\" MOD_DEF_NAME=\"GRAPHEQ0\" MOD_ID=\"1\" DEV_ID=\"7\" "
                                          "MOD_TYPE=\"3\" CHNL_ID=\"0\" AUX_ID=\"0\" PARAM_ID=\"1\">"
                                          "<GRAPH_CONTROL GRAPH_TYPE=\"0\" GRAPH_MODULE_ID=\"5\" GRAPH_MODULE_DEF_NAME=\"GRAPHEQ0\" "
                                          "GRAPH_GAIN_PARAM_ID=\"1\" GRAPH_FREQ_PARAM_ID=\"2\" GRAPH_NUM_BAND=\"3\"/>"
                                          "</COMPONENT>",
                                          nullptr);
    auto* graph = dynamic_cast<KControlGraphComponent*> (made.get());
    ASSERT_NE (nullptr, graph);
    EXPECT_EQ (graphBandsObjectID, graph->KgetObjectID());
    EXPECT_EQ (501309, graph->KgetGUIObjectID());
    EXPECT_EQ (3, graph->KgetBandCount (0));
    EXPECT_EQ (3, graphBandsCount (*graph, 0, 0));
}

// The band-count setter holds every bound element in its range and rebuilds its bands;
// unbound elements keep their count.
TEST_F (ControlGraphBandsTest, BandCountsAreHeldWithinEachElementsRange)
{
    // The counts lie below, on and above the limits of the elements, and 255 is the largest value
    // the 8-bit argument can hold.
    for (const int count : { 0, 1, 12, 31, 40, 255 })
    {
        SCOPED_TRACE (count);
        auto graph = graphBandsMake();
        for (int element = 0; element < KControlGraphComponent::kNumGraphElements; ++element)
            if (element != 3)
                graph->KsetGraphElement (element, graphBandsRecord (element, 1));

        graph->KsetBandCount ((juce::uint8) count);
        for (int element = 0; element < KControlGraphComponent::kNumGraphElements; ++element)
        {
            if (element == 3)
            {
                EXPECT_EQ (0, graph->KgetBandCount (3));
                continue;
            }

            // A count of 12 becomes 8 in element 0, stays 12 in element 7 and becomes 10 in
            // element 8; a count of 0 becomes 10 in element 7 and 1 in the others.
            const int expected = juce::jlimit (graphBandsMinimum[element], graphBandsMaximum[element], count);
            // The graph's own count, the record's count and the bands actually built have to
            // agree. One kind is enough for the last check, since the kinds of an element are
            // built with the same number.
            EXPECT_EQ (expected, graph->KgetBandCount (element)) << element;
            EXPECT_EQ (expected, graph->KgetGraphElement (element)->KgetBandCount()) << element;
            EXPECT_EQ (expected, graphBandsCount (*graph, element, *graphBandsKinds[element].begin())) << element;
        }
    }
}

// Online, a band proxy's broadcast reaches the first band of the lowest element with its
// address and tells the views of that element; the online state follows every band proxy.
TEST_F (ControlGraphBandsTest, OnlineBandValuesAreRoutedByAddress)
{
    auto graph = graphBandsMake();
    // Element 0 has an address for each band and element 8 has one for all its bands, so both ways
    // of routing are covered.
    graph->KsetGraphElement (0, graphBandsRecord (0, 2));
    graph->KsetGraphElement (8, graphBandsRecord (8, 3));
    graph->kexpandDSPParameterBasedOnBand();

    std::vector<std::pair<int, int>> told;
    GraphBandsView view (told, 1);
    graph->KaddGraphListener (&view);

    ASSERT_TRUE (graph->kremapAllDSPProxy());
    // The proxies are bound but not online yet, so the graph is not enabled either.
    EXPECT_FALSE (graph->KisEnabled());
    ASSERT_EQ (2u, graph->KgetBandParameters (0, 0)->proxies.size());
    ASSERT_EQ (3u, graph->KgetBandParameters (8, 7)->proxies.size());
    EXPECT_EQ ((std::pair<int, int> { 1, 10 }), told.back());

    // A set, because the three FIR bands hold the same proxy and it should be prepared once.
    std::set<KDSPProxy*> all;
    for (int element : { 0, 8 })
        for (int kind = 0; kind < KControlGraphComponent::kNumGraphParameterKinds; ++kind)
            for (const auto& held : graph->KgetBandParameters (element, kind)->proxies)
                all.insert (held.Kget());
    for (auto* proxy : all)
    {
        auto* recorded = dynamic_cast<KTest::KDSPRecordingProxy*> (proxy);
        ASSERT_NE (nullptr, recorded);
        recorded->KsetOnlineFlag (true);
        recorded->kmarkValueReceived();
    }

    auto* gain1 = graph->KgetBandParameters (0, 0)->proxies[1].Kget();
    gain1->KsetValueFromNetwork (55);
    told.clear();
    // The handler is called directly, so the test does not depend on a message loop to deliver the
    // broadcast.
    graph->changeListenerCallback (gain1);
    EXPECT_TRUE (graph->KisEnabled());
    const auto& band = graph->KgetBandParameters (0, 0)->values[1];
    EXPECT_EQ (55, band.value);
    // Gain is kept in tenths, so the raw 55 is 5.5 in display units and gets the definition's unit
    // in its text.
    EXPECT_DOUBLE_EQ (5.5, band.scaledValue);
    EXPECT_EQ (juce::String ("5.5dB"), band.valueText);
    EXPECT_EQ (0, graph->KgetBandParameters (0, 0)->values[0].value);
    // A change to one band is told once and with its own element, not with the number for all.
    EXPECT_EQ ((std::vector<std::pair<int, int>> { { 1, 0 } }), told);

    // The same value again changes nothing and tells nobody.
    told.clear();
    graph->changeListenerCallback (gain1);
    EXPECT_TRUE (told.empty());

    // The FIR bands share one address: the broadcast reaches band 0 only.
    auto* fir = graph->KgetBandParameters (8, 7)->proxies[2].Kget();
    // This is the third band's entry, but it is the same proxy that band 0 holds, and so the value
    // lands in band 0.
    fir->KsetValueFromNetwork (9);
    graph->changeListenerCallback (fir);
    EXPECT_EQ (9, graph->KgetBandParameters (8, 7)->values[0].value);
    EXPECT_EQ (0, graph->KgetBandParameters (8, 7)->values[1].value);

    // A refresh takes every band's proxy value and tells every element.
    told.clear();
    graph->KrefreshFromDSPProxy();
    // The broadcast had left band 2 at 0. The refresh goes band by band instead of by address, so
    // bands with a shared proxy all get the 9.
    EXPECT_EQ (9, graph->KgetBandParameters (8, 7)->values[2].value);
    EXPECT_EQ ((std::vector<std::pair<int, int>> { { 1, 10 } }), told);

    // One proxy going offline takes the graph offline.
    all.erase (gain1);
    (*all.begin())->KsetOnlineFlag (false);
    graph->changeListenerCallback (*all.begin());
    EXPECT_FALSE (graph->KisEnabled());

    // In offline edit mode a broadcast is ignored.
    KPagesTest::KTestModule schematicModule;
    graphBandsLoadPreset (schematicModule);
    // Attaching the module is what moves the graph from online to offline editing.
    graph->KattachToModule (&schematicModule);
    gain1->KsetValueFromNetwork (77);
    graph->changeListenerCallback (gain1);
    // The proxy holds 77 now, but the band keeps the 55 from its last accepted broadcast.
    EXPECT_EQ (55, graph->KgetBandParameters (0, 0)->values[1].value);
    EXPECT_TRUE (log.Kcontains ("KControlGraphComponent::changeListenerCallback: Received DSP proxy update while NOT in online mode!"));
    // The view is declared after the graph and is destroyed before it, so it is taken off the list
    // while it still exists.
    graph->KremoveGraphListener (&view);
}

// Offline, the attached module's values reach the band of their address; a forced update
// gives every band its value; a byte block goes to the custom FIR data only.
TEST_F (ControlGraphBandsTest, OfflineBandValuesComeFromTheModule)
{
    // One module's values are keyed by address alone: the equaliser's bypass would take
    // the custom FIR data's address.
    auto graph = graphBandsMake();
    auto equaliser = graphBandsRecord (0, 2);
    equaliser->KsetParameterNumber (KDSPGraphControlInfo::kSlotBypass, KDSPGraphControlInfo::kNoParameter);
    graph->KsetGraphElement (0, std::move (equaliser));
    graph->KsetGraphElement (8, graphBandsRecord (8, 3));
    graph->KsetGraphElement (9, graphBandsRecord (9, 1));
    graph->kexpandDSPParameterBasedOnBand();

    GraphBandsModule schematicModule;
    graphBandsLoadPreset (schematicModule);
    std::vector<std::pair<int, int>> told;
    GraphBandsView view (told, 1);
    graph->KaddGraphListener (&view);
    graph->KattachToModule (&schematicModule);

    // Band 1 is used and not band 0, so a match on the kind alone would put the value into the
    // wrong band.
    const auto frequency1 = graphBandsID (*graph, 0, 1, 1).KgetParameterAddress();
    told.clear();
    // The graph is not called here: the module passes the change on to the attached graph, which
    // finds the band by its address.
    schematicModule.KsetCurrentValue (frequency1, 1000);
    EXPECT_EQ (1000, graph->KgetBandParameters (0, 1)->values[1].value);
    EXPECT_EQ (juce::String ("1000Hz"), graph->KgetBandParameters (0, 1)->values[1].valueText);
    EXPECT_EQ ((std::vector<std::pair<int, int>> { { 1, 0 } }), told);

    // A key no band holds changes nothing.
    told.clear();
    // An address outside the bands must not raise a report to the views either.
    schematicModule.KsetCurrentValue (0x7F7F7F7Fu, 3);
    EXPECT_TRUE (told.empty());

    // The designed FIR bands share this address. The single update reaches band 0, and the forced
    // one below, which needs no key, also fills the others.
    const auto fir = graphBandsID (*graph, 8, 7, 0).KgetParameterAddress();
    schematicModule.KsetCurrentValue (fir, 4);
    EXPECT_EQ (4, graph->KgetBandParameters (8, 7)->values[0].value);
    EXPECT_EQ (0, graph->KgetBandParameters (8, 7)->values[2].value);
    told.clear();
    graph->KcurrentValueUpdatedHandler (0, true);
    EXPECT_EQ (4, graph->KgetBandParameters (8, 7)->values[2].value);
    EXPECT_EQ ((std::vector<std::pair<int, int>> { { 1, 10 } }), told);

    const auto data = graphBandsID (*graph, 9, 11, 0).KgetParameterAddress();
    // The length is passed explicitly, because a plain C string would end at the first zero byte.
    const juce::MemoryBlock coefficients ("\x3f\x80\x00\x00", 4);
    schematicModule.KsetCurrentValue (data, coefficients);
    EXPECT_EQ (coefficients, graph->KgetBandParameters (9, 11)->values[0].block);
    told.clear();
    // A plain number sent to the data address leaves the stored block as it was and tells nobody.
    schematicModule.KsetCurrentValue (data, 12);
    EXPECT_EQ (coefficients, graph->KgetBandParameters (9, 11)->values[0].block);
    EXPECT_TRUE (told.empty());

    // Online, a module update is logged and ignored.
    graph->KremapToNewDevice (graphBandsDevice, nullptr);
    graph->KcurrentValueUpdatedHandler (frequency1, false);
    EXPECT_TRUE (log.Kcontains ("KControlGraphComponent::KcurrentValueUpdatedHandler: Received data update while NOT in offline mode!"));
    graph->KremoveGraphListener (&view);
}

// The views are told last registered first, once each; a removed view is not told.
TEST_F (ControlGraphBandsTest, ListenersAreToldLastRegisteredFirst)
{
    auto graph = graphBandsMake();
    std::vector<std::pair<int, int>> told;
    GraphBandsView first (told, 1), second (told, 2);
    graph->KaddGraphListener (&first);
    graph->KaddGraphListener (&second);
    // Registering a view again neither adds a second entry nor moves it: the order stays 2, then
    // 1, although view 1 was the last to ask.
    graph->KaddGraphListener (&first);
    graph->KrefreshFromDSPProxy();
    EXPECT_EQ ((std::vector<std::pair<int, int>> { { 2, 10 }, { 1, 10 } }), told);

    told.clear();
    graph->KremoveGraphListener (&second);
    graph->KrefreshFromDSPProxy();
    EXPECT_EQ ((std::vector<std::pair<int, int>> { { 1, 10 } }), told);
    graph->KremoveGraphListener (&first);
}

// Every band proxy is given back when the graph rebinds, is initialised again or goes.
TEST_F (ControlGraphBandsTest, BandProxiesAreGivenBackWithoutLeaks)
{
    auto graph = graphBandsMake();
    graph->KsetGraphElement (0, graphBandsRecord (0, 2));
    graph->KsetGraphElement (8, graphBandsRecord (8, 2));
    graph->kexpandDSPParameterBasedOnBand();
    ASSERT_TRUE (graph->kremapAllDSPProxy());
    // Binding twice on purpose: the second run must give back what the first one took, or the
    // counts below would be twice as high.
    ASSERT_TRUE (graph->kremapAllDSPProxy());

    // These raw pointers are read again after the counts have dropped to 0, so the test needs
    // proxies without a holder to stay in existence until the fixture cleans up.
    auto* gain = graph->KgetBandParameters (0, 0)->proxies[0].Kget();
    auto* fir = graph->KgetBandParameters (8, 7)->proxies[0].Kget();
    EXPECT_EQ (1, gain->KgetReferenceCount());
    // Each band counts as a holder, even though both refer to one proxy.
    EXPECT_EQ (2, fir->KgetReferenceCount()) << "both FIR bands hold the one proxy";

    graph->KobjectInitialize();
    EXPECT_EQ (0, gain->KgetReferenceCount());
    EXPECT_EQ (0, fir->KgetReferenceCount());

    // The graph needs its identifier and record anew after initialising, otherwise the expansion
    // would build nothing and no proxy would be bound.
    graph->KappendDSPParameterID (graphBandsOwnParameter());
    graph->KsetGraphElement (0, graphBandsRecord (0, 2));
    graph->kexpandDSPParameterBasedOnBand();
    ASSERT_TRUE (graph->kremapAllDSPProxy());
    // The count rises on the pointer from before, so the same address led back to the same proxy.
    EXPECT_EQ (1, gain->KgetReferenceCount());
    graph.reset();
    EXPECT_EQ (0, gain->KgetReferenceCount());

    // A band without proxy stops the binding with its line; the bands bound before stay.
    auto partial = graphBandsMake();
    partial->KsetGraphElement (0, graphBandsRecord (0, 1));
    partial->kexpandDSPParameterBasedOnBand();
    recording.refuseWrites = false;
    // Makes one band impossible to bind. Kind 5 comes after kind 2, so the earlier kind keeps its
    // proxy when the binding stops here.
    partial->KgetBandParameters (0, 5)->parameterIDs.set (0, nullptr);
    EXPECT_FALSE (partial->kremapAllDSPProxy());
    EXPECT_TRUE (log.Kcontains ("KControlGraphComponent::kremapAllDSPProxy: Cannot obtain DSP Proxy"));
    EXPECT_EQ (1u, partial->KgetBandParameters (0, 2)->proxies.size());
    EXPECT_EQ (0u, partial->KgetBandParameters (0, 5)->proxies.size());
}

// A clone copies the records and counts; with the flag it builds its own bands, binding none.
TEST_F (ControlGraphBandsTest, ClonesCopyCountsAndBuildBandsOnRequest)
{
    auto graph = graphBandsMake();
    graph->KsetGraphElement (0, graphBandsRecord (0, 3));
    graph->KsetBandCount (3);

    // The flag makes no difference to the records and counts, which are copied either way; it
    // decides whether the copy expands them into bands.
    for (const bool flag : { false, true })
    {
        SCOPED_TRACE (flag);
        auto copy = graphBandsMake();
        graph->KobjectClone (copy.get(), flag);
        EXPECT_EQ (3, copy->KgetBandCount (0));
        ASSERT_NE (nullptr, copy->KgetGraphElement (0));
        EXPECT_EQ (flag ? 3 : 0, graphBandsCount (*copy, 0, 1));
        // No proxies are bound even when the bands are built, so the copy still has to be bound
        // before it can work online.
        EXPECT_EQ (0u, copy->KgetBandParameters (0, 1)->proxies.size());
    }

    // A target of another class is reported in the log, and the call returns without harm to the
    // test.
    KControlButtonComponent button;
    button.KobjectInitialize();
    graph->KobjectClone (&button, true);
    EXPECT_TRUE (log.Kcontains ("KControlGraphComponent::KobjectClone: Invalid object type!"));
}

// The custom FIR element is bound once; a second request is logged with its module ID.
TEST_F (ControlGraphBandsTest, CustomFirElementIsBoundOnlyOnce)
{
    auto graph = graphBandsMake();
    // The caller supplies the array, which needs one entry for each element.
    juce::uint8 flags[KControlGraphComponent::kNumGraphElements];
    graph->KgetBandEnabledFlags (flags);
    EXPECT_EQ (0, flags[9]);

    // The call creates the record itself, so no graphBandsRecord is needed; the checks below list
    // what it fills in for element 9.
    EXPECT_TRUE (graph->KsetFirInfo (41));
    const auto* record = graph->KgetGraphElement (9);
    ASSERT_NE (nullptr, record);
    EXPECT_EQ (9, record->KgetGraphType());
    EXPECT_EQ (41, record->KgetModuleID());
    EXPECT_EQ (juce::String ("CUSTFIR0"), record->KgetModuleDefinitionName());
    EXPECT_EQ (1, record->KgetBandCount());
    EXPECT_EQ (6, record->KgetParameterNumber (KDSPGraphControlInfo::kSlotFixed6));
    // The other slots stay without a number, and such a slot builds no bands.
    EXPECT_EQ (KDSPGraphControlInfo::kNoParameter, record->KgetParameterNumber (KDSPGraphControlInfo::kSlotGain));

    EXPECT_FALSE (graph->KsetFirInfo (77));
    EXPECT_TRUE (log.Kcontains ("KControlGraphComponent::KsetFirInfo: Duplicate graph type definition ID:77"));
    // Comparing the pointers shows that the first record was kept and not replaced by an equal
    // one.
    EXPECT_EQ (record, graph->KgetGraphElement (9));
    EXPECT_EQ (41, graph->KgetGraphElement (9)->KgetModuleID());

    // Asked again after the binding: the element with a record is now marked and the other nine
    // are not.
    graph->KgetBandEnabledFlags (flags);
    for (int element = 0; element < KControlGraphComponent::kNumGraphElements; ++element)
        EXPECT_EQ (element == 9 ? 1 : 0, flags[element]);
}

// A displayed number becomes a band value: scaled, rounded and held in range with a
// definition, rounded half away from zero without one.
TEST_F (ControlGraphBandsTest, DisplayedNumbersConvertToBandValues)
{
    auto graph = graphBandsMake();
    graph->KsetGraphElement (0, graphBandsRecord (0, 1));
    // Expanding element 0 brings in the definition of its gain. Element 3 gets no record, so its
    // rows in the table take the path without a definition.
    graph->kexpandDSPParameterBasedOnBand (0);
    ASSERT_NE (nullptr, graph->KgetBandParameters (0, 0)->definition);

    // With the definition 2.35 is 23.5 tenths and gives 24, while -23.5 gives -23, so halves go
    // upwards; 100.0 would be 1000 and is held at 150. Without one, -2.5 gives -3 and 2.5 gives 3,
    // and numbers beyond 32 bits are held at the ends of the type.
    const struct
    {
        int element, kind;
        double value;
        juce::int32 expected;
    } cases[] = {
        { 0, 0, 2.35, 24 },  { 0, 0, -2.35, -23 }, { 0, 0, 100.0, 150 }, { 0, 0, -100.0, -150 },
        { 3, 4, -2.5, -3 },  { 3, 4, 2.5, 3 },     { 3, 4, 2.49, 2 },    { 3, 4, 0.0, 0 },
        { 3, 4, 1.0e12, std::numeric_limits<juce::int32>::max() },
        { 3, 4, -1.0e12, std::numeric_limits<juce::int32>::min() },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.expected, graph->KconvertToParameterValue (c.element, c.kind, c.value)) << c.value;
}

// The display settings go into the attached module once; the same again marks nothing.
TEST_F (ControlGraphBandsTest, DisplaySettingsAreKeptWithTheModule)
{
    auto graph = graphBandsMake();
    // With no module attached there is nowhere to keep the settings, and the call returns false.
    EXPECT_FALSE (graph->KsetGraphDisplaySettings (20.0, -20.0, 1, 0));

    GraphBandsModule schematicModule;
    graphBandsLoadPreset (schematicModule);
    graph->KattachToModule (&schematicModule);
    // Cleared after attaching, so the flag checked next can come from the display settings alone.
    schematicModule.KsetModified (false);

    // The result is false here as well, although the settings are stored. The module's modified
    // flag is what shows the change.
    EXPECT_FALSE (graph->KsetGraphDisplaySettings (20.0, -20.0, 1, 0));
    EXPECT_TRUE (schematicModule.KisModified());
    auto* attributes = dynamic_cast<KDSPComponentEditingAttributes*> (schematicModule.KgetEditingAttributesObject());
    ASSERT_NE (nullptr, attributes);
    double maximum = 0, minimum = 0;
    int magnitude = 0, phase = 0;
    attributes->KgetGraphAttributes (maximum, minimum, magnitude, phase);
    EXPECT_EQ (20.0, maximum);
    EXPECT_EQ (-20.0, minimum);
    EXPECT_EQ (1, magnitude);
    EXPECT_EQ (0, phase);

    schematicModule.KsetModified (false);
    // Equal values leave the modified flag alone, so reopening a view with the same settings does
    // not make the module look edited.
    EXPECT_FALSE (graph->KsetGraphDisplaySettings (20.0, -20.0, 1, 0));
    EXPECT_FALSE (schematicModule.KisModified());
}

// The identifier setters reach the band identifiers too; a module ID also reaches the
// records, so that a later expansion keeps it. A new device moves the bands only.
TEST_F (ControlGraphBandsTest, IdentifierSettersReachTheBands)
{
    auto graph = graphBandsMake();
    graph->KsetGraphElement (0, graphBandsRecord (0, 2));
    graph->kexpandDSPParameterBasedOnBand();

    graph->KsetDSPParameterModuleID (33);
    EXPECT_EQ (33, graphBandsID (*graph, 0, 1, 1).KgetModuleID());
    EXPECT_EQ (33, graph->KgetGraphElement (0)->KgetModuleID());
    // The expansion makes new identifiers from the record. If the setter had changed the bands
    // alone, the old module ID would come back here.
    graph->kexpandDSPParameterBasedOnBand (0);
    EXPECT_EQ (33, graphBandsID (*graph, 0, 1, 1).KgetModuleID());

    graph->KsetDSPParameterDevicePermID (9);
    EXPECT_EQ (9, graphBandsID (*graph, 0, 0, 0).KgetDevicePermID());

    graph->KsetDSPType (KDSPKelvanParameterID::kDSPTypeTargetPath);
    // The setter belongs to the derived identifier class, so the band has to be cast before its
    // type can be read.
    EXPECT_EQ (KDSPKelvanParameterID::kDSPTypeTargetPath, dynamic_cast<KDSPKelvanParameterID&> (graphBandsID (*graph, 0, 2, 0)).KgetDSPType());
    graph->KsetDSPType (KDSPKelvanParameterID::kDSPTypeNumeric);

    // Perm ID 9 maps to a new device; an unknown one to none.
    const KDeviceIDMap devices { { 9, 0x0102030405ull } };
    graph->KremapDeviceIDs (devices, {}, {}, {});
    EXPECT_EQ (0x0102030405ull, graphBandsID (*graph, 0, 0, 1).KgetDevicePhysicalID());
    graph->KsetDSPParameterDevicePermID (10);
    graph->KremapDeviceIDs (devices, {}, {}, {});
    EXPECT_EQ (0u, graphBandsID (*graph, 0, 0, 1).KgetDevicePhysicalID());

    // Kept for comparison, since the move to a new device must leave the control's own identifier
    // alone.
    const auto ownDevice = graph->KgetDSPParameterID (0)->KgetDevicePhysicalID();
    ASSERT_TRUE (graph->kremapAllDSPProxyToNewDevice (graphBandsDevice, nullptr));
    EXPECT_EQ (graphBandsDevice, graphBandsID (*graph, 0, 5, 1).KgetDevicePhysicalID());
    EXPECT_EQ (ownDevice, graph->KgetDSPParameterID (0)->KgetDevicePhysicalID());
    EXPECT_TRUE (graph->KgetDSPProxies().isEmpty()) << "the control's own identifier binds no proxy";
}

// A graph without bands binds nothing and is online; a read asks only the band proxies that
// are online and still lack a value.
TEST_F (ControlGraphBandsTest, ReadsAskOnlineBandProxiesWithoutValue)
{
    auto empty = graphBandsMake();
    std::vector<std::pair<int, int>> told;
    GraphBandsView view (told, 1);
    empty->KaddGraphListener (&view);
    EXPECT_TRUE (empty->kremapAllDSPProxy());
    // No band proxy can be offline when there are none, so the graph counts as enabled at once,
    // unlike the graph in the routing test.
    EXPECT_TRUE (empty->KisEnabled());
    EXPECT_EQ ((std::vector<std::pair<int, int>> { { 1, 10 } }), told);
    // Taken off before the end of the test, because the view is destroyed ahead of the graph.
    empty->KremoveGraphListener (&view);

    auto graph = graphBandsMake();
    graph->KsetGraphElement (0, graphBandsRecord (0, 1));
    graph->kexpandDSPParameterBasedOnBand();
    ASSERT_TRUE (graph->kremapAllDSPProxy());
    // Looks the proxy up anew on each call, for the one band of the given kind. A failed cast
    // gives null, so it is meant for kinds that are bound.
    auto proxyOf = [&graph] (int kind) { return dynamic_cast<KTest::KDSPRecordingProxy*> (graph->KgetBandParameters (0, kind)->proxies[0].Kget()); };
    // Three states are set up: kind 0 is online without a value, kind 1 is online and has one, and
    // kind 2 stays offline. A read makes sense for the first alone.
    proxyOf (0)->KsetOnlineFlag (true);
    proxyOf (1)->KsetOnlineFlag (true);
    proxyOf (1)->kmarkValueReceived();

    graph->KrequestDSPRead();
    EXPECT_EQ (1, proxyOf (0)->queuedReads);
    EXPECT_EQ (0, proxyOf (1)->queuedReads);
    EXPECT_EQ (0, proxyOf (2)->queuedReads);
}

// A band-count change of the module rebuilds the bands and takes every value from it.
TEST_F (ControlGraphBandsTest, ModuleSettingChangesRebuildBandsFromTheModule)
{
    auto graph = graphBandsMake();
    graph->KsetGraphElement (7, graphBandsRecord (7, 10));
    graph->KsetBandCount (10);

    KPagesTest::KTestModule schematicModule;
    graphBandsLoadPreset (schematicModule);
    graph->KattachToModule (&schematicModule);

    // Raised for a moment, because band 14 must exist before its address can be read.
    graph->KsetBandCount (15);
    const auto band14 = graphBandsID (*graph, 7, 0, 14).KgetParameterAddress();
    schematicModule.KsetCurrentValue (band14, -60);
    // Drops the upper bands again. The value -60 remains in the module alone, so the rebuilt band
    // below can have it from nowhere else.
    graph->KsetBandCount (10);
    EXPECT_EQ (10, graphBandsCount (*graph, 7, 0));

    // The handler is called directly with the new count. It has to rebuild first and take the
    // values afterwards, as the band that receives -60 does not exist before.
    graph->KmoduleSettingChangedHandler (15);
    EXPECT_EQ (15, graph->KgetBandCount (7));
    EXPECT_EQ (15, graphBandsCount (*graph, 7, 0));
    EXPECT_EQ (-60, graph->KgetBandParameters (7, 0)->values[14].value);

    // Larger than an 8-bit count can hold, and it must still end at the element's maximum of 31.
    graph->KmoduleSettingChangedHandler (1000);
    EXPECT_EQ (31, graph->KgetBandCount (7));
}
