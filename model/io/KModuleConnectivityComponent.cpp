/*
 * Lays out the input and output points of a component from two repeat counts or, for a
 * user-defined block, from counts per point type. Initialising, loading, cloning and setting a
 * property fill in those counts; KreConstructIOPointsFromDefinition turns them into points. It
 * first sums the layout with kcountPoints, then walks it again and hands each point to
 * kplacePoint, and finally trims what is left over. A Placement carries the running positions
 * through that walk. The user-defined flag picks the branch in counting, building, loading, saving
 * and the property list, so it must be settled before they run.
 */
#include "model/io/KModuleConnectivityComponent.h"

#include "foundation/KCheckedAttributes.h"
#include "model/KObjectFactory.h"

#include "definitions/KConnectivityObjectDefinition.h"
#include "foundation/KLogger.h"
#include "foundation/KTextConversions.h"
#include "model/KObjectPropertyList.h"
#include "model/KObjectXmlNames.h"

namespace
{
    constexpr int kModulePropertyInputs = 10;
    constexpr int kModulePropertyOutputs = 11;
    // Counting and building both walk groups 0 to 3 in this order; the order fixes where each
    // point ends up in its array.
    constexpr int kModuleNumGroups = 4;
    constexpr int kModulePerInputGroup = 1;
    constexpr int kModulePerOutputGroup = 2;

    int moduleFirstOrZero (const juce::Array<int>& counts)
    {
        return counts.isEmpty() ? 0 : counts.getFirst();
    }

    // Guards the index into the user count arrays, which have one entry per point type; the sign
    // is tested here because the callers cast to size_t afterwards.
    bool moduleIsPointType (int type)
    {
        return type >= 0 && type < K_NUM_IO_POINT_TYPES;
    }

    // The leading space separates the attribute from the one before it, so a count of 3 named
    // U_IN_0 is written as a space and then U_IN_0="3".
    bool moduleWriteCount (juce::OutputStream& stream, const juce::String& name, int value)
    {
        return KUtility::KwriteStringToStream (stream, " " + name + "=\"" + juce::String (value) + "\"");
    }
}

/** The running positions of one rebuild and the counts before it. */
struct KModuleConnectivityComponent::Placement
{
    // The next index to fill in each array. Once the walk is over, these are also the numbers of
    // points placed, and the arrays are cut to them.
    int inputPosition = 0;
    int outputPosition = 0;
    // Taken before the first point is placed; only positions below these counts may keep their
    // existing point.
    int oldInputCount = 0;
    int oldOutputCount = 0;
};

KModuleConnectivityComponent::KModuleConnectivityComponent() = default;
KModuleConnectivityComponent::~KModuleConnectivityComponent() = default;

//==============================================================================
void KModuleConnectivityComponent::KobjectInitialize()
{
    userInputCounts.fill (0);
    userOutputCounts.fill (0);
    userDefinedPoints = false;
    KConnectivityComponent::KobjectInitialize();

    // The defaults come after the base initialisation and are the first entry of each list the
    // definition offers, or 0 if the list is empty.
    auto* definition = dynamic_cast<KConnectivityObjectDefinition*> (KgetDefinition());
    numInputs = definition != nullptr ? moduleFirstOrZero (definition->KgetInputCountList()) : 0;
    numOutputs = definition != nullptr ? moduleFirstOrZero (definition->KgetOutputCountList()) : 0;
}

void KModuleConnectivityComponent::KobjectClone (KBaseObject* clone, bool deep)
{
    if (clone != nullptr && clone != this)
    {
        if (auto* target = dynamic_cast<KModuleConnectivityComponent*> (clone))
        {
            target->numInputs = numInputs;
            target->numOutputs = numOutputs;

            // The user counts are copied only when they are in use; otherwise the target keeps its
            // own, which stay without effect while its flag is false. The flag itself is copied
            // either way.
            if (userDefinedPoints)
                for (int type : kUserPointTypes)
                {
                    target->userInputCounts[(size_t) type] = userInputCounts[(size_t) type];
                    target->userOutputCounts[(size_t) type] = userOutputCounts[(size_t) type];
                }

            target->userDefinedPoints = userDefinedPoints;
        }
        else
        {
            KUtility::KwriteLog (K_LOG_ERROR, "KModuleConnectivityComponent::KobjectClone: Invalid object type!");
        }
    }

    // Rebuilds the target's points from the settings copied above.
    KConnectivityComponent::KobjectClone (clone, deep);
}

