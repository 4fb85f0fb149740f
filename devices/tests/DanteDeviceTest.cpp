/*
 * Drives Dante devices, their connection detail devices and their Lua variants through channel
 * changes, saving and loading, page creation, driver checks and pushes, then reads the outcome
 * back from the master card, the saved XML, recorded calls or the log. Tests build devices by
 * object ID with makeDevice, or with mapped when a physical counterpart has to answer or record
 * calls. The log, the driver library and the registration services outlive a single table case, so
 * loops note the log length first, clear registrations or restore a flag. Change notifications are
 * delivered with KdeliverMessages before their count is read.
 */
#include "devices/tests/DanteDeviceTestWorld.h"

#include "definitions/KLuaDeviceDriverDefinitionLibrary.h"
#include "dsp/KDSPGenericParameterID.h"
#include "dsp/KDeviceGenericParameterID.h"
#include "pages/KControlBaseComponent.h"
#include "definitions/KGenericProtocolDefinitionLibrary.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KTextConversions.h"
#include "foundation/KXmlEnvelope.h"
#include "model/KObjectPropertyList.h"
#include "project/KPembraControlPanelContainer.h"
#include "tests/support/KTestEnvironment.h"
#include "tests/support/KXmlLint.h"

namespace
{
    using Counts = std::array<int, KDeviceIOCard::kNumPointTypeIndices>;

    /** A discovered Dante device with two interfaces that records the channels it is told to
        switch. */
    class SwitchRecordingDevice : public KDantePhysicalDevice
    {
    public:
        using KDantePhysicalDevice::KDantePhysicalDevice;

        // The fixed 2 is what a mapped device later shows as its interface count at input index 6.
        juce::int32 KgetDanteInterfaceCount() override { return 2; }
        // Stores each switch as "channel:state", so channel 3 turned on becomes "3:1" and the
        // order of the calls can be compared as a list.
        void KsetDanteChannelSwitch (juce::int32 c, juce::int32 on) override { calls.add (juce::String (c) + ":" + juce::String (on)); }

        juce::StringArray calls;
    };

    // Adds to the shared world the helpers for mapped devices, point counts, page files and log
    // searches that the tests below combine.
    class DanteDeviceTest : public KDanteDeviceTest::World
    {
    protected:
        // Adds a recording physical device and makes the logical device on top of it. The counter
        // is raised before use, so the first identifier ends in 01 and the second in 02, and a
        // test may call this repeatedly without two physical devices sharing an identifier.
        template <typename Device = KDanteDevice>
        Device& mapped (int objectID)
        {
            return makeDevice<Device> (objectID, &addDevice<SwitchRecordingDevice> (0x0A0B0C0D0E00ull + (juce::uint64) ++mappedCount));
        }

        // The test framework constructs a new fixture for each test, so the numbering starts again
        // at 1 every time.
        int mappedCount = 0;

        // Reads one count per point type from the master card, which must exist because the
        // pointer is used unchecked. The whole array is returned so that a comparison also catches
        // points that landed at an unexpected index.
        static Counts inputCounts (const KCardConnectivityComponent& device)
        {
            Counts counts {};
            for (size_t i = 0; i < counts.size(); ++i)
                counts[i] = device.KgetMasterCard()->KgetInputPointsForType ((int) i);
            return counts;
        }

        // The output side of inputCounts, with the same need for an existing master card.
        static Counts outputCounts (const KCardConnectivityComponent& device)
        {
            Counts counts {};
            for (size_t i = 0; i < counts.size(); ++i)
                counts[i] = device.KgetMasterCard()->KgetOutputPointsForType ((int) i);
            return counts;
        }

        // Builds the expected array from the indices that matter and leaves the others at 0: { {
        // 1, 16 }, { 6, 2 } } gives 16 at index 1 and 2 at index 6. Indices are not checked and
        // must be below kNumPointTypeIndices; a repeated index keeps its last value.
        static Counts counts (std::initializer_list<std::pair<size_t, int>> entries)
        {
            Counts result {};
            for (const auto& [index, value] : entries)
                result[index] = value;
            return result;
        }

        /** Whether a line written after the first `from` lines contains the fragment. */
        bool loggedSince (int from, const juce::String& fragment) const
        {
            // An earlier log size serves as the index of the first new line. If nothing was
            // written since then, the loop does not run and the result is false.
            const auto lines = log.KgetMessages();
            for (int i = from; i < lines.size(); ++i)
                if (lines[i].contains (fragment))
                    return true;
            return false;
        }

        /** Writes a file in the envelope of that XML type. */
        static void writeEnvelopedFile (const juce::File& file, const juce::String& content, int type)
        {
            // The envelope and content are assembled in memory and then replace the file in one
            // go, so a file left by an earlier case does not mix with the new one. The parent
            // folder is created first because the write needs it.
            juce::MemoryOutputStream out;
            EXPECT_TRUE (KUtility::KwriteXMLFileHeader (out, type));
            out << content;
            EXPECT_TRUE (KUtility::KwriteXMLFileFooter (out));
            EXPECT_TRUE (file.getParentDirectory().createDirectory());
            EXPECT_TRUE (file.replaceWithData (out.getData(), out.getDataSize()));
        }

        // Only builds the path; the folder comes into being when writeEnvelopedFile writes there.
        juce::File pageFile (const juce::String& name) const
        {
            return appData().getChildFile ("ThirdPartyControlScreen").getChildFile (name);
        }

        // Name and children go in unescaped, so callers must pass text that is already valid XML.
        // The tag is a parameter because the tests vary both its kind and its letter case.
        static juce::String page (const juce::String& tag, const juce::String& name, const juce::String& children = {})
        {
            return "\n<" + tag + " DEF_ID=\"130020\" NAME=\"" + name + "\">" + children + "</" + tag + ">";
        }

