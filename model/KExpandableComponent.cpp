/*
 * Holds the settings by which an item is repeated per input, output or frequency band, together
 * with its dynamic display names. KobjectInitialize, KobjectClone, KloadXMLAttribute and
 * KsaveXMLAttribute each handle the same set of fields, so a new setting has to be added to all
 * four or it is lost on a copy or a save. The names are a pair, the hasDynamicNames flag and the
 * dynamicNames list, which have to change together. Of the methods that change them here,
 * KsetDynamicDisplayNames is the one that posts a change message.
 */
#include "model/KExpandableComponent.h"

#include "foundation/KLogger.h"
#include "foundation/KTextConversions.h"
#include "model/KObjectXmlNames.h"
#include "model/KPlacementLimits.h"

KExpandableComponent::KExpandableComponent() = default;
KExpandableComponent::~KExpandableComponent() = default;

void KExpandableComponent::KobjectInitialize()
{
    // The one place that takes the mark back; the cloning and loading code of this class leave it
    // as it is.
    expansionCopy = false;
    maximumOffset = 0;
    maximumFromInputs = maximumFromOutputs = maximumFromBands = false;
    namesFromInputLabels = namesFromOutputLabels = false;
    hasDynamicNames = false;
    dynamicNames.clear();
    perInput = perOutput = perFrequency = perCard = false;
    vertical = false;
    columnGap = rowGap = 0;
    KSizableComponent::KobjectInitialize();
}

// The base class gets its turn before clone is checked, so a clone of another class has already
// been through the sizable step when the error is logged, and nothing is rolled back.
void KExpandableComponent::KobjectClone (KBaseObject* clone, bool flag)
{
    KSizableComponent::KobjectClone (clone, flag);
    if (clone == nullptr)
        return;

    auto* target = dynamic_cast<KExpandableComponent*> (clone);
    if (target == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KExpandableComponent::KobjectClone: Invalid object type!");
        return;
    }

    target->maximumOffset = maximumOffset;
    target->maximumFromInputs = maximumFromInputs;
    target->maximumFromOutputs = maximumFromOutputs;
    target->maximumFromBands = maximumFromBands;
    target->namesFromInputLabels = namesFromInputLabels;
    target->namesFromOutputLabels = namesFromOutputLabels;
    target->hasDynamicNames = hasDynamicNames;
    target->dynamicNames = dynamicNames;
    target->perInput = perInput;
    target->perOutput = perOutput;
    target->perFrequency = perFrequency;
    target->perCard = perCard;
    target->vertical = vertical;
    target->columnGap = columnGap;
    target->rowGap = rowGap;
}

bool KExpandableComponent::KloadXMLAttribute (const juce::XmlElement& element)
{
    if (! KSizableComponent::KloadXMLAttribute (element))
        return false;

    maximumOffset = KUtility::KreadPlacementAttribute (element, KObjectXml::DYN_MAX_OFFSET);
    maximumFromInputs = kreadBoolAttribute (element, KObjectXml::DYN_INPUT_MAX);
    maximumFromOutputs = kreadBoolAttribute (element, KObjectXml::DYN_OUTPUT_MAX);
    maximumFromBands = kreadBoolAttribute (element, KObjectXml::DYN_FREQ_MAX);
    namesFromInputLabels = kreadBoolAttribute (element, KObjectXml::DYN_INPUT_LABEL);
    namesFromOutputLabels = kreadBoolAttribute (element, KObjectXml::DYN_OUTPUT_LABEL);
    hasDynamicNames = kreadBoolAttribute (element, KObjectXml::HAS_DYN_NAME);
    perInput = kreadBoolAttribute (element, KObjectXml::PER_INPUT);
    perOutput = kreadBoolAttribute (element, KObjectXml::PER_OUTPUT);
    perFrequency = kreadBoolAttribute (element, KObjectXml::PER_FREQUENCY);
    perCard = kreadBoolAttribute (element, KObjectXml::PER_CARD);
    // The match is exact: other letter case or an unknown text means horizontal.
    vertical = element.getStringAttribute (KObjectXml::CHANNEL_DIRECTION) == KObjectXml::VERTICAL_TEXT;
    columnGap = KUtility::KreadPlacementAttribute (element, KObjectXml::MULTI_X_OFFSET);
    rowGap = KUtility::KreadPlacementAttribute (element, KObjectXml::MULTI_Y_OFFSET);

    // Read into an empty list, so that reading an item again does not append a second set.
    if (hasDynamicNames)
    {
        dynamicNames.clear();
        for (int i = 0; i < kNumDynamicNames; ++i)
            dynamicNames.add (KUtility::KreadLineTextAttribute (element, KObjectXml::DYN_NAME_PREFIX + juce::String (i)));
    }

    return true;
}

