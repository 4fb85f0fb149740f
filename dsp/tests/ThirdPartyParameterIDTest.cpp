/*
 * These tests pin the behaviour of KDSP3rdPartyParameterID, an identifier that holds a device
 * address, command texts, framing, checksum and value-field settings. Most tests build one from an
 * attribute string through KfromAttributes, change or read it, and compare bytes, written XML or
 * numbers with literal expectations. Command texts are the source, and the byte forms are derived
 * from them together with the start byte, end byte and checksum. The parameter key, the device ID
 * and the read hash are caches computed later from the bytes and the address, so the order of
 * calls matters in the tests about them.
 */
#include "ThirdPartyTestSupport.h"
#include "dsp/KDSPGallentaParameterID.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "foundation/KLogger.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KTestEnvironment.h"

#include <gtest/gtest.h>
#include <juce_cryptography/juce_cryptography.h>

#include <cmath>
#include <functional>
#include <limits>

namespace
{
    using KThirdPartyTest::KfromAttributes;
    using KThirdPartyTest::Khex;

    // A device that takes "<G>=" and a six-character value with one decimal between an STX
    // and an ETX byte, with a printable checksum before the ETX; its reply has the same form.
    const char* const identifierConfigured =
        "DESC_NAME=\"Zone 1 &amp; 2 gain\" IP=\"192.168.1.20\" PORT=\"4001\" TRANSPORT=\"0\" TCP_KEEP=\"TRUE\""
        " PERIODIC_READ=\"FALSE\" CHECK_SUM=\"3\" CHECK_SUM_START=\"-1\" CHECK_SUM_LENGTH=\"1\" WRITE_ENABLE=\"TRUE\""
        " READ_ENABLE=\"TRUE\" STRING_FORMAT=\"0\" VALUE_FORMAT=\"1\" DSP_MAX=\"1000\" DSP_MIN=\"-200\" DSP_DECIMAL=\"1\""
        " DSP_UNIT=\"&quot;dB&quot; &lt;&amp;&gt;\" START_TYPE=\"1\" START_RAW=\"2\" END_TYPE=\"4\" END_RAW=\"3\""
        " WRITE_RAW=\"&lt;G&gt;=0000.0_\" WRITE_VALUE_START=\"6\" WRITE_VALUE_LENGTH=\"6\" READ_RAW=\"&lt;G&gt;?\""
        " READ_RESULT_RAW=\"&lt;G&gt;=0000.0_\" READ_RESULT_VALUE_START=\"6\" READ_RESULT_VALUE_LENGTH=\"6\"";

    // Builds a new object on each call, so a test may change its identifier freely and a
    // table-driven test can start every case from the same state.
    std::unique_ptr<KDSP3rdPartyParameterID> identifierConfiguredOne()
    {
        return KfromAttributes (identifierConfigured);
    }

    // The hash helpers are given this hex text and not the 16 digest bytes, so a change to the
    // letter case or format here would change the expected keys.
    juce::String identifierMD5Text (const juce::MemoryBlock& bytes)
    {
        return juce::MD5 (bytes).toHexString();
    }

    // Attributes left out take the reader's defaults, so value format is 1 here and not the 0 of a
    // default-constructed object. Both limits travel in one element, which avoids the order
    // problem of the setters, where a minimum above the current maximum is refused.
    std::unique_ptr<KDSP3rdPartyParameterID> identifierOfRange (int minimum, int maximum, int decimals = 0)
    {
        return KfromAttributes ("DSP_MIN=\"" + juce::String (minimum) + "\" DSP_MAX=\"" + juce::String (maximum)
                                + "\" DSP_DECIMAL=\"" + juce::String (decimals) + "\"");
    }
}

// Pins the exact text, including the leading line break and attribute order. TCP_KEEP,
// WRITE_ENABLE and VALUE_FORMAT have to be written even at their initial values, because the
// reader assumes FALSE, FALSE and 1 when they are absent, and a fresh object would come back
// different.
TEST (ThirdPartyParameterID, DefaultIdentifierWritesOnlyItsFixedAttributes)
{
    KDSP3rdPartyParameterID fresh;
    const auto text = KDSPTest::KwrittenIdentifier (fresh);
    EXPECT_EQ ("\n<THIRD_PARTY_CONTROL IP=\"\" PORT=\"0\" TRANSPORT=\"0\" TCP_KEEP=\"TRUE\" WRITE_ENABLE=\"TRUE\""
               " STRING_FORMAT=\"0\" VALUE_FORMAT=\"0\">\n</THIRD_PARTY_CONTROL>",
               text);

    auto element = KDSPTest::KparseElement (text);
    ASSERT_NE (nullptr, element);
    KDSP3rdPartyParameterID back;
    EXPECT_TRUE (back.KloadDSPParamXML (*element));
    EXPECT_EQ (0, back.KgetValueFormat()) << "present, so not the reader's default of 1";
    EXPECT_TRUE (back.KgetKeepConnected());
    EXPECT_TRUE (back.KgetWriteEnable());
    // READ_ENABLE and PERIODIC_READ are both missing from the text, yet they load as opposite
    // values: a missing read flag means off, a missing periodic flag means on.
    EXPECT_FALSE (back.KgetReadEnable());
    EXPECT_TRUE (back.KgetPeriodicRead());
    EXPECT_EQ (text, KDSPTest::KwrittenIdentifier (back));
}

