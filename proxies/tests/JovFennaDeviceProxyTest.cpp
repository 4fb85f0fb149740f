/*
 * Runs the panel's firmware loaders against a simulated device and judges them by the requests it
 * received, the files it holds, the logged errors and the loading flags. Each case builds its own
 * world, so requests and flags start fresh. Package tests first set the panel's main-board version
 * and model definition, since the choice of images depends on them. A load is started through the
 * command or by calling the loader directly, where its result is checked.
 */
#include "proxies/KPanelDeviceProxies.h"
#include "proxies/tests/KPembraFirmwarePackages.h"
#include "proxies/tests/KPembraProxyTestWorld.h"
#include "proxies/tests/KPembraTestModel.h"

#include <gtest/gtest.h>

// The Fenna I/O panel's firmware loaders against a simulated panel: the package's images by
// the main-board version, the loading flag that lasts until the panel restarts, other kinds
// through the family's loader, and the recovery image marked with the panel's model code.

namespace
{
    using FennaWorld = KPembraProxyTest::KWorld<KJovFennaDeviceProxy>;
    using FennaList = std::vector<std::string>;

    // Returns the uploaded paths, cutting off the eleven characters of "UploadFile ". Successive
    // uploads of one path become one entry, whatever other requests lie between them: a, a, b
    // gives a, b. A path that returns after a different one is listed again.
    FennaList fennaUploads (const FennaList& sent)
    {
        FennaList uploads;
        for (const auto& s : sent)
            if (s.rfind ("UploadFile ", 0) == 0 && (uploads.empty() || uploads.back() != s.substr (11)))
                uploads.push_back (s.substr (11));
        return uploads;
    }
}

TEST (JovFennaDeviceProxy, APackageSendsTheMainBoardOnlyWhenItsVersionDiffers)
{
    struct Case { const char* mainVersion; int upgradeType; FennaList uploads; };
    // The package's main-board image is version 3.2. Both "3.2-1" and "3.2" match it, so the part
    // after the dash does not count and upgrade type 1 goes without the image. "3.1-1" differs,
    // which adds the image and makes the type 2.
    const Case cases[] = {
        { "3.2-1", 1, { "/root/tmp/Firmware.zip" } },
        { "3.2", 1, { "/root/tmp/Firmware.zip" } },
        { "3.1-1", 2, { "/root/tmp/Firmware.zip", "/root/tmp/board/mainboard.zfw" } },
    };

    KPembraProxyTest::KFirmwarePackage package (0x6120, "fenna_v1.0.zip", { { "fenna_mainboard_v3.2.zfw", "fenna main board" } });
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mainVersion);
        FennaWorld x;
        KPembraProxyTest::KTestModel model ("0x6120");
        x.record().KsetInfoText (c.mainVersion);
        x.proxy->KsetDeviceDefinitionCache (model.definition);

        EXPECT_TRUE (x.run (KCalvoriaDeviceProxy::kFirmwareLoadCommand, { juce::var (package.firmware.get()) }));
        EXPECT_EQ (c.uploads, fennaUploads (x.sent (false)));
        EXPECT_TRUE (KPembraProxyTest::KwaitForRequestWith (x.device(), "SetStr /Dev/FirmwareRun:" + std::to_string (c.upgradeType)));
        if (c.upgradeType == 2)
        {
            EXPECT_EQ ("fenna main board", x.device().KgetFile ("/root/tmp/board/mainboard.zfw"));
        }

        // The flag lasts while the panel installs, and ends when it goes offline to restart.
        EXPECT_TRUE (x.proxy->KisLoadingInProgress());
        // Being reported online again is not the restart, so the flag must survive it; only going
        // offline ends the load.
        x.proxy->KsetOnlineFlag (true);
        EXPECT_TRUE (x.proxy->KisLoadingInProgress());
        x.proxy->KsetOnlineFlag (false);
        EXPECT_FALSE (x.proxy->KisLoadingInProgress());
    }
}

