/*
 * Checks how the proxy picks a model's built-in design and what an online check does with it. Most
 * of the work goes through a simulated device: a test gives the record a model name, then sets the
 * definition cache, fills the device with a design or with none, and runs the check. The results
 * are read from the device's stored images and values, the record, the log and the list of
 * requests sent. Sharing of design images and the insertion of IDs are tested directly, without a
 * device.
 */
#include "compiler/images/KDSPPembraNetlist.h"
#include "foundation/KResources.h"
#include "proxies/KPembraDefaultDesign.h"
#include "proxies/KPembraVostraDeviceProxy.h"
#include "proxies/tests/KPembraProxyTestWorld.h"
#include "proxies/tests/KPembraTestModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

// The Vostra processors' proxy against a simulated device: the model's default design and
// product name, the default-design mark of the online read, and the default design, touch
// panel and name that an empty device gets by itself.

namespace
{
    using VostraWorld = KPembraProxyTest::KWorld<KPembraVostraDeviceProxy>;
    using VostraList = std::vector<std::string>;

    // In decimal this is 73588229205, the form in which the touch panel document is expected to
    // carry it.
    constexpr juce::uint64 vostraDeviceID = 0x001122334455ull;

    // Keeps the waits short, with 1 ms between read retries and a limit of 2000 ms for the online
    // check.
    KNetworkContext vostraQuickContext()
    {
        KNetworkContext context;
        context.settings.pembraOnlineReadRetryWaitMs = 1;
        context.settings.onlineCheckWaitLimitMs = 2000;
        return context;
    }

    // A missing resource gives an empty string, and the null check keeps std::string from being
    // built on a null pointer. The size is passed along because netlists are binary and may hold
    // zero bytes.
    std::string vostraResource (const char* name)
    {
        int size = 0;
        const char* data = KUtility::KgetNamedResource (name, size);
        return data != nullptr ? std::string (data, (size_t) size) : std::string();
    }

    // Copies the filled buffer into a string, so that netlists, resources and device images can
    // all be compared with one another byte by byte.
    std::string vostraBytesOf (const KDSPKelvanNetlist& netlist)
    {
        juce::uint32 size = 0;
        const auto* data = netlist.KgetFilledNetlistBuffer (size);
        return std::string (reinterpret_cast<const char*> (data), size);
    }

    /** The device runs the netlist and the schematic bytes. */
    void vostraInstall (KTest::KPembraDeviceSimulator& device, const std::string& netlist, const juce::String& netlistHash,
                        const std::string& schematic)
    {
        device.KsetImage ("/Dev/Netlist", netlist);
        device.KsetImage ("/Dev/Schematic", schematic);
        device.KsetValue ("/Dev/ProjectID", "UNIT");
        device.KsetValue ("/Dev/Netlist/Hash", netlistHash.toStdString());
        device.KsetValue ("/Dev/Netlist/Size", std::to_string (netlist.size()));
        // This hash is a fixed text of 32 digits and is not worked out from the schematic bytes,
        // unlike the netlist hash, which the caller passes in to match its netlist.
        device.KsetValue ("/Dev/Schematic/Hash", "00112233445566778899aabbccddeeff");
        device.KsetValue ("/Dev/Schematic/Size", std::to_string (schematic.size()));
    }

    /** A device that reports no design. */
    void vostraEmpty (KTest::KPembraDeviceSimulator& device)
    {
        // Only the reported values change here; the stored images are left alone. Sizes are text,
        // so none is "0" and not an empty string.
        device.KsetValue ("/Dev/ProjectID", "");
        device.KsetValue ("/Dev/Netlist/Hash", "");
        device.KsetValue ("/Dev/Netlist/Size", "0");
        device.KsetValue ("/Dev/Schematic/Hash", "");
        device.KsetValue ("/Dev/Schematic/Size", "0");
    }

    // Finds the text anywhere in a request, so "Upload" also matches "UploadFile" and any path
    // that contains it.
    bool vostraAsked (const VostraList& sent, const std::string& text)
    {
        return std::any_of (sent.begin(), sent.end(), [&text] (const std::string& s) { return s.find (text) != std::string::npos; });
    }
}