        // Lists the panel containers in child order and skips children of other types, so an empty
        // list alone does not prove that the device has no children.
        static juce::StringArray pageNames (const KBaseContainer& device)
        {
            juce::StringArray names;
            for (int i = 0; i < device.KgetNumChildren(); ++i)
                if (auto* named = dynamic_cast<KPembraControlPanelContainer*> (device.KgetChild (i)))
                    names.add (named->KgetName());
            return names;
        }

        /** The text inside the file envelope passes xmllint. */
        static void expectWellFormed (const juce::String& elements)
        {
            KTest::KTemporaryFolder folder;
            const auto file = folder.KgetFolder().getChildFile ("dante.xml");
            writeEnvelopedFile (file, elements, 4);

            juce::String diagnostics;
            // On a machine without xmllint there is no verdict, and the test goes on without this
            // check.
            const auto lint = KTest::KcheckWithXmllint (file, diagnostics);
            if (lint != KTest::KXmlLintResult::unavailable)
            {
                EXPECT_EQ (KTest::KXmlLintResult::wellFormed, lint) << diagnostics;
            }
        }
    };

    /** Records every handler call as "in|out code value". */
    class RecordingConnectionListener : public KDanteConnectionListener
    {
    public:
        void KdanteConnectionInputModifiedHandler (juce::int32 code, KBaseDevice* device, juce::int32 value) override
        {
            record ("in", code, device, value);
        }

        void KdanteConnectionOutputModifiedHandler (juce::int32 code, KBaseDevice* device, juce::int32 value) override
        {
            record ("out", code, device, value);
        }

        // Runs after the journal entry is written, so a callback that removes its own listener
        // still leaves the entry of the current call.
        std::function<void()> onCall;
        // Not owned. Several listeners may point to one journal, which then shows the order of
        // calls across all of them; with null nothing is written.
        juce::StringArray* journal = nullptr;
        juce::String name;
        // Not owned. It is updated on each call, even when there is no journal.
        KBaseDevice* lastDevice = nullptr;

    private:
        // Both handlers end here. A listener named "l" that gets output code 12 with value 3 adds
        // "l out 12 3".
        void record (const char* side, juce::int32 code, KBaseDevice* device, juce::int32 value)
        {
            lastDevice = device;
            if (journal != nullptr)
                journal->add (name + " " + side + " " + juce::String (code) + " " + juce::String (value));
            if (onCall)
                onCall();
        }
    };

    // Counts refreshes, which is enough to tell whether a listener is registered once, twice or no
    // longer.
    class CountingDetailListener : public KDanteDetailListener
    {
    public:
        void KdanteDetailModifiedHandler() override { ++calls; }
        int calls = 0;
    };
}

//==============================================================================
TEST_F (DanteDeviceTest, NewDevicesHaveTheirSizeTileAndManufacturer)
{
    auto& dante = makeDevice<KDanteDevice> (KDanteDeviceTest::kProtocolDevice);
    auto& detail = makeDevice<KDanteConnectionDetailDevice> (KDanteDeviceTest::kDetail);

    // The casts give both entries one pointer type, without which the braced list would have no
    // common element type.
    for (KPembraBaseDevice* device : { (KPembraBaseDevice*) &dante, (KPembraBaseDevice*) &detail })
    {
        EXPECT_EQ (250, device->KgetWidth());
        EXPECT_EQ (120, device->KgetHeight());
        EXPECT_EQ (410007, device->KgetNetworkViewGUIObjectID());
        EXPECT_EQ ("Unknown", device->KgetManufacturer());
        EXPECT_TRUE (device->KisNetworkAudioConfigurable());
    }

    EXPECT_TRUE (dante.KisEditable());
    EXPECT_FALSE (detail.KisEditable());
    // The status text stays empty until an identity change supplies one.
    EXPECT_EQ ("", detail.KgetStatusText());
}

// The mapped Dante device's channel counts reach the master card: the Dante device fills
// network audio (index 1) and the interface count (index 6), the detail device index 10.
TEST_F (DanteDeviceTest, ChannelCountsOfTheMappedDeviceReachTheMasterCard)
{
    auto& dante = mapped (KDanteDeviceTest::kProtocolDevice);
    KTest::KChangeCounter changes (dante);

    dante.KdanteChannelCountChanged (16, 8);
    // The change is counted only after delivery. Setting inputs and outputs in one call must give
    // one notification, not two.
    KTest::KdeliverMessages();

    EXPECT_EQ (counts ({ { 1, 16 }, { 6, 2 } }), inputCounts (dante));
    EXPECT_EQ (counts ({ { 1, 8 } }), outputCounts (dante));
    EXPECT_EQ (1, changes.count);

    KObjectPropertyList list;
    ASSERT_TRUE (dante.KgetPropertyData (list, true, true));
    // The property rows hold one more than the channel counts: 16 inputs appear as 17 and 8
    // outputs as 9.
    EXPECT_EQ (17, (int) list[107].value);
    EXPECT_EQ (9, (int) list[108].value);

    // Not mapped: the interface count is 0.
    auto& unmapped = makeDevice<KDanteDevice> (KDanteDeviceTest::kProtocolDevice);
    unmapped.KsetDanteChannelConfig (-1, 4, 2);
    EXPECT_EQ (counts ({ { 1, 4 } }), inputCounts (unmapped));

    auto& detail = makeDevice<KDanteConnectionDetailDevice> (KDanteDeviceTest::kDetail);
    detail.KdanteChannelCountChanged (16, 8);
    EXPECT_EQ (counts ({ { 10, 16 } }), inputCounts (detail));
    EXPECT_EQ (counts ({ { 10, 8 } }), outputCounts (detail));
    // This method logs an error when rebuilding the points fails, so its absence shows that the
    // three rebuilds above went through.
    EXPECT_FALSE (log.Kcontains ("KsetCustomMasterCardConfig"));
}

