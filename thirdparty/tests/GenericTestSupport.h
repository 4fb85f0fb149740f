#pragma once

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// What the protocol record tests share: the text a writer produces and a reading of an
// element given as text.
namespace KGenericTest
{
    /** The text that the writer puts into a memory stream; the writer must report success. */
    inline juce::String KwrittenText (const std::function<bool (juce::OutputStream&)>& write)
    {
        juce::MemoryOutputStream stream;
        EXPECT_TRUE (write (stream));
        return stream.toUTF8();
    }

    /** Parses one element; fails the test and returns null when it is not well-formed. */
    inline std::unique_ptr<juce::XmlElement> KparseElement (const juce::String& text)
    {
        juce::XmlDocument document (text);
        auto element = document.getDocumentElement();
        EXPECT_NE (nullptr, element) << document.getLastParseError() << "\n" << text;
        return element;
    }

    /** A new record read from an element given as text, with what its reader answered. */
    template <typename Record, typename Result = bool>
    std::unique_ptr<Record> KloadedRecord (const juce::String& xml, Result* result = nullptr)
    {
        auto record = std::make_unique<Record>();
        if (auto element = KparseElement (xml))
        {
            const auto answer = record->KloadXML (*element);
            if (result != nullptr)
                *result = answer;
        }
        return record;
    }

    /** The lines of a written text in sorted order. Every element opens on a line of its own,
        so two tables that write the same entries in other orders give the same lines. */
    inline juce::StringArray KsortedLines (const juce::String& text)
    {
        auto lines = juce::StringArray::fromTokens (text, "\n", "");
        lines.sort (false);
        return lines;
    }

    /** The element a record writes through its KsaveXML. */
    template <typename Record>
    juce::String KsavedText (const Record& record)
    {
        return KwrittenText ([&record] (juce::OutputStream& s) { return record.KsaveXML (s); });
    }
}
