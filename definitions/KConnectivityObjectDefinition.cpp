/*
 * Reads the IO child elements of a definition into point counts, point labels and lists of
 * selectable input and output counts. Group, type and direction are folded into one class key,
 * which indexes the counts and the attribute names and forms the upper part of each label key.
 * Loading goes through the base layer first, then handles each IO child in document order, and the
 * results add up in the same members. The queries recompute the key from their arguments and
 * answer with zero, false or empty text when it is out of range.
 */
#include "definitions/KConnectivityObjectDefinition.h"

#include "definitions/KDefinitionXmlNames.h"
#include "definitions/KDefinitionXmlReading.h"
#include "foundation/KLogger.h"
#include "foundation/KTextConversions.h"

namespace
{
    constexpr int kMaxSingleCount = 128; // "IN_1" .. "IN_128", "OUT_1" .. "OUT_128"

    // Holds the attribute names that would otherwise be put together again for each IO element.
    // The class names are placed by KgetIOClassKey, so a change to the key formula carries over to
    // this table.
    struct NameTables
    {
        std::array<juce::String, KConnectivityObjectDefinition::kNumIOClasses> classNames;
        std::array<juce::String, kMaxSingleCount> inputNames;
        std::array<juce::String, kMaxSingleCount> outputNames;

        NameTables()
        {
            // The position of a word is the direction index: 0 IN, 1 OUT, 2 INOUT. Group 1, type
            // 2, direction 0 gives "G_1_T_2_IN".
            const char* const directionWords[] = { "IN", "OUT", "INOUT" };
            for (int group = 0; group < KConnectivityObjectDefinition::kNumIOGroups; ++group)
                for (int type = 0; type < KConnectivityObjectDefinition::kNumIOTypes; ++type)
                    for (int direction = 0; direction < KConnectivityObjectDefinition::kNumIODirections; ++direction)
                        classNames[(size_t) KConnectivityObjectDefinition::KgetIOClassKey (group, type, direction)]
                            = "G_" + juce::String (group) + "_T_" + juce::String (type) + "_" + directionWords[direction];

            for (int n = 1; n <= kMaxSingleCount; ++n)
            {
                inputNames[(size_t) n - 1] = "IN_" + juce::String (n);
                outputNames[(size_t) n - 1] = "OUT_" + juce::String (n);
            }
        }
    };

    // Built once on first use (thread-safe static initialisation), shared by every load.
    const NameTables& nameTables()
    {
        static const NameTables tables;
        return tables;
    }

    // The attributes of one IO element by name, the first of a repeated name kept, as the
    // element's own look-up finds it. A reader asks an IO element for several hundred names,
    // most of them absent; each is one hash look-up here instead of a scan of the element.
    class ConnectivityAttributeIndex
    {
    public:
        explicit ConnectivityAttributeIndex (const juce::XmlElement& element)
        {
            for (int i = 0; i < element.getNumAttributes(); ++i)
            {
                const auto name = element.getAttributeName (i);
                if (! values.contains (name))
                    values.set (name, element.getAttributeValue (i));
            }
        }

        /** The value, or the empty text when the element has no such attribute. */
        juce::String Kget (const juce::String& name) const { return values[name]; }

        /** The leading decimal number of the value; the default when the attribute is absent. */
        int KgetInteger (const juce::String& name, int absent) const
        {
            // The contains check separates an absent attribute from an empty one, which the map's
            // own look-up cannot do because it returns empty text for both.
            return values.contains (name) ? KUtility::KparseLeadingInteger (values[name]) : absent;
        }

    private:
        juce::HashMap<juce::String, juce::String> values;
    };

    // Gives each class its own block of kMaxLabelledPoints keys; with 256 per block, index 3 of
    // class 2 has key 2 * 256 + 3 = 515. The cast comes before the multiplication so that the
    // product is formed in 64 bits. The index must stay below the block size.
    juce::int64 labelKey (int classKey, int index)
    {
        return (juce::int64) classKey * KConnectivityObjectDefinition::kMaxLabelledPoints + index;
    }

    // Keeps the numbers and their texts in step, so the same position in both lists means the same
    // count.
    void appendCount (juce::Array<int>& counts, juce::StringArray& texts, int n)
    {
        counts.add (n);
        texts.add (juce::String (n));
    }
}

KConnectivityObjectDefinition::KConnectivityObjectDefinition() = default;
KConnectivityObjectDefinition::~KConnectivityObjectDefinition() = default;

// Direction varies fastest, then type, then group, which gives every valid triple its own key from
// 0 upwards. The result is -1 when any part is out of range, and callers must test for it before
// indexing.
int KConnectivityObjectDefinition::KgetIOClassKey (int group, int type, int direction) noexcept
{
    if (group < 0 || group >= kNumIOGroups || type < 0 || type >= kNumIOTypes || direction < 0 || direction >= kNumIODirections)
        return -1;

    return (group * kNumIOTypes + type) * kNumIODirections + direction;
}

const juce::String& KConnectivityObjectDefinition::KgetIOClassAttributeName (int classKey)
{
    static const juce::String none;
    if (classKey < 0 || classKey >= kNumIOClasses)
        return none;

    return nameTables().classNames[(size_t) classKey];
}

// Handles every IO child, not just the first. For a class counted in several of them the first
// positive count stays.
int KConnectivityObjectDefinition::KloadXML (const juce::XmlElement* element)
{
    const int result = Base::KloadXML (element);
    if (result == 0)
        return 0;

    for (auto* child : element->getChildIterator())
        if (KDefinitionXml::KhasTagName (child, KDefinitionXmlNames::kTagIO))
            kreadIOElement (*child);

    return result;
}