bool KModuleConnectivityComponent::KloadXMLAttribute (const juce::XmlElement& element)
{
    if (! KConnectivityComponent::KloadXMLAttribute (element))
        return false;

    // Each count repeats points into an array of at most kMaxPoints, so a larger one is no
    // layout the definition can give (and a rebuild would refuse it, leaving it to be saved).
    const auto readCount = [&element] (const juce::String& name)
    {
        return KUtility::KreadIntAttribute (element, name, 0, 0, kMaxPoints);
    };

    numInputs = readCount (KObjectXml::NUM_IN);
    numOutputs = readCount (KObjectXml::NUM_OUT);

    // The flag is not read from the element here, so it must already be set; without it, user
    // counts present in the element are ignored.
    if (userDefinedPoints)
        for (int type : kUserPointTypes)
        {
            userInputCounts[(size_t) type] = readCount (KObjectXml::U_IN_PREFIX + juce::String (type));
            userOutputCounts[(size_t) type] = readCount (KObjectXml::U_OUT_PREFIX + juce::String (type));
        }

    return true;
}

bool KModuleConnectivityComponent::KsaveXMLAttribute (juce::OutputStream& stream, int b, int c)
{
    if (! KConnectivityComponent::KsaveXMLAttribute (stream, b, c))
        return false;

    // A count of 0 is left out and comes back as 0, the value loading gives a missing attribute.
    if (numInputs != 0 && ! moduleWriteCount (stream, KObjectXml::NUM_IN, numInputs))
        return false;

    if (numOutputs != 0 && ! moduleWriteCount (stream, KObjectXml::NUM_OUT, numOutputs))
        return false;

    if (userDefinedPoints)
        for (int type : kUserPointTypes)
        {
            const int inputs = userInputCounts[(size_t) type];
            const int outputs = userOutputCounts[(size_t) type];

            if (inputs > 0 && ! moduleWriteCount (stream, KObjectXml::U_IN_PREFIX + juce::String (type), inputs))
                return false;

            if (outputs > 0 && ! moduleWriteCount (stream, KObjectXml::U_OUT_PREFIX + juce::String (type), outputs))
                return false;
        }

    return true;
}

bool KModuleConnectivityComponent::KgetPropertyData (KObjectPropertyList& list, bool allowed1, bool allowed2)
{
    if (! KConnectivityComponent::KgetPropertyData (list, allowed1, allowed2))
        return false;

    // A user-defined block is laid out from its user counts alone, so the two repeat counts would
    // have no effect and are not offered.
    if (userDefinedPoints)
        return true;

    // Editable exactly when the name is.
    const bool readOnly = ! (allowed1 && allowed2 && KisEditable());

    if (auto* definition = dynamic_cast<KConnectivityObjectDefinition*> (KgetDefinition()))
    {
        list.KmergeChoices (kModulePropertyInputs, definition->KgetInputCountTexts(), definition->KgetInputCountList());
        list.KmergeChoices (kModulePropertyOutputs, definition->KgetOutputCountTexts(), definition->KgetOutputCountList());
    }

    list.KsetProperty (kModulePropertyInputs, readOnly, numInputs);
    list.KsetProperty (kModulePropertyOutputs, readOnly, numOutputs);
    return true;
}

bool KModuleConnectivityComponent::KsetPropertyData (int propertyNumber, const juce::var& value)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (KConnectivityComponent::KsetPropertyData (propertyNumber, value))
        return true;

    if (propertyNumber != kModulePropertyInputs && propertyNumber != kModulePropertyOutputs)
        return false;

    // A reference, so that the new value is already in the member when the rebuild reads it
    // through krepeatCount, and so that the same name can put the old value back.
    int& count = propertyNumber == kModulePropertyInputs ? numInputs : numOutputs;
    const int previous = count;
    count = (int) value;

    // Without a connectivity definition the rebuild has nothing to lay out and the count is
    // simply kept. With one, a failed rebuild is the refusal of too many points: the module
    // stays as it was.
    if (! KreConstructIOPointsFromDefinition() && dynamic_cast<KConnectivityObjectDefinition*> (KgetDefinition()) != nullptr)
    {
        count = previous;
        return false;
    }

    // Reached only once the count stands, so a refused value neither marks the module modified nor
    // notifies the parent.
    KsetModifiedAndNotifyParent (true);
    return true;
}