TEST (ThirdPartyParameterID, ConfiguredIdentifierMatchesTheGoldenFileAndRoundTrips)
{
    KDSP3rdPartyParameterID fresh;
    auto configured = identifierConfiguredOne();
    // The eleven characters of the text become thirteen bytes with STX and ETX around them, and
    // the underscore gives way to the checksum. The bytes before it, STX included, add up to 542,
    // which is 30 in 8 bits, and 30 + 32 is 62, or 3e.
    ASSERT_EQ ("02 3c 47 3e 3d 30 30 30 30 2e 30 3e 03", Khex (configured->KgetWriteBytes()));

    // The fresh identifier is written first, so the configured one is child 1 of the parsed root
    // below. Swapping the two would break both the golden comparison and that index.
    const auto text = KDSPTest::KwrittenIdentifier (fresh) + KDSPTest::KwrittenIdentifier (*configured);
    EXPECT_EQ (KDSPTest::KreadGolden ("ThirdPartyControl.xml"), text);

    auto root = KDSPTest::KexpectWellFormed (text);
    ASSERT_NE (nullptr, root);
    ASSERT_EQ (2, root->getNumChildElements());

    KDSP3rdPartyParameterID back;
    EXPECT_TRUE (back.KloadDSPParamXML (*root->getChildElement (1)));
    // Comparing the written texts covers the attributes in one step, but not state that is never
    // written, which is why the bytes and the key are compared separately further down.
    EXPECT_EQ (KDSPTest::KwrittenIdentifier (*configured), KDSPTest::KwrittenIdentifier (back));
    EXPECT_EQ ("\"dB\" <&>", back.KgetUnit());
    EXPECT_EQ ("Zone 1 & 2 gain", back.KgetDescription());

    // The byte forms are derived again from the texts, equal to the original's.
    EXPECT_EQ (configured->KgetWriteBytes(), back.KgetWriteBytes());
    EXPECT_EQ (configured->KgetReadBytes(), back.KgetReadBytes());
    EXPECT_EQ (configured->KgetReadResultBytes(), back.KgetReadResultBytes());
    // The key is computed on this call for both objects from their read bytes, so equal keys
    // follow only if the loaded object rebuilt the same bytes.
    EXPECT_EQ (configured->KgetParameterKey(), back.KgetParameterKey());

    juce::MemoryBlock message;
    // The raw value -45 with one decimal is -4.5, padded with zeros after the sign to fill the
    // six-byte field: -004.5. The checksum is worked out again for the new content: the bytes
    // before it add up to 548, which is 36 in 8 bits, and 36 + 32 is 68, or 44 in hex.
    ASSERT_TRUE (back.KbuildWriteMessage (message, -45));
    EXPECT_EQ ("02 3c 47 3e 3d 2d 30 30 34 2e 35 44 03", Khex (message)) << "<G>=-004.5 and its checksum";

    juce::MemoryBlock read, readBack;
    // A read request carries no value, so the whole message depends on the configuration and has
    // to be identical after a round trip.
    ASSERT_TRUE (configured->KbuildReadMessage (read));
    ASSERT_TRUE (back.KbuildReadMessage (readBack));
    EXPECT_EQ (read, readBack);
}

TEST (ThirdPartyParameterID, UserTextsAreEscaped)
{
    // A quote in the IP text or the unit would otherwise end the attribute and corrupt the file.
    auto id = KfromAttributes ("IP=\"10.0.0.1&quot; PORT=&quot;99\" DSP_UNIT=\"a&quot;b&amp;&lt;\"");
    // Guards the setup: the parser has turned the entities into real quotes, so the IP text now
    // contains something that looks like a second attribute.
    ASSERT_EQ ("10.0.0.1\" PORT=\"99", id->KgetIP());

    const auto text = KDSPTest::KwrittenIdentifier (*id);
    EXPECT_TRUE (text.contains ("IP=\"10.0.0.1&quot; PORT=&quot;99\"")) << text;

    auto root = KDSPTest::KexpectWellFormed (text);
    ASSERT_NE (nullptr, root);
    KDSP3rdPartyParameterID back;
    back.KloadDSPParamXML (*root->getChildElement (0));
    EXPECT_EQ (id->KgetIP(), back.KgetIP());
    // Had the quotes been written as they are, the loaded element would have had a real PORT of
    // 99. A port of 0 shows that the whole text stayed inside the IP attribute.
    EXPECT_EQ (0, back.KgetPort());
    EXPECT_EQ ("a\"b&<", back.KgetUnit());
}

