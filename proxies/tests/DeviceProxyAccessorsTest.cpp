/*
 * Fills device records and a test device with known values and checks what the proxies hand back.
 * A proxy takes its record by move, so a record is filled first and given away afterwards. Getters
 * that belong to one kind of record answer with empty text, empty lists or 0 when the proxy holds
 * another kind. For the Jov I/O unit the values pass from the device through a read command into
 * the record, and from there to the caller.
 */
#include "discovery/KCalvoriaDeviceID.h"
#include "discovery/KDanteDeviceID.h"
#include "model/KObjectFactory.h"
#include "proxies/KCalvoriaDeviceProxy.h"
#include "proxies/KDanteDeviceProxy.h"
#include "proxies/KPanelDeviceProxies.h"
#include "proxies/KPembraJovIODeviceProxy.h"
#include "proxies/KPembraVostraDeviceProxy.h"
#include "proxies/tests/KPembraProxyTestWorld.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KServiceTestNetwork.h"

#include <gtest/gtest.h>

// What the setup screens read through a proxy: the Dante identity fields, the hashes a
// binary-protocol device holds, the Jov I/O unit's settings blocks; the connection drop of the
// Pembra proxies and the factory rows of the fixed-design proxies.

TEST (DeviceProxyAccessors, DanteFieldsComeFromTheDanteRecordAndAreEmptyWithoutOne)
{
    KTest::KServiceTestNetwork network;
    auto record = std::make_unique<KDanteDeviceID>();
    // The manufacturer ID is the largest unsigned 64-bit number, which a signed parse or a detour
    // through a double would not keep exactly. The two available lists are separated by spaces and
    // must come back as numbers in the same order.
    const auto element = juce::parseXML ("<DEVICE_DANTE DANTE_MANUFACTURER_ID=\"18446744073709551615\" DANTE_VENDOR_NAME=\"Kelvan\""
                                         " DANTE_PRODUCT_TYPE=\"Card\" DANTE_PRODUCT_VERSION=\"2.1\" DANTE_MODEL_NAME=\"DC-16\""
                                         " DANTE_SW_VERSION=\"4.2.1\" DANTE_FW_VERSION=\"3.10.4\" DANTE_SRATE=\"48000\" DANTE_ENC=\"24\""
                                         " DANTE_AVAIL_SRATE=\"44100 48000 96000\" DANTE_AVAIL_ENC=\"16 24 32\"/>");
    // Checked before the move, because `record` is null afterwards.
    ASSERT_TRUE (element != nullptr && record->KloadXMLAttribute (*element));
    KDanteDeviceProxy dante (std::move (record), network.KgetContext());
    // The same proxy class on a plain record, for the answers without Dante data.
    KDanteDeviceProxy other (std::make_unique<KDeviceID>(), network.KgetContext());

    EXPECT_EQ (std::numeric_limits<juce::uint64>::max(), dante.KgetDanteManufacturerID());
    EXPECT_EQ ("Kelvan", dante.KgetDanteVendorName());
    EXPECT_EQ ("Card", dante.KgetDanteProductType());
    EXPECT_EQ ("2.1", dante.KgetDanteProductVersion());
    EXPECT_EQ ("DC-16", dante.KgetDanteModelName());
    EXPECT_EQ ("4.2.1", dante.KgetDanteSWVersion());
    EXPECT_EQ ("3.10.4", dante.KgetDanteFWVersion());
    EXPECT_EQ (48000u, dante.KgetDanteSampleRate());
    EXPECT_EQ ((std::vector<juce::uint64> { 44100, 48000, 96000 }), dante.KgetDanteAvailableSampleRates());
    EXPECT_EQ (24u, dante.KgetDanteEncoding());
    EXPECT_EQ ((std::vector<juce::uint64> { 16, 24, 32 }), dante.KgetDanteAvailableEncodings());

    EXPECT_EQ (0u, other.KgetDanteManufacturerID());
    EXPECT_EQ (0u, other.KgetDanteSampleRate());
    EXPECT_EQ (0u, other.KgetDanteEncoding());
    EXPECT_TRUE (other.KgetDanteVendorName().isEmpty() && other.KgetDanteModelName().isEmpty() && other.KgetDanteFWVersion().isEmpty());
    EXPECT_TRUE (other.KgetDanteAvailableSampleRates().empty() && other.KgetDanteAvailableEncodings().empty());
}

