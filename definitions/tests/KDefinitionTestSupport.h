#pragma once

#include "definitions/KDefinitionXmlReading.h"

#include <gtest/gtest.h>

namespace KTest
{
    /** The element of a definition text; a failed parse fails the test. */
    inline std::unique_ptr<juce::XmlElement> KparseElement (const juce::String& text)
    {
        juce::String error;
        auto e = KDefinitionXml::KparseDocument (text, error);
        EXPECT_NE (nullptr, e) << error;
        return e;
    }

    /** What the record writes with KsaveXMLAttribute; a failed write fails the test. */
    template <typename Definition>
    juce::String KsavedAttributes (const Definition& definition)
    {
        juce::MemoryOutputStream out;
        EXPECT_TRUE (definition.KsaveXMLAttribute (out));
        return out.toString();
    }

    /** first, first + 1, ..., last. */
    inline juce::Array<int> KintegerRange (int first, int last)
    {
        juce::Array<int> values;
        for (int n = first; n <= last; ++n)
            values.add (n);
        return values;
    }

    /** The numbers as decimal texts, in order. */
    inline juce::StringArray KintegerTexts (const juce::Array<int>& values)
    {
        juce::StringArray result;
        for (int v : values)
            result.add (juce::String (v));
        return result;
    }
}
