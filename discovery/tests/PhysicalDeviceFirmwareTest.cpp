/*
 * Loads firmware and recovery files into devices of several families and checks three results
 * together: the returned flag with its message, the image the device keeps, and the commands its
 * proxy was given. LoadRecorder stands in for a real proxy and notes each command instead of
 * carrying it out, and a command may arrive from another thread, so its getters wait for the queue
 * to empty first. The fixture supplies a temporary folder, a batch that builds image files and
 * device definitions chosen by boot ID. Network loads are expected as command 23, loads over a
 * serial port as 24 and the remote query as 39.
 */
#include "definitions/KPembraDeviceDefinition.h"
#include "discovery/KCalvoriaDeviceID.h"
#include "discovery/KCalvoriaPhysicalDevice.h"
#include "discovery/KPanelPhysicalDevices.h"
#include "discovery/KPembraDeviceID.h"
#include "discovery/KPembraFirmware.h"
#include "discovery/KPembraPhysicalDevice.h"
#include "discovery/KPembraRecoveryFirmware.h"
#include "foundation/KLocalizedText.h"
#include "proxies/KCalvoriaDeviceProxy.h"
#include "proxies/KPanelDeviceProxies.h"
#include "proxies/KPembraDSPDeviceProxy.h"
#include "tests/support/KFifoOpenProbe.h"
#include "tests/support/KLogCapture.h"
#include "discovery/tests/KFirmwareFixtures.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace
{
    /** A family proxy of a real class that records the commands it is given and holds the
        device definition it was made with. */
    template <typename ProxyClass>
    class LoadRecorder : public ProxyClass
    {
    public:
        // The definition may be null, as in the remote query test, and is not owned: it must
        // outlive the proxy.
        LoadRecorder (std::unique_ptr<KDeviceID> record, const KPembraDeviceDefinition* definition, bool online)
            : ProxyClass (std::move (record))
        {
            // The parameter hides the inherited member of the same name, and the base class
            // depends on the template argument. Without this-> the line would assign the parameter
            // to itself.
            this->definition = definition;
            ProxyClass::KsetOnlineFlag (online);
        }

        // Replaces the real sending. Returning true reports the command as carried out.
        bool KperformRemoteCommand (int code, const juce::Array<juce::var>& values) override
        {
            // The test reads these lists from its own thread while commands may still be running,
            // so both lists are changed under one lock and stay in step: entry n of one belongs to
            // entry n of the other.
            const std::lock_guard<std::mutex> lock (mutex);
            codes.push_back (code);
            // Keeps the bare address of the first value's object, or null for a command without
            // values. It holds no reference, so it is good for comparing with the device's image
            // but not for keeping that image alive.
            sent.push_back (values.isEmpty() ? nullptr : values[0].getObject());
            return true;
        }

        std::vector<int> Kcodes()
        {
            // The wait comes before the lock. If the lock were held while waiting, a running
            // command could not record itself and the wait could not succeed.
            EXPECT_TRUE (this->KwaitForCommandsToEnd (30000));
            const std::lock_guard<std::mutex> lock (mutex);
            return codes;
        }

        std::vector<juce::ReferenceCountedObject*> Ksent()
        {
            // Waits first for the same reason as the code list, then returns a copy that later
            // commands do not change.
            EXPECT_TRUE (this->KwaitForCommandsToEnd (30000));
            const std::lock_guard<std::mutex> lock (mutex);
            return sent;
        }

    private:
        std::mutex mutex;
        std::vector<int> codes;
        std::vector<juce::ReferenceCountedObject*> sent;
    };

    // Expected messages are looked up by row number, so the tests do not depend on the wording of
    // the message table.
    const juce::String& loadRow (int row) { return KUtility::KgetLocalizedMessageText (row); }

    // The main board revision travels in the record's info text; the gate for component images
    // takes it from there.
    std::unique_ptr<KDeviceID> loadPembraRecord (const juce::String& version, const juce::String& mainBoard)
    {
        auto record = std::make_unique<KPembraDeviceID>();
        record->KsetVersion (version);
        record->KsetInfoText (mainBoard);
        return record;
    }

    /** Files in a folder of their own, and device definitions by boot ID. */
    class PhysicalDeviceFirmwareTest : public ::testing::Test
    {
    protected:
        // Only forms the path; nothing is created, so a name not written before stands for a
        // missing file.
        juce::File file (const juce::String& name) const { return folder.KgetFolder().getChildFile (name); }

        // Builds the smallest definition that loads, with the boot ID as hex text such as
        // "0x5020". The returned pointer belongs to the fixture and stays valid until the test
        // ends.
        const KPembraDeviceDefinition* definitionWithBootID (const char* bootID)
        {
            auto* definition = definitions.add (new KPembraDeviceDefinition());
            auto element = juce::parseXML (juce::String ("<DEFINITION ID=\"700901\" NAME=\"TEST-DEVICE\" DESC=\"Test\" MANUFACTURER=\"Kelvan\" BOOT_ID=\"")
                                           + bootID + "\"/>");
            // A result of 0 or less from the load would leave a definition without the boot ID
            // that the tests rely on.
            EXPECT_GT (definition->KloadXML (element.get()), 0);
            return definition;
        }

        /** A recovery file as the boot console takes it: CRC, boot ID, then the parts of the
            four-part layout (part 2 at its full size), which any other type reads as one part. */
        juce::File bootConsoleFile (juce::uint8 high, juce::uint8 low)
        {
            auto target = file ("console.rfw");
            // A FileOutputStream writes at the end of a file that already exists, so a second call
            // in the same test would lengthen the first file instead of replacing it.
            juce::FileOutputStream out (target);
            EXPECT_TRUE (out.openedOk());
            // Four zero bytes stand in the place of the CRC, then come the two boot ID bytes. Part
            // 1 follows with its length first, most significant byte first: 0, 0, 0, 4 and then
            // the four letters.
            const juce::uint8 header[] = { 0, 0, 0, 0, high, low, 0, 0, 0, 4, 'l', 'o', 'a', 'd' };
            out.write (header, sizeof (header));
            // One block of 1 << 20 zero bytes is written again and again until part 2 is full. The
            // steps hit the size exactly only if the flash image size is a multiple of that block.
            const juce::HeapBlock<char> zeros (1 << 20, true);
            for (juce::uint32 written = 0; written < KPembraRecoveryFirmware::kFlashImageSize; written += 1 << 20)
                out.write (zeros.get(), 1 << 20);
            const juce::uint8 noPart3[] = { 0, 0, 0, 0 };
            out.write (noPart3, sizeof (noPart3));
            out.flush();
            return target;
        }

        // Jobs are queued and the files exist only after the batch has run. An image has to be
        // queued before the archive that packs it, because the second job reads the first one's
        // output.
        KFirmwareFixtures::KBuildBatch batch;
        KTest::KTemporaryFolder folder;
        // Owns the definitions for the whole test. The proxies, local to the test bodies, are gone
        // before this array is destroyed.
        juce::OwnedArray<KPembraDeviceDefinition> definitions;
        KTest::KLogCapture log;
    };
}