TEST (DeviceProxyAccessors, HashesComeFromTheBinaryProtocolRecordOnly)
{
    KTest::KServiceTestNetwork network;
    auto record = std::make_unique<KCalvoriaDeviceID>();
    record->KsetNetlistHash ("netlist-hash");
    record->KsetSchematicHash ("schematic-hash");
    record->KsetPresetHash (7, "preset-7");
    KCalvoriaDeviceProxy calvoria (std::move (record), network.KgetContext());
    // A Pembra record in a Calvoria proxy has no hashes to give, not even for preset 7.
    KCalvoriaDeviceProxy other (std::make_unique<KPembraDeviceID>(), network.KgetContext());

    struct Case { int preset; const char* hash; };
    // 7 was stored and 8 was not; -1 and 70000 are far off on either side. All but 7 give empty
    // text.
    for (const Case c : { Case { 7, "preset-7" }, Case { 8, "" }, Case { -1, "" }, Case { 70000, "" } })
    {
        SCOPED_TRACE (c.preset);
        EXPECT_EQ (juce::String (c.hash), calvoria.KgetPresetHash (c.preset));
    }
    EXPECT_EQ ("netlist-hash", calvoria.KgetNetlistHash());
    EXPECT_EQ ("schematic-hash", calvoria.KgetSchematicHash());
    EXPECT_TRUE (other.KgetNetlistHash().isEmpty() && other.KgetSchematicHash().isEmpty() && other.KgetPresetHash (7).isEmpty());
}

TEST (DeviceProxyAccessors, TheJovIOUnitsBlocksAreReadByTheirCommandsAndGivenBack)
{
    KPembraProxyTest::KWorld<KPembraJovIODeviceProxy> x;
    auto& device = x.device();
    // The order matters: KgetAmpInfo returns the values by position, so this list has to match the
    // positions in its array.
    const char* ampNumbers[] = { "InStatus", "Out1Status", "Out2Status", "Out3Status", "Out4Status", "Ch1Test", "Ch2Test", "Ch3Test",
                                 "Ch4Test", "TestTone", "TestVol", "StartTest" };
    const char* ampNames[] = { "MicName", "Ch1Name", "Ch2Name", "Ch3Name", "Ch4Name" };
    // Every target gets its own number above 0. "Out1Status" has index 1, is set to "2" and must
    // come back as values[1] == 2, so a swapped or unread target is noticed.
    for (int i = 0; i < 12; ++i)
        device.KsetValue (std::string ("/CPU/RELVA-AMP/") + ampNumbers[i], std::to_string (i + 1));
    for (int i = 0; i < 5; ++i)
        device.KsetValue (std::string ("/CPU/RELVA-AMP/") + ampNames[i], "name " + std::to_string (i));
    for (const auto& [target, value] : std::vector<std::pair<std::string, std::string>> {
             { "/CPU/BT/Enable", "1" }, { "/CPU/BT/BroadcastName", "Hall" }, { "/CPU/BT/Pairing", "0" }, { "/CPU/BT/LED", "1" },
             { "/CPU/BT/ConnectionMode", "2" }, { "/CPU/BT/SupportedProfile", "5" }, { "/CPU/BT/PIN", "1" }, { "/CPU/BT/PinCode", "1234" },
             { "/CPU/USB/Enable", "1" }, { "/CPU/USB/Name", "Desk" }, { "/CPU/USB/ID", "9" } })
        device.KsetValue (target, value);

    // Nothing reaches the record until these commands have run; the getters below read what they
    // stored.
    for (const int code : { KPembraJovIODeviceProxy::kReadBluetoothCommand, KPembraJovIODeviceProxy::kReadUSBCommand,
                            KPembraJovIODeviceProxy::kReadAmpCommand })
        EXPECT_TRUE (x.run (code)) << code;
    // One message for each of the three successful reads.
    EXPECT_EQ ("eee", x.actions->Ktake());

    // Each variable starts with the opposite of what is expected, pairing with true and the others
    // with false, so an argument the getter leaves untouched fails the check.
    bool enabled = false, pairing = true, led = false, pin = false;
    juce::uint32 mode = 0, profile = 0, id = 0;
    juce::String name, pinCode, usbName;
    x.proxy->KgetBluetoothInfo (enabled, name, pairing, led, mode, profile, pin, pinCode);
    EXPECT_TRUE (enabled && led && pin && ! pairing);
    EXPECT_EQ ("Hall", name);
    EXPECT_EQ (2u, mode);
    EXPECT_EQ (5u, profile);
    EXPECT_EQ ("1234", pinCode);
    bool usbEnabled = false;
    x.proxy->KgetUSBInfo (usbEnabled, usbName, id);
    EXPECT_TRUE (usbEnabled);
    EXPECT_EQ ("Desk", usbName);
    EXPECT_EQ (9u, id);
    std::array<juce::String, 5> names;
    // Zeroed, while the expected numbers start at 1, so an entry that was not filled in stands
    // out.
    std::array<juce::uint32, 12> values {};
    x.proxy->KgetAmpInfo (names, values);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ ((juce::uint32) (i + 1), values[(size_t) i]) << ampNumbers[i];
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ ("name " + juce::String (i), names[(size_t) i]);

    // A unit that refuses a read: the command's line, nothing stored.
    device.KsetRefusedTargets ({ "/CPU/USB/Enable" });
    // The name can still be read, only Enable is refused. A read that stored each field as it
    // arrived could leave "Other" in the record.
    device.KsetValue ("/CPU/USB/Name", "Other");
    EXPECT_FALSE (x.run (KPembraJovIODeviceProxy::kReadUSBCommand));
    EXPECT_TRUE (x.log.Kcontains ("KPembraJovIODeviceProxy->KperformRemoteCommand: Error reading device usb info"));
    // Still the name from the first read: a failed read leaves the stored block as it was.
    EXPECT_EQ ("Desk", x.record().KgetUSBInfo().name);
}

