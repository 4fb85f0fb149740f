/*
 * Checks how KDanteDeviceID records read, write, compare and copy their fields, above all those of
 * the two interface slots. Many tests load small elements built by danteElement into a new or
 * filled record, then look at the getters, the saved text and the captured log. The interface
 * count governs reading, writing, comparing and copying alike, while a slot beyond the count keeps
 * what it held and its getters still answer. A number that does not fit its field becomes 0 and is
 * logged; an interface count out of range is moved to the nearest limit instead.
 */
#include "discovery/tests/KIdentityFixtures.h"
#include "foundation/KLogger.h"
#include "tests/support/KHostileNumbers.h"
#include "tests/support/KLogCapture.h"

#include <gtest/gtest.h>

#include <functional>

using KIdentityFixtures::fillDante;
using KIdentityFixtures::loadElement;
using KIdentityFixtures::savedElement;

namespace
{
    juce::String danteElement (const juce::String& attributes)
    {
        return "<DEVICE_DANTE " + attributes + "/>";
    }

    juce::StringArray danteAttributeNames (const juce::String& written)
    {
        juce::StringArray names;
        auto element = juce::parseXML (written);
        // Text that does not parse gives an empty list, so the caller's check fails rather than
        // the loop running on null.
        for (int i = 0; element != nullptr && i < element->getNumAttributes(); ++i)
            names.add (element->getAttributeName (i));
        return names;
    }
}

TEST (DanteDeviceID, AFilledElementReadsIntoEveryField)
{
    KDanteDeviceID r;
    fillDante (r);

    // Both IDs lie beyond the signed 64-bit range: 2^64 - 1 and 2^63.
    EXPECT_EQ (0xFFFFFFFFFFFFFFFFull, r.KgetManufacturerID());
    EXPECT_EQ (0x8000000000000000ull, r.KgetModelID());
    EXPECT_EQ ("Audio & Co", r.KgetVendorName());
    EXPECT_EQ ("Amp", r.KgetProductType());
    EXPECT_EQ ("4.2", r.KgetProductVersion());
    EXPECT_EQ ("\"DX-2\"", r.KgetDanteModelName());
    EXPECT_EQ ("CX-4", r.KgetModelName()); // the base model name is a field of its own
    EXPECT_EQ ("4.1.0", r.KgetSoftwareVersion());
    EXPECT_EQ ("3.10.2", r.KgetFirmwareVersion());
    EXPECT_EQ (48000u, r.KgetSampleRate());
    EXPECT_EQ ((std::vector<juce::uint64> { 44100, 48000, 96000 }), r.KgetAvailableSampleRates());
    EXPECT_EQ (24u, r.KgetEncoding());
    EXPECT_EQ ((std::vector<juce::uint64> { 16, 24, 32 }), r.KgetAvailableEncodings());
    EXPECT_EQ (0xFFFFFFFFu, r.KgetCapabilityMask());
    EXPECT_TRUE (r.KisClockPreferredMaster());
    EXPECT_TRUE (r.KisClockSlaveOnly());
    EXPECT_EQ (16, r.KgetReceiveChannelCount());
    EXPECT_EQ (8, r.KgetTransmitChannelCount());
    EXPECT_EQ (2, r.KgetInterfaceCount());
    // The interface getters return optionals. Slots 0 and 1 hold a value in each record, so they
    // can be dereferenced directly here; KgetDanteDeviceDHCP gives a plain bool.
    EXPECT_EQ ((KMACBytes { 0x00, 0x1D, 0xC1, 0xAA, 0xBB, 0x02 }), *r.KgetDanteDeviceMac (1));
    EXPECT_EQ ((KIPv4Bytes { 169, 254, 20, 1 }), *r.KgetDanteDeviceIP (0));
    EXPECT_EQ ((KIPv4Bytes { 255, 255, 0, 0 }), *r.KgetDanteDeviceSubnetMask (1));
    EXPECT_EQ ((KIPv4Bytes { 172, 16, 0, 1 }), *r.KgetDanteDeviceGateway (1));
    EXPECT_EQ ((KIPv4Bytes { 169, 254, 0, 2 }), *r.KgetDanteDeviceDNS (0));
    EXPECT_TRUE (r.KgetDanteDeviceDHCP (0));
    EXPECT_FALSE (r.KgetDanteDeviceDHCP (1));
}

