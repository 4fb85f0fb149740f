/*
 * Fills one record per device family with fixed, telling values and moves records to and from XML
 * text, so that identity tests can compare what is saved and loaded with golden files. Four of the
 * fill functions set the shared fields through fillBaseFields and then add their family's own; the
 * Dante one loads a complete element instead. Where a local password is needed, a small element is
 * loaded before the setters run. The helpers report problems through gtest expectations, so they
 * have to be called from a running test.
 */
#pragma once

#include "discovery/KCalvoriaDeviceID.h"
#include "discovery/KDanteDeviceID.h"
#include "discovery/KGallentaDeviceID.h"
#include "discovery/KPembraDeviceID.h"
#include "discovery/KVarlinkDeviceID.h"

#include <gtest/gtest.h>

/** Records of every family with a value in every field the element carries, and the few
    helpers the identity tests share. */
namespace KIdentityFixtures
{
    /** The stored form of the local password "lo&cal" with the salt 00112233...eeff. A
        password set in a run gets a random salt; read from a file its form is fixed. */
    inline constexpr const char* kStoredLocalPassword =
        "sha256:00112233445566778899aabbccddeeff:eb192d80b1eb4c3a6d79536dca9f709b7a6d0299752ae0d8b6c957a4675ec789";

    // Only builds the path below the folder the build defines; whether the file exists is left to
    // the caller to check.
    inline juce::File goldenFile (const char* name)
    {
        return juce::File (KDISCOVERY_GOLDEN_FOLDER).getChildFile (name);
    }

    /** The golden file's bytes as text; empty (and a failure) when it cannot be read. */
    inline juce::String goldenText (const char* name)
    {
        const auto file = goldenFile (name);
        // An expectation, not an assertion: gtest's ASSERT macros return without a value and so
        // cannot stand in a function that returns one. The test goes on with an empty text and its
        // comparison fails as well.
        EXPECT_TRUE (file.existsAsFile()) << file.getFullPathName();
        return file.loadFileAsString();
    }

    /** What KsaveXML writes. */
    inline juce::String savedElement (KDeviceID& record)
    {
        juce::MemoryOutputStream stream;
        EXPECT_TRUE (record.KsaveXML (stream));
        return stream.toUTF8();
    }

    /** Reads an element given as text into the record through the base interface. */
    inline void loadElement (KDeviceID& record, const juce::String& xml)
    {
        auto element = juce::parseXML (xml);
        // Text that does not parse gives a null element. The assertion then leaves this helper
        // only, not the calling test, which carries on with the record unloaded.
        ASSERT_NE (nullptr, element) << xml;
        EXPECT_TRUE (record.KloadXML (*element));
    }

    // The same values stand in kFilledDanteElement, so every family can be checked against one
    // set: the ID 0x021122334455 is 2272611484757 there in decimal, and the MAC repeats its six
    // bytes. Change both places together.
    inline void fillBaseFields (KDeviceID& r)
    {
        r.KsetDeviceID (0x021122334455ull);
        // The ampersand and the quotes have to be escaped in an attribute, so a writer that
        // forgets this gives an element that does not parse or a different name.
        r.KsetName ("Stage & \"Left\"");
        r.KsetModelName ("CX-4");
        r.KsetVersion ("1.2.3");
        r.KsetMAC ({ 0x02, 0x11, 0x22, 0x33, 0x44, 0x55 });
        r.KsetIPAddress ({ 192, 168, 1, 20 });
        r.KsetGateway ({ 192, 168, 1, 1 });
        r.KsetSubnetMask ({ 255, 255, 255, 0 });
        r.KsetDHCP (0);
        r.KsetPresetHash (0, "d41d8cd98f00b204e9800998ecf8427e");
        // Two indexes far apart, 0 and 199, show that the index ends up in the attribute's name
        // (PRESET_HASH_0 and PRESET_HASH_199 in the Dante element); the angle brackets test
        // escaping again.
        r.KsetPresetHash (199, "<last>");
    }