void KConnectivityObjectDefinition::kreadIOElement (const juce::XmlElement& io)
{
    using namespace KDefinitionXmlNames;

    const auto& tables = nameTables();
    const ConnectivityAttributeIndex attributes (io);

    // Propagation is on unless the attribute holds exactly the false flag, so an absent attribute
    // leaves it on. With several IO elements the last one decides this and the offset.
    propagationSupported = attributes.Kget (kAttributeSupportPropagate) != kFlagFalse;
    inputOutputOffset = attributes.KgetInteger (kAttributeInputOutputOffset, 0);

    for (int key = 0; key < kNumIOClasses; ++key)
    {
        const auto& name = tables.classNames[(size_t) key];
        // Zero, negative and absent counts are skipped alike and leave no mark, so a later IO
        // element can still supply the class.
        const int count = attributes.KgetInteger (name, 0);
        if (count <= 0)
            continue;

        // Undoes KgetIOClassKey: the remainder gives the direction, the next division the type and
        // the last one the group. The two must be changed together.
        const int direction = key % kNumIODirections;
        const int type = (key / kNumIODirections) % kNumIOTypes;
        const int group = key / (kNumIODirections * kNumIOTypes);
        groupUsed[(size_t) group] = true;
        typeUsed[(size_t) type] = true;
        directionUsed[(size_t) direction] = true;

        // A class that already has points keeps its count and labels. Skipping here also stops the
        // labels of the second element from being mixed into the first.
        if (pointCounts[(size_t) key] > 0)
        {
            KUtility::KwriteLogText (K_LOG_ERROR, "KConnectivityObjectDefinition->KloadXML: Duplicate IO dimension data for :"
                                                      + name + ". Skipping!");
            continue;
        }

        // The full count is stored even when it exceeds the number of points that can carry a
        // label.
        pointCounts[(size_t) key] = count;

        // Label keys of index 256 and above would land on the next class's keys, and no
        // component holds that many points of a class; a huge count must not cost a long loop.
        const int labelled = juce::jmin (count, kMaxLabelledPoints);
        for (int i = 0; i < labelled; ++i)
        {
            // The label attribute is the class name plus a zero-based index, such as
            // "G_0_T_1_IN_5" for the sixth point. Empty labels are not stored, and the query
            // returns empty text for them anyway.
            const auto label = attributes.Kget (name + "_" + juce::String (i));
            if (label.isNotEmpty())
                pointLabels.emplace (labelKey (key, i), label); // keeps an entry already there
        }
    }

    // The first matching form wins: the range from 1, then the range from 2, then the single
    // "IN_n" flags. Once a range flag is set, the single flags are not looked at.
    if (attributes.Kget (kAttributeInputs1To64) == kFlagTrue)
    {
        for (int n = 1; n <= 64; ++n)
            appendCount (inputCounts, inputCountTexts, n);
    }
    else if (attributes.Kget (kAttributeInputs2To64) == kFlagTrue)
    {
        for (int n = 2; n <= 64; ++n)
            appendCount (inputCounts, inputCountTexts, n);
    }
    else
    {
        for (int n = 1; n <= kMaxSingleCount; ++n)
            if (attributes.Kget (tables.inputNames[(size_t) n - 1]) == kFlagTrue)
                appendCount (inputCounts, inputCountTexts, n);
    }

    // Outputs follow the same precedence with one range form; without it, the single flags are
    // tested up to 128.
    if (attributes.Kget (kAttributeOutputs1To64) == kFlagTrue)
    {
        for (int n = 1; n <= 64; ++n)
            appendCount (outputCounts, outputCountTexts, n);
    }
    else
    {
        for (int n = 1; n <= kMaxSingleCount; ++n)
            if (attributes.Kget (tables.outputNames[(size_t) n - 1]) == kFlagTrue)
                appendCount (outputCounts, outputCountTexts, n);
    }
}

// Returns the number of points stored for the class. Zero stands both for an invalid triple and
// for a class without points.
int KConnectivityObjectDefinition::KgetIOObjectID (int group, int type, int direction) const
{
    const int key = KgetIOClassKey (group, type, direction);
    return key < 0 ? 0 : pointCounts[(size_t) key];
}

// The index limit matters as much as the key check: an index of kMaxLabelledPoints would otherwise
// find label 0 of the next class.
juce::String KConnectivityObjectDefinition::KgetIOPointLabel (int group, int type, int direction, juce::uint16 index) const
{
    const int key = KgetIOClassKey (group, type, direction);
    if (key < 0 || index >= kMaxLabelledPoints)
        return {};

    const auto found = pointLabels.find (labelKey (key, index));
    return found != pointLabels.end() ? found->second : juce::String();
}

// The range tests come first in the && chain, so the array is not read with a bad index. The flag
// is set once some class of the group has a positive count.
bool KConnectivityObjectDefinition::KisGroupUsed (int group) const
{
    return group >= 0 && group < kNumIOGroups && groupUsed[(size_t) group];
}

bool KConnectivityObjectDefinition::KisTypeUsed (int type) const
{
    return type >= 0 && type < kNumIOTypes && typeUsed[(size_t) type];
}

bool KConnectivityObjectDefinition::KisDirectionUsed (int direction) const
{
    return direction >= 0 && direction < kNumIODirections && directionUsed[(size_t) direction];
}