TEST (DanteDeviceID, InterfacesAreWrittenAndReadUpToTheirCountOnly)
{
    // Two interfaces: twelve attributes, interface 0 first.
    KDanteDeviceID two;
    fillDante (two);
    const auto names = danteAttributeNames (savedElement (two));
    // The twelve names are checked relative to the first one, so attributes written before them
    // may change freely. An index past the end of a juce::StringArray gives an empty text, which
    // fails the comparison.
    const auto first = names.indexOf ("DANTE_MAC_ADDRESS_0");
    ASSERT_GE (first, 0);
    const juce::StringArray expected { "DANTE_MAC_ADDRESS_0", "DANTE_IP_ADDRESS_0", "DANTE_SUBNET_0", "DANTE_GATEWAY_0", "DANTE_DNS_0", "DANTE_DHCP_0",
                                       "DANTE_MAC_ADDRESS_1", "DANTE_IP_ADDRESS_1", "DANTE_SUBNET_1", "DANTE_GATEWAY_1", "DANTE_DNS_1", "DANTE_DHCP_1" };
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ (expected[i], names[first + i]);

    // Without a count no interface attribute is looked at; interfaces keep what they held.
    KDanteDeviceID none;
    fillDante (none);
    loadElement (none, danteElement ("DANTE_MAC_ADDRESS_0=\"00-00-00-00-00-09\" DANTE_IP_ADDRESS_0=\"1.2.3.4\""));
    EXPECT_EQ (0, none.KgetInterfaceCount());
    EXPECT_EQ ((KIPv4Bytes { 169, 254, 20, 1 }), *none.KgetDanteDeviceIP (0));
    EXPECT_FALSE (savedElement (none).contains ("DANTE_MAC_ADDRESS_"));

    // One interface: interface 1 is neither read nor written, but its getter still answers.
    KDanteDeviceID one;
    fillDante (one);
    loadElement (one, danteElement ("DANTE_NUM_INTERFACE=\"1\" DANTE_IP_ADDRESS_0=\"10.0.0.300\" DANTE_IP_ADDRESS_1=\"1.2.3.4\""));
    EXPECT_EQ (KIPv4Bytes {}, *one.KgetDanteDeviceIP (0)); // a part above 255: no address
    EXPECT_EQ ((KIPv4Bytes { 172, 16, 0, 5 }), *one.KgetDanteDeviceIP (1));
    EXPECT_FALSE (savedElement (one).contains ("_1=\""));
}

TEST (DanteDeviceID, AnInterfaceCountOutsideTheTwoSlotsIsBroughtWithinThem)
{
    // The record has two interface slots: a larger count would have every interface loop
    // write past them.
    struct Case { const char* count; juce::int32 used; bool logged; };
    // The count goes to the nearest limit, not to 0 as other numbers do: 3 becomes 2 and -1
    // becomes 0. The value 2147483647 is the largest that fits juce::int32, so it converts without
    // trouble and only the limit stops it. Counts within 0..2 must not produce the message.
    const Case cases[] = { { "0", 0, false }, { "2", 2, false }, { "3", 2, true }, { "2147483647", 2, true }, { "-1", 0, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.count);
        KTest::KLogCapture log (K_LOG_ERROR);
        KDanteDeviceID r;
        // Attributes for interfaces 1 and 2 are both present; the one for 2 has no slot and must
        // not turn up in the saved text, whatever the count.
        loadElement (r, danteElement (juce::String ("DANTE_NUM_INTERFACE=\"") + c.count + "\" DANTE_IP_ADDRESS_1=\"1.2.3.4\""
                                      " DANTE_IP_ADDRESS_2=\"5.6.7.8\""));
        EXPECT_EQ (c.used, r.KgetInterfaceCount());
        EXPECT_EQ (c.logged, log.Kcontains (juce::String ("KDanteDeviceID->KloadXMLAttribute: Interface count ") + c.count
                                            + " outside 0..2; " + juce::String (c.used) + " used"));
        EXPECT_FALSE (savedElement (r).contains ("_2=\""));

        // A copy holds no more than its source.
        KDanteDeviceID copy;
        copy.KcopyFrom (r, false);
        EXPECT_EQ (c.used, copy.KgetInterfaceCount());
    }
}

