/*
 * Checks the popup menu of a project Dante device's block and the entry of its control IP. Fake
 * discovered devices are registered with the shared device manager; the view offers those whose
 * channel counts equal the project device's, and a chosen entry sets or clears the mapped ID on
 * that project device. Menus are compared as lines of text. The listed device IDs follow the last
 * menu fill, so the tests fill a menu before they read those IDs or perform a mapping action.
 */
#include "ui/canvas/KDanteDeviceGUIComponent.h"

#include "devices/KBaseDevice.h"
#include "discovery/KDantePhysicalDevice.h"
#include "discovery/KPhysicalDeviceManager.h"
#include "foundation/KLocalizedText.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KLogCapture.h"
#include "ui/canvas/tests/KMenuLines.h"

namespace
{
    /** A discovered Dante device with fixed channel counts (no proxy: offline). */
    class CountedDante : public KDantePhysicalDevice
    {
    public:
        CountedDante (int receive, int transmit) : KDantePhysicalDevice (nullptr), receiveCount (receive), transmitCount (transmit) {}

        juce::int32 KgetDanteInputCount() override { return receiveCount; }
        juce::int32 KgetDanteOutputCount() override { return transmitCount; }

        int receiveCount, transmitCount;
    };

    /** A project Dante device whose mapping kinds and Dante channel counts the test sets. */
    class ProjectDante : public KComponent,
                         public KBaseDevice
    {
    public:
        bool KhasConfigurationMap() override { return configurationMap; }
        bool KhasControlMap() override { return controlMap; }
        // Reports channels just for the Dante channel point type and 0 for the rest, so a match
        // made on another point type would not find these counts. Direction 0 is receive; other
        // values give transmit.
        juce::int32 KgetNumberOfIOPoints (juce::int32 type, juce::int32 direction) override
        {
            return type == KDanteDeviceGUIComponent::kDanteChannelPointType ? (direction == 0 ? receive : transmit) : 0;
        }

        // The tests change these between menu fills, and the view must pick up the new values
        // without being rebuilt.
        bool configurationMap = true, controlMap = true;
        int receive = 8, transmit = 8;
    };

    class DanteDeviceComponentTest : public ::testing::Test
    {
    protected:
        // The manager is one shared instance. Deleting it on both sides of a test keeps devices
        // registered by one test out of another's menu.
        void SetUp() override { KPhysicalDeviceManager::KdeleteInstance(); }
        void TearDown() override
        {
            // The view is destroyed before the manager whose devices it lists.
            view.reset();
            KPhysicalDeviceManager::KdeleteInstance();
        }

        void discover (juce::uint64 id, int receive, int transmit)
        {
            // The manager takes ownership of the new device; the test keeps nothing but the ID.
            EXPECT_TRUE (KPhysicalDeviceManager::KgetInstance()->KaddDevice (id, std::make_unique<CountedDante> (receive, transmit)));
        }

        KDanteDeviceGUIComponent& makeView()
        {
            view = std::make_unique<KDanteDeviceGUIComponent> (&device);
            view->KobjectInitialize();
            return *view;
        }

        /** The menu lines before the base entries begin (the mapping part). */
        juce::StringArray mappingLines (bool withText = false)
        {
            juce::PopupMenu menu;
            EXPECT_TRUE (view->KfillPopupMenu (menu));
            auto lines = KTest::KdescribeMenu (menu, withText);
            const int separator = lines.indexOf ("-");
            lines.removeRange (juce::jmax (0, separator), lines.size());
            return lines;
        }

        // Declared before the view, which keeps a pointer to it, so that it is destroyed after the
        // view.
        ProjectDante device;
        std::unique_ptr<KDanteDeviceGUIComponent> view;
    };
}

TEST_F (DanteDeviceComponentTest, MappingSubmenuOffersOnlyDevicesWithTheSameChannelCounts)
{
    struct Case
    {
        const char* name;
        int receive, transmit;
        juce::StringArray expected;
    };
    // Indentation shows the submenu depth: one outer submenu with two inner ones, the first for
    // matching devices and the second for the control IP entry, 999. Matches are numbered on from
    // 1000001; with no match a single disabled entry, 1000, takes their place.
    const Case cases[] = {
        { "8x8 lists both 8x8 devices, not the 8x16", 8, 8, { "sub", "  sub", "    1000001", "    1000002", "  sub", "    999" } },
        { "8x16 lists the one 8x16", 8, 16, { "sub", "  sub", "    1000001", "  sub", "    999" } },
        { "no match shows the disabled entry", 4, 4, { "sub", "  sub", "    1000 off", "  sub", "    999" } },
    };

    discover (11, 8, 8);
    // Differs from the 8x8 devices in its transmit count alone, so comparing only the receive
    // count would wrongly list it.
    discover (12, 8, 16);
    discover (13, 8, 8);
    makeView();
    // One view serves all cases, which shows that the counts are read at each fill and not kept
    // from the first.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        device.receive = c.receive;
        device.transmit = c.transmit;
        EXPECT_EQ (c.expected, mappingLines());
    }

    // The last case left 4x4 behind; 8x8 brings both matching devices back before the IDs are
    // read.
    device.receive = device.transmit = 8;
    const auto texts = mappingLines (true);
    auto listed = view->KgetListedDeviceIDs();
    // Sorted because the test does not rely on the order in which devices are listed.
    listed.sort();
    EXPECT_EQ ((juce::Array<juce::int64> { 11, 13 }), listed);
    EXPECT_TRUE (texts[2].endsWith (" [OFF]")) << texts[2];
}

