/*
 * Pins down how a KPembraDeviceID is filled, saved, compared and copied. Attribute text goes in
 * through loadElement and comes out through savedElement, and the tests state which texts are
 * converted, which are refused and which fields skip one of the two directions. Equality and
 * KcopyFrom split the fields into groups: what the device reports, what the console keeps for
 * itself, and what a copy leaves alone. The tests for these start from records filled by
 * fillPembra, so the values they set must differ from the ones filled in there.
 */
#include "discovery/tests/KIdentityFixtures.h"
#include "tests/support/KHostileNumbers.h"
#include "tests/support/KLogCapture.h"

#include <gtest/gtest.h>

#include <functional>

using KIdentityFixtures::fillPembra;
using KIdentityFixtures::loadElement;
using KIdentityFixtures::savedElement;

TEST (PembraDeviceID, NewRecordHoldsTheDefaults)
{
    KPembraDeviceID r;
    EXPECT_EQ (1, r.KgetDanteDHCP1());
    EXPECT_EQ (1, r.KgetDanteDHCP2());
    // The flag already reads as the text 0 before anything is set, not as an empty text.
    EXPECT_EQ ("0", r.KgetFlagText());
    EXPECT_FALSE (r.KisOptionEnabled());
    for (int i = 0; i < KPembraDeviceID::kNumCardSlots; ++i)
        EXPECT_EQ (0, r.KgetCard (i));
    EXPECT_EQ ("", r.KgetDeviceClockText());
}