// The two cases fail at different points. Without the needed main-board image the load stops
// before any upload, while a differing read-back is noticed only after the package has been sent.
TEST (JovFennaDeviceProxy, AFailedPackageLoadSendsNothingItCannotCompleteAndClearsTheFlag)
{
    struct Case { const char* what; const char* mainVersion; bool withImages; bool flip; const char* line; };
    const Case cases[] = {
        { "another main board without its image", "3.1-1", false, false,
          "KJovFennaDeviceProxy::kloadDeviceFirmware: Invalid main board firmware buffer size!" },
        { "a package that reads back differently", "3.2-1", true, true,
          "KJovFennaDeviceProxy::kloadDeviceFirmware: CPU FW Validation error at positoin :3 value:" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KPembraProxyTest::KFirmwarePackage package (0x6120, "fenna_v1.0.zip", { { "fenna_mainboard_v3.2.zfw", "fenna main board" } },
                                                    c.withImages);
        FennaWorld x;
        KPembraProxyTest::KTestModel model ("0x6120");
        x.record().KsetInfoText (c.mainVersion);
        x.proxy->KsetDeviceDefinitionCache (model.definition);
        // Set before the load starts; position 3 is the one the expected log line names.
        if (c.flip)
            x.device().KflipServedByte ("/root/tmp/Firmware.zip", 3);

        EXPECT_FALSE (x.proxy->kloadDeviceFirmware (package.firmware.get()));
        EXPECT_TRUE (x.log.Kcontains (c.line));
        // The flip flag doubles as the expectation, because only the read-back case gets as far as
        // uploading.
        EXPECT_EQ (c.flip, ! fennaUploads (x.sent (false)).empty());
        // FirmwareRun carries the upgrade type in a successful load, so it must not follow a
        // failed one.
        for (const auto& s : x.sent (false))
            EXPECT_EQ (std::string::npos, s.find ("FirmwareRun")) << "no upgrade type";
        EXPECT_FALSE (x.proxy->KisLoadingInProgress());
    }
}

// Here the run request has no upgrade type, and the loading flag is already down when the loader
// returns instead of lasting until the panel goes offline.
TEST (JovFennaDeviceProxy, OtherKindsGoToTheFamilysLoader)
{
    FennaWorld x;
    EXPECT_TRUE (x.proxy->kloadDeviceFirmware (KPembraProxyTest::KmakeFirmware (3, 64).get()));
    EXPECT_EQ (FennaList { "/root/tmp/Firmware.zip" }, fennaUploads (x.sent (false)));
    EXPECT_TRUE (KPembraProxyTest::KwaitForRequestWith (x.device(), "Run /Dev/FirmwareRun"));
    EXPECT_FALSE (x.proxy->KisLoadingInProgress());
    EXPECT_TRUE (x.actions->Ktake().contains ("j"));
}

namespace
{
    /** A panel proxy whose boot console a test can hold busy. */
    class FennaHeldProxy : public KJovFennaDeviceProxy
    {
    public:
        using KJovFennaDeviceProxy::KJovFennaDeviceProxy;
        // Takes the same claim a real USB load takes, and returns false if one is already held.
        // The test never gives it back.
        bool hold() noexcept { return kclaimUSBLoading(); }
    };
}

// Follows the loader's order of checks: the serial port first, then the mark, then the claim on
// the console. The mark fills offsets 0x42000 and 0x42001, so an image of 0x42000 bytes is too
// short and 0x42002 is the smallest that fits.
TEST (JovFennaDeviceProxy, ARecoveryImageIsMarkedWithThePanelsCodeBeforeTheOtherChecks)
{
    KTest::KTemporaryFolder folder;
    KPembraProxyTest::KWorld<FennaHeldProxy> x;

    // Any recovery type: the panel's loader reads only the code.
    auto tooShort = KPembraProxyTest::KmakeRecoveryImage (folder, 2, 0x42000, "/dev/ttyUSB3");
    EXPECT_FALSE (x.proxy->kloadDeviceUSBFirmware (tooShort.get()));
    EXPECT_TRUE (x.log.Kcontains ("KJovFennaDeviceProxy::kloadDeviceUSBFirmware: Error replacing data to FW file!"));

    auto noPort = KPembraProxyTest::KmakeRecoveryImage (folder, 2, 0x42002, "");
    EXPECT_FALSE (x.proxy->kloadDeviceUSBFirmware (noPort.get()));
    EXPECT_TRUE (x.log.Kcontains ("KJovFennaDeviceProxy::kloadDeviceUSBFirmware: Null firmware data or null serial port passed in!"));
    // The image's filler at this offset is 0x42000 * 3 + 1 cut to one byte, which is 1. That
    // differs from the mark's 0x20, so an early mark would show.
    EXPECT_EQ ((juce::uint8) (0x42000 * 3 + 1), noPort->KgetPart (1).data[0x42000]) << "refused before the mark";

    // A load already running refuses the next, after the mark.
    ASSERT_TRUE (x.proxy->hold());
    auto image = KPembraProxyTest::KmakeRecoveryImage (folder, 2, 0x42002, "/dev/ttyUSB3");
    EXPECT_FALSE (x.proxy->kloadDeviceUSBFirmware (image.get()));
    EXPECT_TRUE (x.log.Kcontains ("KJovFennaDeviceProxy::kloadDeviceUSBFirmware: Loading already in progress! Abort!"));
    // The code 0x6120 is stored low byte first, 0x20 and then 0x61.
    EXPECT_EQ (0x20, image->KgetPart (1).data[0x42000]);
    EXPECT_EQ (0x61, image->KgetPart (1).data[0x42001]);
    EXPECT_TRUE (x.proxy->KisUSBLoading()) << "the running load keeps its claim";
    // The refused load must not leave the record marked as upgrading.
    EXPECT_FALSE (x.record().KisUpgrading());
}