// Every form refuses an offline device with row 210 and keeps no image; the touch panel takes
// only kind 3.
TEST_F (PhysicalDeviceFirmwareTest, OfflineDevicesAndWrongKindsAreRefused)
{
    const auto* definition = definitionWithBootID ("0x5020");
    const auto anyFile = file ("any.bin");
    // The file ends in the boot ID 5020 followed by 00, which fits the definition above. The
    // refusals below therefore come from the offline flag and not from the file.
    ASSERT_TRUE (anyFile.replaceWithText ("firmware 502000"));

    LoadRecorder<KCalvoriaDeviceProxy> calvoria (std::make_unique<KCalvoriaDeviceID>(), definition, false);
    LoadRecorder<KPembraDeviceProxy> pembra (loadPembraRecord ("4.2.0", "6.0"), definition, false);
    LoadRecorder<KPembraDSPDeviceProxy> processor (loadPembraRecord ("4.2.0", "6.0"), definition, false);
    LoadRecorder<KTapviewDeviceProxy> tapview (loadPembraRecord ("4.2.0", "6.0"), definition, false);
    LoadRecorder<KJovFennaDeviceProxy> fenna (loadPembraRecord ("4.2.0", "6.0"), definition, false);
    KCalvoriaPhysicalDevice calvoriaDevice (&calvoria);
    KPembraPhysicalDevice pembraDevice (&pembra);
    KPembraDSPPhysicalDevice processorDevice (&processor);
    KTapviewPhysicalDevice tapviewDevice (&tapview);
    KJovFennaPhysicalDevice fennaDevice (&fenna);

    // All five device classes are reached through the Calvoria class as their common base, each
    // with a kind that its own form is expected to take.
    struct Case
    {
        const char* name;
        KCalvoriaPhysicalDevice& device;
        int kind;
    };
    for (const auto& c : { Case { "Calvoria", calvoriaDevice, 1 }, Case { "Pembra", pembraDevice, 4 },
                           Case { "processor", processorDevice, 4 }, Case { "touch panel", tapviewDevice, 3 },
                           Case { "package", fennaDevice, 4 } })
    {
        SCOPED_TRACE (c.name);
        juce::String message;
        EXPECT_FALSE (c.device.KloadDeviceFirmware (c.kind, 1, anyFile, message));
        EXPECT_EQ ("Device is NOT online. Aborting firmware upgrade", message);
        EXPECT_EQ (nullptr, c.device.KgetFirmwareImage());
    }

    // The panel has to be online for the next checks, otherwise the offline refusal would come
    // first and hide the one for the wrong kind.
    tapview.KsetOnlineFlag (true);
    juce::String message = "untouched";
    EXPECT_FALSE (tapviewDevice.KloadDeviceFirmware (4, 0, anyFile, message));
    EXPECT_EQ (nullptr, tapviewDevice.KgetFirmwareImage());
    EXPECT_EQ (loadRow (327), message) << "a refusal names its reason";
    EXPECT_TRUE (tapviewDevice.KloadDeviceFirmware (3, 0, anyFile, message));
    // One command in total: kind 3 was sent, and the refused kind 4 before it left nothing in the
    // queue.
    EXPECT_EQ (std::vector<int> { 23 }, tapview.Kcodes());
}

