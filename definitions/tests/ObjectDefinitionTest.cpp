/*
 * Checks how a definition record is loaded from XML, written back as attributes, copied and reset.
 * A loading test parses a literal element, keeps ownership of it, passes the raw pointer to
 * KloadXML and then reads the getters. The load answers with the ID, and 0 stands both for a
 * refused record and for an accepted record without an ID, so the tests also look at the name and
 * the log. A log capture has to exist before the load whose messages it is to collect.
 */
#include "definitions/KDefinitionXmlReading.h"
#include "definitions/KObjectDefinition.h"
#include "foundation/KLogger.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KLogCapture.h"

#include <gtest/gtest.h>

namespace
{
    // EXPECT_NE does not stop the test: after a failed parse the caller still gets a null pointer
    // and passes it on to KloadXML. The parser's error text is added to the failure.
    std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
    {
        juce::String error;
        auto e = KDefinitionXml::KparseDocument (text, error);
        EXPECT_NE (nullptr, e) << error;
        return e;
    }

    // Parameter records accept ID 0; this stands for them.
    class ZeroIDDefinition : public KObjectDefinition
    {
    public:
        ZeroIDDefinition() { KsetZeroIDAccepted (true); }
    };

    // Compared character for character with the logged message, so the spelling here has to follow
    // the loader's.
    const char* const kMissingID = "KObjectDeifnition->KloadXML: Cannot find definition ID. Definition Skipped!";
}

TEST (ObjectDefinition, ConstructedEmpty)
{
    KObjectDefinition d;
    EXPECT_EQ (0, d.KgetID());
    EXPECT_EQ ("", d.KgetName());
    EXPECT_EQ ("", d.KgetDescription());
    EXPECT_EQ ("", d.KgetCategory1());
    EXPECT_EQ ("", d.KgetCategory2());
    EXPECT_FALSE (d.KisHidden());
    EXPECT_FALSE (d.KisWithdrawn());
    EXPECT_FALSE (d.KisZeroIDAccepted());
}

TEST (ObjectDefinition, LoadReadsTheCommonAttributes)
{
    KTest::KLogCapture log (K_LOG_DEBUG);
    // MANUFACTURER is there as an attribute the checks below do not read back: it must not cause a
    // log message.
    const auto e = parse ("<DEFINITION ID=\"70000\" NAME=\"SYSTEM_AUDIO_IN\" DESC=\"System &amp; Audio\" CAT1=\"SYSTEM\" CAT2=\"AUDIO\""
                          " HIDDEN=\"TRUE\" MANUFACTURER=\"Kelvan\"/>");
    KObjectDefinition d;
    EXPECT_EQ (70000, d.KloadXML (e.get()));
    EXPECT_EQ (70000, d.KgetID());
    EXPECT_EQ ("SYSTEM_AUDIO_IN", d.KgetName());
    EXPECT_EQ ("System & Audio", d.KgetDescription());
    EXPECT_EQ ("SYSTEM", d.KgetCategory1());
    EXPECT_EQ ("AUDIO", d.KgetCategory2());
    EXPECT_TRUE (d.KisHidden());
    EXPECT_TRUE (log.KgetMessages().isEmpty());
}

TEST (ObjectDefinition, MissingZeroOrNonNumericIDRefusesTheRecord)
{
    // Absent, zero, non-numeric and empty IDs all end as 0 and are refused alike. The last row
    // counts as absent because XML attribute names are case-sensitive.
    const char* cases[] = {
        "<DEFINITION NAME=\"A\"/>",
        "<DEFINITION ID=\"0\" NAME=\"A\"/>",
        "<DEFINITION ID=\"abc\" NAME=\"A\"/>",
        "<DEFINITION ID=\"\" NAME=\"A\"/>",
        "<DEFINITION id=\"5\" NAME=\"A\"/>",
    };

    for (const auto* xml : cases)
    {
        SCOPED_TRACE (xml);
        KTest::KLogCapture log (K_LOG_ERROR);
        const auto e = parse (xml);
        KObjectDefinition d;
        // Set before the load, so that a loader reading NAME before checking the ID would show up
        // as "A".
        d.KsetName ("kept");
        EXPECT_EQ (0, d.KloadXML (e.get()));
        EXPECT_EQ (0, d.KgetID());
        EXPECT_EQ ("kept", d.KgetName()); // nothing past the ID is read
        EXPECT_EQ (juce::StringArray (kMissingID), log.KgetMessages());
    }
}

TEST (ObjectDefinition, NullElementIsLoggedAndRefused)
{
    KTest::KLogCapture log (K_LOG_ERROR);
    KObjectDefinition d;
    EXPECT_EQ (0, d.KloadXML (nullptr));
    EXPECT_EQ (juce::StringArray ("KObjectDeifnition->KloadXML: XML element is null. Definition Skipped!"), log.KgetMessages());
}