    inline void fillCalvoria (KCalvoriaDeviceID& r)
    {
        // Loaded before any setter, so that nothing the load does to attributes missing from this
        // short element can undo a value set below. The stored form is loaded because its salt has
        // to be the same in every run.
        loadElement (r, juce::String ("<DEVICE_CALVORIA LOCAL_PASS=\"") + kStoredLocalPassword + "\"/>");
        fillBaseFields (r);
        r.KsetPassword ("device \"pw\"");
        r.KsetBootID (0x1234);
        r.KsetAnalogInfo ({ 7, 2 });
        r.KsetPanelInfo ({ 3, 9 });
        r.KsetExtraInfoByte1 (11);
        r.KsetExtraInfoByte2 (12);
        r.KsetLastRecalledPreset (5);
        r.KsetUninit (1);
        r.KsetDanteIP1 ({ 169, 254, 1, 2 });
        r.KsetDanteGateway1 ({ 169, 254, 0, 1 });
        r.KsetDanteSubnet1 ({ 255, 255, 0, 0 });
        // The two Dante ports differ in every address and in the DHCP flag (0 here, 1 for the
        // second), so a mix-up of the ports shows; only then would equal values hide it.
        r.KsetDanteDHCP1 (0);
        r.KsetDanteIP2 ({ 10, 10, 0, 2 });
        r.KsetDanteGateway2 ({ 10, 10, 0, 1 });
        r.KsetDanteSubnet2 ({ 255, 255, 255, 0 });
        r.KsetDanteDHCP2 (1);
        r.KsetDNSAddress ({ 8, 8, 4, 4 });
        r.KsetNTP (true);
        r.KsetTimeZone ("UTC+01:00 Berlin & Rome");
        r.KsetConsoleApp (-3);
        // Above 2147483647, the largest signed 32-bit value, yet within the unsigned range: a
        // detour through a signed int would come out negative.
        r.KsetNetlistSize (4000000000u);
        r.KsetNetlistHash ("n1");
        r.KsetSchematicSize (1234);
        r.KsetSchematicHash ("s<1>");
        r.KsetFirmwareUpgrade (true);
        r.KsetUpgrading (true);
    }

