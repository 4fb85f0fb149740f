#include "discovery/KCalvoriaDeviceID.h"
#include "tests/support/KHostileNumbers.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KTestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
    /** A record of another family, to check that family fields never mix. */
    class OtherFamilyID : public KDeviceID
    {
    };

    juce::String saved (KDeviceID& record)
    {
        juce::MemoryOutputStream stream;
        EXPECT_TRUE (record.KsaveXML (stream));
        return stream.toUTF8();
    }

    void load (KDeviceID& record, const juce::String& xml)
    {
        auto element = juce::parseXML (xml);
        ASSERT_NE (nullptr, element) << xml;
        EXPECT_TRUE (record.KloadXML (*element));
    }

    void fillBase (KDeviceID& r)
    {
        r.KsetDeviceID (0x021122334455ull);
        r.KsetName ("Amp Rack");
        r.KsetModelName ("CP-8");
        r.KsetVersion ("2.0.1");
        r.KsetMAC ({ 0x02, 0x11, 0x22, 0x33, 0x44, 0x55 });
        r.KsetIPAddress ({ 192, 168, 1, 20 });
        r.KsetGateway ({ 192, 168, 1, 1 });
        r.KsetSubnetMask ({ 255, 255, 255, 0 });
        r.KsetDHCP (0);
    }

    void fillCalvoria (KCalvoriaDeviceID& r)
    {
        fillBase (r);
        r.KsetPresetHash (1, "p1");
        r.KsetLocalPassword ("lo&cal");
        r.KsetDevicePassword ("pw\"0");
        r.KsetBootID (0x1234);
        r.KsetAnalogBoard ({ 7, 2 });
        r.KsetPanel ({ 3, 9 });
        r.KsetReportedByteA (11);
        r.KsetReportedByteB (12);
        r.KsetLastRecalledPreset (5);
        r.KsetUninitialised (1);
        r.KsetDanteIPAddress1 ({ 169, 254, 1, 2 });
        r.KsetDanteGateway1 ({ 169, 254, 0, 1 });
        r.KsetDanteSubnetMask1 ({ 255, 255, 0, 0 });
        r.KsetDanteDHCP1 (0);
        r.KsetDanteIPAddress2 ({ 10, 10, 0, 2 });
        r.KsetDanteGateway2 ({ 10, 10, 0, 1 });
        r.KsetDanteSubnetMask2 ({ 255, 255, 255, 0 });
        r.KsetDanteDHCP2 (1);
        r.KsetDNSAddress ({ 8, 8, 4, 4 });
        r.KsetNTP (true);
        r.KsetTimeZone ("Europe/Berlin");
        r.KsetConsoleApplication (-3);
        r.KsetNetlistSize (4000000000u);
        r.KsetNetlistHash ("n1");
        r.KsetSchematicSize (1234);
        r.KsetSchematicHash ("s<1>");
        r.KsetFirmwareUpgrade (true);
        r.KsetUpgrading (true);
    }

    const char* const kNewRecord =
        "\n<DEVICE_CALVORIA ID=\"0\" MAC=\"00-00-00-00-00-00\" IP=\"0.0.0.0\" GATEWAY=\"0.0.0.0\""
        " SUBNET_MASK=\"0.0.0.0\" DHCP=\"1\" BOOT_ID=\"0\" ANALOG_ID=\"0\" ANALOG_VERSION=\"0\" PANEL_ID=\"0\""
        " PANEL_VERSION=\"0\" LAST_RECALLED_PRESET=\"0\" UNINIT=\"0\" DANTE_IP_1=\"0.0.0.0\""
        " DANTE_GATEWAY_1=\"0.0.0.0\" DANTE_SUBNET_1=\"0.0.0.0\" DANTE_DHCP_1=\"1\" DANTE_IP_2=\"0.0.0.0\""
        " DANTE_GATEWAY_2=\"0.0.0.0\" DANTE_SUBNET_2=\"0.0.0.0\" DANTE_DHCP_2=\"1\" DNS_IP=\"0.0.0.0\""
        " NTP=\"FALSE\" CONSOLE_APP=\"0\" NETLIST_SIZE=\"0\" NETLIST_HASH=\"\" SCHEMATIC_SIZE=\"0\""
        " SCHEMATIC_HASH=\"\">\n</DEVICE_CALVORIA>";

    const char* const kFilledRecord =
        "\n<DEVICE_CALVORIA ID=\"2272611484757\" NAME=\"Amp Rack\" MODEL_NAME=\"CP-8\" VERSION=\"2.0.1\""
        " MAC=\"02-11-22-33-44-55\" IP=\"192.168.1.20\" GATEWAY=\"192.168.1.1\" SUBNET_MASK=\"255.255.255.0\""
        " DHCP=\"0\" PRESET_HASH_1=\"p1\" LOCAL_PASS=\"lo&amp;cal\" PASSWORD0=\"pw&quot;0\" BOOT_ID=\"4660\""
        " ANALOG_ID=\"7\" ANALOG_VERSION=\"2\" PANEL_ID=\"3\" PANEL_VERSION=\"9\" LAST_RECALLED_PRESET=\"5\""
        " UNINIT=\"1\" DANTE_IP_1=\"169.254.1.2\" DANTE_GATEWAY_1=\"169.254.0.1\" DANTE_SUBNET_1=\"255.255.0.0\""
        " DANTE_DHCP_1=\"0\" DANTE_IP_2=\"10.10.0.2\" DANTE_GATEWAY_2=\"10.10.0.1\""
        " DANTE_SUBNET_2=\"255.255.255.0\" DANTE_DHCP_2=\"1\" DNS_IP=\"8.8.4.4\" NTP=\"TRUE\""
        " TIMEZONE=\"Europe/Berlin\" CONSOLE_APP=\"-3\" NETLIST_SIZE=\"4000000000\" NETLIST_HASH=\"n1\""
        " SCHEMATIC_SIZE=\"1234\" SCHEMATIC_HASH=\"s&lt;1&gt;\" FW_UPGRADE=\"TRUE\" UPGRADING=\"TRUE\">"
        "\n</DEVICE_CALVORIA>";

    /** Compares every field that the element carries. */
    void expectSameSavedFields (const KCalvoriaDeviceID& expected, const KCalvoriaDeviceID& actual)
    {
        EXPECT_TRUE (actual.KisEqual (expected));
        EXPECT_EQ (expected.KgetPresetHashes(), actual.KgetPresetHashes());
        EXPECT_EQ (expected.KgetLocalPassword(), actual.KgetLocalPassword());
        EXPECT_EQ (expected.KgetLastRecalledPreset(), actual.KgetLastRecalledPreset());
        EXPECT_EQ (expected.KgetUninitialised(), actual.KgetUninitialised());
        EXPECT_EQ (expected.KgetNetlistSize(), actual.KgetNetlistSize());
        EXPECT_EQ (expected.KgetNetlistHash(), actual.KgetNetlistHash());
        EXPECT_EQ (expected.KgetSchematicSize(), actual.KgetSchematicSize());
        EXPECT_EQ (expected.KgetSchematicHash(), actual.KgetSchematicHash());
    }
}