TEST (ThirdPartyParameterID, ReadingFollowsTheFlagsAndDefaults)
{
    // The check is a function because the cases look at different getters. Each case loads its own
    // new object, so the values seen are those the reader leaves on an object that started with
    // the constructor's values.
    struct Case
    {
        const char* label;
        const char* attributes;
        std::function<void (const KDSP3rdPartyParameterID&)> check;
    };

    const Case cases[] = {
        { "an empty element", "", [] (const KDSP3rdPartyParameterID& id)
          {
              // These differ from a default-constructed object, which has value format 0 and both
              // the keep-connected and write flags on. Loading an empty element therefore does
              // change the object.
              EXPECT_EQ (1, id.KgetValueFormat());
              EXPECT_FALSE (id.KgetKeepConnected());
              EXPECT_FALSE (id.KgetWriteEnable());
              EXPECT_TRUE (id.KgetPeriodicRead());
              EXPECT_EQ (1, id.KgetMaximum());
              EXPECT_EQ (-1, id.KgetCheckSumStart());
          } },
        { "flags are exact upper-case texts", "TCP_KEEP=\"true\" PERIODIC_READ=\"false\" WRITE_ENABLE=\"1\"",
          [] (const KDSP3rdPartyParameterID& id)
          {
              EXPECT_FALSE (id.KgetKeepConnected());
              // Anything other than the exact word falls back to the flag's default, and the
              // defaults differ: "false" leaves periodic reading on, while "true" leaves the
              // connection flag off.
              EXPECT_TRUE (id.KgetPeriodicRead());
              EXPECT_FALSE (id.KgetWriteEnable());
          } },
        { "periodic read off", "PERIODIC_READ=\"FALSE\"", [] (const KDSP3rdPartyParameterID& id) { EXPECT_FALSE (id.KgetPeriodicRead()); } },
        { "commands of a disabled direction are not read",
          "STRING_FORMAT=\"0\" WRITE_RAW=\"W\" WRITE_VALUE_START=\"1\" READ_RAW=\"R\" READ_RESULT_RAW=\"R\" READ_RESULT_VALUE_START=\"1\"",
          [] (const KDSP3rdPartyParameterID& id)
          {
              // Neither WRITE_ENABLE nor READ_ENABLE is given, so both directions are off and
              // their texts and positions are skipped. The fields keep the constructor's empty
              // texts and -1, which stands for unset.
              EXPECT_EQ ("", id.KgetWriteRaw());
              EXPECT_EQ (-1, id.KgetWriteValueStart());
              EXPECT_EQ ("", id.KgetReadRaw());
              EXPECT_EQ ("", id.KgetReadResultRaw());
              EXPECT_TRUE (id.KgetReadBytes().isEmpty());
              EXPECT_EQ (-1, id.KgetReadResultValueStart());
          } },
        { "checksum fields only with a checksum", "CHECK_SUM=\"0\" CHECK_SUM_START=\"5\" CHECK_SUM_LENGTH=\"2\"",
          [] (const KDSP3rdPartyParameterID& id)
          {
              EXPECT_EQ (-1, id.KgetCheckSumStart());
              EXPECT_EQ (-1, id.KgetCheckSumLength());
          } },
        { "raw bytes only with their types, cut to 8 bits", "START_TYPE=\"1\" START_RAW=\"258\" END_TYPE=\"1\" END_RAW=\"9\"",
          [] (const KDSP3rdPartyParameterID& id)
          {
              // 258 is 0x102, and its low 8 bits are 2. The end byte stays 0 although END_RAW is
              // 9, because end type 1 does not use an own byte; type 4 does.
              EXPECT_EQ (2, id.KgetStartRaw());
              EXPECT_EQ (0, id.KgetEndRaw());
          } },
        { "numbers that are no numbers read 0", "PORT=\"abc\" DSP_MAX=\"x\"", [] (const KDSP3rdPartyParameterID& id)
          {
              EXPECT_EQ (0, id.KgetPort());
              // An unreadable number is not the same as a missing one: "x" gives a maximum of 0,
              // while an absent DSP_MAX gives 1.
              EXPECT_EQ (0, id.KgetMaximum());
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        c.check (*KfromAttributes (c.attributes));
    }

    // Fields whose attributes are not read keep what they held.
    auto reloaded = identifierConfiguredOne();
    // The element has no READ_ENABLE, so reading is switched off while the old read text remains.
    // It has no framing or checksum attributes either, and those fall back to none. The bytes are
    // then derived again from the kept text, which is why they are plain "<G>?" without STX, ETX
    // or checksum.
    auto element = KDSPTest::KparseElement ("<THIRD_PARTY_CONTROL STRING_FORMAT=\"0\"/>");
    ASSERT_NE (nullptr, element);
    EXPECT_TRUE (reloaded->KloadDSPParamXML (*element));
    EXPECT_EQ ("<G>?", reloaded->KgetReadRaw());
    EXPECT_EQ ("<G>?", reloaded->KgetReadBytes().toString());
    EXPECT_FALSE (reloaded->KgetReadEnable());
}

TEST (ThirdPartyParameterID, TextsThatDoNotConvertAreLoggedAndTheElementStillLoads)
{
    // The capture has to exist before the identifier is built, because the error is logged during
    // loading.
    KTest::KLogCapture log (K_LOG_ERROR);
    auto id = KfromAttributes ("STRING_FORMAT=\"1\" WRITE_ENABLE=\"TRUE\" WRITE_RAW=\"01 100\" READ_ENABLE=\"TRUE\" READ_RAW=\"52\"");
    EXPECT_TRUE (log.Kcontains ("KDSP3rdPartyParameterID::KloadDSPParamXMLAttribute: Error re-generating data buffer"));
    // The text survives a failed conversion so that it can still be shown and corrected. 100 has
    // three hex digits and does not fit one byte, and since this object had no earlier good form,
    // its write bytes remain empty.
    EXPECT_EQ ("01 100", id->KgetWriteRaw());
    EXPECT_TRUE (id->KgetWriteBytes().isEmpty());
    EXPECT_TRUE (id->KgetReadBytes().isEmpty()) << "the read text comes after the failed one";
}

TEST (ThirdPartyParameterID, EveryFailedWriteEndsTheElementWithFalse)
{
    auto id = identifierConfiguredOne();
    // The first argument is the complete text of a successful write, taken beforehand. The lambda
    // passes on the writer's own bool, since that result is how a caller learns that the stream
    // failed. It captures the pointer by reference, so id has to outlive the call.
    KTest::KexpectEveryFailedWriteFails (KDSPTest::KwrittenIdentifier (*id),
                                         [&id] (juce::OutputStream& s) { return id->KwriteDSPParamXML (s); });
}

TEST (ThirdPartyParameterID, KeyAndDeviceComeFromTheCommandsAndTheAddress)
{
    auto id = identifierConfiguredOne();
    EXPECT_EQ (0u, id->KgetDevicePhysicalID()) << "not computed by loading";

    const auto readMD5 = identifierMD5Text (id->KgetReadBytes());
    // This call does more than return the key: it also fills in the device ID, which was 0 three
    // lines earlier. Moving the device check above it would make that check fail.
    EXPECT_EQ (KDSPTest::KtextHash64 (readMD5), id->KgetParameterKey());
    // The upper 32 bits hold the address octets C0, FF, 01, 14 and the lower 32 bits the port,
    // where 4001 is 0xFA1. Because the second octet is replaced by FF, addresses that differ only
    // there share a device ID.
    EXPECT_EQ (0xC0FF011400000FA1ull, id->KgetDevicePhysicalID()) << "192.168.1.20 with 255 in its second octet, port 4001";
    EXPECT_EQ (KDSPTest::KtextHash32 (readMD5), id->KgetParameterAddress());

    // An address without four octets counts as zeros, but the FF in the second place remains. Port
    // -1 fills the lower half with ones and does not spill into the address half.
    struct Case { const char* attributes; juce::uint64 device; };
    const Case cases[] = {
        { "IP=\"192.168.1.20\" PORT=\"80\"", 0xC0FF011400000050ull },
        { "IP=\"192.168.1\" PORT=\"80\"", 0x00FF000000000050ull },
        { "IP=\"\" PORT=\"-1\"", 0x00FF0000FFFFFFFFull },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        auto addressed = KfromAttributes (c.attributes);
        // The returned key is not needed; the call is made because it computes the device ID.
        addressed->KgetParameterKey();
        EXPECT_EQ (c.device, addressed->KgetDevicePhysicalID());
    }

    // Without a read command the write command is the key; the read hash is that of no bytes.
    auto writeOnly = KfromAttributes ("WRITE_ENABLE=\"TRUE\" STRING_FORMAT=\"0\" WRITE_RAW=\"SET\"");
    EXPECT_EQ (KDSPTest::KtextHash64 (identifierMD5Text (writeOnly->KgetWriteBytes())), writeOnly->KgetParameterKey());
    // The literal is the MD5 of empty input. The parameter address is based on the read bytes
    // alone and does not fall back to the write command as the key does.
    EXPECT_EQ (KDSPTest::KtextHash32 ("d41d8cd98f00b204e9800998ecf8427e"), writeOnly->KgetParameterAddress());

    // Both stay cached until they are updated.
    const auto key = id->KgetParameterKey();
    const auto readHash = id->KgetParameterAddress();
    bool changed = false;
    // Changing the start byte rebuilds the byte forms but leaves the cached key and read hash
    // alone, unlike KsetReadRaw and KsetStringFormat, which renew them. A caller that changes the
    // framing has to call the update methods itself.
    ASSERT_TRUE (id->KsetStartRaw (0x01, changed));
    // Without this check the next two would prove nothing, since unchanged bytes would give the
    // same hashes anyway.
    ASSERT_NE (readMD5, identifierMD5Text (id->KgetReadBytes()));
    EXPECT_EQ (key, id->KgetParameterKey());
    EXPECT_EQ (readHash, id->KgetParameterAddress());
    EXPECT_EQ (KDSPTest::KtextHash64 (identifierMD5Text (id->KgetReadBytes())), id->KupdateParameterKey());
    EXPECT_EQ (KDSPTest::KtextHash32 (identifierMD5Text (id->KgetReadBytes())), id->KupdateParameterAddress());
}

TEST (ThirdPartyParameterID, ComparisonsUseTheKeyAndTheIPText)
{
    // The first and third identifiers reach the same read byte 0x51 in different ways, as the
    // character Q and as the hex text 51, but have different IPs. The second shares the IP with
    // the first and differs in port and command.
    auto first = KfromAttributes ("IP=\"10.0.0.1\" PORT=\"23\" READ_ENABLE=\"TRUE\" STRING_FORMAT=\"0\" READ_RAW=\"Q\"");
    auto samePortless = KfromAttributes ("IP=\"10.0.0.1\" PORT=\"24\" READ_ENABLE=\"TRUE\" STRING_FORMAT=\"0\" READ_RAW=\"P\"");
    auto sameCommand = KfromAttributes ("IP=\"10.0.0.2\" PORT=\"23\" READ_ENABLE=\"TRUE\" STRING_FORMAT=\"1\" READ_RAW=\"51\"");

    // The comparison does not compute the keys. All are still at their initial value, so even
    // identifiers with different commands would compare equal here; the keys have to be requested
    // first for a meaningful answer.
    EXPECT_TRUE (first->KisSameParameter (sameCommand.get())) << "keys not computed yet compare as they stand";
    for (auto* id : { first.get(), samePortless.get(), sameCommand.get() })
        id->KgetParameterKey();

    EXPECT_TRUE (first->KisSameParameter (sameCommand.get())) << "the same read bytes on other addresses";
    EXPECT_FALSE (first->KisSameDevice (sameCommand.get()));
    EXPECT_FALSE (first->KisSameParameter (samePortless.get()));
    EXPECT_TRUE (first->KisSameDevice (samePortless.get())) << "the port is not compared";
    // The two notions of a device differ: the ID contains the port, 23 against 24, while
    // KisSameDevice looks at the IP text. Code that groups by ID can therefore split what
    // KisSameDevice joins.
    EXPECT_NE (first->KgetDevicePhysicalID(), samePortless->KgetDevicePhysicalID());

    KDSPParameterID plain;
    KDSPKelvanParameterID kelvan;
    KDSPGallentaParameterID gallenta;
    // Covers null, the base type and the two other variants. The casts give the list one element
    // type, which the initializer list needs.
    for (const KDSPParameterID* other : { (const KDSPParameterID*) nullptr, (const KDSPParameterID*) &plain,
                                          (const KDSPParameterID*) &kelvan, (const KDSPParameterID*) &gallenta })
        KDSPTest::KexpectNoComparisonHolds (*first, other);
}

TEST (ThirdPartyParameterID, CopyTakesTheConfigurationAndCachesButNotTheTestResults)
{
    auto source = identifierConfiguredOne();
    // Computing the key before the copy fills the source's caches. The copy's device ID can then
    // be checked without first asking the copy for its key, which would compute the ID and hide a
    // missing copy.
    const auto key = source->KgetParameterKey();
    // Gives all three pieces of test state values other than their initial ones, so that an
    // accidental copy of any of them would show up below.
    source->KsetTestState (KDSP3rdPartyParameterID::kTestFailed);
    source->KgetTestCommand().append ("R", 1);
    source->KgetTestReply().append ("X", 1);

    KDSP3rdPartyParameterID copy;
    copy.KcopyFrom (source.get());
    EXPECT_EQ (KDSPTest::KwrittenIdentifier (*source), KDSPTest::KwrittenIdentifier (copy));
    EXPECT_EQ (source->KgetWriteBytes(), copy.KgetWriteBytes());
    EXPECT_EQ (source->KgetReadResultBytes(), copy.KgetReadResultBytes());
    EXPECT_EQ (key, copy.KgetParameterKey());
    EXPECT_EQ (source->KgetDevicePhysicalID(), copy.KgetDevicePhysicalID()) << "copied, not computed";
    EXPECT_EQ (source->KgetParameterAddress(), copy.KgetParameterAddress());
    EXPECT_EQ (source->KgetEndDelimiter(), copy.KgetEndDelimiter());
    EXPECT_EQ (KDSP3rdPartyParameterID::kTestIdle, copy.KgetTestState());
    EXPECT_TRUE (copy.KgetTestCommand().isEmpty());
    EXPECT_TRUE (copy.KgetTestReply().isEmpty());

    // From another variant only the description comes over.
    KDSPKelvanParameterID kelvan;
    kelvan.KsetDescription ("from Kelvan");
    copy.KcopyFrom (&kelvan);
    EXPECT_EQ ("from Kelvan", copy.KgetDescription());
    // The address from the earlier copy is still there, so copying from another variant neither
    // resets nor overwrites the fields specific to this type.
    EXPECT_EQ ("192.168.1.20", copy.KgetIP());

    source->KclearTestCommand();
    source->KclearTestReply();
    EXPECT_TRUE (source->KgetTestCommand().isEmpty());
    EXPECT_TRUE (source->KgetTestReply().isEmpty());
    // Clearing the command and the reply empties the two blocks but leaves the verdict; a caller
    // that wants the idle state has to set it.
    EXPECT_EQ (KDSP3rdPartyParameterID::kTestFailed, source->KgetTestState());
}

// An identifier without raw commands copies its empty blocks too, and a copy over one that had
// commands leaves none behind.
TEST (ThirdPartyParameterID, CopyOfAnIdentifierWithoutCommandsLeavesNone)
{
    KDSP3rdPartyParameterID empty;
    auto copy = identifierConfiguredOne();
    // Makes sure there are old bytes to remove; otherwise the empty checks after the copy would
    // pass for nothing.
    ASSERT_FALSE (copy->KgetWriteBytes().isEmpty());

    copy->KcopyFrom (&empty);
    EXPECT_TRUE (copy->KgetWriteBytes().isEmpty());
    EXPECT_TRUE (copy->KgetReadBytes().isEmpty());
    EXPECT_TRUE (copy->KgetReadResultBytes().isEmpty());
    EXPECT_EQ (KDSPTest::KwrittenIdentifier (empty), KDSPTest::KwrittenIdentifier (*copy));
}

TEST (ThirdPartyParameterID, SettersReportChangesAndRefuseWhatDoesNotFit)
{
    using Setter = std::function<bool (KDSP3rdPartyParameterID&, bool&)>;
    using Getter = std::function<juce::String (const KDSP3rdPartyParameterID&)>;

    // The setters give two answers. The returned bool says whether the value was accepted, and the
    // reference says whether something changed. Setting the same decimals gives true and false,
    // while a refusal gives false and false.
    struct Case { const char* label; Setter set; bool result; bool changed; Getter get; const char* after; };

    const Getter decimals = [] (const KDSP3rdPartyParameterID& id) { return juce::String (id.KgetDecimal()); };
    const Getter minimum = [] (const KDSP3rdPartyParameterID& id) { return juce::String (id.KgetMinimum()); };
    const Getter maximum = [] (const KDSP3rdPartyParameterID& id) { return juce::String (id.KgetMaximum()); };
    const Getter unit = [] (const KDSP3rdPartyParameterID& id) { return id.KgetUnit(); };
    // Start and length are shown together because a refused change to one must leave the other
    // alone too. Positions count from 1 and include the start byte, so a field ends at start +
    // length - 1: 8 and 6 end on byte 13 and fit, 9 and 6 would need byte 14.
    const Getter writeField = [] (const KDSP3rdPartyParameterID& id)
    {
        return juce::String (id.KgetWriteValueStart()) + "/" + juce::String (id.KgetWriteValueLength());
    };
    // The reply has the same size as the write command, so the same limit applies: from byte 6 a
    // length of 8 ends on byte 13, and a length of 9 would pass it.
    const Getter replyField = [] (const KDSP3rdPartyParameterID& id)
    {
        return juce::String (id.KgetReadResultValueStart()) + "/" + juce::String (id.KgetReadResultValueLength());
    };

    // The configured identifier: decimals 1, range -200 to 1000, both commands 13 bytes with
    // their value fields at 6, 6 bytes long.
    const Case cases[] = {
        { "five decimals", [] (auto& id, bool& c) { return id.KsetDecimal (5, c); }, false, false, decimals, "1" },
        { "four decimals", [] (auto& id, bool& c) { return id.KsetDecimal (4, c); }, true, true, decimals, "4" },
        { "the same decimals", [] (auto& id, bool& c) { return id.KsetDecimal (1, c); }, true, false, decimals, "1" },
        { "negative decimals", [] (auto& id, bool& c) { return id.KsetDecimal (-3, c); }, true, true, decimals, "-3" },
        { "minimum above the maximum", [] (auto& id, bool& c) { return id.KsetMinimum (1001, c); }, false, false, minimum, "-200" },
        { "minimum at the maximum", [] (auto& id, bool& c) { return id.KsetMinimum (1000, c); }, true, true, minimum, "1000" },
        { "maximum below the minimum", [] (auto& id, bool& c) { return id.KsetMaximum (-201, c); }, false, false, maximum, "1000" },
        { "maximum at the minimum", [] (auto& id, bool& c) { return id.KsetMaximum (-200, c); }, true, true, maximum, "-200" },
        { "the same unit", [] (auto& id, bool& c) { return id.KsetUnit ("\"dB\" <&>", c); }, true, false, unit, "\"dB\" <&>" },
        { "another unit", [] (auto& id, bool& c) { return id.KsetUnit ("dBu", c); }, true, true, unit, "dBu" },
        { "write value ending on the last byte", [] (auto& id, bool& c) { return id.KsetWriteValueStart (8, c); }, true, true, writeField, "8/6" },
        { "write value beyond the bytes", [] (auto& id, bool& c) { return id.KsetWriteValueStart (9, c); }, false, false, writeField, "6/6" },
        { "the same write length still counts", [] (auto& id, bool& c) { return id.KsetWriteValueLength (6, c); }, true, true, writeField, "6/6" },
        { "write length beyond the bytes", [] (auto& id, bool& c) { return id.KsetWriteValueLength (9, c); }, false, false, writeField, "6/6" },
        { "unset write start", [] (auto& id, bool& c) { return id.KsetWriteValueStart (-1, c); }, true, true, writeField, "-1/6" },
        { "reply value start", [] (auto& id, bool& c) { return id.KsetReadResultValueStart (2, c); }, true, true, replyField, "2/6" },
        { "reply value beyond the bytes", [] (auto& id, bool& c) { return id.KsetReadResultValueStart (9, c); }, false, false, replyField, "6/6" },
        { "reply length", [] (auto& id, bool& c) { return id.KsetReadResultValueLength (8, c); }, true, true, replyField, "6/8" },
        { "reply length beyond the bytes", [] (auto& id, bool& c) { return id.KsetReadResultValueLength (9, c); }, false, false, replyField, "6/6" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto id = identifierConfiguredOne();
        // Starts as the opposite of the expected answer, so a setter that returns without writing
        // the flag is caught, also when it refuses the value.
        bool changed = ! c.changed;
        EXPECT_EQ (c.result, c.set (*id, changed));
        EXPECT_EQ (c.changed, changed);
        EXPECT_EQ (juce::String (c.after), c.get (*id));
    }
}

TEST (ThirdPartyParameterID, CommandTextSettersConvertAndUnsetFieldsThatNoLongerFit)
{
    auto id = identifierConfiguredOne();
    bool changed = false;

    // The new text gives nine bytes, but the value field ran from byte 6 to byte 11. The field is
    // unset as a whole, start and length, and the setter still succeeds.
    ASSERT_TRUE (id->KsetWriteRaw ("<G>=0.0", changed));
    EXPECT_TRUE (changed);
    EXPECT_EQ (9u, id->KgetWriteBytes().getSize());
    EXPECT_EQ (-1, id->KgetWriteValueStart());
    EXPECT_EQ (-1, id->KgetWriteValueLength());

    // Twelve characters and two framing bytes make 14, so a field ending on byte 11 still fits.
    // The next text gives five bytes, and the field goes.
    ASSERT_TRUE (id->KsetReadResultRaw ("<G>=0000.0_-", changed));
    EXPECT_EQ (6, id->KgetReadResultValueStart()) << "a longer reply keeps its field";
    ASSERT_TRUE (id->KsetReadResultRaw ("<G>", changed));
    EXPECT_EQ (-1, id->KgetReadResultValueStart());
    EXPECT_EQ (-1, id->KgetReadResultValueLength());

    // The same text as in the first step, so nothing changes, and the flag left over from the
    // previous call has to be overwritten with false.
    ASSERT_TRUE (id->KsetWriteRaw ("<G>=0.0", changed));
    EXPECT_FALSE (changed);

    // A text that does not convert is kept for the user to mend, but reported; the bytes
    // keep their last good form.
    auto hex = KfromAttributes ("WRITE_ENABLE=\"TRUE\" STRING_FORMAT=\"1\" WRITE_RAW=\"01 02\"");
    // Here the two answers part: the conversion failed, yet the text did change. A caller that
    // skips storing whenever the result is false would lose the user's edit. The bytes still match
    // the previous text, so text and bytes disagree until a valid text is set.
    EXPECT_FALSE (hex->KsetWriteRaw ("01 100", changed));
    EXPECT_TRUE (changed);
    EXPECT_EQ ("01 100", hex->KgetWriteRaw());
    EXPECT_EQ ("01 02", Khex (hex->KgetWriteBytes()));
}

TEST (ThirdPartyParameterID, ReadCommandSetterAlwaysRenewsTheKey)
{
    auto id = identifierConfiguredOne();
    // Starts as true so that the setter has to write false for an unchanged text.
    bool changed = true;
    ASSERT_TRUE (id->KsetReadRaw ("<G>?", changed));
    EXPECT_FALSE (changed);
    EXPECT_EQ (0xC0FF011400000FA1ull, id->KgetDevicePhysicalID()) << "computed although the text is the same";

    ASSERT_TRUE (id->KsetReadRaw ("<H>?", changed));
    EXPECT_TRUE (changed);
    const auto md5 = identifierMD5Text (id->KgetReadBytes());
    // The question mark is overwritten and does not reach the device. The bytes before it add up
    // to 196; the remainder by 96 is 4, and 4 + 32 is 36, or 24 in hex.
    EXPECT_EQ ("02 3c 48 3e 24 03", Khex (id->KgetReadBytes())) << "its last character is the checksum's place";
    EXPECT_EQ (KDSPTest::KtextHash64 (md5), id->KgetParameterKey());
    EXPECT_EQ (KDSPTest::KtextHash32 (md5), id->KgetParameterAddress());
}

TEST (ThirdPartyParameterID, StringFormatReconvertsTheTextsAndRenewsTheKey)
{
    // As plain characters the write text is 11 bytes long, so position 11 is its last byte, and
    // the reply text is three bytes long. Read as lists of numbers they shrink to six and two
    // bytes, which decides which value field survives.
    auto id = KfromAttributes ("WRITE_ENABLE=\"TRUE\" READ_ENABLE=\"TRUE\" STRING_FORMAT=\"0\" VALUE_FORMAT=\"4\""
                               " WRITE_RAW=\"1 2 3 4 5 6\" WRITE_VALUE_START=\"11\" WRITE_VALUE_LENGTH=\"1\""
                               " READ_RAW=\"9 9\" READ_RESULT_RAW=\"1 2\" READ_RESULT_VALUE_START=\"2\" READ_RESULT_VALUE_LENGTH=\"1\"");
    // Fetching the key here fills the cache with the hash of the old bytes. A different key after
    // the format change then shows that the setter renewed it, since the getter alone would return
    // the cached one.
    const auto oldKey = id->KgetParameterKey();
    bool changed = false;

    ASSERT_TRUE (id->KsetStringFormat (0, changed));
    EXPECT_FALSE (changed);

    ASSERT_TRUE (id->KsetStringFormat (3, changed));
    EXPECT_TRUE (changed);
    EXPECT_EQ ("01 02 03 04 05 06", Khex (id->KgetWriteBytes()));
    EXPECT_EQ ("09 09", Khex (id->KgetReadBytes()));
    EXPECT_EQ ("01 02", Khex (id->KgetReadResultBytes()));
    EXPECT_EQ (-1, id->KgetWriteValueStart()) << "position 11 is gone";
    EXPECT_EQ (2, id->KgetReadResultValueStart()) << "position 2 is still there";

    EXPECT_NE (oldKey, id->KgetParameterKey());
    EXPECT_EQ (KDSPTest::KtextHash64 (identifierMD5Text (id->KgetReadBytes())), id->KgetParameterKey());
}

TEST (ThirdPartyParameterID, ChecksumAndValueFormatSettersSetTheirLengths)
{
    // End type 1 adds a carriage return, and the underscore keeps a place for the checksum. Once
    // the printable type is set, 0x41 + 0x42 is 131, the remainder by 96 is 35, and 35 + 32 is 67,
    // or 43 in hex.
    auto id = KfromAttributes ("WRITE_ENABLE=\"TRUE\" STRING_FORMAT=\"0\" END_TYPE=\"1\" WRITE_RAW=\"AB_\"");
    bool changed = false;

    ASSERT_TRUE (id->KsetCheckSumType (KDSP3rdPartyParameterID::kCheckSumPrintable, changed));
    EXPECT_TRUE (changed);
    EXPECT_EQ (1, id->KgetCheckSumLength());
    EXPECT_EQ ("41 42 43 0d", Khex (id->KgetWriteBytes())) << "regenerated with the checksum";

    // A length of 2 is stored first so that the following two type changes can be told apart: one
    // keeps it, the other forces it back to 1.
    ASSERT_TRUE (id->KsetCheckSumLength (2, changed));
    ASSERT_TRUE (id->KsetCheckSumType (KDSP3rdPartyParameterID::kCheckSumFromFirstByte, changed));
    EXPECT_EQ (2, id->KgetCheckSumLength()) << "a set length stays";
    ASSERT_TRUE (id->KsetCheckSumType (KDSP3rdPartyParameterID::kCheckSumPrintable, changed));
    EXPECT_EQ (1, id->KgetCheckSumLength()) << "the printable sum is one byte";

    // Formats 2 to 5 bring their own sizes of 4, 2, 1 and 3 bytes. Formats 1 and 9 have none, so a
    // length that is still unset becomes 4.
    struct Case { int format; int writeLength; int replyLength; };
    const Case cases[] = { { 2, 4, 4 }, { 3, 2, 2 }, { 4, 1, 1 }, { 5, 3, 3 }, { 1, 4, 4 }, { 9, 4, 4 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.format);
        KDSP3rdPartyParameterID fresh;
        ASSERT_EQ (0, fresh.KgetValueFormat());
        ASSERT_TRUE (fresh.KsetValueFormat (c.format, changed));
        EXPECT_TRUE (changed);
        EXPECT_EQ (c.writeLength, fresh.KgetWriteValueLength());
        EXPECT_EQ (c.replyLength, fresh.KgetReadResultValueLength());
    }

    // Without a fixed size a set length stays.
    auto fixedFirst = KfromAttributes ("VALUE_FORMAT=\"3\" WRITE_ENABLE=\"TRUE\" WRITE_VALUE_LENGTH=\"2\"");
    ASSERT_TRUE (fixedFirst->KsetValueFormat (KDSP3rdPartyParameterID::kValueFormatDecimalText, changed));
    // The write length came from the attributes and stays. The reply length was never loaded, as
    // reading is off, so it is still unset and receives 4.
    EXPECT_EQ (2, fixedFirst->KgetWriteValueLength());
    EXPECT_EQ (4, fixedFirst->KgetReadResultValueLength());
}

TEST (ThirdPartyParameterID, FramingSettersRegenerateTheByteForms)
{
    using Step = std::function<bool (KDSP3rdPartyParameterID&, bool&)>;
    // The steps build on each other, so a new step has to go where its starting state fits, and
    // the bytes expected after it may change. An accepted step can leave the bytes as they are,
    // which is why the flag and the bytes are listed separately.
    struct Case { const char* label; Step step; bool changed; const char* bytes; };

    // Applied one after the other to the write command "AB".
    const Case steps[] = {
        { "start byte on", [] (auto& id, bool& c) { return id.KsetStartType (1, c); }, true, "00 41 42" },
        { "start byte 02", [] (auto& id, bool& c) { return id.KsetStartRaw (2, c); }, true, "02 41 42" },
        { "the same start byte", [] (auto& id, bool& c) { return id.KsetStartRaw (2, c); }, false, "02 41 42" },
        { "CR LF", [] (auto& id, bool& c) { return id.KsetEndType (3, c); }, true, "02 41 42 0d 0a" },
        { "own end byte", [] (auto& id, bool& c) { return id.KsetEndType (4, c); }, true, "02 41 42 00" },
        { "end byte 03", [] (auto& id, bool& c) { return id.KsetEndRaw (3, c); }, true, "02 41 42 03" },
        { "a sum without a field", [] (auto& id, bool& c) { return id.KsetCheckSumType (1, c); }, true, "02 41 42 03" },
        { "the sum's field at 3", [] (auto& id, bool& c) { return id.KsetCheckSumStart (3, c); }, true, "02 41 43 03" },
        { "a field over the end", [] (auto& id, bool& c) { return id.KsetCheckSumLength (2, c); }, true, "02 41 42 03" },
        { "back to one byte", [] (auto& id, bool& c) { return id.KsetCheckSumLength (1, c); }, true, "02 41 43 03" },
        { "reading on", [] (auto& id, bool& c) { return id.KsetReadEnable (true, c); }, true, "02 41 43 03" },
        { "writing off", [] (auto& id, bool& c) { return id.KsetWriteEnable (false, c); }, true, "02 41 43 03" },
    };

    // The checksum field counts from 1 with the start byte included, so position 3 is the B. With
    // the field there, 02 + 41 gives 43 in its place. A length of 2 would reach into the end byte,
    // so no checksum is placed and the B returns from the text; unlike the value field setters,
    // the length setter still accepts it.
    auto id = KfromAttributes ("WRITE_ENABLE=\"TRUE\" STRING_FORMAT=\"0\" WRITE_RAW=\"AB\"");
    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.label);
        bool changed = ! s.changed;
        EXPECT_TRUE (s.step (*id, changed));
        EXPECT_EQ (s.changed, changed);
        EXPECT_EQ (juce::String (s.bytes), Khex (id->KgetWriteBytes()));
    }
    // The own end byte is reported by its value, with a length of 1. The CR LF from an earlier
    // step has left nothing behind.
    EXPECT_EQ (3, id->KgetEndDelimiter());
    EXPECT_EQ (1, id->KgetEndDelimiterLength());
}

TEST (ThirdPartyParameterID, ScalingMapsBetweenDeviceAndControlRanges)
{
    // Both spans of the full-range case are 2^32 - 1. Neither fits an int, and their product is
    // beyond a signed 64-bit integer, so the scaling must not be reduced to int or plain signed
    // 64-bit arithmetic.
    constexpr int lowest = std::numeric_limits<int>::min();
    constexpr int highest = std::numeric_limits<int>::max();

    // toRange and fromRange are the results of the two directions for the same input value. For
    // range -200 to 1000 and control 0 to 100, a value of 0 gives 200 * 100 / 1200 = 16.67, cut to
    // 16; backwards, 0 gives -200.
    struct Case { const char* label; int minimum; int maximum; int high; int low; int value; int toRange; int fromRange; };
    const Case cases[] = {
        { "halfway", 0, 1000, 100, 0, 500, 50, 5000 },
        { "truncated", 0, 1000, 100, 0, 999, 99, 9990 },
        { "offset range", -200, 1000, 100, 0, 0, 16, -200 },
        { "truncated toward zero", 0, 3, -10, 0, 1, -3, 0 },
        { "whole 32-bit spans", lowest, highest, highest, lowest, highest, highest, highest },
        { "empty device range answers the control's low end", 5, 5, 100, 10, 7, 10, 5 },
        { "empty control range answers the device minimum", -3, 9, 4, 4, 4, 4, -3 },
    };

    // Values are not clamped to the range: in the halfway case 500 on a control of 0 to 100 gives
    // 5000, five times the device maximum. A caller that needs a limit has to apply it.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto id = identifierOfRange (c.minimum, c.maximum);
        EXPECT_EQ (c.toRange, id->KscaleValueToRange (c.high, c.low, c.value));
        EXPECT_EQ (c.fromRange, id->KscaleRangeToValue (c.high, c.low, c.value));
    }

    auto tenths = identifierOfRange (0, 1000, 1);
    // The value is rounded to whole tenths before it is scaled. Scaling 22.5 directly would give
    // 225 instead of 230.
    EXPECT_EQ (230, tenths->KscaleDoubleToValue (100, 0, 2.25)) << "2.25 is 23 tenths, 23 of 100 is 230";
    EXPECT_EQ (0, tenths->KscaleDoubleToValue (7, 7, 2.25));
    // Without decimals 99.5 rounds up to 100 and so reaches the device maximum. On the next line,
    // a value that is not a number counts as 0.
    EXPECT_EQ (1000, identifierOfRange (0, 1000)->KscaleDoubleToValue (100, 0, 99.5));
    EXPECT_EQ (0, identifierOfRange (0, 1000)->KscaleDoubleToValue (100, 0, std::nan ("")));
}