// A master card that the factory cannot make usable never replaces the working one.
TEST_F (DanteDeviceTest, RefusedMasterCardKeepsTheWorkingOneOnBothDevices)
{
    // Declared at test level because the third case builds cards that keep a pointer to this
    // board.
    KIOBoardDefinition fixedBoard;
    {
        const auto element = juce::parseXML ("<DEFINITION ID=\"600000\" NAME=\"CARD_CUSTOM_MASTER\" IOFIX=\"TRUE\" NUM_OF_POINTS=\"1\"/>");
        ASSERT_GT (fixedBoard.KloadXML (element.get()), 0);
    }

    struct Case
    {
        const char* name;
        // A function rather than a finished object, since each attempt to rebuild a card consumes
        // a new one and two devices are tried per case.
        std::function<std::unique_ptr<KBaseObject>()> make;
    };

    const Case cases[] = {
        { "no card", [] { return std::unique_ptr<KBaseObject>(); } },
        { "card without board", [] { return std::unique_ptr<KBaseObject> (std::make_unique<KDeviceIOCard> (nullptr)); } },
        { "fixed architecture", [&fixedBoard] { return std::unique_ptr<KBaseObject> (std::make_unique<KDeviceIOCard> (&fixedBoard)); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& dante = mapped (KDanteDeviceTest::kProtocolDevice);
        auto& detail = makeDevice<KDanteConnectionDetailDevice> (KDanteDeviceTest::kDetail);
        // Both devices get a working card with 4 inputs and 2 outputs here, while the ordinary
        // constructor is still in place. Done later, this setup would itself be refused and there
        // would be no good card to keep.
        dante.KdanteChannelCountChanged (4, 2);
        detail.KdanteChannelCountChanged (4, 2);

        // Replaces the card constructor for the rest of this loop pass only, so the next case can
        // again set up working cards.
        KTest::KScopedConstructor refusing ("KDeviceIOCard", [&c] (void*) { return c.make(); });

        for (KDanteDevice* device : { &dante, (KDanteDevice*) &detail })
        {
            // The address is remembered because equal counts alone would not show whether the card
            // object had been exchanged.
            const auto* card = device->KgetMasterCard();
            const auto inputs = inputCounts (*device);
            const auto points = device->KgetNumInputPoints();
            // Taken for each device separately; otherwise lines logged for the previous device or
            // case would satisfy the checks below.
            const auto from = log.KgetMessages().size();

            device->KdanteChannelCountChanged (16, 8);

            EXPECT_EQ (card, device->KgetMasterCard());
            EXPECT_TRUE (device->KgetMasterCard()->KisConfigurable());
            EXPECT_EQ (inputs, inputCounts (*device));
            EXPECT_EQ (points, device->KgetNumInputPoints());
            // The same pair of lines is expected in all three cases, so even a constructor that
            // returns no card is reported as a fixed architecture card.
            EXPECT_TRUE (loggedSince (from, "KDeviceIOCard->KsetCustomCardConfig: Trying to set custom config to fixed architecture card."));
            EXPECT_TRUE (loggedSince (from, "KCardConnectivityComponent::KsetCustomMasterCardConfig: Error re-constructing IO points"));
        }
    }
}

TEST_F (DanteDeviceTest, OnlineWithoutConfigurationMapOtherwiseAsTheMappedProxy)
{
    // Only the protocol model has a configuration map.
    EXPECT_TRUE (makeDevice<KDanteDevice> (KDanteDeviceTest::kPagesDevice).KisMappedDeviceOnline());
    // This device has neither a physical device mapped to it nor a configuration map, so it counts
    // as offline.
    EXPECT_FALSE (makeDevice<KDanteDevice> (KDanteDeviceTest::kProtocolDevice).KisMappedDeviceOnline());

    auto& dante = mapped (KDanteDeviceTest::kProtocolDevice);
    // The answer follows the proxy's flag at the time of asking, so the same device is asked with
    // the flag off and then on.
    auto* proxy = dante.KgetMappedPhysicalDevice()->KgetProxy();
    ASSERT_NE (nullptr, proxy);
    proxy->KsetOnlineFlag (false);
    EXPECT_FALSE (dante.KisMappedDeviceOnline());
    proxy->KsetOnlineFlag (true);
    EXPECT_TRUE (dante.KisMappedDeviceOnline());
}

//==============================================================================
TEST_F (DanteDeviceTest, AttributeDataComesFromTheProtocolAndIsReplacedOnLoad)
{
    auto& dante = makeDevice<KDanteDevice> (KDanteDeviceTest::kProtocolDevice);
    auto* data = dante.KgetDeviceAttributeData();
    ASSERT_NE (nullptr, data);
    EXPECT_EQ (3, data->KgetSegmentCount());
    // A second request must return the same object, so values set through the first pointer are
    // still there later.
    EXPECT_EQ (data, dante.KgetDeviceAttributeData());
    ASSERT_NE (nullptr, dante.KgetDeviceAttributeList());
    EXPECT_EQ (3u, dante.KgetDeviceAttributeList()->size());

    // Two saved values replace the three defaults, none are merged in.
    KDeviceGenericParameterID saved;
    // The order of the calls decides the segment index: the string becomes segment 0, which is
    // read back below, and the number segment 1.
    saved.KaddString ("Foyer");
    saved.KaddInt32 (9);
    juce::MemoryOutputStream children;
    ASSERT_TRUE (saved.KwriteDevAttrXML (children));
    auto loaded = KTest::KloadObject ("<DANTE_DEVICE DEF_ID=\"950001\" NAME=\"Amp\">" + children.toString() + "</DANTE_DEVICE>", &project);
    auto* loadedDante = dynamic_cast<KDanteDevice*> (loaded.get());
    ASSERT_NE (nullptr, loadedDante);
    ASSERT_NE (nullptr, loadedDante->KgetDeviceAttributeData());
    EXPECT_EQ (2, loadedDante->KgetDeviceAttributeData()->KgetSegmentCount());
    juce::String text;
    EXPECT_TRUE (loadedDante->KgetDeviceAttributeData()->KgetString (0, text));
    EXPECT_EQ ("Foyer", text);

    // Without a control protocol: no data, no list, no DEV_ATTR written.
    auto& plain = makeDevice<KDanteDevice> (KDanteDeviceTest::kPagesDevice);
    EXPECT_EQ (nullptr, plain.KgetDeviceAttributeData());
    EXPECT_EQ (nullptr, plain.KgetDeviceAttributeList());
    EXPECT_FALSE (KTest::KsavedXML (plain).contains ("DEV_ATTR"));

    // A Lua driver's table gives the Lua device its data.
    auto& lua = makeDevice<KDanteLuaDevice> (KDanteDeviceTest::kLuaOfficial);
    // The data is reached through the same getter as with a control protocol, but here the single
    // segment comes from the driver.
    ASSERT_NE (nullptr, lua.KgetDeviceAttributeData());
    EXPECT_EQ (1, lua.KgetDeviceAttributeData()->KgetSegmentCount());
}

// The project file keeps a Dante device with its attribute values and a Lua device with the
// texts of its driver: what one save writes, a fresh device reads and writes again.
TEST_F (DanteDeviceTest, DevicesRoundTripByteIdentical)
{
    struct Case
    {
        int objectID;
        const char* golden;
    };

    for (const auto& c : { Case { KDanteDeviceTest::kProtocolDevice, "DanteDevice.xml" }, Case { KDanteDeviceTest::kLuaCustom, "DanteLuaDevice.xml" } })
    {
        SCOPED_TRACE (c.golden);
        // The base class reference covers both cases; the object ID decides which device is built.
        auto& device = makeDevice<KDanteDevice> (c.objectID);
        // Quotes and an ampersand in the name, and angle brackets in the attribute value below,
        // make the comparison fail if saving does not escape them.
        device.KsetName ("Amp \"A\" & B");
        ASSERT_TRUE (device.KsetMappedControlIP ("10.0.0.5"));
        device.KsetDanteChannelConfig (0, 2, 2);
        ASSERT_NE (nullptr, device.KgetDeviceAttributeData());
        if (c.objectID == KDanteDeviceTest::kProtocolDevice)
        {
            // Only the protocol device gets a changed value; the Lua device is saved with the data
            // its driver supplies.
            ASSERT_TRUE (device.KgetDeviceAttributeData()->KsetString (1, "<Foyer & bar>"));
        }

        const auto saved = KTest::KsavedXML (device);
        // The comparison covers the exact bytes, so a change in attribute order or white space
        // also needs a new golden file.
        EXPECT_EQ (KTest::KreadGoldenFile (KDEVICES_GOLDEN_FOLDER, c.golden), saved);
        expectWellFormed (saved);

        // Loading and saving again reveals a value that is written but not read back, which the
        // golden comparison alone would miss.
        auto fresh = KTest::KloadObject (saved, &project);
        ASSERT_NE (nullptr, fresh);
        EXPECT_EQ (saved, KTest::KsavedXML (*fresh));
    }
}

TEST_F (DanteDeviceTest, LuaDeviceWritesTheInstalledDriversTexts)
{
    auto& official = makeDevice<KDanteLuaDevice> (KDanteDeviceTest::kLuaOfficial);
    const auto officialText = KTest::KsavedXML (official);
    // Checked as one string with its leading space, which fixes the order of the attributes and
    // the escaping of "&" in the manufacturer.
    EXPECT_TRUE (officialText.contains (" LUA_MANF=\"Acme &amp; Sons\" LUA_AUTHOR=\"Ann\" LUA_CDATE=\"2024-01-02 03:04:05\" LUA_DESC=\"Driver 4000001\""));
    EXPECT_FALSE (officialText.contains ("LUA_SIGN"));

    // A custom driver always carries its signature, also an empty one.
    auto& unsignedDriver = makeDevice<KDanteLuaDevice> (KDanteDeviceTest::kLuaCustomOther);
    // The closing bracket in the fragment shows that the empty signature is the last attribute of
    // the element.
    EXPECT_TRUE (KTest::KsavedXML (unsignedDriver).contains (" LUA_DESC=\"Driver 4500002\" LUA_SIGN=\"\">"));

    // Not installed: the loaded texts stay but are not written.
    auto loaded = KTest::KloadObject ("<DANTE_DEVICE DEF_ID=\"4000002\" NAME=\"Old\" LUA_MANF=\"Gone\" LUA_SIGN=\"x\"/>", &project);
    auto* missing = dynamic_cast<KDanteLuaDevice*> (loaded.get());
    ASSERT_NE (nullptr, missing);
    EXPECT_EQ ("Gone", missing->KgetLuaManufacturer());
    EXPECT_FALSE (KTest::KsavedXML (*missing).contains ("LUA_"));

    // The lambda saves into whatever stream it is handed, so the helper can repeat the save with
    // streams of its own and compare with the complete text.
    KTest::KexpectEveryFailedWriteFails (KTest::KsavedXML (official), [&official] (juce::OutputStream& stream) { return official.KsaveXML (stream, 1, 0, 0); });
}

TEST_F (DanteDeviceTest, DriverCheck)
{
    struct Case
    {
        const char* name;
        int objectID;
        juce::String signature;
        bool withdrawn;
        bool valid;
        // Stays 0 for official drivers, even valid ones; only a custom driver found by its
        // signature reports an ID.
        int driverID;
        bool changedID;
        int messageRow; // 0: no message
    };

    // Official drivers are judged by their ID and withdrawn flag, custom ones by signature. A
    // device with ID kLuaCustomOther but the signature of kLuaCustom is therefore valid, reports
    // kLuaCustom and sets the changed flag, while an unknown signature makes even the installed ID
    // kLuaCustom invalid.
    const Case cases[] = {
        { "official installed", KDanteDeviceTest::kLuaOfficial, {}, false, true, 0, false, 0 },
        { "official missing", KDanteDeviceTest::kLuaMissing, {}, false, false, 0, false, 466 },
        { "official disabled", KDanteDeviceTest::kLuaOfficial, {}, true, false, 0, false, 466 },
        { "custom same ID", KDanteDeviceTest::kLuaCustom, KDanteDeviceTest::kCustomSignature, false, true, KDanteDeviceTest::kLuaCustom, false, 0 },
        { "custom other ID", KDanteDeviceTest::kLuaCustomOther, KDanteDeviceTest::kCustomSignature, false, true, KDanteDeviceTest::kLuaCustom, true, 0 },
        { "custom unknown", KDanteDeviceTest::kLuaCustom, "unknown", false, false, 0, false, 467 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The device is loaded from XML because the texts and signature must come from the
        // project, independent of what is installed. The signature is escaped since it stands
        // inside an attribute.
        auto loaded = KTest::KloadObject ("<DANTE_DEVICE DEF_ID=\"" + juce::String (c.objectID) + "\" NAME=\"Lua\" LUA_DESC=\"Desc\" LUA_MANF=\"Maker\""
                                          " LUA_AUTHOR=\"Me\" LUA_CDATE=\"Today\" LUA_SIGN=\"" + KUtility::KescapeXMLText (c.signature) + "\"/>",
                                          &project);
        auto* device = dynamic_cast<KDanteLuaDevice*> (loaded.get());
        ASSERT_NE (nullptr, device);

        auto* driver = KDefinitionLibraryManager::KgetInstance().KgetLuaDriverLibrary().KgetDefinition (KDanteDeviceTest::kLuaOfficial);
        // The library is one shared instance, so this flag affects every user of the driver until
        // it is set back after the check.
        driver->KsetWithdrawn (c.withdrawn);

        // None of the cases expects -1, so the ID must really be written, and a changed flag
        // starting at true must be cleared where false is expected. The message, in contrast, has
        // to keep its text when the driver is valid.
        int driverID = -1;
        bool changed = true;
        juce::String message ("before");
        EXPECT_EQ (c.valid, device->KcheckValidCustomLuaDriver (driverID, changed, message));
        // Set back at once, because the flag would otherwise reach later cases and tests that rely
        // on the official driver.
        driver->KsetWithdrawn (false);

        EXPECT_EQ (c.driverID, driverID);
        EXPECT_EQ (c.changedID, changed);
        if (c.messageRow == 0)
        {
            EXPECT_EQ ("before", message);
            continue;
        }

        // Description, manufacturer, author and creation date follow in this order, each behind
        // its localized label and on a line of its own.
        const auto lines = "      - " + KUtility::KgetLocalizedText (405) + "Desc\n      - " + KUtility::KgetLocalizedText (24) + "Maker\n      - "
                         + KUtility::KgetLocalizedText (401) + "Me\n      - " + KUtility::KgetLocalizedText (935) + "Today";
        auto expected = KUtility::KgetLocalizedMessageText (c.messageRow) + juce::String (c.objectID) + "\n" + lines;
        // The message for an official driver ends with one more text, row 468; the one for a
        // custom driver stops after the details.
        if (c.messageRow == 466)
            expected += KUtility::KgetLocalizedMessageText (468);
        EXPECT_EQ (expected, message);
    }
}

//==============================================================================
TEST_F (DanteDeviceTest, DefaultPages)
{
    // A compiled-in document of the CHILD name wins over a page file of that name.
    writeEnvelopedFile (pageFile ("Kelvan3rdPartyDeviceConf.xml"), page ("PEMBRA_PANEL", "From file"), 4);
    auto& compiled = makeDevice<KDanteDevice> (KDanteDeviceTest::kCompiledDevice);
    EXPECT_EQ (nullptr, compiled.KcreateDefaultChild());
    EXPECT_EQ (0, compiled.KgetNumChildren());
    // Has to be checked before the table runs, since its failing cases write such lines
    // themselves.
    EXPECT_FALSE (log.Kcontains ("KDanteDevice"));

    struct Case
    {
        const char* name;
        juce::String content;
        int type;
        juce::StringArray pages;
        // Null marks a case that succeeds, in which the last page created is also the return
        // value.
        const char* logLine;
    };

    // Page tags match regardless of letter case and other elements are skipped, so the first case
    // gives two pages. A file of type 3 is treated like a missing one. In the last case loading
    // stops at "Broken": "Main" stays, and "Never" is not reached.
    const Case cases[] = {
        { "pages", page ("PEMBRA_PANEL", "Main") + "\n<OTHER/>" + page ("pembra_panel", "Levels"), 4, { "Main", "Levels" }, nullptr },
        { "no file", {}, 4, {}, "KDanteDevice::KcreateDefaultChild: Cannot locate panel config. Aborted!" },
        { "other file type", page ("PEMBRA_PANEL", "Main"), 3, {}, "KDanteDevice::KcreateDefaultChild: Cannot locate panel config. Aborted!" },
        { "page that cannot be read", page ("PEMBRA_PANEL", "Main") + page ("PEMBRA_PANEL", "Broken", "<COMPONENT DEF_ID=\"2500000\"/>") + page ("PEMBRA_PANEL", "Never"),
          4, { "Main" }, "KDanteDevice::KcreateDefaultChild: Error loading panel. Aborted!" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Two cases expect the same line, so only lines written from here on may count.
        const auto from = log.KgetMessages().size();
        // All cases use one file name, and without the deletion "no file" would find the pages of
        // the case before it.
        pageFile ("DantePages.xml").deleteFile();
        if (c.content.isNotEmpty())
            writeEnvelopedFile (pageFile ("DantePages.xml"), c.content, c.type);

        auto& device = makeDevice<KDanteDevice> (KDanteDeviceTest::kPagesDevice);
        auto* last = device.KcreateDefaultChild();
        EXPECT_EQ (c.pages, pageNames (device));
        // After an error the result is null even though a page may already have been added, so
        // callers cannot take null to mean that the device is unchanged.
        EXPECT_EQ (c.logLine == nullptr ? device.KgetChild (device.KgetNumChildren() - 1) : nullptr, last);
        if (c.logLine != nullptr)
        {
            EXPECT_TRUE (loggedSince (from, c.logLine));
        }
    }
}

TEST_F (DanteDeviceTest, LuaDevicePagesComeOnlyFromTheDriversCachedFile)
{
    // Contains a panel outside LUA_INTERFACE_DEF as a decoy; only the two LUA_PANEL elements
    // inside may become pages.
    const auto content = "\n<LIBRARY><DRIVER_DEF/>" + page ("PEMBRA_PANEL", "Not a Lua page")
                       + "<LUA_INTERFACE_DEF>" + page ("LUA_PANEL", "First") + page ("LUA_PANEL", "Second") + "</LUA_INTERFACE_DEF></LIBRARY>";
    const juce::File cache (KLuaDeviceDriverDefinitionLibrary::KgetDriverCacheFilePath (KDanteDeviceTest::kLuaOfficial));
    // The driver cache is expected in an envelope of type 15; the second half of the test changes
    // nothing but this number.
    writeEnvelopedFile (cache, content, 15);

    auto& lua = makeDevice<KDanteLuaDevice> (KDanteDeviceTest::kLuaOfficial);
    auto* last = lua.KcreateDefaultChild();
    EXPECT_EQ ((juce::StringArray { "First", "Second" }), pageNames (lua));
    EXPECT_EQ (lua.KgetChild (1), last);

    // A file of another type gives nothing, and nothing is logged.
    writeEnvelopedFile (cache, content, 4);
    // A new device is needed because the first one already has two pages.
    auto& other = makeDevice<KDanteLuaDevice> (KDanteDeviceTest::kLuaOfficial);
    EXPECT_EQ (nullptr, other.KcreateDefaultChild());
    EXPECT_EQ (0, other.KgetNumChildren());
    EXPECT_FALSE (log.Kcontains ("KDanteDevice"));
}

TEST_F (DanteDeviceTest, RunTimePagesFollowDisplayOrderUpToTheFirstGap)
{
    // Plain named components stand in for the displays, which is enough since only the number of
    // panels is checked.
    KTest::KScopedConstructor displays ("KControlDisplay", [] (void*) { return std::make_unique<KNamedComponent>(); });

    auto& device = makeDevice<KDanteDevice> (KDanteDeviceTest::kPagesDevice);
    // The pages are added in reverse and order 2 is missing. Sorted, they read 0, 1, 3, so
    // creation takes 0 and 1 and ends at the gap, leaving two panels.
    for (int order : { 3, 1, 0 })
    {
        auto page = KObjectFactory::KcreateObjectAs<KPembraControlPanelContainer> (130020, &device, nullptr);
        ASSERT_NE (nullptr, page);
        page->KsetDisplayOrder (order);
        // The device takes over ownership, hence the release.
        device.KaddChild (page.release());
    }

    juce::OwnedArray<KBaseObject> panels;
    int value = 0;
    // Leaving out the page behind the gap is not an error; the result is still true.
    EXPECT_TRUE (device.KcreateObjectControlPanel (nullptr, value, panels));
    EXPECT_EQ (2, panels.size());
}

//==============================================================================
TEST_F (DanteDeviceTest, ChannelsOfNetworkAudioPointsAreSwitchedInPointOrder)
{
    auto& lua = mapped<KDanteLuaDevice> (KDanteDeviceTest::kLuaOfficial);
    // A cast to a reference throws if the mapped device is not the recorder, so the test fails
    // here rather than on a null pointer.
    auto& recorder = dynamic_cast<SwitchRecordingDevice&> (*lua.KgetMappedPhysicalDevice());
    juce::int32 code = 0;
    juce::String message;

    // 2 audio and 4 network inputs, 1 audio and 3 network outputs.
    EXPECT_TRUE (lua.KsetDanteChannelsOn (code, message));
    // The 4 network inputs and 3 network outputs give 7 channels, numbered 0 to 6 straight
    // through, inputs first. The 3 audio points are skipped and use up no number.
    EXPECT_EQ ((juce::StringArray { "0:1", "1:1", "2:1", "3:1", "4:1", "5:1", "6:1" }), recorder.calls);

    recorder.calls.clear();
    EXPECT_TRUE (lua.KsetDanteChannelsOff (code, message));
    EXPECT_EQ (7, recorder.calls.size());
    EXPECT_EQ ("6:0", recorder.calls[6]);

    // Unmapped: nothing, and still true.
    auto& unmapped = makeDevice<KDanteLuaDevice> (KDanteDeviceTest::kLuaOfficial);
    EXPECT_TRUE (unmapped.KsetDanteChannelsOn (code, message));
}

TEST_F (DanteDeviceTest, PushRegistersTheControlSideForTheControlIP)
{
    struct Case
    {
        const char* name;
        int objectID;
        juce::String ip;
        bool result;
        int protocolRegistrations;
        bool driverRegistered;
    };

    const Case cases[] = {
        { "protocol", KDanteDeviceTest::kProtocolDevice, "10.0.0.5", true, 1, false },
        { "protocol without control IP", KDanteDeviceTest::kProtocolDevice, {}, true, 0, false },
        { "no control map", KDanteDeviceTest::kNoMapDevice, "10.0.0.5", true, 0, false },
        { "Lua driver", KDanteDeviceTest::kLuaOfficial, "10.0.0.5", true, 0, true },
        { "Lua driver not installed", KDanteDeviceTest::kLuaMissing, "10.0.0.5", true, 0, false },
        { "Lua driver at no address", KDanteDeviceTest::kLuaOfficial, "0.0.0.0", false, 0, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KGenericDSPService::KgetInstance().KstopAllGenericProtocolProcessing();
        KLuaDeviceDriverManager::KgetInstance().KremoveAllDeviceDrivers();

        auto& device = makeDevice<KDanteDevice> (c.objectID);
        if (c.ip.isNotEmpty())
            device.KsetMappedControlIP (c.ip);

        juce::Array<KPhysicalDevice*> monitored;
        juce::String message;
        EXPECT_EQ (c.result, device.KpushDeviceFiles (monitored, true, false, message));

        const auto registrations = KGenericDSPService::KgetInstance().KgetRegisteredProtocols();
        // Stops the test on a mismatch because the first registration is accessed below.
        ASSERT_EQ ((size_t) c.protocolRegistrations, registrations.size());
        if (c.protocolRegistrations > 0)
        {
            EXPECT_EQ (c.ip + ":5000", registrations[0].key); // the protocol's REMOTE_PORT
            auto& library = KDefinitionLibraryManager::KgetInstance().KgetGenericProtocolLibrary();
            // Compares addresses: the registration must refer to the description held by the
            // library, not to a copy of it.
            EXPECT_EQ (&dynamic_cast<KGenericProtocolDefinition*> (library.KgetDefinition (KDanteDeviceTest::kProtocol))->KgetProtocolDescription(),
                       registrations[0].description);
            EXPECT_TRUE (registrations[0].hasDeviceData);
            const auto& xml = registrations[0].deviceDataXml;
            // Counts the elements by removing the 9 characters of "<DEV_ATTR" wherever they occur:
            // three of them shorten the text by 27, and 27 / 9 is 3.
            EXPECT_EQ (3, (xml.length() - xml.replace ("<DEV_ATTR", {}).length()) / 9); // one per device parameter
        }

        auto* processor = KLuaDeviceDriverManager::KgetInstance().KgetDeviceDriverProcessor (c.ip);
        EXPECT_EQ (c.driverRegistered, processor != nullptr);
        if (! c.result)
        {
            EXPECT_EQ ("Device Driver already registered for IP address : " + c.ip, message);
        }
    }

    // A second Lua device at the same address is refused.
    auto& first = makeDevice<KDanteDevice> (KDanteDeviceTest::kLuaOfficial);
    auto& second = makeDevice<KDanteDevice> (KDanteDeviceTest::kLuaOfficial);
    // No case above uses this address, so the first push starts from a free one and only the
    // second can collide.
    first.KsetMappedControlIP ("10.0.0.6");
    second.KsetMappedControlIP ("10.0.0.6");
    juce::Array<KPhysicalDevice*> monitored;
    juce::String message;
    EXPECT_TRUE (first.KpushDeviceFiles (monitored, true, false, message));
    EXPECT_FALSE (second.KpushDeviceFiles (monitored, true, false, message));
    EXPECT_EQ ("Device Driver already registered for IP address : 10.0.0.6", message);
}

//==============================================================================
TEST_F (DanteDeviceTest, DetailListenersAreHeldOnce)
{
    auto& detail = makeDevice<KDanteConnectionDetailDevice> (KDanteDeviceTest::kDetail);
    CountingDetailListener listener;

    // Null must be ignored when added, since the refresh below would otherwise try to call it.
    detail.KaddDanteDetailListener (nullptr);
    detail.KaddDanteDetailListener (&listener);
    // Adding a listener twice keeps one entry, so one refresh gives one call and a single removal
    // is enough.
    detail.KaddDanteDetailListener (&listener);
    detail.KdanteRefresh();
    EXPECT_EQ (1, listener.calls);

    detail.KremoveDanteDetailListener (&listener);
    // Removing a listener that is no longer registered has no effect, so owners may do it without
    // keeping track.
    detail.KremoveDanteDetailListener (&listener);
    detail.KdanteRefresh();
    EXPECT_EQ (1, listener.calls);
}

TEST_F (DanteDeviceTest, ConnectionListenersAreCalledLastFirstAndMayRemoveThemselves)
{
    auto& detail = makeDevice<KDanteConnectionDetailDevice> (KDanteDeviceTest::kDetail);
    juce::StringArray journal;
    RecordingConnectionListener first, second, third;
    first.name = "first";
    second.name = "second";
    third.name = "third";
    for (auto* listener : { &first, &second, &third })
    {
        listener->journal = &journal;
        detail.KaddDanteConnectionListener (listener);
    }

    // The second listener removes itself during its own call. Going from last to first, taking out
    // index 1 leaves index 0 in place, so "first" is still called in the same round.
    second.onCall = [&] { detail.KremoveDanteConnectionListener (&second); };
    detail.KdanteReceiveChannelChanged (true, 5, "Mic");
    // The flag true selects code 4 and the channel number 5 is passed as the value; the name "Mic"
    // does not reach the listeners.
    EXPECT_EQ ((juce::StringArray { "third in 4 5", "second in 4 5", "first in 4 5" }), journal);
    EXPECT_EQ (&detail, dynamic_cast<KDanteConnectionDetailDevice*> (first.lastDevice));

    journal.clear();
    detail.KdanteReceiveChannelChanged (false, 5, "Mic");
    EXPECT_EQ ((juce::StringArray { "third in 0 5", "first in 0 5" }), journal);

    // The listeners are locals while the device is held elsewhere, so they are taken out before
    // they go out of scope. The second one has already removed itself.
    detail.KremoveDanteConnectionListener (&first);
    detail.KremoveDanteConnectionListener (&third);
}

TEST_F (DanteDeviceTest, ConnectionEventsCarryTheirCodesAndSomeNotifyChange)
{
    auto& detail = makeDevice<KDanteConnectionDetailDevice> (KDanteDeviceTest::kDetail);
    juce::StringArray journal;
    RecordingConnectionListener listener;
    listener.journal = &journal;
    listener.name = "l";
    detail.KaddDanteConnectionListener (&listener);
    KTest::KChangeCounter changes (detail);

    struct Case
    {
        const char* name;
        std::function<void (bool)> event;
        const char* whenTrue;
        const char* whenFalse;
        bool notifies;
    };

    // The flag picks one of two codes for the same event, except for the sampling rate events,
    // which take no flag and give one code both times. Notification does not depend on the flag or
    // the direction: a transmit mute notifies, a receive mute does not.
    const Case cases[] = {
        { "transmit name", [&] (bool f) { detail.KdanteTransmitChannelNameChanged (f, 3, "x"); }, "l out 12 3", "l out 7 3", true },
        { "transmit label", [&] (bool f) { detail.KdanteTransmitChannelLabelChanged (f, 3, "x"); }, "l out 13 3", "l out 8 3", true },
        { "transmit enable", [&] (bool f) { detail.KdanteTransmitChannelEnableChanged (f, 3, true); }, "l out 15 3", "l out 11 3", false },
        { "transmit mute", [&] (bool f) { detail.KdanteTransmitChannelMuteChanged (f, 3, true); }, "l out 14 3", "l out 9 3", true },
        { "transmit rate", [&] (bool) { detail.KdanteTransmitChannelSamplingRateChanged (3, 48000); }, "l out 10 3", "l out 10 3", false },
        { "receive channel", [&] (bool f) { detail.KdanteReceiveChannelChanged (f, 3, "x"); }, "l in 4 3", "l in 0 3", true },
        { "receive mute", [&] (bool f) { detail.KdanteReceiveChannelMuteChanged (f, 3, true); }, "l in 5 3", "l in 1 3", false },
        { "receive connection", [&] (bool f) { detail.KdanteReceiveConnectionChanged (f, 3, "x"); }, "l in 6 3", "l in 3 3", false },
        { "receive rate", [&] (bool) { detail.KdanteReceiveChannelSamplingRateChanged (3, 48000); }, "l in 2 3", "l in 2 3", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        for (bool flag : { true, false })
        {
            journal.clear();
            // The counter keeps growing through the table, so each step is compared with its value
            // just before the event.
            const auto before = changes.count;
            c.event (flag);
            KTest::KdeliverMessages();
            EXPECT_EQ ((juce::StringArray { flag ? c.whenTrue : c.whenFalse }), journal);
            EXPECT_EQ (c.notifies ? before + 1 : before, changes.count);
        }
    }

    detail.KdanteIdentityChanged ("Locked", "Vendor", "Model");
    // Of the three identity texts, the first one becomes the status text.
    EXPECT_EQ ("Locked", detail.KgetStatusText());
    detail.KremoveDanteConnectionListener (&listener);
}

TEST_F (DanteDeviceTest, CloneCopiesTheStatusTextOnlyIntoADetailDevice)
{
    auto& detail = makeDevice<KDanteConnectionDetailDevice> (KDanteDeviceTest::kDetail);
    detail.KdanteIdentityChanged ("Clock locked", {}, {});

    auto& other = makeDevice<KDanteConnectionDetailDevice> (KDanteDeviceTest::kDetail);
    // The device called is the source and the argument is the target.
    detail.KobjectClone (&other, true);
    EXPECT_EQ ("Clock locked", other.KgetStatusText());
    // Must come before the clone into the other device type, which logs exactly this text.
    EXPECT_FALSE (log.Kcontains ("Invalid object type"));

    auto& dante = makeDevice<KDanteDevice> (KDanteDeviceTest::kProtocolDevice);
    detail.KobjectClone (&dante, true);
    EXPECT_TRUE (log.Kcontains ("KDanteConnectionDetailDevice::KobjectClone: Invalid object type!"));
}

// The project moves a custom Lua device to the ID its driver is installed under: the
// definition, the points and the page controls follow.
TEST_F (DanteDeviceTest, LuaDeviceMovedToAnotherDriverIDTakesItsPagesControlsAlong)
{
    auto& lua = makeDevice<KDanteLuaDevice> (KDanteDeviceTest::kLuaCustomOther);
    auto page = KObjectFactory::KcreateObjectAs<KPembraControlPanelContainer> (130020, &lua, nullptr);
    ASSERT_NE (nullptr, page);
    // The page takes ownership when the control is added and the device then owns the page, so
    // this pointer stays usable for the checks at the end.
    auto* control = new KControlBaseComponent();
    auto identifier = std::make_unique<KDSPGenericParameterID>();
    // The identifier starts with the old driver's ID as its protocol, which is the value the move
    // has to replace.
    identifier->KsetProtocol (KDanteDeviceTest::kLuaCustomOther);
    control->KappendDSPParameterID (std::move (identifier));
    page->KaddChild (control);
    lua.KaddChild (page.release());

    // This single call must update everything checked below; no separate step refreshes the points
    // or the page controls.
    lua.KsetObjectID (KDanteDeviceTest::kLuaCustom);

    EXPECT_EQ (KDanteDeviceTest::kLuaCustom, lua.KgetObjectID());
    ASSERT_NE (nullptr, lua.KgetDefinition());
    EXPECT_EQ (KDanteDeviceTest::kLuaCustom, lua.KgetDefinition()->KgetID());
    EXPECT_EQ (6, lua.KgetNumInputPoints()); // 2 audio and 4 network inputs of the model
    EXPECT_EQ (KControlBaseComponent::kLuaDriverParameter, control->KgetParameterKind());
    // The control's parameter now names the new driver; with the old ID it would still refer to
    // the driver the device has left.
    EXPECT_EQ ((juce::uint32) KDanteDeviceTest::kLuaCustom,
               dynamic_cast<KDSPGenericParameterID*> (control->KgetFirstDSPParameterID())->KgetProtocol());
}