TEST (ObjectDefinition, ZeroIDAcceptedFillsTheRecordAndAnswersZero)
{
    KTest::KLogCapture log (K_LOG_ERROR);
    const auto e = parse ("<PARAM NAME=\"GAIN\" DESC=\"Gain\" HIDDEN=\"TRUE\"/>");
    // The element has no ID, yet the record is filled. Since 0 is also the answer for a refusal,
    // the name and the empty log are what prove success.
    ZeroIDDefinition d;
    EXPECT_EQ (0, d.KloadXML (e.get()));
    EXPECT_EQ ("GAIN", d.KgetName());
    EXPECT_EQ ("Gain", d.KgetDescription());
    EXPECT_TRUE (d.KisHidden());
    EXPECT_TRUE (log.KgetMessages().isEmpty());
}

TEST (ObjectDefinition, ReloadReplacesEveryTextAndFlag)
{
    KObjectDefinition d;
    auto first = parse ("<DEFINITION ID=\"1\" NAME=\"A\" DESC=\"a\" CAT1=\"x\" CAT2=\"y\" HIDDEN=\"TRUE\"/>");
    // Leaves out NAME, DESC, CAT1 and CAT2: an absent attribute has to clear the old text, not
    // keep it.
    auto second = parse ("<DEFINITION ID=\"2\" HIDDEN=\"true\"/>");
    ASSERT_EQ (1, d.KloadXML (first.get()));
    ASSERT_EQ (2, d.KloadXML (second.get()));
    EXPECT_EQ ("", d.KgetName());
    EXPECT_EQ ("", d.KgetDescription());
    EXPECT_EQ ("", d.KgetCategory1());
    EXPECT_EQ ("", d.KgetCategory2());
    EXPECT_FALSE (d.KisHidden()); // "true" in lower case leaves the definition visible
}

TEST (ObjectDefinition, SaveWritesFiveEscapedAttributesInOrder)
{
    KObjectDefinition d;
    d.KsetWithdrawn (true);
    // Withdrawn and hidden are both set, yet neither appears in the output below. The negative ID
    // loads because just 0 is refused, and the absent CAT2 is still written as an empty attribute.
    auto hidden = parse ("<DEFINITION ID=\"-12\" NAME=\"R&amp;D &lt;1&gt;\" DESC='say \"hi\"' CAT1=\"it's\" HIDDEN=\"TRUE\"/>");
    ASSERT_EQ (-12, d.KloadXML (hidden.get()));

    juce::MemoryOutputStream out;
    ASSERT_TRUE (d.KsaveXMLAttribute (out));
    EXPECT_EQ (" ID=\"-12\" NAME=\"R&amp;D &lt;1&gt;\" DESC=\"say &quot;hi&quot;\" CAT1=\"it&apos;s\" CAT2=\"\"",
               out.toString());
}

TEST (ObjectDefinition, SaveStopsAtTheFirstFailedWrite)
{
    KObjectDefinition d;
    d.KsetID (7);
    d.KsetName ("N");

    // " ID=\"7\"" is 7 bytes: the second write fails and nothing follows it.
    KTest::KFailingOutputStream stream (7);
    EXPECT_FALSE (d.KsaveXMLAttribute (stream));
    // The bytes written before the failure stay in the stream, so a false result means truncated
    // output.
    EXPECT_EQ (" ID=\"7\"", stream.KgetWritten().toString());
}

TEST (ObjectDefinition, CopyTakesEverythingButTheWithdrawnFlag)
{
    // A ZeroIDDefinition is used because its accepted flag differs from the target's constructed
    // false, which makes the copied flag visible.
    ZeroIDDefinition source;
    auto e = parse ("<DEFINITION ID=\"3\" NAME=\"N\" DESC=\"D\" CAT1=\"C1\" CAT2=\"C2\" HIDDEN=\"TRUE\"/>");
    ASSERT_EQ (3, source.KloadXML (e.get()));
    source.KsetWithdrawn (true);

    KObjectDefinition target;
    source.KcopyDefinition (&target);
    EXPECT_EQ (3, target.KgetID());
    EXPECT_EQ ("N", target.KgetName());
    EXPECT_EQ ("D", target.KgetDescription());
    EXPECT_EQ ("C1", target.KgetCategory1());
    EXPECT_EQ ("C2", target.KgetCategory2());
    EXPECT_TRUE (target.KisHidden());
    EXPECT_TRUE (target.KisZeroIDAccepted());
    EXPECT_FALSE (target.KisWithdrawn());

    source.KcopyDefinition (nullptr); // nothing happens
}

TEST (ObjectDefinition, ResetGivesTheUserDefinedCategories)
{
    KObjectDefinition d;
    auto e = parse ("<DEFINITION ID=\"3\" NAME=\"N\" DESC=\"D\" CAT1=\"C1\" CAT2=\"C2\" HIDDEN=\"TRUE\"/>");
    ASSERT_EQ (3, d.KloadXML (e.get()));
    // Every field was loaded with a value other than its reset value, so the checks separate what
    // is replaced (categories, hidden) from what survives (ID, name, description).
    d.KresetDefinition();
    EXPECT_EQ ("Custom Defined", d.KgetCategory1());
    EXPECT_EQ ("Others", d.KgetCategory2());
    EXPECT_FALSE (d.KisHidden());
    EXPECT_EQ (3, d.KgetID());
    EXPECT_EQ ("N", d.KgetName());
    EXPECT_EQ ("D", d.KgetDescription());
}