TEST (PembraVostraDeviceProxy, EachModelTakesItsDocumentsAndProductName)
{
    // A null netlist marks a model the proxy does not know; such a row expects empty texts, a log
    // line and an empty design.
    struct Case { const char* model; const char* tapview; const char* product; const char* netlist; const char* schematic; };
    // The three known models share the T2 documents and differ only in product name. The last row
    // differs from "Orvel8_AMP" only in letter case, which shows that the names are matched
    // exactly.
    const Case cases[] = {
        { "T2", "T2_TapviewConfig_xml", "T2 Processor", "T2_Netlist_dat", "T2_Schematic_xml" },
        { "Orvel8_AMP", "T2_TapviewConfig_xml", "Orvel8", "T2_Netlist_dat", "T2_Schematic_xml" },
        { "Orvel6_AMP", "T2_TapviewConfig_xml", "Orvel6", "T2_Netlist_dat", "T2_Schematic_xml" },
        { "orvel8_amp", "", "", nullptr, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.model);
        VostraWorld x (vostraQuickContext());
        KPembraProxyTest::KTestModel model;
        x.record().KsetModelName (c.model);
        x.proxy->KsetDeviceDefinitionCache (model.definition);

        EXPECT_EQ (juce::String (c.tapview), x.proxy->KgetTapviewConfigResource());
        EXPECT_EQ (juce::String (c.product), x.proxy->KgetProductName());
        const auto& design = x.proxy->KgetDefaultDesign();
        // Checked in both directions: an unknown model must log this line, and a known one must
        // not.
        EXPECT_EQ (c.netlist == nullptr,
                   x.log.Kcontains ("KPembraVostraDeviceProxy->KPembraVostraDeviceProxy: Unexpected model name : " + juce::String (c.model)));
        // The remaining checks look resources up by name, so a row with null names has to stop
        // here.
        if (c.netlist == nullptr)
        {
            EXPECT_TRUE (design.KgetNetlistHash().isEmpty());
            continue;
        }
        EXPECT_EQ (vostraResource (c.netlist), vostraBytesOf (design.KgetNetlist()));
        EXPECT_EQ ((juce::uint32) vostraResource (c.netlist).size(), design.KgetNetlistSize());
        EXPECT_EQ ((juce::uint32) vostraResource (c.schematic).size(), design.KgetSchematicSize());
        EXPECT_EQ (32, design.KgetNetlistHash().length());
        EXPECT_EQ (32, design.KgetSchematicHash().length());
    }
}

// Units of one model hold one copy of their default design's images, whatever their number:
// the images never change once built, and each netlist holds more than a megabyte.
TEST (PembraVostraDeviceProxy, UnitsOfOneModelShareTheirDefaultDesignsImages)
{
    const auto expected = vostraResource ("T2_Netlist_dat");
    ASSERT_FALSE (expected.empty());

    // Held by pointer so that it can be destroyed halfway through the test while the second design
    // lives on.
    auto first = std::make_unique<KPembraDefaultDesign>();
    KPembraDefaultDesign second, missing;
    ASSERT_TRUE (first->Kbuild (vostraDeviceID, nullptr, "T2_Netlist_dat", "T2_Schematic_xml"));
    ASSERT_TRUE (second.Kbuild (vostraDeviceID + 1, nullptr, "T2_Netlist_dat", "T2_Schematic_xml"));
    // Comparing addresses proves that there is one shared copy; equal bytes alone would also fit
    // two copies. The two designs were built with different device IDs, so the ID does not keep
    // them apart.
    EXPECT_EQ (&first->KgetNetlist(), &second.KgetNetlist());
    EXPECT_EQ (expected, vostraBytesOf (second.KgetNetlist()));
    EXPECT_EQ (first->KgetNetlistHash(), second.KgetNetlistHash());
    EXPECT_TRUE (second.KisRunBy ((juce::uint32) expected.size(), first->KgetNetlistHash()));

    // A design whose resource is missing is empty, and leaves the others as they are.
    EXPECT_FALSE (missing.Kbuild (vostraDeviceID + 2, nullptr, "NO_SUCH_Netlist_dat", "T2_Schematic_xml"));
    EXPECT_TRUE (missing.KgetNetlistHash().isEmpty());
    // Size 0 with an empty hash is just what an empty device reports. A design that failed to
    // build must not take that for a match, or an empty device would seem to run it.
    EXPECT_FALSE (missing.KisRunBy (0, {}));
    EXPECT_EQ (32, second.KgetNetlistHash().length());

    // The images outlive the unit that built them while another holds them.
    first.reset();
    EXPECT_EQ (expected, vostraBytesOf (second.KgetNetlist()));
    EXPECT_EQ ((juce::uint32) vostraResource ("T2_Schematic_xml").size(), second.KgetSchematicSize());
}