//==============================================================================
int KModuleConnectivityComponent::krepeatCount (int group) const noexcept
{
    return group == kModulePerInputGroup ? numInputs : (group == kModulePerOutputGroup ? numOutputs : 1);
}

// Adds up what the rebuild would place without touching any point. Its branches, groups and type
// filters must match the loops of the rebuild, or the limit would be tested against a different
// layout. In-outs count as inputs because they share that array.
bool KModuleConnectivityComponent::kcountPoints (const KConnectivityObjectDefinition& definition, juce::int64& inputs,
                                                 juce::int64& outputs) const
{
    inputs = 0;
    outputs = 0;

    if (userDefinedPoints)
    {
        for (int type : kUserPointTypes)
        {
            // A negative count adds nothing, just as the placing loop runs zero times for it.
            inputs += juce::jmax (0, userInputCounts[(size_t) type]);
            outputs += juce::jmax (0, userOutputCounts[(size_t) type]);
        }
    }
    else
    {
        for (int group = 0; group < kModuleNumGroups; ++group)
        {
            // Held in 64 bits so that a huge count is multiplied without overflowing and still
            // fails the limit below.
            const juce::int64 repeats = krepeatCount (group);
            if (repeats <= 0 || ! definition.KisGroupUsed (group))
                continue;

            for (int type = 0; type < K_NUM_IO_POINT_TYPES; ++type)
            {
                if (! definition.KisTypeUsed (type))
                    continue;

                // Despite its name, KgetIOObjectID is used as a number of points. With 100 repeats
                // of a type that has 2 inputs and 1 in-out, this adds 100 × (2 + 1) = 300, which
                // is over the limit of 256.
                inputs += repeats * (definition.KgetIOObjectID (group, type, K_IO_INPUT) + (juce::int64) definition.KgetIOObjectID (group, type, K_IO_INOUT));
                outputs += repeats * definition.KgetIOObjectID (group, type, K_IO_OUTPUT);
            }
        }
    }

    return inputs <= kMaxPoints && outputs <= kMaxPoints;
}

// Fills the next place of one array, either by keeping the point already there or by making a new
// one, and then moves the position on. Calls must come in layout order, since the position is the
// only thing that says where a point belongs.
void KModuleConnectivityComponent::kplacePoint (Placement& placement, int type, int behaviour, const juce::String& baseLabel,
                                                int groupType, int groupIndex)
{
    const bool output = behaviour == K_IO_OUTPUT;
    auto& points = output ? kgetOutputArray() : kgetInputArray();
    int& position = output ? placement.outputPosition : placement.inputPosition;
    const int oldCount = output ? placement.oldOutputCount : placement.oldInputCount;

    if (position < oldCount && position < points.size())
    {
        auto* existing = points[position];
        if (existing != nullptr && existing->KgetPointInfo().pointType == type && existing->KgetBehaviour() == behaviour)
        {
            // The label is refreshed even on a kept point because its suffix depends on the repeat
            // count: going from one repeat to two turns "In" into "In 1".
            existing->KsetBaseLabel (baseLabel);
            ++position;
            return;
        }
    }

    // The point there does not fit: its links are taken off before it goes, and its place is
    // left empty so that it is not kept even when no new point can be made.
    if (position < points.size())
    {
        if (auto* unfit = points[position])
            unfit->KdisconnectLinks();

        points.set (position, nullptr, true);
    }

    auto made = KObjectFactory::KcreateObjectAs<KIO> (KIOPointTypes::kFirstPointObjectID + type, this, nullptr);
    // The position does not move, so a place emptied above is filled by the next point or, if none
    // follows, cut off by the trim at the end of the rebuild.
    if (made == nullptr)
        return; // the factory has logged it; the next point takes this place

    auto* point = made.release(); // the point array below owns it
    point->KsetIOBehaviour (behaviour);
    point->KsetBaseLabel (baseLabel);
    point->KsetNumber (position);
    point->KsetGroupType (groupType);
    point->KsetGroupIndex (groupIndex);

    // Either fills the place emptied above or, when the position has reached the end, extends the
    // array by one.
    if (position < points.size())
        points.set (position, point, true);
    else
        points.add (point);

    ++position;
}