TEST (PembraDeviceID, ReadingConvertsEachAttributeKind)
{
    struct Case
    {
        const char* attributes;
        // A predicate instead of an expected value, because the getters return different types and
        // several rows look at more than one field.
        std::function<bool (const KPembraDeviceID&)> holds;
    };
    using R = const KPembraDeviceID&;
    const Case cases[] = {
        { "", [] (R r) { return r.KgetDanteDHCP1() == 0 && r.KgetDanteDHCP2() == 0; } }, // not the constructor's 1
        { "DANTE_DHCP_1=\"1\"", [] (R r) { return r.KgetDanteDHCP1() == 1; } },
        { "DANTE_DHCP_2=\"TRUE\"", [] (R r) { return r.KgetDanteDHCP2() == 0; } },
        { "DANTE_MAC_1=\"00:1d:c1:0a:0b:0c\"", [] (R r) { return r.KgetDanteMac1() == KMACBytes { 0, 0x1D, 0xC1, 0x0A, 0x0B, 0x0C }; } },
        { "DANTE_MAC_2=\"00-1D-C1-0A-0B-ZZ\"", [] (R r) { return r.KgetDanteMac2() == KMACBytes {}; } },
        { "DANTE_IP_1=\"169.254.10\"", [] (R r) { return r.KgetDanteIP1() == KIPv4Bytes {}; } },
        { "DANTE_SUBNET_2=\"255.255.0.0\"", [] (R r) { return r.KgetDanteSubnet2() == KIPv4Bytes { 255, 255, 0, 0 }; } },
        { "DNS_IP=\"1.1.1.256\"", [] (R r) { return r.KgetDNSIP() == KIPv4Bytes {}; } },
        { "NTP=\"TRUE\"", [] (R r) { return r.KgetNTPEnable() == 1; } },
        { "NTP=\"true\"", [] (R r) { return r.KgetNTPEnable() == 0; } },
        { "HOLLIN_RECOVERY=\"true\"", [] (R r) { return ! r.KisRecoveryMode(); } },
        { "HOLLIN_RECOVERY=\"TRUE\" REMOTE=\"TRUE\"", [] (R r) { return r.KisRecoveryMode() && r.KisRemote(); } },
        { "SCHEDULER=\"TRUE\" CONTROLLER=\"1\"", [] (R r) { return r.KisScheduler() && ! r.KisController(); } },
        { "UPGRADING=\"True\"", [] (R r) { return ! r.KisUpgrading(); } },
        { "SAMPLING_RATE=\"-2\"", [] (R r) { return r.KgetSamplingRate() == -2; } },
        { "NETLIST_SIZE=\"4000000000\"", [] (R r) { return r.KgetNetlistSize() == 4000000000u; } },
        { "CARD_24=\"710024\" CARDTYPE_24=\"-1\" CARD_VER_24=\"a&amp;b\"",
          [] (R r) { return r.KgetCard (23) == 710024 && r.KgetCardType (23) == -1 && r.KgetInfoTextAt (23) == "a&b"; } },
        { "CARD_0=\"5\" CARD_25=\"5\"", [] (R r) { return r.KgetCard (0) == 0 && r.KgetCard (23) == 0; } },
        { "TV_HASH=\"t\" PRJ_HASH=\"p\" SCH_HASH=\"s\" CTL_HASH=\"c\"",
          [] (R r) { return r.KgetTouchPanelConfigHash() == "t" && r.KgetProjectHash() == "p" && r.KgetSchedulerHash() == "s" && r.KgetControllerHash() == "c"; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        KPembraDeviceID r;
        loadElement (r, juce::String ("<DEVICE_PEMBRA ") + c.attributes + "/>");
        EXPECT_TRUE (c.holds (r));
    }
}

TEST (PembraDeviceID, OptionTextsSetTheirFlagFromTheFirstCharacterAndEmptyLeavesIt)
{
    struct Case { const char* text; bool wasSet; bool isSet; };
    // Only the first character decides: 10 sets the flag, 01 clears it, and x clears it as well.
    // The empty text appears with both starting states, since one row alone could not tell leaving
    // the flag from setting or clearing it.
    const Case cases[] = {
        { "1", false, true }, { "10", false, true }, { "01", true, false }, { "0", true, false },
        { "", true, true }, { "", false, false }, { "x", true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "\"" << c.text << "\" on " << c.wasSet);
        KPembraDeviceID bySetter;
        bySetter.KsetFlagFromText (c.wasSet ? "1" : "0");
        bySetter.KsetEnabledFlagFromText (c.wasSet ? "1" : "0");
        bySetter.KsetFlagFromText (c.text);
        bySetter.KsetEnabledFlagFromText (c.text);
        EXPECT_EQ (c.isSet, bySetter.KisOptionInstalled());
        EXPECT_EQ (c.isSet, bySetter.KisOptionEnabled());

        // The same texts must act alike when they arrive as attributes, so this record starts in
        // the same state and takes them through loadElement.
        KPembraDeviceID byReader;
        byReader.KsetFlagFromText (c.wasSet ? "1" : "0");
        byReader.KsetEnabledFlagFromText (c.wasSet ? "1" : "0");
        loadElement (byReader, juce::String ("<DEVICE_PEMBRA INSTALLED_OPTIONS=\"") + c.text + "\" ENABLED_OPTIONS=\"" + c.text + "\"/>");
        EXPECT_EQ (c.isSet, byReader.KisOptionInstalled());
        EXPECT_EQ (c.isSet, byReader.KisOptionEnabled());
        // The flag is given back as 1 or 0, not as the text it was set from: after 10 it reads 1.
        EXPECT_EQ (juce::String (c.isSet ? "1" : "0"), byReader.KgetFlagText());
    }

    // A missing attribute leaves the flag too.
    KPembraDeviceID r;
    r.KsetFlagFromText ("1");
    loadElement (r, "<DEVICE_PEMBRA/>");
    EXPECT_TRUE (r.KisOptionInstalled());
}

TEST (PembraDeviceID, FieldsWrittenButNeverReadBackKeepTheirValues)
{
    KPembraDeviceID r;
    r.KsetLastRecalledPreset (9);
    r.KsetUninit (2);
    r.KsetDeviceClockText ("2024-01-02 03:04:05");
    r.KsetResourceUsage ({ 1, 2, 3, 4, 5, 6, 7, 8 });
    // The element offers 4 and 1 against the 9 and 2 already held, so a reader that took either
    // attribute would show up below.
    loadElement (r, "<DEVICE_PEMBRA LAST_RECALLED_PRESET=\"4\" UNINIT=\"1\"/>");

    EXPECT_EQ (9, r.KgetLastRecalledPreset());
    EXPECT_EQ (2, r.KgetUninit());
    EXPECT_EQ ("2024-01-02 03:04:05", r.KgetDeviceClockText());
    EXPECT_EQ ((KPembraDeviceID::KResourceUsage { 1, 2, 3, 4, 5, 6, 7, 8 }), r.KgetResourceUsage());
    const auto written = savedElement (r);
    // The record's own numbers are written even though loading ignores these attributes. The
    // device clock text, by contrast, is not written at all.
    EXPECT_TRUE (written.contains (" LAST_RECALLED_PRESET=\"9\" UNINIT=\"2\" ")) << written;
    EXPECT_FALSE (written.contains ("2024")) << written;
}

TEST (PembraDeviceID, ASlotWithoutACardIsNotWrittenAndReadsBackEmpty)
{
    KPembraDeviceID r;
    // Index 2 is slot 3 in the file. It gets a type and a version but no card number, and a card
    // number of 0 marks the slot as empty.
    r.KsetCardType (2, 33);
    r.KsetInfoTextAt (2, "3.0");
    r.KsetCard (6, 710007);
    r.KsetCardType (6, 37);
    r.KsetCardDanteType (5); // written on its own although the Dante card is not recorded

    const auto text = savedElement (r);
    EXPECT_FALSE (text.contains ("_3=")) << text;
    // The unbroken run of text checks several things at once: no slot stands before CARD_7 or
    // after it, an empty version is still written for a slot that has a card, and CARD_DANTE is
    // left out while its type is not. The element closes its start tag with a plain bracket, so it
    // is not an empty element.
    EXPECT_TRUE (text.contains (" ENABLED_OPTIONS=\"0\" CARD_7=\"710007\" CARDTYPE_7=\"37\" CARD_VER_7=\"\" CARD_DANTETYPE=\"5\">")) << text;

    KPembraDeviceID copy;
    loadElement (copy, text);
    EXPECT_EQ (0, copy.KgetCardType (2));
    EXPECT_EQ ("", copy.KgetInfoTextAt (2));
    EXPECT_EQ (37, copy.KgetCardType (6));
    EXPECT_EQ (0, copy.KgetCardDante());
    EXPECT_EQ (5, copy.KgetCardDanteType());
}

TEST (PembraDeviceID, SlotSettersTakeIndexesZeroTo23Only)
{
    KPembraDeviceID r;
    struct Case { int index; bool stored; };
    // The record is shared by the four cases, which take both ends of the range and the first
    // index beyond each end.
    for (const Case c : { Case { 0, true }, Case { 23, true }, Case { 24, false }, Case { -1, false } })
    {
        SCOPED_TRACE (c.index);
        r.KsetCardType (c.index, 99);
        r.KsetCard (c.index, 710000);
        // This setter takes an unsigned index, so -1 arrives as 4294967295 and has to be refused
        // by the upper bound.
        r.KsetInfoTextAt ((unsigned int) c.index, "v");
        // The getters accept the same bad indexes and answer 0 or an empty text.
        EXPECT_EQ (c.stored ? 99 : 0, r.KgetCardType (c.index));
        EXPECT_EQ (c.stored ? 710000 : 0, r.KgetCard (c.index));
        EXPECT_EQ (juce::String (c.stored ? "v" : ""), r.KgetInfoTextAt (c.index));
    }

    // the last slot is written as slot 24
    EXPECT_TRUE (savedElement (r).contains ("CARD_24=\"710000\" CARDTYPE_24=\"99\" CARD_VER_24=\"v\""));
    // Slots 0 and 23 hold the type 99. A refused write that landed in some other slot would raise
    // the count above 2.
    int stored = 0;
    for (int i = 0; i < KPembraDeviceID::kNumCardSlots; ++i)
        stored += r.KgetCardType (i) == 99 ? 1 : 0;
    EXPECT_EQ (2, stored);
}

TEST (PembraDeviceID, MainVersionBaseIsTheTextBeforeTheFirstHyphen)
{
    struct Case { const char* version; const char* base; };
    // Without a hyphen the whole text is the base, with a leading one the base is empty, and with
    // several the first one cuts: 1-2-3 gives 1.
    for (const Case c : { Case { "2.1.0-rc3", "2.1.0" }, Case { "2.1.0", "2.1.0" }, Case { "-beta", "" }, Case { "1-2-3", "1" }, Case { "", "" } })
    {
        SCOPED_TRACE (c.version);
        KPembraDeviceID r;
        r.KsetInfoText (c.version);
        EXPECT_EQ (juce::String (c.base), r.KgetMainVersionBase());
    }
}

TEST (PembraDeviceID, PasswordSetterStoresTheTextAsGiven)
{
    KPembraDeviceID r;
    r.KsetPassword (" pw ");
    EXPECT_EQ (" pw ", r.KgetPassword());
    // An empty text replaces the password here, unlike the option flags, which an empty text
    // leaves as they are.
    r.KsetPassword ("");
    EXPECT_EQ ("", r.KgetPassword());
}

TEST (PembraDeviceID, EqualityCoversTheReportedFieldsOnly)
{
    using R = KPembraDeviceID&;
    struct Case { const char* change; std::function<void (R)> apply; bool equal; };
    // Each row changes one field or one small group on a filled record and says whether the
    // records still count as equal. A row must set a value that differs from the one fillPembra
    // gives: in an equal row, the same value would prove nothing. The card type counts even in a
    // slot without a card, although such a slot is not saved.
    const Case cases[] = {
        { "device password", [] (R r) { r.KsetPassword ("other"); }, false },
        { "control port", [] (R r) { r.KsetControlPort (1); }, false },
        { "update port", [] (R r) { r.KsetUpdatePort (1); }, false },
        { "serial number", [] (R r) { r.KsetSerialNumber ("sn \"007\" & co"); }, false },
        { "main version", [] (R r) { r.KsetInfoText ("2.1.1"); }, false },
        { "Dante MAC 2", [] (R r) { r.KsetDanteMac2 ({ 1, 2, 3, 4, 5, 6 }); }, false },
        { "Dante IP 1", [] (R r) { r.KsetDanteIP1 ({ 1, 2, 3, 4 }); }, false },
        { "Dante gateway 2", [] (R r) { r.KsetDanteGateway2 ({ 1, 2, 3, 4 }); }, false },
        { "Dante subnet 1", [] (R r) { r.KsetDanteSubnet1 ({ 255, 0, 0, 0 }); }, false },
        { "remote", [] (R r) { r.KsetRemote (false); }, false },
        { "Dante DHCP 2", [] (R r) { r.KsetDanteDHCP2 (0); }, false },
        { "DNS", [] (R r) { r.KsetDNSIP ({ 9, 9, 9, 9 }); }, false },
        { "NTP", [] (R r) { r.KsetNTPEnable (0); }, false },
        { "time zone", [] (R r) { r.KsetTimeZone ("UTC"); }, false },
        { "upgrading", [] (R r) { r.KsetUpgrading (false); }, false },
        { "option installed", [] (R r) { r.KsetFlagFromText ("0"); }, false },
        { "option enabled", [] (R r) { r.KsetEnabledFlagFromText ("0"); }, false },
        { "sampling rate", [] (R r) { r.KsetSamplingRate (1); }, false },
        { "recovery", [] (R r) { r.KsetRecoveryMode (false); }, false },
        { "Dante card", [] (R r) { r.KsetCardDante (1); }, false },
        { "Dante card type", [] (R r) { r.KsetCardDanteType (1); }, false },
        { "card of slot 24", [] (R r) { r.KsetCard (23, 1); }, false },
        { "card type of an empty slot", [] (R r) { r.KsetCardType (4, 1); }, false },
        { "card version", [] (R r) { r.KsetInfoTextAt (0, "x"); }, false },
        { "base MAC", [] (R r) { r.KsetMAC ({ 9, 9, 9, 9, 9, 9 }); }, false },
        { "local password", [] (R r) { r.KsetLocalPassword ("other"); }, true },
        { "last recalled preset", [] (R r) { r.KsetLastRecalledPreset (9); }, true },
        { "uninit", [] (R r) { r.KsetUninit (3); }, true },
        { "netlist", [] (R r) { r.KsetNetlistHash ("x"); r.KsetNetlistSize (1); }, true },
        { "schematic", [] (R r) { r.KsetSchematicHash ("x"); r.KsetSchematicSize (1); }, true },
        { "scheduler", [] (R r) { r.KsetScheduler (false, "x"); }, true },
        { "controller", [] (R r) { r.KsetController (false, "x"); }, true },
        { "project hash", [] (R r) { r.KsetProjectHash ("x"); }, true },
        { "touch-panel hash", [] (R r) { r.KsetTouchPanelConfigHash ("x"); }, true },
        { "resources", [] (R r) { r.KsetResourceUsage ({}); }, true },
        { "Bluetooth", [] (R r) { r.KsetBluetoothInfo ({}); }, true },
        { "USB", [] (R r) { r.KsetUSBInfo ({}); }, true },
        { "amplifier", [] (R r) { r.KsetAmplifierInfo ({}); }, true },
        { "device clock", [] (R r) { r.KsetDeviceClockText ("x"); }, true },
        { "preset hash", [] (R r) { r.KsetPresetHash (3, "x"); }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.change);
        KPembraDeviceID a, b;
        fillPembra (a);
        fillPembra (b);
        // Both records must start equal, or a difference found below could not be put down to the
        // one change. The comparison is then made from both sides, as each record runs its own
        // KisEqual.
        ASSERT_TRUE (a.KisEqual (b));
        c.apply (b);
        EXPECT_EQ (c.equal, a.KisEqual (b));
        EXPECT_EQ (c.equal, b.KisEqual (a));
    }
}

TEST (PembraDeviceID, CopyTakesReportsAndKeepsTheConsolesOwnFieldsWithKeepLocal)
{
    for (const bool keepLocal : { true, false })
    {
        SCOPED_TRACE (keepLocal ? "keepLocal" : "replace");

        // A report never carries the upgrading flag: the console's proxy sets it.
        KPembraDeviceID source;
        fillPembra (source);
        source.KsetUpgrading (false);

        // What the console holds for the device before the refresh.
        KPembraDeviceID target;
        target.KsetUpgrading (true);
        target.KsetLocalPassword ("console secret");
        target.KsetNetlistHash ("mine");
        target.KsetNetlistSize (1);
        target.KsetSchematicHash ("mine too");
        target.KsetScheduler (false, "own scheduler");
        target.KsetController (false, "own controller");
        target.KsetProjectHash ("own project");
        target.KsetTouchPanelConfigHash ("own panel");
        target.KsetLastRecalledPreset (77);
        target.KsetUninit (7);
        // The last value is set apart from the zeros because the copy treats it differently from
        // the seven before it.
        target.KsetResourceUsage ({ 0, 0, 0, 0, 0, 0, 0, 99 });
        target.KsetDeviceClockText ("mine");
        // The form is taken before the copy because its salt is drawn when the password is set;
        // setting the same password on another record would give a different form to compare with.
        const auto formBefore = target.KgetLocalPasswordForm();

        // Calling through the base reference checks that the family's own copy is reached when the
        // caller knows just a KDeviceID.
        KDeviceID& asBase = target;
        asBase.KcopyFrom (source, keepLocal);

        // The reported fields and the live groups always come over...
        EXPECT_FALSE (target.KisEqual (source));
        target.KsetUpgrading (false);
        EXPECT_TRUE (target.KisEqual (source));
        EXPECT_EQ (source.KgetBluetoothInfo().pinCode, target.KgetBluetoothInfo().pinCode);
        EXPECT_EQ (source.KgetUSBInfo().name, target.KgetUSBInfo().name);
        EXPECT_EQ (source.KgetAmplifierInfo().values, target.KgetAmplifierInfo().values);
        // In both modes the first seven values come from the source and the eighth stays at the
        // target's 99.
        EXPECT_EQ ((KPembraDeviceID::KResourceUsage { 1, 2, 3, 4, 5, 6, 45, 99 }), target.KgetResourceUsage());

        // ...what the console loaded and the password it keeps only without keepLocal...
        EXPECT_EQ (keepLocal ? juce::String ("mine") : source.KgetNetlistHash(), target.KgetNetlistHash());
        EXPECT_EQ (keepLocal ? 1u : source.KgetNetlistSize(), target.KgetNetlistSize());
        EXPECT_EQ (keepLocal ? juce::String ("mine too") : source.KgetSchematicHash(), target.KgetSchematicHash());
        EXPECT_EQ (! keepLocal, target.KisScheduler());
        EXPECT_EQ (! keepLocal, target.KisController());
        EXPECT_EQ (keepLocal ? juce::String ("own scheduler") : source.KgetSchedulerHash(), target.KgetSchedulerHash());
        EXPECT_EQ (keepLocal ? juce::String ("own controller") : source.KgetControllerHash(), target.KgetControllerHash());
        EXPECT_EQ (keepLocal ? juce::String ("own project") : source.KgetProjectHash(), target.KgetProjectHash());
        EXPECT_EQ (keepLocal ? juce::String ("own panel") : source.KgetTouchPanelConfigHash(), target.KgetTouchPanelConfigHash());
        // With keepLocal the readable text is still there. After a replacing copy it is empty, and
        // the password is followed through its stored form instead.
        EXPECT_EQ (keepLocal ? juce::String ("console secret") : juce::String(), target.KgetLocalPassword());
        EXPECT_EQ (keepLocal ? formBefore : source.KgetLocalPasswordForm(), target.KgetLocalPasswordForm());

        // ...and these never (the upgrading flag checked above).
        EXPECT_EQ (77, target.KgetLastRecalledPreset());
        EXPECT_EQ (7, target.KgetUninit());
        EXPECT_EQ ("mine", target.KgetDeviceClockText());
    }
}

// A report that names no port (a record made from a heartbeat names no update port) leaves
// the port the device is reached at; a port it names, or a copy that replaces, is taken.
TEST (PembraDeviceID, ACopyKeepsAPortTheSourceDoesNotName)
{
    // A port of 0 stands for one the source does not name. The first pair is what the source
    // carries, the second what the target must hold after the copy.
    struct Case
    {
        const char* what;
        juce::uint32 control, update;
        bool keepLocal;
        juce::uint32 expectedControl, expectedUpdate;
    };
    // The two ports are decided separately: with 19160 and 0 the control port moves to 19160 while
    // the update port stays at 19151. Without keepLocal a 0 is copied like any other number.
    const Case cases[] = {
        { "a report naming neither", 0, 0, true, 19150, 19151 },
        { "a heartbeat's record: the control port only", 19160, 0, true, 19160, 19151 },
        { "a report naming both", 19160, 19161, true, 19160, 19161 },
        { "a replacing copy takes 0 too", 0, 0, false, 0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KPembraDeviceID source;
        fillPembra (source);
        // These calls come after fillPembra so that they overwrite its ports; otherwise the rows
        // with 0 would not describe an unnamed port.
        source.KsetControlPort (c.control);
        source.KsetUpdatePort (c.update);

        KPembraDeviceID target;
        target.KsetControlPort (19150);
        target.KsetUpdatePort (19151);
        target.KcopyFrom (source, c.keepLocal);
        EXPECT_EQ (c.expectedControl, target.KgetControlPort());
        EXPECT_EQ (c.expectedUpdate, target.KgetUpdatePort());
        // The name comes over in all four rows, which shows that the copy ran even where both
        // ports stayed the same.
        EXPECT_EQ (source.KgetDeviceName(), target.KgetDeviceName());
    }
}

TEST (PembraDeviceID, AnotherFamilyIsNeverEqualAndGivesItsBasePartOnly)
{
    KCalvoriaDeviceID other;
    KIdentityFixtures::fillBaseFields (other);

    KPembraDeviceID pembra;
    fillPembra (pembra);
    // A name unlike the other record's makes the copy of the base part visible.
    pembra.KsetName ("Before");
    EXPECT_FALSE (pembra.KisEqual (other));

    // A copy without keepLocal would replace the port and netlist hash if the source were a Pembra
    // record. This source has no such fields, so the values from fillPembra stay, as the next
    // checks show.
    pembra.KcopyFrom (other, false);
    EXPECT_EQ (other.KgetDeviceName(), pembra.KgetDeviceName());
    EXPECT_EQ (19150u, pembra.KgetControlPort());
    EXPECT_EQ ("n5", pembra.KgetNetlistHash());
    // Taking over the base part does not make the two equal, because the family itself counts.
    EXPECT_FALSE (pembra.KisEqual (other));
}

TEST (PembraDeviceID, TextsWithMarkupCharactersSurviveARoundTrip)
{
    // The third text must come back as the same five characters and not as a single ampersand, so
    // saving has to escape what already looks escaped.
    const char* texts[] = { "A&B", "say \"hi\"", "&amp;", "<x> & 'y'", "Zürich" };

    for (auto* raw : texts)
    {
        SCOPED_TRACE (raw);
        // The last text is not plain ASCII, so the bytes are decoded explicitly as UTF-8 instead
        // of going through the plain char constructor.
        const auto text = juce::String::fromUTF8 (raw);
        KPembraDeviceID original;
        original.KsetSerialNumber (text);
        original.KsetInfoText (text);
        original.KsetTimeZone (text);
        // The slot needs a card number, or its version text would not be written and could not
        // come back.
        original.KsetCard (4, 1);
        original.KsetInfoTextAt (4, text);
        original.KsetScheduler (true, text);
        original.KsetTouchPanelConfigHash (text);

        KPembraDeviceID copy;
        loadElement (copy, savedElement (original));
        EXPECT_EQ (text, copy.KgetSerialNumber());
        EXPECT_EQ (text, copy.KgetInfoText());
        EXPECT_EQ (text, copy.KgetTimeZone());
        EXPECT_EQ (text, copy.KgetInfoTextAt (4));
        EXPECT_EQ (text, copy.KgetSchedulerHash());
        EXPECT_EQ (text, copy.KgetTouchPanelConfigHash());
    }
}

TEST (PembraDeviceID, NumbersOutsideTheirFieldAreRefusedAndLogged)
{
    struct Field
    {
        const char* attribute;
        // The bounds and the read value are 64 bits wide, so that the unsigned maximum 4294967295
        // and the signed minimum -2147483648 both fit without wrapping.
        juce::int64 minValue, maxValue;
        std::function<juce::int64 (const KPembraDeviceID&)> read;
    };
    using R = const KPembraDeviceID&;
    constexpr auto int32Min = (juce::int64) std::numeric_limits<juce::int32>::min();
    constexpr auto int32Max = (juce::int64) std::numeric_limits<juce::int32>::max();
    const Field fields[] = {
        { "CONTROL_PORT", 0, 4294967295LL, [] (R r) { return (juce::int64) r.KgetControlPort(); } },
        { "UPDATE_PORT", 0, 4294967295LL, [] (R r) { return (juce::int64) r.KgetUpdatePort(); } },
        { "SAMPLING_RATE", int32Min, int32Max, [] (R r) { return (juce::int64) r.KgetSamplingRate(); } },
        { "SCHEMATIC_SIZE", 0, 4294967295LL, [] (R r) { return (juce::int64) r.KgetSchematicSize(); } },
        { "CARD_DANTE", int32Min, int32Max, [] (R r) { return (juce::int64) r.KgetCardDante(); } },
        { "CARD_12", int32Min, int32Max, [] (R r) { return (juce::int64) r.KgetCard (11); } },
        { "CARDTYPE_1", int32Min, int32Max, [] (R r) { return (juce::int64) r.KgetCardType (0); } },
        { "DANTE_DHCP_1", 0, 255, [] (R r) { return (juce::int64) r.KgetDanteDHCP1(); } },
    };

    for (const auto& f : fields)
        for (const auto& text : KTest::KhostileIntegerTexts (f.minValue, f.maxValue))
        {
            SCOPED_TRACE (juce::String (f.attribute) + "=\"" + text + "\"");
            // A new capture for each text keeps a message logged for an earlier one from
            // satisfying the check.
            KTest::KLogCapture log (1);
            // The element is built directly, not parsed, so the text reaches the reader exactly as
            // given and needs no escaping.
            juce::XmlElement element ("DEVICE_PEMBRA");
            element.setAttribute (f.attribute, text);

            KPembraDeviceID r;
            // A refused number does not fail the load; the other attributes of the element can
            // still be used.
            EXPECT_TRUE (r.KloadXMLAttribute (element));
            // A refused number ends as 0 and does not leave the field as it was: DANTE_DHCP_1
            // starts at 1 in a new record and must read 0 here.
            EXPECT_EQ (0, f.read (r));
            EXPECT_TRUE (log.Kcontains (juce::String ("Attribute ") + f.attribute + "=\"" + text + "\""));
        }
}