TEST (ThirdPartyParameterID, ValuesConvertWithTheDecimals)
{
    // Control values go to raw numbers by scaling with the decimals and rounding halves upward:
    // 0.25 gives 2.5 and then 3, but -0.25 gives -2.5 and then -2. The ForFormat variants use the
    // decimals with value format 1 and ignore them with 0 and 2, so 1.5 with two decimals is 150
    // in one column and 2 in the other.
    struct Case { int decimals; int format; double control; int raw; int rawForFormat; int device; const char* text; const char* textForFormat; double back; };
    const Case cases[] = {
        { 1, 1, 0.25, 3, 3, -5, "-0.5", "-0.5", -0.5 },
        { 1, 1, -0.25, -2, -2, 123, "12.3", "12.3", 12.3 },
        { 2, 1, 0.1, 10, 10, 1234, "12.34", "12.34", 12.34 },
        { 2, 2, 1.5, 150, 2, 1234, "12.34", "1234", 12.34 },
        { 3, 1, -0.0004, 0, 0, -1, "-0.001", "-0.001", -0.001 },
        { 4, 1, 1.5, 15000, 15000, 15000, "15000", "15000", 1.5 },
        { 0, 1, 2.5, 3, 3, 7, "7", "7", 7.0 },
        { 0, 0, -2.5, -2, -2, -7, "-7", "-7", -7.0 },
        { 5, 1, 2.5, 3, 3, 7, "7", "7", 7.0 },
        { 2, 0, -0.4, -40, 0, 1234, "12.34", "1234", 12.34 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.decimals) + " decimals, format " + juce::String (c.format) + ", " + juce::String (c.control));
        auto id = KfromAttributes ("DSP_DECIMAL=\"" + juce::String (c.decimals) + "\" VALUE_FORMAT=\"" + juce::String (c.format) + "\"");
        EXPECT_EQ (c.raw, id->KgetRawValue (c.control));
        EXPECT_EQ (c.rawForFormat, id->KgetRawValueForFormat (c.control));
        // With four decimals the text has no decimal point, 15000 staying "15000", while the
        // number still converts to 1.5. Five decimals count as none. A value between -1 and 0
        // keeps its sign, as in -5 to "-0.5".
        EXPECT_EQ (juce::String (c.text), id->KgetValueText (c.device));
        EXPECT_EQ (juce::String (c.textForFormat), id->KgetValueTextForFormat (c.device));
        EXPECT_DOUBLE_EQ (c.back, id->KgetDoubleValue (c.device));
    }

    auto plain = KfromAttributes ("");
    // Values beyond the int range stop at its ends, because converting an out-of-range double to
    // int is undefined in C++. NaN has no nearest value and becomes 0.
    EXPECT_EQ (std::numeric_limits<int>::max(), plain->KgetRawValue (1.0e12));
    EXPECT_EQ (std::numeric_limits<int>::min(), plain->KgetRawValue (-1.0e12));
    EXPECT_EQ (0, plain->KgetRawValue (std::nan ("")));
}