// A file that holds no firmware the device takes is refused in every form with the reason:
// the reader's message, else row 298 (no firmware image) or 395 (no file that can be read, a
// named pipe not even opened), or row 327 for a kind the device does
// not take; nothing is kept and nothing is sent. A wall-panel device, which takes packages
// only, no longer hands over an image with nothing loaded into it.
TEST_F (PhysicalDeviceFirmwareTest, AFileWithoutFirmwareIsRefusedWithItsReason)
{
    const auto notes = file ("notes.zip");
    ASSERT_TRUE (notes.replaceWithText ("meeting notes"));
    const auto empty = file ("empty.zip");
    ASSERT_TRUE (empty.create());
    // Opening a named pipe for reading normally blocks until somebody writes to it, so a load that
    // opened this one could hang the test instead of failing it.
    KTest::KFifoOpenProbe pipe (file ("pipe.zip"));
    ASSERT_TRUE (pipe.KisReady());
    // The image carries the wall panel's own boot ID, 0x6120. When the panel refuses it, the
    // reason can only be that it is not a package.
    batch.Kadd ({ "image", file ("single.img").getFullPathName(), "0x6120", "c0ffee", "be", "0" });
    batch.Kadd ({ "zip", file ("single.zip").getFullPathName(), "image.bin", file ("single.img").getFullPathName() });
    batch.Krun();

    const auto* calvoriaModel = definitionWithBootID ("0x4a21");
    const auto* processorModel = definitionWithBootID ("0x3017"); // no firmware packages
    const auto* panelModel = definitionWithBootID ("0x6120");
    // All four proxies are online, so each case gets past the online check and reaches the one for
    // the file or the kind.
    LoadRecorder<KCalvoriaDeviceProxy> calvoria (std::make_unique<KCalvoriaDeviceID>(), calvoriaModel, true);
    LoadRecorder<KPembraDeviceProxy> control (loadPembraRecord ("4.2.0", "6.0"), processorModel, true);
    LoadRecorder<KPembraDSPDeviceProxy> processor (loadPembraRecord ("4.2.0", "6.0"), processorModel, true);
    LoadRecorder<KJovFennaDeviceProxy> panel (loadPembraRecord ("4.2.0", "6.0"), panelModel, true);
    KCalvoriaPhysicalDevice calvoriaDevice (&calvoria);
    KBrastelPhysicalDevice controlDevice (&control);
    KPembraDSPPhysicalDevice processorDevice (&processor);
    KJovFennaPhysicalDevice panelDevice (&panel);

    struct Case
    {
        const char* name;
        KCalvoriaPhysicalDevice& device;
        int kind;
        int upgradeType;
        juce::File file;
        juce::String message;
    };
    // For the text file the message ends in "0->0xes": the last two characters of "meeting notes"
    // are "es", where the trailers of good images end in 00. A file of no bytes has no trailer to
    // compare and gives row 211 instead. A kind that is not taken gives row 327 on the processor
    // but row 298 on the wall panel.
    const Case cases[] = {
        { "image with a text trailer", calvoriaDevice, 1, 1, notes, loadRow (213) + "0->0xes" },
        { "image of no bytes", calvoriaDevice, 1, 1, empty, loadRow (211) },
        { "wall controller, text", controlDevice, 4, 1, notes, loadRow (298) },
        { "processor, package or image, text", processorDevice, 4, 2, notes, loadRow (298) },
        { "processor, single image, empty", processorDevice, 4, 1, empty, loadRow (298) },
        { "processor, a named pipe", processorDevice, 4, 2, pipe.KgetFile(), loadRow (395) },
        { "processor, another kind", processorDevice, 1, 2, notes, loadRow (327) },
        { "wall panel, text", panelDevice, 4, 2, notes, loadRow (451) },
        { "wall panel, an image that is no package", panelDevice, 4, 2, file ("single.zip"), loadRow (451) },
        { "wall panel, another kind", panelDevice, 1, 2, notes, loadRow (298) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::String message;
        EXPECT_FALSE (c.device.KloadDeviceFirmware (c.kind, c.upgradeType, c.file, message));
        EXPECT_EQ (c.message, message);
        EXPECT_EQ (nullptr, c.device.KgetFirmwareImage());
    }
    // The list names the base type because the four recorders are different classes. The proxies
    // are shared by all the cases, so the empty lists below speak for every load above.
    for (auto* proxy : std::initializer_list<KDeviceProxy*> { &calvoria, &control, &processor, &panel })
        EXPECT_TRUE (proxy->KwaitForCommandsToEnd (30000));
    EXPECT_TRUE (calvoria.Kcodes().empty());
    EXPECT_TRUE (control.Kcodes().empty());
    EXPECT_TRUE (processor.Kcodes().empty());
    EXPECT_TRUE (panel.Kcodes().empty()) << "no empty image is handed over";
}

// A component image is refused while the device's firmware is older than 4.1.0 or its main
// board below the boot ID's minimum: row 441, then 442 and 443 for the gates that failed; the
// new image stays stored and nothing is sent.
TEST_F (PhysicalDeviceFirmwareTest, ProcessorComponentImageNeedsBothVersionGates)
{
    // For boot ID 0x5021 the cases below place the main board limit between 4.0, which fails, and
    // 4.1, which passes.
    const auto* definition = definitionWithBootID ("0x5021");
    const auto component = file ("card.bin");
    ASSERT_TRUE (component.replaceWithText ("card image"));

    struct Case
    {
        const char* version;
        const char* mainBoard;
        int upgradeType;
        juce::String message;
    };
    const juce::String untouched ("untouched");
    // Version 4.0.9 is below 4.1.0 and adds row 442; board 4.0 is too low and adds row 443; with
    // both, the rows follow in that order after row 441. Board "4.1-r2" passes, so a suffix after
    // the number does no harm. Upgrade types 0 and 3 both take the path for component images.
    for (const auto& c : { Case { "4.0.9", "4.1-r2", 3, loadRow (441) + loadRow (442) },
                           Case { "4.0.9", "4.0", 3, loadRow (441) + loadRow (442) + loadRow (443) },
                           Case { "4.1.0", "4.0", 0, loadRow (441) + loadRow (443) },
                           Case { "4.1.0", "4.1", 3, untouched } })
    {
        SCOPED_TRACE (juce::String (c.version) + " " + c.mainBoard);
        LoadRecorder<KPembraDSPDeviceProxy> proxy (loadPembraRecord (c.version, c.mainBoard), definition, true);
        KPembraDSPPhysicalDevice device (&proxy);
        juce::String message = untouched;

        // The marker text doubles as the sign of success: an accepted load must leave the message
        // as the caller set it.
        const bool accepted = c.message == untouched;
        EXPECT_EQ (accepted, device.KloadDeviceFirmware (4, c.upgradeType, component, message));
        EXPECT_EQ (c.message, message);
        auto* image = dynamic_cast<KPembraFirmware*> (device.KgetFirmwareImage());
        // The image is present in the refused cases too, so a stored image does not mean that the
        // load was accepted; only the returned flag does.
        ASSERT_NE (nullptr, image);
        EXPECT_EQ (accepted ? std::vector<int> { 23 } : std::vector<int>(), proxy.Kcodes());
        if (accepted)
        {
            // "card image" is 10 bytes long, so the whole file went into the I/O card part
            // unchanged.
            EXPECT_EQ (10u, image->KgetIOCardImage().size);
        }
    }
}

// A single image or package that does not load is not sent: the load's message, or row 298
// (no firmware image) when it gave none, the image dropped. A valid image of the device's boot
// ID is sent.
TEST_F (PhysicalDeviceFirmwareTest, ProcessorSendsOnlyImagesThatLoaded)
{
    const auto* definition = definitionWithBootID ("0x5020");
    const auto notZip = file ("plain.bin");
    ASSERT_TRUE (notZip.replaceWithText ("this is no archive"));
    // Built for 0x5021 while the device is 0x5020. The two boot IDs count as twins and the image
    // is accepted; 0x6024 below is foreign and is refused.
    batch.Kadd ({ "image", file ("good.img").getFullPathName(), "0x5021", "c0ffee", "be", "0" });
    batch.Kadd ({ "zip", file ("good.zip").getFullPathName(), "image.bin", file ("good.img").getFullPathName() });
    batch.Kadd ({ "image", file ("foreign.img").getFullPathName(), "0x6024", "c0ffee", "be", "0" });
    batch.Kadd ({ "zip", file ("foreign.zip").getFullPathName(), "image.bin", file ("foreign.img").getFullPathName() });
    batch.Krun();

    struct Case
    {
        const char* name;
        int upgradeType;
        juce::File file;
        bool sent;
        juce::String message;
    };
    const juce::String untouched ("untouched");
    // The message for the foreign image names the device's boot ID first and the file's second,
    // "5020->6024". Both files that are no archive give row 298, whether upgrade type 1 or 2 was
    // asked for.
    for (const auto& c : { Case { "single, no archive", 1, notZip, false, loadRow (298) },
                           Case { "package or single, no archive", 2, notZip, false, loadRow (298) },
                           Case { "single, foreign boot ID", 1, file ("foreign.zip"), false, loadRow (213) + "5020->6024" },
                           Case { "single, twin boot ID", 1, file ("good.zip"), true, untouched },
                           Case { "missing file", 1, file ("missing.zip"), false, "File not found : " + file ("missing.zip").getFullPathName() } })
    {
        SCOPED_TRACE (c.name);
        LoadRecorder<KPembraDSPDeviceProxy> proxy (loadPembraRecord ("4.2.0", "6.0"), definition, true);
        KPembraDSPPhysicalDevice device (&proxy);
        juce::String message = untouched;

        EXPECT_EQ (c.sent, device.KloadDeviceFirmware (4, c.upgradeType, c.file, message));
        if (c.message.isNotEmpty())
        {
            EXPECT_EQ (c.message, message);
        }
        // Here a refused load leaves no image behind, unlike the component image that fails its
        // version gates.
        EXPECT_EQ (c.sent, device.KgetFirmwareImage() != nullptr);
        EXPECT_EQ (c.sent ? std::vector<int> { 23 } : std::vector<int>(), proxy.Kcodes());
        if (c.sent)
        {
            // The command carries the very object that the device keeps, not a copy of it.
            EXPECT_EQ (device.KgetFirmwareImage(), proxy.Ksent()[0]);
        }
    }

    LoadRecorder<KPembraDSPDeviceProxy> proxy (loadPembraRecord ("4.2.0", "6.0"), definition, true);
    KPembraDSPPhysicalDevice device (&proxy);
    juce::String message;
    // The same file was accepted above as kind 4, so kind 1 alone is what makes this load fail.
    EXPECT_FALSE (device.KloadDeviceFirmware (1, 1, file ("good.zip"), message));
    EXPECT_TRUE (proxy.Kcodes().empty());
}

// Network recovery: a kind other than 4 or 5, or a file whose boot ID is not the device's,
// gives row 301 and stores no image; a Hollin recovery of the device's boot ID is sent.
TEST_F (PhysicalDeviceFirmwareTest, NetworkRecoveryNeedsTheDevicesBootID)
{
    const auto* definition = definitionWithBootID ("0x5020");
    // The hex text becomes the file's content after the CRC: 50 20 is the boot ID and 01 02 03 04
    // 05 the image, which gives the size of 5 checked below.
    batch.Kadd ({ "crcfile", file ("own.rfw").getFullPathName(), "50200102030405" });
    batch.Kadd ({ "crcfile", file ("foreign.rfw").getFullPathName(), "60240102030405" });
    batch.Krun();

    struct Case
    {
        const char* name;
        int kind;
        juce::File file;
        bool sent;
    };
    // Each refused case has one thing wrong: kind 6 comes with the device's own file, and the
    // foreign file comes with the valid kind 4. Both end in the same row.
    for (const auto& c : { Case { "kind 6", 6, file ("own.rfw"), false }, Case { "foreign boot ID", 4, file ("foreign.rfw"), false },
                           Case { "Hollin recovery", 5, file ("own.rfw"), true } })
    {
        SCOPED_TRACE (c.name);
        LoadRecorder<KPembraDSPDeviceProxy> proxy (loadPembraRecord ("4.2.0", "6.0"), definition, true);
        KPembraDSPPhysicalDevice device (&proxy);
        juce::String message = "untouched";

        EXPECT_EQ (c.sent, device.KloadRecoveryFirmware (c.kind, c.file, message));
        EXPECT_EQ (c.sent ? juce::String ("untouched") : loadRow (301), message);
        // Casting a null image gives null again, so this one line serves the refused and the
        // accepted cases.
        auto* image = dynamic_cast<KPembraRecoveryFirmware*> (device.KgetFirmwareImage());
        EXPECT_EQ (c.sent, image != nullptr);
        EXPECT_EQ (c.sent ? std::vector<int> { 23 } : std::vector<int>(), proxy.Kcodes());
        if (c.sent)
        {
            EXPECT_EQ (5u, image->KgetImageSize());
        }
    }

    LoadRecorder<KCalvoriaDeviceProxy> calvoria (std::make_unique<KCalvoriaDeviceID>(), definition, true);
    KCalvoriaPhysicalDevice calvoriaDevice (&calvoria);
    juce::String message;
    // The file matches the definition's boot ID and the kind is valid, so the refusal comes from
    // the device class, which has no network recovery.
    EXPECT_FALSE (calvoriaDevice.KloadRecoveryFirmware (4, file ("own.rfw"), message));
    EXPECT_EQ ("Operation not supported by this device type.", message);
}

// The boot console checks the file's boot ID bytes except for the unit and panel types:
// type 3 of a 0x5021 file on a 0x5020 device fails naming both, type 4 sends it as command 24.
TEST_F (PhysicalDeviceFirmwareTest, BootConsoleChecksTheBootIDExceptForUnitTypes)
{
    const auto* definition = definitionWithBootID ("0x5020");
    const auto recovery = bootConsoleFile (0x50, 0x21);
    // The proxy is offline on purpose: a load through the boot console does not ask for an online
    // device, unlike the network loads.
    LoadRecorder<KPembraDSPDeviceProxy> proxy (loadPembraRecord ("4.2.0", "6.0"), definition, false);
    KPembraDSPPhysicalDevice device (&proxy);

    juce::String message;
    // The file's ID bytes 0x50 and 0x21 make 5021, which type 3 compares strictly with 5020. The
    // twin rule that lets a firmware image of 0x5021 through does not apply here.
    EXPECT_FALSE (device.KloadDeviceUSBFirmware (3, "/dev/ttyUSB0", recovery, message));
    EXPECT_EQ ("Invalid Firmware File Type. (Expected->Actual) : 5020->5021", message);
    EXPECT_EQ (nullptr, device.KgetFirmwareImage());

    message = "untouched";
    EXPECT_TRUE (device.KloadDeviceUSBFirmware (4, "/dev/ttyUSB0", recovery, message));
    EXPECT_EQ ("untouched", message);
    auto* image = dynamic_cast<KPembraRecoveryFirmware*> (device.KgetFirmwareImage());
    ASSERT_NE (nullptr, image);
    EXPECT_EQ (4, image->KgetRecoveryType());
    // The serial port's path travels to the command as the image's firmware name, not as a
    // separate value.
    EXPECT_EQ ("/dev/ttyUSB0", image->KgetFirmwareName());
    // A single entry shows that the refused type 3 load sent nothing.
    EXPECT_EQ (std::vector<int> { 24 }, proxy.Kcodes());

    message = "untouched";
    // A missing file has its own message here, row 214, while the network load names the path.
    EXPECT_FALSE (device.KloadDeviceUSBFirmware (2, "/dev/ttyUSB0", file ("missing.rfw"), message));
    EXPECT_EQ (loadRow (214), message);
}

// A Calvoria USB load of type 1 takes an image built for 0x4040 and stamps the device's boot
// ID into its trailer with "%4x"; type 0 needs the device's own; type 2 is refused untouched.
TEST_F (PhysicalDeviceFirmwareTest, CalvoriaBootConsoleRestampsGeneralImages)
{
    // The leading zero matters: with "%4x" the number 0xabc is padded with a space instead of a
    // zero and becomes " abc". An ID of four full digits would not show that.
    const auto* definition = definitionWithBootID ("0x0abc");
    const auto general = file ("general.hex");
    ASSERT_TRUE (general.replaceWithText ("hex lines 404000"));
    LoadRecorder<KCalvoriaDeviceProxy> proxy (std::make_unique<KCalvoriaDeviceID>(), definition, false);
    KCalvoriaPhysicalDevice device (&proxy);

    juce::String message;
    ASSERT_TRUE (device.KloadDeviceUSBFirmware (1, "/dev/ttyUSB1", general, message));
    auto* image = device.KgetFirmwareImage();
    ASSERT_NE (nullptr, image);
    // The last six characters "404000" become " abc00", so the text has two spaces in a row and
    // keeps its length of 16. The string is made from pointer and size because image data need not
    // end in a zero.
    EXPECT_EQ (juce::String ("hex lines  abc00"), juce::String ((const char*) image->KgetImageData(), image->KgetImageSize()));
    EXPECT_EQ (std::vector<int> { 24 }, proxy.Kcodes());

    EXPECT_FALSE (device.KloadDeviceUSBFirmware (2, "/dev/ttyUSB1", general, message));
    // Type 2 is turned down before the stored image is touched, so the pointer from the first load
    // is still the current one.
    EXPECT_EQ (image, device.KgetFirmwareImage());

    // Type 0 compares the trailer's 4040 with the device's 0abc and fails. Unlike type 2 it also
    // drops the image stored before, so a failed load can cost the earlier one.
    EXPECT_FALSE (device.KloadDeviceUSBFirmware (0, "/dev/ttyUSB1", general, message));
    EXPECT_EQ (nullptr, device.KgetFirmwareImage());
    // Still the one command from the first load; neither refusal added another.
    EXPECT_EQ (std::vector<int> { 24 }, proxy.Kcodes());
}

// The remote query runs command 39 only for a device reached remotely.
TEST_F (PhysicalDeviceFirmwareTest, RemoteQueryOnlyForRemoteDevices)
{
    for (const bool remote : { false, true })
    {
        SCOPED_TRACE (remote);
        auto record = std::make_unique<KPembraDeviceID>();
        record->KsetRemote (remote);
        // The query needs no definition, so null is passed; the remote flag in the record decides.
        LoadRecorder<KPembraDSPDeviceProxy> proxy (std::move (record), nullptr, true);
        KPembraDSPPhysicalDevice device (&proxy);
        EXPECT_EQ (remote, device.KrequestRemoteDeviceQuery());
        EXPECT_EQ (remote ? std::vector<int> { 39 } : std::vector<int>(), proxy.Kcodes());
    }

    // A real proxy is enough here, because the plain Calvoria device answers false and no command
    // has to be recorded.
    KCalvoriaDeviceProxy calvoria (std::make_unique<KCalvoriaDeviceID>());
    KCalvoriaPhysicalDevice device (&calvoria);
    EXPECT_FALSE (device.KrequestRemoteDeviceQuery());
}

// The definition and record values the screens read: each through a proxy of the family, 0 or
// false without one; the Hollin recovery needs both flags.
TEST_F (PhysicalDeviceFirmwareTest, DefinitionAndCardAccessorsNeedTheFamilysProxy)
{
    // Made by hand because the shared helper writes only the boot ID, while this test needs the
    // card, clock and recovery attributes too.
    auto* definition = definitions.add (new KPembraDeviceDefinition());
    auto element = juce::parseXML ("<DEFINITION ID=\"700903\" NAME=\"CARD-UNIT\" DESC=\"Unit\" MANUFACTURER=\"Maker Two\" BOOT_ID=\"0x5020\""
                                   " IOCARD_MAX=\"8\" DANTE_OPTION_AVAILABLE=\"TRUE\" CHECK_CLOCK=\"TRUE\" HOLLIN_RECOVERY=\"TRUE\"/>");
    ASSERT_GT (definition->KloadXML (element.get()), 0);

    // The definition allows Hollin recovery in both rounds, so the record's recovery mode alone
    // decides the result: false in the first round and true in the second.
    for (const bool recoveryMode : { false, true })
    {
        SCOPED_TRACE (recoveryMode);
        auto record = std::make_unique<KPembraDeviceID>();
        record->KsetRecoveryMode (recoveryMode);
        record->KsetCardDante (410100);
        record->KsetCard (23, 420200);
        LoadRecorder<KPembraDSPDeviceProxy> proxy (std::move (record), definition, true);
        KPembraDSPPhysicalDevice device (&proxy);

        EXPECT_EQ ("Maker Two", device.KgetVendorName());
        EXPECT_EQ (0x5020, device.KgetBootID());
        EXPECT_EQ (8, device.KgetMaxIOCards());
        EXPECT_TRUE (device.KisDanteOptionAvailable());
        EXPECT_TRUE (device.KhasRealTimeClock());
        EXPECT_EQ (recoveryMode, device.KisHollinRecoveryAvailable());
        EXPECT_EQ (410100, device.KgetDanteCard());
        EXPECT_EQ (420200, device.KgetSlotCard (23));
        // Only slot 23 was filled. Slot 24 and the negative number read as 0, so a caller cannot
        // tell an empty slot from a wrong number by the value.
        EXPECT_EQ (0, device.KgetSlotCard (24));
        EXPECT_EQ (0, device.KgetSlotCard (-1));
        // No USB load was started on this device, and the abort answers false.
        EXPECT_FALSE (device.KabortUSBFirmwareLoad());
    }

    // Without a proxy there is neither a definition nor a record to read. Numbers fall back to 0
    // and flags to false, while the DNS address comes back as an empty optional, which differs
    // from an address of zeros.
    KPembraDSPPhysicalDevice none (nullptr);
    EXPECT_EQ (0, none.KgetBootID());
    EXPECT_EQ (0, none.KgetFirmwareType());
    EXPECT_EQ (0, none.KgetMaxIOCards());
    EXPECT_FALSE (none.KisHollinRecoveryAvailable());
    EXPECT_EQ (0, none.KgetDanteCard());
    EXPECT_FALSE (none.KgetDNSAddress().has_value());
    EXPECT_FALSE (none.KsetFirmwareUpgradeType());
}
