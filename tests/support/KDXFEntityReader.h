#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace KTest
{
    /** One group of a DXF text: the code line and the value line. */
    struct KDXFGroup
    {
        juce::String code;
        juce::String value;
    };

    /** One entity: its name (the value of its 0 group) and every group after that one. */
    struct KDXFEntity
    {
        juce::String name;
        std::vector<KDXFGroup> groups;

        /** The values of every group with the code, in order. */
        juce::StringArray KgetValues (const juce::String& code) const;

        /** The value of the first group with the code, or an empty text. */
        juce::String KgetValue (const juce::String& code) const;
    };

    /** Reads what the entity writers wrote: every line begins with a line feed, groups are
        code and value line pairs, and each 0 group starts an entity. Returns no entity and
        fails the running test when the text does not have that form. */
    std::vector<KDXFEntity> KreadDXFEntities (const juce::String& text);
}