TEST (DanteDeviceID, SixtyFourBitValuesAndTheMaskReadBackWhole)
{
    // A signed read stopped at 2^63 - 1 and 2^31 - 1: the values the device reported were lost.
    struct Case { const char* attribute; const char* text; std::function<juce::uint64 (const KDanteDeviceID&)> read; };
    using R = const KDanteDeviceID&;
    // Several texts sit just past the signed limits: 9223372036854775808 is 2^63 and 2147483648 is
    // 2^31. The rate 9223372036854775809 is 2^63 + 1, which a double could not hold either, since
    // it has 53 bits of precision.
    const Case cases[] = {
        { "DANTE_MANUFACTURER_ID", "9223372036854775808", [] (R r) { return r.KgetManufacturerID(); } },
        { "DANTE_MODEL_ID", "18446744073709551615", [] (R r) { return r.KgetModelID(); } },
        { "DANTE_SRATE", "9223372036854775809", [] (R r) { return r.KgetSampleRate(); } },
        { "DANTE_ENC", "12345678901234567890", [] (R r) { return r.KgetEncoding(); } },
        { "DANTE_CAP_MASK", "2147483648", [] (R r) { return (juce::uint64) r.KgetCapabilityMask(); } },
        { "DANTE_CAP_MASK", "4294967295", [] (R r) { return (juce::uint64) r.KgetCapabilityMask(); } },
        { "DANTE_AVAIL_SRATE", "18446744073709551615", [] (R r) { return r.KgetAvailableSampleRates().at (0); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.attribute) + "=" + c.text);
        KDanteDeviceID r;
        loadElement (r, danteElement (juce::String (c.attribute) + "=\"" + c.text + "\""));
        EXPECT_EQ (juce::String (c.text), juce::String (c.read (r)));
        EXPECT_TRUE (savedElement (r).contains (juce::String (c.attribute) + "=\"" + c.text + "\""));
    }
}

TEST (DanteDeviceID, NumbersThatDoNotFitTheirFieldAreRefusedAndLogged)
{
    struct Field { const char* attribute; juce::int64 minValue, maxValue; std::function<juce::int64 (const KDanteDeviceID&)> read; };
    using R = const KDanteDeviceID&;
    constexpr auto int32Min = (juce::int64) std::numeric_limits<juce::int32>::min();
    constexpr auto int32Max = (juce::int64) std::numeric_limits<juce::int32>::max();
    // Each row gives the range from which the helper makes texts to be refused. Channel counts are
    // signed, so a negative one within 32 bits is not among them. The helper takes juce::int64
    // bounds, so the rate stops at 2^63 - 1 here although its field is wider; the test above
    // covers larger values.
    const Field fields[] = {
        { "DANTE_CAP_MASK", 0, 4294967295LL, [] (R r) { return (juce::int64) r.KgetCapabilityMask(); } },
        { "DANTE_NUM_IN", int32Min, int32Max, [] (R r) { return (juce::int64) r.KgetReceiveChannelCount(); } },
        { "DANTE_NUM_OUT", int32Min, int32Max, [] (R r) { return (juce::int64) r.KgetTransmitChannelCount(); } },
        { "DANTE_SRATE", 0, std::numeric_limits<juce::int64>::max(), [] (R r) { return (juce::int64) r.KgetSampleRate(); } },
    };

    for (const auto& f : fields)
        for (const auto& text : KTest::KhostileIntegerTexts (f.minValue, f.maxValue))
        {
            SCOPED_TRACE (juce::String (f.attribute) + "=\"" + text + "\"");
            KTest::KLogCapture log (K_LOG_ERROR);
            juce::XmlElement element ("DEVICE_DANTE");
            element.setAttribute (f.attribute, text);

            KDanteDeviceID r;
            EXPECT_TRUE (r.KloadXMLAttribute (element));
            EXPECT_EQ (0, f.read (r));
            EXPECT_TRUE (log.Kcontains (juce::String ("Attribute ") + f.attribute + "=\"" + text + "\""));
        }
}