TEST (CalvoriaDeviceID, NewRecordHoldsTheDefaults)
{
    KCalvoriaDeviceID r;
    EXPECT_EQ (255, r.KgetReportedByteA());
    EXPECT_EQ (1, r.KgetReportedByteB());
    EXPECT_EQ (1, r.KgetDanteDHCP1());
    EXPECT_EQ (1, r.KgetDanteDHCP2());
    EXPECT_EQ (1, r.KgetDHCP());
    EXPECT_FALSE (r.KgetNTP());
}

TEST (CalvoriaDeviceID, NewRecordIsWrittenByteExact)
{
    KCalvoriaDeviceID r;
    EXPECT_EQ (juce::String (kNewRecord), saved (r));
}

TEST (CalvoriaDeviceID, FilledRecordIsWrittenByteExact)
{
    KCalvoriaDeviceID r;
    fillCalvoria (r);
    EXPECT_EQ (juce::String (kFilledRecord), saved (r));
}

TEST (CalvoriaDeviceID, EveryFailedWriteEndsTheSaveWithFalse)
{
    KCalvoriaDeviceID r;
    fillCalvoria (r);
    KTest::KexpectEveryFailedWriteFails (kFilledRecord, [&r] (juce::OutputStream& stream) { return r.KsaveXML (stream); });
}