TEST (ThirdPartyParameterID, ReplyValueFieldEndsOnTheLastExpectedByteAtMost)
{
    // Six expected reply bytes, value field 1/1.
    auto id = KfromAttributes ("READ_ENABLE=\"TRUE\" STRING_FORMAT=\"0\" READ_RESULT_RAW=\"ABCDEF\" READ_RESULT_VALUE_START=\"1\" READ_RESULT_VALUE_LENGTH=\"1\"");
    ASSERT_EQ (6u, id->KgetReadResultBytes().getSize());

    // The steps share one identifier and depend on their order. Start 4 is refused while the
    // length is 4, since it would end on byte 7, and accepted once the length is 3, ending on byte
    // 6. To move a field towards the end, shorten it first.
    struct Step { const char* label; bool isStart; int value; bool result; int start; int length; };
    const Step steps[] = {
        { "length 4 from byte 1", false, 4, true, 1, 4 },
        { "start 3 ends on byte 6", true, 3, true, 3, 4 },
        { "length 5 from byte 3 passes byte 6", false, 5, false, 3, 4 },
        { "start 4 passes byte 6", true, 4, false, 3, 4 },
        { "length 3 from byte 3", false, 3, true, 3, 3 },
        { "start 4 now fits", true, 4, true, 4, 3 },
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.label);
        bool changed = false;
        EXPECT_EQ (s.result, s.isStart ? id->KsetReadResultValueStart (s.value, changed) : id->KsetReadResultValueLength (s.value, changed));
        // In these steps an accepted value is also a changed one, so one expectation serves both
        // answers.
        EXPECT_EQ (s.result, changed);
        EXPECT_EQ (s.start, id->KgetReadResultValueStart());
        EXPECT_EQ (s.length, id->KgetReadResultValueLength());
    }

    // Fixed sizes set both lengths; going back to no format keeps them.
    bool changed = false;
    // The 16-bit format replaces the length of 3 with 2. Switching to no format must not unset it
    // again, so both lengths read 2 afterwards, also for the write side, which never had a
    // command.
    ASSERT_TRUE (id->KsetValueFormat (KDSP3rdPartyParameterID::kValueFormatUInt16, changed));
    ASSERT_TRUE (id->KsetValueFormat (KDSP3rdPartyParameterID::kValueFormatNone, changed));
    EXPECT_TRUE (changed);
    EXPECT_EQ (2, id->KgetWriteValueLength());
    EXPECT_EQ (2, id->KgetReadResultValueLength());
}