TEST (DeviceProxyAccessors, DroppingConnectionsTakesThePembraDeviceOffline)
{
    KPembraProxyTest::KWorld<KPembraDeviceProxy> x;
    EXPECT_TRUE (x.proxy->ksendDeviceName ("Lobby"));
    x.proxy->KsetOnlineFlag (true);
    // Empties the recorder, so that the check below sees the messages of the drop alone.
    x.actions->Ktake();

    x.proxy->KdropConnections();
    EXPECT_FALSE (x.proxy->KisOnline());
    EXPECT_EQ ("cc", x.actions->Ktake());

    // Without a Pembra record only the flag goes.
    KTest::KServiceTestNetwork network;
    KPembraDeviceProxy plain (std::make_unique<KDeviceID>(), network.KgetContext());
    plain.KsetOnlineFlag (true);
    // There is no Pembra record to work on here, and the call must still take the proxy offline.
    plain.KdropConnections();
    EXPECT_FALSE (plain.KisOnline());
}

TEST (DeviceProxyAccessors, TheFactoryMakesTheFixedDesignProxiesByTheirObjectIDs)
{
    KTest::KScopedCoreObjects core;
    // A class cannot be stored in a table, so each row carries a function that tries the cast.
    struct Case { int objectID; std::function<bool (KBaseObject*)> isOfClass; };
    const Case cases[] = {
        { 300013, [] (KBaseObject* o) { return dynamic_cast<KPembraJovIODeviceProxy*> (o) != nullptr; } },
        { 300015, [] (KBaseObject* o) { return dynamic_cast<KJovFennaDeviceProxy*> (o) != nullptr; } },
        { 300017, [] (KBaseObject* o) { return dynamic_cast<KPembraVostraDeviceProxy*> (o) != nullptr; } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.objectID);
        // Held as a pointer to the base class because the factory gets the address of this
        // unique_ptr and takes the record out of it. One of the derived type could not stand in
        // for it. Each row needs a new record, as the last one is gone.
        std::unique_ptr<KDeviceID> record = std::make_unique<KPembraDeviceID>();
        // Keeps the address for the comparison below, when `record` itself is already null.
        auto* held = record.get();
        std::unique_ptr<KBaseObject> made (KBaseObject::KcreateObject (c.objectID, nullptr, &record));
        ASSERT_NE (nullptr, made);
        EXPECT_TRUE (c.isOfClass (made.get()));
        EXPECT_EQ (nullptr, record) << "the proxy took the record";
        // The same address proves that the proxy holds this very record and not a copy.
        EXPECT_EQ (held, dynamic_cast<KDeviceProxy*> (made.get())->KgetDeviceIDRecord());
    }
}