    inline void fillPembra (KPembraDeviceID& r)
    {
        loadElement (r, juce::String ("<DEVICE_PEMBRA LOCAL_PASS=\"") + kStoredLocalPassword + "\"/>");
        fillBaseFields (r);
        r.KsetControlPort (19150);
        r.KsetUpdatePort (19151);
        r.KsetSerialNumber ("SN \"007\" & co");
        r.KsetPassword ("device pw");
        r.KsetInfoText ("2.1.0-rc3");
        // LAST_RECALLED_PRESET and UNINIT are written but never read back, so a round trip
        // keeps them only at 0; PembraDeviceIDTest writes other values.
        r.KsetDanteMac1 ({ 0x00, 0x1D, 0xC1, 0x0A, 0x0B, 0x0C });
        r.KsetDanteIP1 ({ 169, 254, 10, 1 });
        r.KsetDanteGateway1 ({ 169, 254, 0, 1 });
        r.KsetDanteSubnet1 ({ 255, 255, 0, 0 });
        r.KsetDanteDHCP1 (0);
        r.KsetDanteMac2 ({ 0x00, 0x1D, 0xC1, 0x0A, 0x0B, 0x0D });
        r.KsetDanteIP2 ({ 169, 254, 10, 2 });
        r.KsetDanteGateway2 ({ 169, 254, 0, 2 });
        r.KsetDanteSubnet2 ({ 255, 255, 0, 0 });
        r.KsetDanteDHCP2 (1);
        r.KsetDNSIP ({ 1, 1, 1, 1 });
        r.KsetRemote (true);
        r.KsetNTPEnable (1);
        r.KsetTimeZone ("UTC-05:00 \"Eastern\"");
        r.KsetScheduler (true, "sch&1");
        r.KsetController (true, "ctl<2>");
        r.KsetProjectHash ("prj3");
        r.KsetTouchPanelConfigHash ("tv'4");
        r.KsetNetlistSize (4000000000u);
        r.KsetNetlistHash ("n5");
        r.KsetSchematicSize (77);
        r.KsetSchematicHash ("s6");
        r.KsetSamplingRate (2);
        r.KsetRecoveryMode (true);
        r.KsetUpgrading (true);
        r.KsetFlagFromText ("1");
        r.KsetEnabledFlagFromText ("1");

        // Slots 1, 7 and 24 hold a card; slot 3 reports one the proxy has not recorded.
        for (const int slot : { 1, 7, 24 })
        {
            // The setters count from 0 and the slots from 1: slot 7 goes to index 6 with card
            // 710007, type 37 and the text v7 & "b". Values derived from the slot make a shifted
            // index visible.
            r.KsetCard (slot - 1, 710000 + slot);
            r.KsetCardType (slot - 1, 30 + slot);
            r.KsetInfoTextAt ((unsigned int) (slot - 1), "v" + juce::String (slot) + " & \"b\"");
        }
        // Index 2 is slot 3. It gets a type and a text but no KsetCard call, which is the case of
        // a reported card without a record.
        r.KsetCardType (2, 33);
        r.KsetInfoTextAt (2, "not written");
        r.KsetCardDante (720001);
        r.KsetCardDanteType (3);

        // Live groups and the clock: held, never written.
        r.KsetResourceUsage ({ 1, 2, 3, 4, 5, 6, 45, 9 });
        r.KsetBluetoothInfo ({ true, "Bar", true, false, 2, 3, true, "1234" });
        r.KsetUSBInfo ({ true, "Stick", 8 });
        KPembraDeviceID::KAmplifierInfo amplifier;
        amplifier.names = { "Mic", "A", "B", "C", "D" };
        // Twelve different numbers, so that two swapped values cannot pass for each other.
        amplifier.values = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 };
        r.KsetAmplifierInfo (amplifier);
        r.KsetDeviceClockText ("2024-05-06 07:08:09");
    }

    inline void fillGallenta (KGallentaDeviceID& r)
    {
        fillBaseFields (r);
        // Order within the braces: MAC, IP, gateway, subnet mask, DHCP. The second interface
        // differs in MAC, network and DHCP flag.
        r.KsetDanteInterface1 ({ { 0x00, 0x1D, 0xC1, 0x01, 0x02, 0x03 }, { 192, 168, 2, 10 }, { 192, 168, 2, 1 }, { 255, 255, 255, 0 }, 0 });
        r.KsetDanteInterface2 ({ { 0x00, 0x1D, 0xC1, 0x01, 0x02, 0x04 }, { 192, 168, 3, 10 }, { 192, 168, 3, 1 }, { 255, 255, 255, 0 }, 1 });
    }

    /** A Dante record takes its values from an element only. */
    inline const char* const kFilledDanteElement =
        "<DEVICE_DANTE ID=\"2272611484757\" NAME=\"Stage &amp; &quot;Left&quot;\" MODEL_NAME=\"CX-4\" VERSION=\"1.2.3\""
        " MAC=\"02-11-22-33-44-55\" IP=\"192.168.1.20\" GATEWAY=\"192.168.1.1\" SUBNET_MASK=\"255.255.255.0\" DHCP=\"0\""
        " PRESET_HASH_0=\"d41d8cd98f00b204e9800998ecf8427e\" PRESET_HASH_199=\"&lt;last&gt;\""
        " DANTE_MANUFACTURER_ID=\"18446744073709551615\" DANTE_MODEL_ID=\"9223372036854775808\""
        " DANTE_VENDOR_NAME=\"Audio &amp; Co\" DANTE_PRODUCT_TYPE=\"Amp\" DANTE_PRODUCT_VERSION=\"4.2\""
        " DANTE_MODEL_NAME=\"&quot;DX-2&quot;\" DANTE_SW_VERSION=\"4.1.0\" DANTE_FW_VERSION=\"3.10.2\""
        " DANTE_SRATE=\"48000\" DANTE_ENC=\"24\" DANTE_CAP_MASK=\"4294967295\" DANTE_CLOCK_PREFERRED_MASTER=\"TRUE\""
        " DANTE_CLOCK_SLAVE_ONLY=\"TRUE\" DANTE_NUM_IN=\"16\" DANTE_NUM_OUT=\"8\" DANTE_NUM_INTERFACE=\"2\""
        " DANTE_MAC_ADDRESS_0=\"00-1D-C1-AA-BB-01\" DANTE_IP_ADDRESS_0=\"169.254.20.1\" DANTE_SUBNET_0=\"255.255.0.0\""
        " DANTE_GATEWAY_0=\"169.254.0.1\" DANTE_DNS_0=\"169.254.0.2\" DANTE_DHCP_0=\"TRUE\""
        " DANTE_MAC_ADDRESS_1=\"00-1D-C1-AA-BB-02\" DANTE_IP_ADDRESS_1=\"172.16.0.5\" DANTE_SUBNET_1=\"255.255.0.0\""
        " DANTE_GATEWAY_1=\"172.16.0.1\" DANTE_DNS_1=\"172.16.0.2\" DANTE_DHCP_1=\"FALSE\""
        " DANTE_AVAIL_SRATE=\"44100 48000 96000\" DANTE_AVAIL_ENC=\"16 24 32\"/>";

    // The element also carries the largest unsigned 64-bit number as manufacturer ID and 2 to the
    // power of 63 as model ID, both beyond a signed 64-bit reading.
    inline void fillDante (KDanteDeviceID& r)
    {
        loadElement (r, kFilledDanteElement);
    }

    inline void fillVarlink (KVarlinkDeviceID& r)
    {
        fillBaseFields (r);
        r.KsetVarlinkVersion (0x1A);
        // The first octet sits in the lowest byte: C0 is 192, A8 is 168, then 01 and 05.
        r.KsetTargetIP (0x0501A8C0); // 192.168.1.5
        r.KsetTargetPort (4001);
        r.KsetDevicePort (4002);
        r.KsetVarlinkMode (1);
        r.KsetBaudRate (9600);
        r.KsetVarlinkParameters (7);
        // 513 is 0x0201, two different non-zero bytes, so a value cut to one byte (1) or with its
        // bytes swapped (258) is noticed.
        r.KsetVarlinkID (513);
        r.KsetVarlinkIDType (2);
    }
}