TEST_F (DanteDeviceComponentTest, MappingActionsMapUnmapAndIgnoreStaleItems)
{
    discover (11, 8, 8);
    discover (13, 8, 8);
    makeView();
    mappingLines();

    // The ID is taken from the list and not assumed to be 13, since either device may come second.
    // The action's offset from kPopupMapFirst is an index into this same list.
    const auto second = (juce::uint64) view->KgetListedDeviceIDs()[1];
    view->KperformPopupAction (KDeviceGUIComponent::kPopupMapFirst + 1);
    EXPECT_EQ (second, device.KgetMappedDeviceID()) << "an offline device can still be mapped";
    EXPECT_TRUE (mappingLines()[3].contains ("ticked"));

    view->KperformPopupAction (KDeviceGUIComponent::kPopupMapFirst + 1);
    EXPECT_EQ (0u, device.KgetMappedDeviceID()) << "choosing the ticked entry unmaps";

    KTest::KLogCapture log;
    // With two devices listed, index 5 points past the end, as a choice from an outdated menu
    // would. The mapping must stay as it was and the failure must be logged.
    view->KperformPopupAction (KDeviceGUIComponent::kPopupMapFirst + 5);
    EXPECT_EQ (0u, device.KgetMappedDeviceID());
    EXPECT_TRUE (log.Kcontains ("KDanteDeviceGUIComponent->KperformPopupAction Unable to map device : "));
}

TEST_F (DanteDeviceComponentTest, MenuShapeFollowsMappingKindsControlIPAndMode)
{
    makeView();

    device.configurationMap = false;
    EXPECT_EQ ((juce::StringArray { KUtility::KgetLocalizedText (246), "  " + KUtility::KgetLocalizedText (638),
                                    "    999 " + KUtility::KgetLocalizedText (639) }),
               mappingLines (true));

    device.KsetMappedControlIP ("192.168.1.20");
    EXPECT_EQ ("    999 (192.168.1.20) - Change IP setting ... ticked", mappingLines (true)[2]);

    device.controlMap = false;
    juce::PopupMenu plain;
    view->KfillPopupMenu (plain);
    EXPECT_FALSE (KTest::KdescribeMenu (plain).contains ("sub")) << "neither mapping kind: no submenu";

    // Both mapping kinds are switched back on, so the empty menu below can only come from the
    // display mode.
    device.controlMap = device.configurationMap = true;
    view->KsetDisplayMode (1, false);
    juce::PopupMenu live;
    view->KfillPopupMenu (live);
    EXPECT_EQ (0, live.getNumItems()) << "live mode";
}

TEST_F (DanteDeviceComponentTest, EnteredControlIPTextIsAppliedOrRefused)
{
    struct Case
    {
        const char* text;
        KDanteDeviceGUIComponent::KIPTextResult result;
        const char* ipAfter;
        bool modified;
    };
    using R = KDanteDeviceGUIComponent::KIPTextResult;
    // Each case starts from 10.0.0.1. An incomplete address is refused and changes nothing.
    // Entering the same address reports unchanged but still leaves the project modified, and empty
    // text clears the address.
    const Case cases[] = {
        { "192.168.1", R::refused, "10.0.0.1", false },
        { "10.0.0.1", R::unchanged, "10.0.0.1", true },
        { "10.0.0.7", R::stored, "10.0.0.7", true },
        { "", R::cleared, "", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        ProjectDante project;
        // This setter does not mark the project modified, as the refused case shows, so the flag
        // checked below comes from applying the text.
        project.KsetMappedControlIP ("10.0.0.1");
        juce::String message;
        EXPECT_EQ (c.result, KDanteDeviceGUIComponent::KapplyControlIPText (project, c.text, message));
        EXPECT_EQ (juce::String (c.ipAfter), project.KgetMappedControlIP());
        EXPECT_EQ (c.modified, project.KisModified());
        if (c.result == R::refused)
        {
            EXPECT_EQ (KUtility::KgetLocalizedMessageText (KDanteDeviceGUIComponent::kMessageInvalidIP), message);
        }
    }
}