TEST (CalvoriaDeviceID, AttributesAloneCanBeWrappedInADeviceElement)
{
    // The system-device file writes its own DEVICE tags around the attribute writer.
    KCalvoriaDeviceID r;
    fillCalvoria (r);
    juce::MemoryOutputStream attributes;
    ASSERT_TRUE (r.KsaveXMLAttribute (attributes));

    const auto text = attributes.toUTF8();
    EXPECT_TRUE (text.startsWith (" ID=\"2272611484757\" NAME=\"Amp Rack\"")) << text;
    EXPECT_TRUE (text.endsWith (" UPGRADING=\"TRUE\"")) << text;

    KCalvoriaDeviceID copy;
    load (copy, "<DEVICE" + text + "/>");
    expectSameSavedFields (r, copy);
}

TEST (CalvoriaDeviceID, WrittenRecordReadsBackThroughTheBaseInterface)
{
    KCalvoriaDeviceID original;
    fillCalvoria (original);

    KCalvoriaDeviceID copy;
    KDeviceID& asBase = copy;
    load (asBase, saved (original));

    expectSameSavedFields (original, copy);
    EXPECT_EQ (4000000000u, copy.KgetNetlistSize());
    EXPECT_EQ (-3, copy.KgetConsoleApplication());
    EXPECT_EQ ("192.168.1.255", copy.KgetBroadcastText());
}

TEST (CalvoriaDeviceID, TextsWithMarkupCharactersSurviveARoundTrip)
{
    const char* texts[] = { "A&B", "pass \"word\"", "&quot;", "<x> & 'y'", "Zürich" };

    for (auto* raw : texts)
    {
        SCOPED_TRACE (raw);
        const auto text = juce::String::fromUTF8 (raw);
        KCalvoriaDeviceID original;
        original.KsetName (text);
        original.KsetLocalPassword (text);
        original.KsetDevicePassword (text);
        original.KsetTimeZone (text);
        original.KsetNetlistHash (text);
        original.KsetSchematicHash (text);

        KCalvoriaDeviceID copy;
        load (copy, saved (original));
        EXPECT_EQ (text, copy.KgetName());
        EXPECT_EQ (text, copy.KgetLocalPassword());
        EXPECT_EQ (text, copy.KgetDevicePassword());
        EXPECT_EQ (text, copy.KgetTimeZone());
        EXPECT_EQ (text, copy.KgetNetlistHash());
        EXPECT_EQ (text, copy.KgetSchematicHash());
    }
}

TEST (CalvoriaDeviceID, MissingAttributesResetToTheReadingDefaultsButKeepTheReportedBytes)
{
    KCalvoriaDeviceID r;
    fillCalvoria (r);
    load (r, "<DEVICE_CALVORIA/>");

    EXPECT_EQ ("", r.KgetLocalPassword());
    EXPECT_EQ ("", r.KgetDevicePassword());
    EXPECT_EQ (0, r.KgetBootID());
    EXPECT_EQ ((KCalvoriaDeviceID::KBoardPair { 0, 0 }), r.KgetAnalogBoard());
    EXPECT_EQ ((KCalvoriaDeviceID::KBoardPair { 0, 0 }), r.KgetPanel());
    EXPECT_EQ (0, r.KgetLastRecalledPreset());
    EXPECT_EQ (0, r.KgetUninitialised());
    EXPECT_EQ (KIPv4Bytes {}, r.KgetDanteIPAddress1());
    EXPECT_EQ (KIPv4Bytes {}, r.KgetDanteGateway2());
    EXPECT_EQ (KIPv4Bytes {}, r.KgetDNSAddress());
    EXPECT_EQ (0, r.KgetDanteDHCP1()); // not the constructor's 1
    EXPECT_EQ (0, r.KgetDanteDHCP2());
    EXPECT_FALSE (r.KgetNTP());
    EXPECT_EQ ("", r.KgetTimeZone());
    EXPECT_EQ (0, r.KgetConsoleApplication());
    EXPECT_EQ (0u, r.KgetNetlistSize());
    EXPECT_EQ ("", r.KgetNetlistHash());
    EXPECT_EQ (0u, r.KgetSchematicSize());
    EXPECT_EQ ("", r.KgetSchematicHash());
    EXPECT_FALSE (r.KgetFirmwareUpgrade());
    EXPECT_FALSE (r.KgetUpgrading());
    EXPECT_TRUE (r.KgetPresetHashes().empty());

    EXPECT_EQ (11, r.KgetReportedByteA());
    EXPECT_EQ (12, r.KgetReportedByteB());
}

