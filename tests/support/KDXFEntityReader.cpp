/*
 * Turns DXF text back into entities: KreadDXFEntities checks the form of the text, then walks it
 * in pairs of lines, and the lookups compare group codes as exact text.
 */
#include "tests/support/KDXFEntityReader.h"

#include <gtest/gtest.h>

namespace KTest
{
    juce::StringArray KDXFEntity::KgetValues (const juce::String& code) const
    {
        juce::StringArray values;
        for (const auto& g : groups)
            if (g.code == code)
                values.add (g.value);
        return values;
    }

    juce::String KDXFEntity::KgetValue (const juce::String& code) const
    {
        for (const auto& g : groups)
            if (g.code == code)
                return g.value;
        return {};
    }

    std::vector<KDXFEntity> KreadDXFEntities (const juce::String& text)
    {
        if (text.isEmpty())
            return {};

        if (! text.startsWithChar ('\n') || text.containsChar ('\r'))
        {
            ADD_FAILURE() << "DXF lines must each begin with a line feed, without carriage returns";
            return {};
        }

        // Without its leading line feed, "\n0\nMTEXT\n8\nA" splits into 0, MTEXT, 8 and A: one
        // entity MTEXT with one group, 8 = A.
        juce::StringArray lines;
        lines.addTokens (text.substring (1), "\n", {});
        if (lines.size() % 2 != 0)
        {
            ADD_FAILURE() << "DXF text has an odd number of lines";
            return {};
        }

        std::vector<KDXFEntity> entities;
        for (int i = 0; i < lines.size(); i += 2)
        {
            // Only the code line of a pair is tested, so a value of "0" starts no entity.
            if (lines[i] == "0")
            {
                entities.push_back ({ lines[i + 1], {} });
                continue;
            }

            if (entities.empty())
            {
                ADD_FAILURE() << "DXF group before the first entity";
                return {};
            }

            entities.back().groups.push_back ({ lines[i], lines[i + 1] });
        }

        return entities;
    }
}
