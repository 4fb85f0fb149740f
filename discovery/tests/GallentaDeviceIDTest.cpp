/*
 * Checks how this record converts XML attributes into its two interface blocks, and which fields
 * comparing and copying touch. Reading sets each interface field anew: an absent or unusable
 * attribute yields zeros instead of keeping the old value or failing the load. Comparing and
 * refreshing work on the base fields alone, so the blocks neither affect equality nor change in a
 * copy.
 */
#include "discovery/tests/KIdentityFixtures.h"
#include "tests/support/KHostileNumbers.h"
#include "tests/support/KLogCapture.h"

#include <gtest/gtest.h>

using KIdentityFixtures::fillGallenta;
using KIdentityFixtures::loadElement;

TEST (GallentaDeviceID, AnElementWithBaseAttributesOnlyReadsZeroAddressesAndDHCPOff)
{
    KGallentaDeviceID r;
    fillGallenta (r);
    // The record was filled beforehand, so the zeros below prove that reading overwrites old
    // addresses when their attributes are absent.
    loadElement (r, "<DEVICE_GALLENTA ID=\"5\" IP=\"10.0.0.2\"/>");

    for (const auto& copy : { r.KgetDanteInterface1(), r.KgetDanteInterface2() })
    {
        const auto* block = &copy;
        EXPECT_EQ (KMACBytes {}, block->mac);
        EXPECT_EQ (KIPv4Bytes {}, block->ip);
        EXPECT_EQ (KIPv4Bytes {}, block->gateway);
        EXPECT_EQ (KIPv4Bytes {}, block->subnetMask);
        EXPECT_EQ (0, block->dhcp); // although a new record starts with 1
    }
    EXPECT_EQ (5u, r.KgetDeviceID());
}

TEST (GallentaDeviceID, ReadingConvertsEachInterfaceAttribute)
{
    struct Case { const char* attributes; KGallentaDeviceID::KInterface first; juce::uint8 secondDHCP; };
    const KGallentaDeviceID::KInterface nothingRead { {}, {}, {}, {}, 0 };
    const Case cases[] = {
        { "DANTE_MAC_1=\"00:1d:c1:01:02:03\" DANTE_DHCP_1=\"1\"", { { 0, 0x1D, 0xC1, 1, 2, 3 }, {}, {}, {}, 1 }, 0 },
        { "DANTE_MAC_1=\"00-1D-C1-01-02-G3\"", nothingRead, 0 },
        { "DANTE_IP_1=\"192.168.2.300\" DANTE_GATEWAY_1=\"192.168.2.1\"", { {}, {}, { 192, 168, 2, 1 }, {}, 0 }, 0 },
        { "DANTE_SUBNET_1=\"255.255.255.0\" DANTE_DHCP_2=\"TRUE\"", { {}, {}, {}, { 255, 255, 255, 0 }, 0 }, 0 },
        { "DANTE_DHCP_2=\"2\"", nothingRead, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        KGallentaDeviceID r;
        loadElement (r, juce::String ("<DEVICE_GALLENTA ") + c.attributes + "/>");
        const auto& first = r.KgetDanteInterface1();
        EXPECT_EQ (c.first.mac, first.mac);
        EXPECT_EQ (c.first.ip, first.ip);
        EXPECT_EQ (c.first.gateway, first.gateway);
        EXPECT_EQ (c.first.subnetMask, first.subnetMask);
        EXPECT_EQ (c.first.dhcp, first.dhcp);
        EXPECT_EQ (c.secondDHCP, r.KgetDanteInterface2().dhcp);
    }
}

TEST (GallentaDeviceID, DHCPValuesThatAreNoByteAreRefusedAndLogged)
{
    for (const auto* attribute : { "DANTE_DHCP_1", "DANTE_DHCP_2" })
        for (const auto& text : KTest::KhostileIntegerTexts (0, 255))
        {
            SCOPED_TRACE (juce::String (attribute) + "=\"" + text + "\"");
            // A new capture for each text, so that a message logged for an earlier one cannot
            // satisfy the check.
            KTest::KLogCapture log (1);
            juce::XmlElement element ("DEVICE_GALLENTA");
            // Set on the element directly, so the text reaches the reader without passing through
            // an XML parser first.
            element.setAttribute (attribute, text);

            KGallentaDeviceID r;
            // A refused value does not fail the load; the field becomes 0 and the log entry is the
            // only sign.
            EXPECT_TRUE (r.KloadXMLAttribute (element));
            EXPECT_EQ (0, r.KgetDanteInterface1().dhcp);
            EXPECT_EQ (0, r.KgetDanteInterface2().dhcp);
            EXPECT_TRUE (log.Kcontains (juce::String ("Attribute ") + attribute + "=\"" + text + "\""));
        }
}

TEST (GallentaDeviceID, CompareAndCopyLookAtTheBaseFieldsOnly)
{
    KGallentaDeviceID a, b;
    fillGallenta (a);
    KIdentityFixtures::fillBaseFields (b); // equal base, default interface blocks

    EXPECT_TRUE (a.KisEqual (b));
    EXPECT_TRUE (b.KisEqual (a));

    b.KsetName ("Other");
    EXPECT_FALSE (a.KisEqual (b));

    // A refresh from an announcement takes the base part and leaves the blocks alone.
    for (const bool keepLocal : { true, false })
    {
        SCOPED_TRACE (keepLocal);
        KGallentaDeviceID target;
        fillGallenta (target);
        target.KcopyFrom (b, keepLocal);
        EXPECT_EQ ("Other", target.KgetDeviceName());
        EXPECT_EQ ((KIPv4Bytes { 192, 168, 2, 10 }), target.KgetDanteInterface1().ip);
        EXPECT_EQ (1, target.KgetDanteInterface2().dhcp);
    }

    // The base comparison does not ask for the class: a plain record with equal base fields
    // is equal as well.
    KDeviceID plain;
    KIdentityFixtures::fillBaseFields (plain);
    EXPECT_TRUE (a.KisEqual (plain));
}