TEST (CalvoriaDeviceID, ReadingConvertsEachAttributeKind)
{
    struct Case
    {
        const char* attributes;
        std::function<bool (const KCalvoriaDeviceID&)> holds;
    };
    using R = const KCalvoriaDeviceID&;
    const Case cases[] = {
        { "BOOT_ID=\"65535\"", [] (R r) { return r.KgetBootID() == 65535; } },
        { "BOOT_ID=\"4660\"", [] (R r) { return r.KgetBootID() == 0x1234; } },
        { "ANALOG_ID=\"300\"", [] (R r) { return r.KgetAnalogBoard()[0] == 0; } }, // no byte: the default
        { "PANEL_VERSION=\"255\"", [] (R r) { return r.KgetPanel()[1] == 255; } },
        { "LAST_RECALLED_PRESET=\"abc\"", [] (R r) { return r.KgetLastRecalledPreset() == 0; } },
        { "DANTE_DHCP_1=\"TRUE\"", [] (R r) { return r.KgetDanteDHCP1() == 0; } },
        { "DANTE_DHCP_2=\"1\"", [] (R r) { return r.KgetDanteDHCP2() == 1; } },
        { "NTP=\"TRUE\"", [] (R r) { return r.KgetNTP(); } },
        { "NTP=\"true\"", [] (R r) { return ! r.KgetNTP(); } },
        { "NTP=\"1\"", [] (R r) { return ! r.KgetNTP(); } },
        { "FW_UPGRADE=\"TRUE\" UPGRADING=\"True\"", [] (R r) { return r.KgetFirmwareUpgrade() && ! r.KgetUpgrading(); } },
        { "DANTE_IP_1=\"169.254.1\"", [] (R r) { return r.KgetDanteIPAddress1() == KIPv4Bytes {}; } },
        { "DANTE_SUBNET_2=\"255.255.255.0\"", [] (R r) { return r.KgetDanteSubnetMask2() == KIPv4Bytes { 255, 255, 255, 0 }; } },
        { "DNS_IP=\"8.8.8.800\"", [] (R r) { return r.KgetDNSAddress() == KIPv4Bytes {}; } },
        { "CONSOLE_APP=\"-3\"", [] (R r) { return r.KgetConsoleApplication() == -3; } },
        { "NETLIST_SIZE=\"4000000000\"", [] (R r) { return r.KgetNetlistSize() == 4000000000u; } },
        { "SCHEMATIC_SIZE=\"12kB\"", [] (R r) { return r.KgetSchematicSize() == 0u; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        KCalvoriaDeviceID r;
        load (r, juce::String ("<DEVICE_CALVORIA ") + c.attributes + "/>");
        EXPECT_TRUE (c.holds (r));
    }
}

TEST (CalvoriaDeviceID, ReadsTheSystemDeviceDefaultElement)
{
    // The console's own default identity; attributes of other record kinds are ignored.
    KCalvoriaDeviceID r;
    load (r, "<DEVICE ID=\"101\" NAME=\"PEMBRA_CONSOLE\" MODEL_NAME=\"PEMBRA_CONSOLE\" VIRTUAL=\"FALSE\""
             " IP=\"192.168.0.21\" MAC=\"00:00:00:00:00:65\" GATEWAY=\"0.0.0.0\" SUBNET_MASK=\"0.0.0.0\""
             " DHCP=\"FALSE\" ACTIVE_PRESET=\"0\" PRESET_CHANGED=\"FALSE\" PRESET0=\"preset 1\""
             " PRESET1=\"preset 2\" PRESET2=\"\"/>");

    EXPECT_EQ (101u, r.KgetDeviceID());
    EXPECT_EQ ("PEMBRA_CONSOLE", r.KgetName());
    EXPECT_EQ ("PEMBRA_CONSOLE", r.KgetModelName());
    EXPECT_EQ ((KIPv4Bytes { 192, 168, 0, 21 }), r.KgetIPAddress());
    EXPECT_EQ ((KMACBytes { 0, 0, 0, 0, 0, 0x65 }), r.KgetMAC());
    EXPECT_EQ (0, r.KgetDHCP());
    EXPECT_TRUE (r.KgetPresetHashes().empty());
}

TEST (CalvoriaDeviceID, EqualityCoversTheReportedFamilyFields)
{
    using R = KCalvoriaDeviceID&;
    struct Case { const char* change; std::function<void (R)> apply; bool equal; };
    const Case cases[] = {
        { "device password", [] (R r) { r.KsetDevicePassword ("other"); }, false },
        { "boot ID", [] (R r) { r.KsetBootID (1); }, false },
        { "analog board version", [] (R r) { r.KsetAnalogBoard ({ 7, 3 }); }, false },
        { "panel ID", [] (R r) { r.KsetPanel ({ 4, 9 }); }, false },
        { "Dante IP 1", [] (R r) { r.KsetDanteIPAddress1 ({ 169, 254, 1, 3 }); }, false },
        { "Dante gateway 1", [] (R r) { r.KsetDanteGateway1 ({ 0, 0, 0, 0 }); }, false },
        { "Dante mask 1", [] (R r) { r.KsetDanteSubnetMask1 ({ 255, 0, 0, 0 }); }, false },
        { "Dante DHCP 1", [] (R r) { r.KsetDanteDHCP1 (1); }, false },
        { "Dante IP 2", [] (R r) { r.KsetDanteIPAddress2 ({ 10, 10, 0, 3 }); }, false },
        { "Dante gateway 2", [] (R r) { r.KsetDanteGateway2 ({ 10, 10, 0, 9 }); }, false },
        { "Dante mask 2", [] (R r) { r.KsetDanteSubnetMask2 ({ 255, 255, 0, 0 }); }, false },
        { "Dante DHCP 2", [] (R r) { r.KsetDanteDHCP2 (0); }, false },
        { "DNS", [] (R r) { r.KsetDNSAddress ({ 1, 1, 1, 1 }); }, false },
        { "NTP", [] (R r) { r.KsetNTP (false); }, false },
        { "time zone case", [] (R r) { r.KsetTimeZone ("europe/berlin"); }, false },
        { "console application", [] (R r) { r.KsetConsoleApplication (3); }, false },
        { "firmware upgrade", [] (R r) { r.KsetFirmwareUpgrade (false); }, false },
        { "upgrading", [] (R r) { r.KsetUpgrading (false); }, false },
        { "base name", [] (R r) { r.KsetName ("Other"); }, false },
        { "local password", [] (R r) { r.KsetLocalPassword ("other"); }, true },
        { "reported byte A", [] (R r) { r.KsetReportedByteA (0); }, true },
        { "reported byte B", [] (R r) { r.KsetReportedByteB (0); }, true },
        { "last recalled preset", [] (R r) { r.KsetLastRecalledPreset (9); }, true },
        { "uninitialised", [] (R r) { r.KsetUninitialised (0); }, true },
        { "netlist size", [] (R r) { r.KsetNetlistSize (1); }, true },
        { "netlist hash", [] (R r) { r.KsetNetlistHash ("other"); }, true },
        { "schematic size", [] (R r) { r.KsetSchematicSize (1); }, true },
        { "schematic hash", [] (R r) { r.KsetSchematicHash (""); }, true },
        { "preset hash", [] (R r) { r.KsetPresetHash (2, "x"); }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.change);
        KCalvoriaDeviceID a, b;
        fillCalvoria (a);
        fillCalvoria (b);
        ASSERT_TRUE (a.KisEqual (b));
        c.apply (b);
        EXPECT_EQ (c.equal, a.KisEqual (b));
        EXPECT_EQ (c.equal, b.KisEqual (a));
    }
}

TEST (CalvoriaDeviceID, ARecordOfAnotherFamilyIsNeverEqual)
{
    KCalvoriaDeviceID calvoria;
    OtherFamilyID other;
    fillBase (calvoria);
    fillBase (other);

    EXPECT_FALSE (calvoria.KisEqual (other));
    const KDeviceID& asBase = calvoria;
    EXPECT_FALSE (asBase.KisEqual (other));
}

TEST (CalvoriaDeviceID, CopyKeepsTheLocalPasswordAndPresetHashesOnlyWithKeepLocal)
{
    for (bool keepLocal : { true, false })
    {
        SCOPED_TRACE (keepLocal ? "keepLocal" : "replace");

        // A reply never carries the local password.
        KCalvoriaDeviceID reply;
        fillCalvoria (reply);
        reply.KsetLocalPassword ("");

        KCalvoriaDeviceID target;
        target.KsetLocalPassword ("console secret");
        target.KsetPresetHash (42, "console");

        KDeviceID& asBase = target;
        asBase.KcopyFrom (reply, keepLocal);

        EXPECT_TRUE (target.KisEqual (reply));
        EXPECT_EQ (juce::String (keepLocal ? "console secret" : ""), target.KgetLocalPassword());
        const std::map<juce::uint16, juce::String> kept { { 42, "console" } };
        EXPECT_EQ (keepLocal ? kept : reply.KgetPresetHashes(), target.KgetPresetHashes());

        // the fields outside the comparison come from the reply too
        EXPECT_EQ (11, target.KgetReportedByteA());
        EXPECT_EQ (12, target.KgetReportedByteB());
        EXPECT_EQ (5, target.KgetLastRecalledPreset());
        EXPECT_EQ (1, target.KgetUninitialised());
        EXPECT_EQ (4000000000u, target.KgetNetlistSize());
        EXPECT_EQ ("n1", target.KgetNetlistHash());
        EXPECT_EQ (1234u, target.KgetSchematicSize());
        EXPECT_EQ ("s<1>", target.KgetSchematicHash());
    }
}

TEST (CalvoriaDeviceID, CopyFromAnotherFamilyTakesTheBasePartOnly)
{
    OtherFamilyID other;
    fillBase (other);

    KCalvoriaDeviceID target;
    fillCalvoria (target);
    target.KsetName ("Before");
    target.KcopyFrom (other, false);

    EXPECT_TRUE (other.KisEqual (target)); // the base comparison sees equal base fields
    EXPECT_EQ ("Amp Rack", target.KgetName());
    EXPECT_EQ ("lo&cal", target.KgetLocalPassword());
    EXPECT_EQ (0x1234, target.KgetBootID());
    EXPECT_EQ ("n1", target.KgetNetlistHash());
}

TEST (CalvoriaDeviceID, NumbersOutsideTheirFieldAreRefusedAndLogged)
{
    struct Field
    {
        const char* attribute;
        juce::int64 minValue, maxValue;
        std::function<juce::int64 (const KCalvoriaDeviceID&)> read;
    };
    using R = const KCalvoriaDeviceID&;
    const Field fields[] = {
        { "BOOT_ID", 0, 65535, [] (R r) { return (juce::int64) r.KgetBootID(); } },
        { "ANALOG_ID", 0, 255, [] (R r) { return (juce::int64) r.KgetAnalogBoard()[0]; } },
        { "LAST_RECALLED_PRESET", 0, 255, [] (R r) { return (juce::int64) r.KgetLastRecalledPreset(); } },
        { "CONSOLE_APP", std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), [] (R r) { return (juce::int64) r.KgetConsoleApplication(); } },
        { "NETLIST_SIZE", 0, 4294967295LL, [] (R r) { return (juce::int64) r.KgetNetlistSize(); } },
        { "DHCP", 0, 255, [] (R r) { return (juce::int64) r.KgetDHCP(); } },
    };

    for (const auto& f : fields)
        for (const auto& text : KTest::KhostileIntegerTexts (f.minValue, f.maxValue))
        {
            SCOPED_TRACE (juce::String (f.attribute) + "=\"" + text + "\"");
            KTest::KLogCapture log (1);
            juce::XmlElement element ("DEVICE_CALVORIA");
            element.setAttribute (f.attribute, text);

            KCalvoriaDeviceID r;
            EXPECT_TRUE (r.KloadXMLAttribute (element));
            EXPECT_EQ (0, f.read (r));
            EXPECT_TRUE (log.Kcontains (juce::String ("Attribute ") + f.attribute + "=\"" + text + "\""));
        }
}
