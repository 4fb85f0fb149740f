/*
 * Checks the Dante tile's menu for online and offline devices and the two ways into its setup
 * dialog. The dialog itself is replaced by an opener function that records the device it is given.
 * That opener is static on the tile class, so it must be cleared after use.
 */
#include "ui/canvas/tests/KMenuLines.h"
#include "ui/devicetiles/KNVDanteDeviceGUIComponent.h"
#include "ui/devicetiles/tests/KTileTestWorld.h"

namespace
{
    class DanteTileTest : public ::testing::Test
    {
    protected:
        // Runs even when a test stops early, so that no opener is left holding a reference to a
        // test's dead local array.
        void TearDown() override { KNVDanteDeviceGUIComponent::KsetSetupDialogOpener ({}); }

        /** The tile's menu lines for an online or offline device. */
        static juce::StringArray menuLines (KTileTest::KWorld& world)
        {
            auto tile = world.makeTile (410007);
            EXPECT_NE (nullptr, dynamic_cast<KNVDanteDeviceGUIComponent*> (tile.get()));
            juce::PopupMenu menu;
            EXPECT_TRUE (tile->KfillPopupMenu (menu));
            return KTest::KdescribeMenu (menu);
        }
    };
}

TEST_F (DanteTileTest, MenuOffersDeviceSetupAndRemovalOnlyWhileOffline)
{
    KTileTest::KWorld online (1, true);
    EXPECT_EQ ((juce::StringArray { "3", "-" }), menuLines (online));

    KTileTest::KWorld offline (1, false);
    // Being offline adds the removal item 15 below setup item 3.
    EXPECT_EQ ((juce::StringArray { "3", "-", "15" }), menuLines (offline)) << "the two separators show as one";
}

TEST_F (DanteTileTest, DeviceSetupAndDoubleClickOpenTheSetupDialogForTheTilesDevice)
{
    KTileTest::KWorld world;
    juce::Array<KPhysicalDevice*> opened;
    KNVDanteDeviceGUIComponent::KsetSetupDialogOpener ([&opened] (KPhysicalDevice& device) { opened.add (&device); });

    auto tile = world.makeTile (410007);
    tile->KperformPopupAction (KNVDeviceGUIComponent::kPopupDeviceSetup);
    tile->mouseDoubleClick (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                              tile.get(), tile.get(), juce::Time::getCurrentTime(), {},
                                              juce::Time::getCurrentTime(), 2, false));
    // The menu action and the double-click each add the device once, hence two equal entries.
    EXPECT_EQ ((juce::Array<KPhysicalDevice*> { world.device.get(), world.device.get() }), opened);

    KNVDanteDeviceGUIComponent::KsetSetupDialogOpener ({});
    tile->KperformPopupAction (KNVDeviceGUIComponent::kPopupDeviceSetup);
    EXPECT_TRUE (world.log.Kcontains ("no Dante device setup dialog"));
}