TEST (DanteDeviceID, ValueListsAreCutAtEverySeparator)
{
    struct Case { const char* text; std::vector<juce::uint64> values; bool logged; };
    // Space, tab, carriage return and line feed each end a piece, and an empty piece counts as 0
    // without being logged. Take 48000, tab, 96000, carriage return, line feed, 192000: the cut
    // between carriage return and line feed leaves an empty piece, giving 48000, 96000, 0, 192000.
    // A piece that is no unsigned number, such as 48k or -1, also gives 0 but is logged. An empty
    // text gives no entries at all.
    const Case cases[] = {
        { "48000 96000", { 48000, 96000 }, false },
        { "48000  96000", { 48000, 0, 96000 }, false },  // two separators: an empty piece
        { " 48000", { 0, 48000 }, false },
        { "48000\t96000\r\n192000", { 48000, 96000, 0, 192000 }, false },
        { "", {}, false },
        { "48k 96000", { 0, 96000 }, true },
        { "-1", { 0 }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        KTest::KLogCapture log (K_LOG_ERROR);
        KDanteDeviceID r;
        fillDante (r); // reading replaces what the lists held
        juce::XmlElement element ("DEVICE_DANTE");
        element.setAttribute ("DANTE_AVAIL_ENC", c.text);
        r.KloadXML (element);
        EXPECT_EQ (c.values, r.KgetAvailableEncodings());
        // The element has no DANTE_AVAIL_SRATE, and a missing list empties the three rates from
        // fillDante rather than keeping them.
        EXPECT_TRUE (r.KgetAvailableSampleRates().empty());
        EXPECT_EQ (c.logged, log.Kcontains ("Attribute DANTE_AVAIL_ENC of DEVICE_DANTE holds"));
    }
}

TEST (DanteDeviceID, FlagsReadOnlyTheExactUpperCaseWord)
{
    struct Case { const char* text; bool set; };
    for (const Case c : { Case { "TRUE", true }, Case { "true", false }, Case { "1", false }, Case { "", false } })
    {
        SCOPED_TRACE (c.text);
        KDanteDeviceID r;
        const juce::String text (c.text);
        // The interface count is needed for DANTE_DHCP_0 to be read at all.
        loadElement (r, danteElement ("DANTE_CLOCK_PREFERRED_MASTER=\"" + text + "\" DANTE_CLOCK_SLAVE_ONLY=\"" + text
                                      + "\" DANTE_NUM_INTERFACE=\"1\" DANTE_DHCP_0=\"" + text + "\""));
        EXPECT_EQ (c.set, r.KisClockPreferredMaster());
        EXPECT_EQ (c.set, r.KisClockSlaveOnly());
        EXPECT_EQ (c.set, r.KgetDanteDeviceDHCP (0));
    }
}

TEST (DanteDeviceID, InterfaceGettersAnswerSlotsZeroAndOneOnly)
{
    KDanteDeviceID r;
    // With a count of 1, slot 1 still has to answer below: the getters go by the two slots, not by
    // the count.
    loadElement (r, danteElement ("DANTE_NUM_INTERFACE=\"1\" DANTE_IP_ADDRESS_0=\"10.0.0.1\""));

    struct Case { int number; bool answers; };
    for (const Case c : { Case { -1, false }, Case { 0, true }, Case { 1, true }, Case { 2, false }, Case { 5, false } })
    {
        SCOPED_TRACE (c.number);
        KTest::KLogCapture log (K_LOG_ERROR);
        EXPECT_EQ (c.answers, r.KgetDanteDeviceMac (c.number).has_value());
        EXPECT_EQ (c.answers, r.KgetDanteDeviceIP (c.number).has_value());
        EXPECT_EQ (c.answers, r.KgetDanteDeviceSubnetMask (c.number).has_value());
        EXPECT_EQ (c.answers, r.KgetDanteDeviceGateway (c.number).has_value());
        EXPECT_EQ (c.answers, r.KgetDanteDeviceDNS (c.number).has_value());
        // DHCP is false for each number: unset in the valid slots and the fallback for the others.
        // Only the log tells the two apart.
        EXPECT_FALSE (r.KgetDanteDeviceDHCP (c.number));

        const auto n = juce::String (c.number);
        // One message per getter, in the order of the calls above; moving a call means moving its
        // line here.
        const juce::StringArray expected { "KDanteDeviceID->KgetDanteDeviceMac: Invalid interface Number " + n,
                                           "KDanteDeviceID->KgetDanteDeviceIP: Invalid interface Number " + n,
                                           "KDanteDeviceID->KgetDanteDeviceSubnetMask: Invalid interface Number " + n,
                                           "KDanteDeviceID->KgetDanteDeviceGateway: Invalid interface Number " + n,
                                           "KDanteDeviceID->KgetDanteDeviceDNS: Invalid interface Number " + n,
                                           "KDanteDeviceID->KgetDanteDeviceDHCP: Invalid interface Number " + n };
        EXPECT_EQ (c.answers ? juce::StringArray() : expected, log.KgetMessages());
    }
    EXPECT_EQ ((KIPv4Bytes { 10, 0, 0, 1 }), *r.KgetDanteDeviceIP (0));
}

TEST (DanteDeviceID, EqualityCoversTheReportedFieldsOnly)
{
    struct Case { const char* change; const char* attributes; bool equal; };
    // The first four rows are fields that KisEqual skips: the two IDs and the two lists of
    // available values. The vendor row differs in letter case alone and still counts. The rows for
    // interface 1 rely on the filled record having two interfaces.
    const Case cases[] = {
        { "manufacturer ID", "DANTE_MANUFACTURER_ID=\"1\"", true },
        { "model ID", "DANTE_MODEL_ID=\"1\"", true },
        { "available rates", "DANTE_AVAIL_SRATE=\"1\"", true },
        { "available encodings", "DANTE_AVAIL_ENC=\"\"", true },
        { "fewer interfaces", "DANTE_NUM_INTERFACE=\"1\"", false },
        { "vendor", "DANTE_VENDOR_NAME=\"audio &amp; co\"", false },
        { "product type", "DANTE_PRODUCT_TYPE=\"x\"", false },
        { "product version", "DANTE_PRODUCT_VERSION=\"x\"", false },
        { "Dante model", "DANTE_MODEL_NAME=\"x\"", false },
        { "software", "DANTE_SW_VERSION=\"x\"", false },
        { "firmware", "DANTE_FW_VERSION=\"x\"", false },
        { "rate", "DANTE_SRATE=\"96000\"", false },
        { "encoding", "DANTE_ENC=\"32\"", false },
        { "mask", "DANTE_CAP_MASK=\"1\"", false },
        { "preferred master", "DANTE_CLOCK_PREFERRED_MASTER=\"FALSE\"", false },
        { "slave only", "DANTE_CLOCK_SLAVE_ONLY=\"FALSE\"", false },
        { "inputs", "DANTE_NUM_IN=\"15\"", false },
        { "outputs", "DANTE_NUM_OUT=\"9\"", false },
        { "interface 1 MAC", "DANTE_MAC_ADDRESS_1=\"00-1D-C1-AA-BB-03\"", false },
        { "interface 0 DNS", "DANTE_DNS_0=\"8.8.8.8\"", false },
        { "interface 1 DHCP", "DANTE_DHCP_1=\"TRUE\"", false },
        { "base name", "NAME=\"x\"", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.change);
        KDanteDeviceID a, b;
        fillDante (a);
        auto element = juce::parseXML (KIdentityFixtures::kFilledDanteElement);
        ASSERT_NE (nullptr, element);
        // The change is parsed as an element of its own, which resolves entities such as the one
        // in the vendor row, and then replaces the attributes of the same name.
        auto change = juce::parseXML (juce::String ("<C ") + c.attributes + "/>");
        ASSERT_NE (nullptr, change);
        for (int i = 0; i < change->getNumAttributes(); ++i)
            element->setAttribute (change->getAttributeName (i), change->getAttributeValue (i));
        b.KloadXML (*element);

        EXPECT_EQ (c.equal, a.KisEqual (b));
        EXPECT_EQ (c.equal, b.KisEqual (a));
    }

    // An interface above the count takes no part.
    KDanteDeviceID one, other;
    loadElement (one, danteElement ("DANTE_NUM_INTERFACE=\"2\" DANTE_IP_ADDRESS_1=\"1.1.1.1\""));
    loadElement (one, danteElement ("DANTE_NUM_INTERFACE=\"1\""));
    loadElement (other, danteElement ("DANTE_NUM_INTERFACE=\"1\""));
    EXPECT_TRUE (one.KisEqual (other));

    // A plain record with equal base fields is another family.
    KDanteDeviceID dante;
    fillDante (dante);
    KDeviceID plain;
    KIdentityFixtures::fillBaseFields (plain);
    // The plain record sees only base fields and finds them equal, so the false on the next line
    // comes from the family alone. Equality between families depends on which record is asked.
    ASSERT_TRUE (plain.KisEqual (dante));
    EXPECT_FALSE (dante.KisEqual (plain));
}

TEST (DanteDeviceID, CopyTakesAllButTheIDsAndInterfacesBeyondTheCount)
{
    KDanteDeviceID source;
    fillDante (source);

    for (const bool keepLocal : { true, false })
    {
        SCOPED_TRACE (keepLocal);
        KDanteDeviceID target;
        loadElement (target, danteElement ("DANTE_MANUFACTURER_ID=\"7\" DANTE_MODEL_ID=\"8\" DANTE_NUM_INTERFACE=\"2\""
                                           " DANTE_IP_ADDRESS_1=\"9.9.9.9\""));
        target.KcopyFrom (source, keepLocal);
        EXPECT_TRUE (target.KisEqual (source));
        EXPECT_EQ (7u, target.KgetManufacturerID());
        EXPECT_EQ (8u, target.KgetModelID());
        // The lists are copied but not compared by KisEqual, so they need checks of their own.
        EXPECT_EQ (source.KgetAvailableSampleRates(), target.KgetAvailableSampleRates());
        EXPECT_EQ (source.KgetAvailableEncodings(), target.KgetAvailableEncodings());
    }

    // A source with one interface leaves the target's second interface as it was.
    KDanteDeviceID oneInterface;
    loadElement (oneInterface, danteElement ("DANTE_NUM_INTERFACE=\"1\" DANTE_IP_ADDRESS_0=\"1.1.1.1\""));
    KDanteDeviceID target;
    fillDante (target);
    target.KcopyFrom (oneInterface, false);
    EXPECT_EQ (1, target.KgetInterfaceCount());
    EXPECT_EQ ((KIPv4Bytes { 1, 1, 1, 1 }), *target.KgetDanteDeviceIP (0));
    EXPECT_EQ ((KIPv4Bytes { 172, 16, 0, 5 }), *target.KgetDanteDeviceIP (1));

    // From a plain record only the base part comes over.
    KDeviceID plain;
    plain.KsetName ("Plain");
    KDanteDeviceID dante;
    fillDante (dante);
    dante.KcopyFrom (plain, false);
    EXPECT_EQ ("Plain", dante.KgetDeviceName());
    EXPECT_EQ ("Audio & Co", dante.KgetVendorName());
    EXPECT_EQ (2, dante.KgetInterfaceCount());
}
