/*
 * Lets the user change how many points of each control type the block has, through six numbered
 * properties. A static table maps a property number to a point type and a direction, and both the
 * reading and the setting side go through it. Setting a count stores it first, then rebuilds the
 * points, and puts the old count back if the rebuild fails.
 */
#include "ctl/KCTLCompilableUserDefinedComponent.h"

#include "model/io/KIOPointTypes.h"
#include "model/KObjectPropertyList.h"

#include <iterator>

namespace
{
    /** The point type and direction of a count property. */
    struct UserCountProperty
    {
        int pointType;
        bool input;
    };

    // The order is the property numbering: the entry index is the property number minus 193. So
    // 193 finds entry 0, logic inputs, and 196 finds entry 3, numeric outputs. Reordering entries
    // would change what each number means.
    constexpr UserCountProperty userCountProperties[] = {
        { K_IO_CTL_LOGIC, true },       { K_IO_CTL_LOGIC, false },
        { K_IO_CTL_NUMERIC, true },     { K_IO_CTL_NUMERIC, false },
        { K_IO_CTL_BYTE_STREAM, true }, { K_IO_CTL_BYTE_STREAM, false },
    };

    const UserCountProperty* userFindCountProperty (int propertyNumber)
    {
        const int index = propertyNumber - KCTLCompilableUserDefinedComponent::kFirstCountProperty;
        // Null marks a number outside the table, which KsetPropertyData takes as the sign to hand
        // the property to the base class.
        return juce::isPositiveAndBelow (index, (int) std::size (userCountProperties)) ? &userCountProperties[index] : nullptr;
    }
}

KCTLCompilableUserDefinedComponent::KCTLCompilableUserDefinedComponent() = default;
KCTLCompilableUserDefinedComponent::~KCTLCompilableUserDefinedComponent() = default;

void KCTLCompilableUserDefinedComponent::KobjectInitialize()
{
    KCTLCompilableComponent::KobjectInitialize();
    KsetUserDefinedPoints (true);
}

bool KCTLCompilableUserDefinedComponent::KgetPropertyData (KObjectPropertyList& list, bool allowed1, bool allowed2)
{
    if (! KCTLCompilableComponent::KgetPropertyData (list, allowed1, allowed2))
        return false;

    const bool readOnly = ! (allowed1 && allowed2 && KisEditable());
    for (int number = kFirstCountProperty; number <= kLastCountProperty; ++number)
    {
        // Dereferenced without a test because the loop covers just the numbers that have a table
        // entry.
        const auto& property = *userFindCountProperty (number);
        const int count = property.input ? KgetUserInputCount (property.pointType) : KgetUserOutputCount (property.pointType);
        list.KsetProperty (number, readOnly, count + 1);
    }

    return true;
}

bool KCTLCompilableUserDefinedComponent::KsetPropertyData (int propertyNumber, const juce::var& value)
{
    const auto* property = userFindCountProperty (propertyNumber);
    if (property == nullptr)
        return KCTLCompilableComponent::KsetPropertyData (propertyNumber, value);

    // Undoes the plus 1 of KgetPropertyData: a shown 1 means no points, a shown 4 means three.
    const int count = (int) value - 1;
    const int previous = property->input ? KgetUserInputCount (property->pointType) : KgetUserOutputCount (property->pointType);
    if (count == previous)
        return false;

    const auto setCount = [this, property] (int n)
    {
        if (property->input)
            KsetUserInputCount (property->pointType, n);
        else
            KsetUserOutputCount (property->pointType, n);
    };

    // The new count has to be stored before the rebuild, which takes no count as an argument.
    setCount (count);

    // A count whose points cannot be built (more than 256 in an array) would leave the saved
    // count and the points apart: the block keeps what it had.
    if (! KreConstructIOPointsFromDefinition())
    {
        setCount (previous);
        return false;
    }

    KsetModifiedAndNotifyParent (true);
    return true;
}