bool KModuleConnectivityComponent::KreConstructIOPointsFromDefinition()
{
    auto* definition = dynamic_cast<KConnectivityObjectDefinition*> (KgetDefinition());
    if (definition == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KModuleConnectivityComponent::KreConstructIOPointsFromDefinition: no defintion found!");
        return false;
    }

    // More than an array holds would be dropped unseen by the next save (and a count read
    // from a file could ask for millions): such a layout is refused before anything changes.
    juce::int64 inputs = 0, outputs = 0;
    if (! kcountPoints (*definition, inputs, outputs))
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KModuleConnectivityComponent::KreConstructIOPointsFromDefinition: Too many IO points ("
                                                  + juce::String (inputs) + " inputs, " + juce::String (outputs)
                                                  + " outputs; at most " + juce::String (kMaxPoints) + " each). Refused");
        return false;
    }

    Placement placement;
    placement.oldInputCount = KgetNumInputIO();
    placement.oldOutputCount = KgetNumOutputIO();

    if (userDefinedPoints)
    {
        // For each type all inputs are placed before its outputs, with empty labels and group 0,
        // index 0, since no definition group stands behind these points.
        for (int type : kUserPointTypes)
        {
            for (int n = 0; n < userInputCounts[(size_t) type]; ++n)
                kplacePoint (placement, type, K_IO_INPUT, {}, 0, 0);

            for (int n = 0; n < userOutputCounts[(size_t) type]; ++n)
                kplacePoint (placement, type, K_IO_OUTPUT, {}, 0, 0);
        }
    }
    else
    {
        for (int group = 0; group < kModuleNumGroups; ++group)
        {
            const int repeats = krepeatCount (group);
            for (int index = 0; index < repeats && definition->KisGroupUsed (group); ++index)
            {
                // Numbers start at 1 and appear only when the group repeats: one repeat gives no
                // suffix, two give " 1" and " 2".
                const juce::String suffix = repeats > 1 ? " " + juce::String (index + 1) : juce::String();

                for (int type = 0; type < K_NUM_IO_POINT_TYPES; ++type)
                {
                    if (! definition->KisTypeUsed (type))
                        continue;

                    // Inputs, then in-outs (both in the input array), then outputs.
                    for (int direction : { (int) K_IO_INPUT, (int) K_IO_INOUT, (int) K_IO_OUTPUT })
                        for (int j = 0; j < definition->KgetIOObjectID (group, type, direction); ++j)
                            kplacePoint (placement, type, direction,
                                         definition->KgetIOPointLabel (group, type, direction, (juce::uint16) j) + suffix, group, index);
                }
            }

            // Must run before group 1 is placed: at this moment the positions equal the number of
            // fixed points, which is where the repeated ones begin. With 2 fixed inputs and 1
            // fixed output the offsets are 2 and 1.
            if (group == 0)
                KsetChannelOffsets (placement.inputPosition, placement.outputPosition);
        }
    }

    // Everything past the new ends goes, the last first, with its links.
    auto& inputArray = kgetInputArray();
    auto& outputArray = kgetOutputArray();

    // Say there is 1 fixed input and each of 3 repeats adds 2, making 7. Lowering the count to 2
    // leaves the position at 1 + 4 = 5, so indices 6 and then 5 go, while 0 to 4 were kept with
    // their links.
    while (inputArray.size() > placement.inputPosition)
        kdeletePointAt (inputArray, inputArray.size() - 1);

    while (outputArray.size() > placement.outputPosition)
        kdeletePointAt (outputArray, outputArray.size() - 1);

    // The positions now equal the array sizes, so the counts handed on match what the arrays hold.
    KsetNumIO (placement.inputPosition, placement.outputPosition);
    knumberNetworkAudioPoints();
    return true;
}

//==============================================================================
int KModuleConnectivityComponent::KgetUserInputCount (int type) const noexcept
{
    return moduleIsPointType (type) ? userInputCounts[(size_t) type] : 0;
}

int KModuleConnectivityComponent::KgetUserOutputCount (int type) const noexcept
{
    return moduleIsPointType (type) ? userOutputCounts[(size_t) type] : 0;
}

// A type out of range is ignored. The count is only stored; the points change at the next rebuild.
void KModuleConnectivityComponent::KsetUserInputCount (int type, int count) noexcept
{
    if (moduleIsPointType (type))
        userInputCounts[(size_t) type] = count;
}

void KModuleConnectivityComponent::KsetUserOutputCount (int type, int count) noexcept
{
    if (moduleIsPointType (type))
        userOutputCounts[(size_t) type] = count;
}