// Fields at their cleared value are left out, but the direction is written in either form. The
// first failed write ends the save with false, so some attributes may already be in the stream.
bool KExpandableComponent::KsaveXMLAttribute (juce::OutputStream& stream, int b, int c)
{
    if (! KSizableComponent::KsaveXMLAttribute (stream, b, c))
        return false;

    if (maximumOffset != 0 && ! kwriteAttribute (stream, KObjectXml::DYN_MAX_OFFSET, juce::String (maximumOffset)))
        return false;

    // A new flag takes a row here and a read under the same attribute name in KloadXMLAttribute.
    const std::pair<const char*, bool> flags[] = {
        { KObjectXml::DYN_INPUT_MAX, maximumFromInputs },
        { KObjectXml::DYN_OUTPUT_MAX, maximumFromOutputs },
        { KObjectXml::DYN_FREQ_MAX, maximumFromBands },
        { KObjectXml::DYN_INPUT_LABEL, namesFromInputLabels },
        { KObjectXml::DYN_OUTPUT_LABEL, namesFromOutputLabels },
        { KObjectXml::HAS_DYN_NAME, hasDynamicNames },
        { KObjectXml::PER_INPUT, perInput },
        { KObjectXml::PER_OUTPUT, perOutput },
        { KObjectXml::PER_FREQUENCY, perFrequency },
        { KObjectXml::PER_CARD, perCard } };

    for (const auto& [name, set] : flags)
        if (set && ! kwriteAttribute (stream, name, KObjectXml::TRUE_TEXT))
            return false;

    // The direction only matters for items that are copied.
    if ((perInput || perOutput || perFrequency)
        && ! kwriteAttribute (stream, KObjectXml::CHANNEL_DIRECTION, vertical ? KObjectXml::VERTICAL_TEXT : KObjectXml::HORIZONTAL_TEXT))
        return false;

    // Tested against zero, not for being positive: a gap of -4 is written too.
    if (columnGap != 0 && ! kwriteAttribute (stream, KObjectXml::MULTI_X_OFFSET, juce::String (columnGap)))
        return false;

    if (rowGap != 0 && ! kwriteAttribute (stream, KObjectXml::MULTI_Y_OFFSET, juce::String (rowGap)))
        return false;

    // The number in the attribute is the list position, so holes survive: the list A, empty, C
    // writes DYN_NAME_0 and DYN_NAME_2, and loading puts C back at position 2. The loop ends early
    // for a shorter list, and entries from position 257 on are not written. The attribute name is
    // a temporary string that lives until the write call has returned, which keeps the raw pointer
    // into it valid.
    if (hasDynamicNames)
        for (int i = 0; i < kNumDynamicNames && i < dynamicNames.size(); ++i)
            if (dynamicNames[i].isNotEmpty()
                && ! kwriteAttribute (stream, (KObjectXml::DYN_NAME_PREFIX + juce::String (i)).toRawUTF8(),
                                      KUtility::KescapeXMLText (dynamicNames[i])))
                return false;

    return true;
}

void KExpandableComponent::KcloneDynamicDisplayNames (KBaseObject* target)
{
    // A null target fails the cast as well and takes the same error path.
    auto* expandable = dynamic_cast<KExpandableComponent*> (target);
    if (expandable == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KExpandableComponent::KcloneDynamicDisplayNames: Invalid object type!");
        return;
    }

    expandable->hasDynamicNames = hasDynamicNames;
    expandable->dynamicNames = dynamicNames;
}

void KExpandableComponent::KclearDynamicDisplayNames()
{
    hasDynamicNames = false;
    dynamicNames.clear();
}

void KExpandableComponent::KsetDynamicDisplayNames (const juce::StringArray* names)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    hasDynamicNames = true;
    // The old list goes before names is read, so names must not point to this object's own list
    // (the one KgetDynamicDisplayNames returns), or it would be copied empty.
    dynamicNames.clear();
    if (names != nullptr)
        dynamicNames = *names;

    // Comes last, so that whoever handles the message finds the flag and the list already
    // replaced.
    KsendChangeNotification();
}
