#include "GenericTestSupport.h"
#include "foundation/KXmlText.h"
#include "thirdparty/KGenericValueTable.h"

#include <gtest/gtest.h>

namespace
{
    /** One attribute in the shared form: space, name, equals, quote, value, quote. */
    juce::String fragmentAttribute (const char* name, const juce::String& value)
    {
        return juce::String (KXmlText::kSpace) + name + KXmlText::kEquals + KXmlText::kQuote + value + KXmlText::kQuote;
    }
}

TEST (XmlTextFragments, ValueTableIsWrittenInTheSharedOrder)
{
    const auto table = KGenericTest::KloadedRecord<KGenericValueTable> (
        "<VALUE_TABLE TABLE_ID=\"5\" NUM_DECIMAL=\"1\">"
        "<ENTRY DSP=\"2\" UI=\"20\" DS=\"Loud &amp; &quot;clear&quot;\"/>"
        "<ENTRY DSP=\"0\" UI=\"0\" DS=\"Off\"/>"
        "</VALUE_TABLE>");
    ASSERT_NE (nullptr, table);

    const auto written = KGenericTest::KsavedText (*table);

    // The bytes as stored files have them: entries in device-value order, the display text
    // escaped, each entry closed by an end tag.
    EXPECT_EQ ("\n<VALUE_TABLE TABLE_ID=\"5\" NUM_DECIMAL=\"1\">"
               "\n<ENTRY DSP=\"0\" UI=\"0\" DS=\"Off\"></ENTRY>"
               "\n<ENTRY DSP=\"2\" UI=\"20\" DS=\"Loud &amp; &quot;clear&quot;\"></ENTRY>"
               "\n</VALUE_TABLE>",
               written);

    // The same text put together from the shared fragments in the writer's order.
    using namespace KXmlText;
    auto entry = [] (int device, int control, const juce::String& escapedText)
    {
        return juce::String (kNewline) + kOpen + "ENTRY" + fragmentAttribute ("DSP", juce::String (device))
             + fragmentAttribute ("UI", juce::String (control)) + fragmentAttribute ("DS", escapedText) + kClose + kOpenEnd + "ENTRY"
             + kClose;
    };
    const auto composed = juce::String (kNewline) + kOpen + "VALUE_TABLE" + fragmentAttribute ("TABLE_ID", "5")
                        + fragmentAttribute ("NUM_DECIMAL", "1") + kClose + entry (0, 0, "Off")
                        + entry (2, 20, "Loud &amp; &quot;clear&quot;") + kNewline + kOpenEnd + "VALUE_TABLE" + kClose;
    EXPECT_EQ (composed, written);
}