// Runs the same check against a device with the model's own netlist and against one with a foreign
// netlist. Only the not-default flag may differ: in both cases the schematic is downloaded, the
// preset hashes are cleared and nothing is uploaded.
TEST (PembraVostraDeviceProxy, TheOnlineReadMarksWhetherTheDeviceRunsTheDefaultDesign)
{
    struct Case { const char* what; bool runsDefault; };
    const Case cases[] = { { "the default netlist", true }, { "another netlist", false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        VostraWorld x (vostraQuickContext());
        KPembraProxyTest::KTestModel model;
        x.record().KsetModelName ("Orvel8_AMP");
        // Planted so that the empty list of preset hashes after the check shows that the check
        // cleared it.
        x.record().KsetPresetHash (4, "stale");
        x.proxy->KsetDeviceDefinitionCache (model.definition);
        const auto& design = x.proxy->KgetDefaultDesign();

        // A small but valid foreign netlist: a header and one data word. The hash is generated
        // last, once the contents are complete.
        KDSPPembraNetlist other;
        other.KinitializeNetlistHeader (vostraDeviceID, 1);
        other.KwriteBinaryDataArray (0, 0x1234);
        other.KgenerateHash();
        if (c.runsDefault)
            vostraInstall (x.device(), vostraBytesOf (design.KgetNetlist()), design.KgetNetlistHash(), vostraResource ("T2_Schematic_xml"));
        else
            vostraInstall (x.device(), vostraBytesOf (other), other.KgetHash(), "<SCHEMATIC/>");
        // Discards the actions recorded during the set-up, so that the "f" looked for below comes
        // from the online check.
        x.actions->Ktake();

        EXPECT_TRUE (x.proxy->kcheckDSPDeviceOnlineAction (false, true, true));
        EXPECT_EQ (! c.runsDefault, (x.record().KgetStatusFlags() & KPembraDSPDeviceProxy::kNotDefaultDesignFlag) != 0);
        EXPECT_TRUE (x.actions->Ktake().contains ("f"));
        EXPECT_TRUE (x.record().KgetPresetHashes().empty());
        const auto sent = x.sent (false);
        EXPECT_FALSE (vostraAsked (sent, "PresetInfo")) << "no presets read";
        EXPECT_FALSE (vostraAsked (sent, "Upload")) << "a device with a design keeps it";
        EXPECT_TRUE (vostraAsked (sent, "Download /Dev/Schematic"));
    }
}

// One online check is enough to fill an empty device: it notices the missing design, loads the
// default one, writes the touch panel document and the name, and starts the netlist. The test
// looks at the end state first and then at the order of the requests.
TEST (PembraVostraDeviceProxy, AnEmptyDeviceGetsTheDefaultDesignTouchPanelAndName)
{
    VostraWorld x (vostraQuickContext());
    KPembraProxyTest::KTestModel model;
    x.record().KsetModelName ("Orvel8_AMP");
    x.proxy->KsetDeviceDefinitionCache (model.definition);
    // Set beforehand so that the check further down proves that loading the default design clears
    // the flag.
    x.record().KsetStatusFlags (KPembraDSPDeviceProxy::kNotDefaultDesignFlag, true);
    vostraEmpty (x.device());

    EXPECT_TRUE (x.proxy->kcheckDSPDeviceOnlineAction (false, true, true));

    const auto& design = x.proxy->KgetDefaultDesign();
    EXPECT_EQ (vostraBytesOf (design.KgetNetlist()), x.device().KgetImage ("/Dev/Netlist"));
    EXPECT_EQ (vostraResource ("T2_Schematic_xml"), x.device().KgetImage ("/Dev/Schematic"));
    EXPECT_EQ (design.KgetNetlistHash().toStdString(), x.device().KgetValue ("/Dev/Netlist/Hash"));
    EXPECT_EQ ("Orvel8", x.device().KgetValue ("/Dev/Name"));
    EXPECT_EQ (0u, x.record().KgetStatusFlags() & KPembraDSPDeviceProxy::kNotDefaultDesignFlag);
    // The record must hold the hash of the design just loaded, not the empty one the device
    // reported at first.
    EXPECT_EQ (design.KgetNetlistHash(), x.record().KgetNetlistHash());
    EXPECT_FALSE (x.proxy->KisLoadingInProgress());

    // The touch panel carries the device's decimal ID at every physical-ID attribute.
    const auto touchPanel = x.device().KgetFile ("/root/data/TapviewConfig.xml");
    const auto document = vostraResource ("T2_TapviewConfig_xml");
    const std::string empty = "DEVICE_PHYSICAL_ID=\"\"";
    const std::string filled = "DEVICE_PHYSICAL_ID=\"" + std::to_string (vostraDeviceID) + "\"";
    size_t attributes = 0;
    for (auto at = document.find (empty); at != std::string::npos; at = document.find (empty, at + 1))
        ++attributes;
    // Without any attribute in the resource, the comparison of the two counts would hold as 0
    // equals 0 and prove nothing.
    ASSERT_GT (attributes, 0u);
    size_t written = 0;
    for (auto at = touchPanel.find (filled); at != std::string::npos; at = touchPanel.find (filled, at + 1))
        ++written;
    EXPECT_EQ (attributes, written);
    EXPECT_EQ (std::string::npos, touchPanel.find (empty));

    const auto sent = x.sent (false);
    // Gives the index of the first request that begins with the text, or sent.size() when there is
    // none. Matching at the start keeps "Upload /Dev/Schematic" apart from "Download
    // /Dev/Schematic".
    const auto order = [&sent] (const std::string& text)
    {
        return (size_t) (std::find_if (sent.begin(), sent.end(), [&text] (const std::string& s) { return s.find (text) == 0; }) - sent.begin());
    };
    EXPECT_LT (order ("Run /Dev/NetlistInit"), order ("Upload /Dev/Netlist"));
    EXPECT_LT (order ("Upload /Dev/Schematic"), order ("UploadFile /root/data/TapviewConfig.xml"));
    // The name has to be written before the netlist is started.
    EXPECT_LT (order ("SetStr /Dev/Name"), order ("Run /Dev/NetlistRun"));
    // An index below the size shows that the start request was really sent.
    EXPECT_LT (order ("Run /Dev/NetlistRun"), sent.size());
}

// The device refuses the initialisation, which comes before the netlist upload, so the reload
// fails and the device still has no design. The online check must then return false and leave the
// proxy in state 3, with both the failed reload and the empty device logged.
TEST (PembraVostraDeviceProxy, ADeviceThatStaysEmptyEndsInStateThree)
{
    VostraWorld x (vostraQuickContext());
    KPembraProxyTest::KTestModel model;
    x.record().KsetModelName ("T2");
    x.proxy->KsetDeviceDefinitionCache (model.definition);
    vostraEmpty (x.device());
    x.device().KsetRefusedTargets ({ "/Dev/NetlistInit" });

    EXPECT_FALSE (x.proxy->kcheckDSPDeviceOnlineAction (false, true, true));
    EXPECT_EQ (3, x.proxy->KgetProxyState());
    EXPECT_TRUE (x.log.Kcontains ("KPembraVostraDeviceProxy->kreloadDefaultNetlistSchematic: error updating device Netlist!"));
    EXPECT_TRUE (x.log.Kcontains ("KPembraVostraDeviceProxy->kcheckDSPDeviceOnlineAction: detected empty device!"));
    // The loading mark must be cleared on the failure path too, not only after a successful load.
    EXPECT_FALSE (x.proxy->KisLoadingInProgress());
}

// The ID goes directly after the opening quote and whatever stood there is kept: with ID 42, the
// value "7" becomes "427" and an empty value becomes "42". The attribute text must match exactly,
// so spaces around the equals sign leave the document unchanged, and an empty document stays
// empty.
TEST (PembraVostraDeviceProxy, PhysicalIDsGoAtTheStartOfEveryValue)
{
    struct Case { const char* document; const char* expected; };
    const Case cases[] = {
        { "<A DEVICE_PHYSICAL_ID=\"\"/>", "<A DEVICE_PHYSICAL_ID=\"42\"/>" },
        { "<A DEVICE_PHYSICAL_ID=\"7\"/><B DEVICE_PHYSICAL_ID=\"\"/>", "<A DEVICE_PHYSICAL_ID=\"427\"/><B DEVICE_PHYSICAL_ID=\"42\"/>" },
        { "<A DEVICE_PHYSICAL_ID = \"\"/>", "<A DEVICE_PHYSICAL_ID = \"\"/>" },
        { "", "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.document);
        EXPECT_EQ (juce::String (c.expected), KPembraVostraDeviceProxy::KinsertPhysicalID (c.document, 42));
    }
}
