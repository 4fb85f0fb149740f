/*
 * Keeps a control's value state and converts between the device's scale, the control's own range,
 * and the numbers and texts shown. Most conversions try the parameter definition first, then a
 * third-party ID, then a generic ID, and end in a fallback when none is bound. A value coming in
 * passes through KsetCurrentValue to kapplyCurrentValue, which rebuilds the related fields
 * together and then tells the listeners. For third-party and generic parameters currentValue is on
 * the device's scale and rawValue on the control's, so callers must know which of the two a method
 * takes.
 */
#include "pages/KControlBaseComponent.h"
#include "pages/KControlBaseComponentRules.h"

#include "definitions/KAWDSPModuleDefinition.h"
#include "definitions/KDSPModuleDefinition.h"
#include "definitions/KDefinitionLibraryManager.h"
#include "definitions/KDefinitionXmlNames.h"
#include "definitions/KParameterDefinition.h"
#include "compiler/modules/KDSPModuleComponent.h"
#include "ctl/KCTLXmlNames.h"
#include "dsp/KControlDSPData.h"
#include "dsp/KDSPData.h"
#include "dsp/KParameterBlocks.h"
#include "dsp/KDSP3rdPartyParameterID.h"
#include "dsp/KDSPGallentaParameterID.h"
#include "dsp/KDSPGenericParameterID.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "dsp/KDSPParameterID.h"
#include "dsp/KDSPXmlNames.h"
#include "foundation/KByteBlocks.h"
#include "foundation/KDeviceLinkTable.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KNetworkAddress.h"
#include "foundation/KSystemSettings.h"
#include "foundation/KTextConversions.h"
#include "model/KObjectPropertyList.h"
#include "model/KObjectXmlNames.h"
#include "model/modules/KCompilableComponent.h"
#include "model/modules/KModulePreset.h"
#include "pages/KControlPresetButtonComponent.h"
#include "pages/KPageXmlNames.h"
#include "project/KProjectContainer.h"
#include "proxies/KDSPKelvanProxy.h"
#include "proxies/KDSPProxy.h"
#include "proxies/KDSPProxyManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Value state: limits, scaling, current value and value texts.

using namespace KControlBaseRules;

//==============================================================================
int KControlBaseComponent::KgetMaximumValue() const
{
    // Gives the limit of the bound parameter, not the one set on the control, which is used only
    // when nothing is bound. KgetEffectiveMaximum is the one that takes the control's setting into
    // account.
    if (parameterDefinition != nullptr)
        return parameterDefinition->KgetRawMaximum();
    if (kthirdPartyBound())
        return thirdPartyID->KgetMaximum();
    if (kgenericBound())
        return genericID->KgetMaximum();
    return maximum;
}

int KControlBaseComponent::KgetMinimumValue() const
{
    if (parameterDefinition != nullptr)
        return parameterDefinition->KgetRawMinimum();
    if (kthirdPartyBound())
        return thirdPartyID->KgetMinimum();
    if (kgenericBound())
        return genericID->KgetMinimum();
    return minimum;
}

int KControlBaseComponent::KgetEffectiveMaximum() const
{
    // The control's limit is passed to the definition, which decides the limit that applies. The
    // third-party and generic IDs aren't asked, so for them the control's own limit is returned.
    return parameterDefinition != nullptr ? parameterDefinition->KgetEffectiveMaximum (maximum) : maximum;
}

int KControlBaseComponent::KgetEffectiveMinimum() const
{
    return parameterDefinition != nullptr ? parameterDefinition->KgetEffectiveMinimum (minimum) : minimum;
}

int KControlBaseComponent::KgetEffectiveStep() const
{
    return parameterDefinition != nullptr ? parameterDefinition->KgetEffectiveStep (step) : step;
}

void KControlBaseComponent::KsetMaximum (juce::int32 value) noexcept
{
    // The limit is resolved when it is stored, so the order matters: a value set before a
    // definition is present is kept as given, and one set afterwards goes through the definition.
    maximum = parameterDefinition != nullptr ? parameterDefinition->KgetEffectiveMaximum (value) : value;
}

void KControlBaseComponent::KsetMinimum (juce::int32 value) noexcept
{
    minimum = parameterDefinition != nullptr ? parameterDefinition->KgetEffectiveMinimum (value) : value;
}

void KControlBaseComponent::KsetStep (juce::int32 value) noexcept
{
    step = parameterDefinition != nullptr ? parameterDefinition->KgetEffectiveStep (value) : value;
}

// Fills in only those limits still at their unset marker, so limits chosen earlier survive.
// Returns true if at least one was filled. A limit deliberately set to the marker value can't be
// told from an unset one.
bool KControlBaseComponent::KfillUnsetLimits (juce::int32 newMaximum, juce::int32 newMinimum) noexcept
{
    bool filled = false;
    if (KgetMaximum() == kUnsetMaximum)
    {
        KsetMaximum (newMaximum);
        filled = true;
    }
    if (KgetMinimum() == kUnsetMinimum)
    {
        KsetMinimum (newMinimum);
        filled = true;
    }
    if (KgetStep() == kUnsetStep)
    {
        // No step is passed in, so an unset one becomes 1, which lets each whole value through
        // when snapping.
        KsetStep (1);
        filled = true;
    }
    return filled;
}

double KControlBaseComponent::KgetDisplayValueOf (int raw) const
{
    return parameterDefinition != nullptr ? parameterDefinition->KgetScaledValue (raw) : 0.0;
}

//==============================================================================
// Value state

juce::String KControlBaseComponent::kwithUnit (const juce::String& text, const juce::String& unit) const
{
    // The unit is appended directly, so any space between the two must already be part of one of
    // the strings.
    return showUnit ? text + unit : text;
}

// Converts a device value to the control's range. On false, controlValue is untouched, so callers
// must check the result or preset the variable.
bool KControlBaseComponent::kmapDeviceToControl (juce::int64 deviceValue, juce::int64& controlValue) const
{
    if (thirdPartyID == nullptr)
        return false;

    // Only equal ends are refused, since they would mean dividing by zero; a reversed device range
    // still goes on to the mapping.
    if (thirdPartyID->KgetMaximum() == thirdPartyID->KgetMinimum())
    {
        // A device range of one value gives no slope to map by.
        KUtility::KwriteLog (K_LOG_WARNING, "KControlBaseComponent: Empty 3rd party device range, value kept");
        return false;
    }

    controlValue = controlBaseMapRange (deviceValue, thirdPartyID->KgetMinimum(), thirdPartyID->KgetMaximum(), minimum, maximum);
    return true;
}

// The reverse of kmapDeviceToControl, with the control's range as the source. Here a reversed
// range is refused too, and deviceValue is left untouched on failure.
bool KControlBaseComponent::kmapControlToDevice (juce::int64 controlValue, juce::int64& deviceValue) const
{
    if (thirdPartyID == nullptr)
        return false;

    if (maximum <= minimum)
    {
        KUtility::KwriteLog (K_LOG_WARNING, "KControlBaseComponent: Empty control range, value kept");
        return false;
    }

    deviceValue = controlBaseMapRange (controlValue, minimum, maximum, thirdPartyID->KgetMinimum(), thirdPartyID->KgetMaximum());
    return true;
}

void KControlBaseComponent::KsetCurrentValue (const juce::var& value)
{
    // An equal value stops here, so listeners hear nothing and a value echoed back by one of them
    // doesn't go round again.
    if (controlBaseSameValue (value, currentValue))
        return;

    kapplyCurrentValue (value);
}

void KControlBaseComponent::KrefreshValueText()
{
    // Skips the equality check of KsetCurrentValue, which would otherwise stop the unchanged
    // value, so that the texts are rebuilt, for instance after showUnit changes. Listeners are
    // told as well.
    kapplyCurrentValue (currentValue);
}

// Takes a value on the device's scale and derives the raw, scaled, display and text fields from
// it. It sends nothing to a device or module; it only notifies listeners.
void KControlBaseComponent::kapplyCurrentValue (const juce::var& value)
{
    const bool definitionKind = parameterKind == kVendorParameter || parameterKind == kGallentaParameter;
    const bool genericKind = parameterKind == kGenericParameter || parameterKind == kLuaDriverParameter;

    if (definitionKind && parameterDefinition != nullptr)
    {
        currentValue = value;
        rawValue = (int) currentValue;
        scaledValue = parameterDefinition->KgetScaledValue (rawValue);
        displayValue = parameterDefinition->KroundToDisplayPrecision (rawValue);
        valueText = kwithUnit (parameterDefinition->KgetMapString (rawValue), parameterDefinition->KgetUnit());
    }
    else if (kthirdPartyBound())
    {
        juce::int64 controlValue = 0;
        // The mapping runs before anything is stored, so on failure all fields keep their old,
        // matching values and listeners aren't told.
        if (! kmapDeviceToControl ((int) value, controlValue))
            return;

        currentValue = value;
        rawValue = (juce::int32) controlValue;
        scaledValue = displayValue = thirdPartyID->KgetDoubleValue (rawValue);
        valueText = kwithUnit (thirdPartyID->KgetValueText (rawValue), thirdPartyID->KgetUnit());
    }
    else if (genericKind && genericID != nullptr)
    {
        currentValue = value;
        // The device value is scaled into the control's range here, and the number and text are
        // then taken from the scaled result.
        rawValue = genericID->KscaleValueToRange (maximum, minimum, (int) currentValue);
        scaledValue = displayValue = genericID->KgetDoubleValue (rawValue);
        valueText = kwithUnit (genericID->KgetValueText (rawValue), genericID->KgetUnit());
    }

    ktellValueChanged();
}

// Converts an entered number to the device's scale and stores it in currentValue alone. The raw
// value, the texts and the listeners are left as they are. If the number can't be used, the old
// value stays and is returned, so the return value doesn't show whether it was accepted.
juce::var KControlBaseComponent::KsetValueFromDouble (double value)
{
    if (parameterDefinition != nullptr)
    {
        const auto raw = parameterDefinition->KgetRawValue (value);
        // A number outside the limits is rejected, not clamped.
        if (raw >= KgetEffectiveMinimum() && raw <= KgetEffectiveMaximum())
            currentValue = raw;
    }
    else if (kthirdPartyBound())
    {
        const auto factor = (double) controlBaseDecimalFactor (thirdPartyID->KgetDecimal());
        // Turns the decimal number into a whole one by rounding halves upwards: with a factor of
        // 10, 1.25 gives 13 and -1.25 gives -12. The limits of 9.0e18 lie just inside the 64-bit
        // range, so the cast can't overflow.
        const auto rounded = (juce::int64) juce::jlimit (-9.0e18, 9.0e18, std::floor (value * factor + 0.5));
        juce::int64 deviceValue = 0;
        if (kmapControlToDevice (rounded, deviceValue))
            currentValue = (int) deviceValue;
    }
    else if (kgenericBound())
    {
        currentValue = (int) genericID->KscaleDoubleToDSPValue (maximum, minimum, value);
    }

    return currentValue;
}

// Converts a number to raw form without checking it against any limits. With nothing bound the
// argument is ignored and the current rawValue is returned.
juce::int32 KControlBaseComponent::KgetDSPValue (double value) const
{
    if (parameterDefinition != nullptr)
        return parameterDefinition->KgetRawValue (value);
    if (kthirdPartyBound())
        return thirdPartyID->KgetRawValue (value);
    if (kgenericBound())
        return genericID->KgetRawValue (value);
    return rawValue;
}

juce::int32 KControlBaseComponent::KgetDSPValueInRange (double value) const
{
    // This class's conversion: a class that converts the value first (a remapping dial) has
    // done so before it calls here.
    const auto raw = KControlBaseComponent::KgetDSPValue (value);
    // Out of range means the present rawValue is returned, not the nearest limit, so a bad entry
    // leaves the control where it was.
    if (parameterDefinition != nullptr)
        return raw >= KgetEffectiveMinimum() && raw <= KgetEffectiveMaximum() ? raw : rawValue;

    const bool bound = kthirdPartyBound() || kgenericBound();
    return bound && raw >= minimum && raw <= maximum ? raw : rawValue;
}

// Expects a raw value already on the control's scale and doesn't rescale it.
// KgetControlDoubleValue is the one for device values.
double KControlBaseComponent::KgetDoubleValue (juce::int32 raw) const
{
    if (parameterDefinition != nullptr)
        return parameterDefinition->KroundToDisplayPrecision (raw);
    if (kthirdPartyBound())
        return thirdPartyID->KgetDoubleValue (raw);
    if (kgenericBound())
        return genericID->KgetDoubleValue (raw);
    return 0.0;
}

double KControlBaseComponent::KgetControlDoubleValue (juce::int32 raw) const
{
    if (parameterDefinition != nullptr)
        return parameterDefinition->KroundToDisplayPrecision (raw);

    if (kthirdPartyBound())
    {
        juce::int64 controlValue = 0;
        // If the mapping fails, the last scaled value is returned, so the caller still gets a
        // number to show.
        if (! kmapDeviceToControl (raw, controlValue))
            return scaledValue;

        const int decimals = thirdPartyID->KgetDecimal();
        // The mapped value is a whole number with implied decimals: 1234 with 2 decimals gives
        // 12.34. A decimal count outside 1 to 4 leaves it undivided.
        return decimals >= 1 && decimals <= 4 ? (double) controlValue / (double) controlBaseDecimalFactor (decimals) : (double) controlValue;
    }

    if (kgenericBound())
        return genericID->KscaleValueToRangeDouble (maximum, minimum, raw);

    return scaledValue;
}

// Must be called only with a parameter definition present, because the fallback uses it without a
// check.
juce::String KControlBaseComponent::kdefinitionText (juce::int32 raw) const
{
    const auto& names = KgetDynamicDisplayNames();
    // raw serves as the index into the names. An index out of range or an empty name falls back to
    // the definition's text, so a list may name just some of the values. Such a name is returned
    // without a unit.
    if (KhasDynamicDisplayNames() && raw >= 0 && raw < names.size() && names[raw].isNotEmpty())
        return names[raw];

    // The unit is added here whatever showUnit says, unlike in the texts built through kwithUnit.
    return parameterDefinition->KgetMapString (raw) + parameterDefinition->KgetUnit();
}

// Text for a value on the device's scale, which is first mapped into the control's range for
// third-party and generic parameters. An empty string means there is nothing to show or the
// mapping failed.
juce::String KControlBaseComponent::KgetControlValueText (juce::int32 raw) const
{
    if (parameterDefinition != nullptr)
        return kdefinitionText (raw);

    if (kthirdPartyBound())
    {
        juce::int64 controlValue = 0;
        if (! kmapDeviceToControl (raw, controlValue))
            return {};

        if (thirdPartyID->KgetValueFormat() == controlBaseDecimalValueFormat)
        {
            // The decimals are placed by dividing: 1234 gives "123.4", "12.34" or "1.234" for 1, 2
            // or 3 decimals. Other counts drop out of the switch to the plain whole number below.
            switch (thirdPartyID->KgetDecimal())
            {
                case 1: return juce::String::formatted ("%.1f", (double) controlValue / 10.0);
                case 2: return juce::String::formatted ("%.2f", (double) controlValue / 100.0);
                case 3: return juce::String::formatted ("%.3f", (double) controlValue / 1000.0);
                default: break;
            }
        }
        return juce::String (controlValue);
    }

    if (kgenericBound())
        return genericID->KscaleValueToRangeText (maximum, minimum, raw);

    return {};
}

// Like KgetControlValueText but without the mapping into the control's range: raw goes to the
// bound ID as it is.
juce::String KControlBaseComponent::KgetDSPValueText (juce::int32 raw) const
{
    if (parameterDefinition != nullptr)
        return kdefinitionText (raw);
    if (kthirdPartyBound())
        return thirdPartyID->KgetValueText (raw);
    if (kgenericBound())
        return genericID->KgetValueText (raw);
    return {};
}

const juce::StringArray& KControlBaseComponent::KgetValueTexts() const
{
    // The method returns a reference, so the empty list has to be static to outlive the call.
    static const juce::StringArray noTexts;
    return parameterDefinition != nullptr ? parameterDefinition->KgetChoiceTexts() : noTexts;
}

juce::Array<int> KControlBaseComponent::KgetValueTextValues() const
{
    return parameterDefinition != nullptr ? parameterDefinition->KgetChoiceItemIDs() : juce::Array<int>();
}

void KControlBaseComponent::KcloneDynamicDisplayNames (KBaseObject* clone)
{
    // The base class copies its part first, so that part has already run when the cast below fails
    // for a clone of another type.
    KDragableComponent::KcloneDynamicDisplayNames (clone);

    auto* target = dynamic_cast<KControlBaseComponent*> (clone);
    if (target == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KExpandableComponent::KcloneDynamicDisplayNames: Invalid object type!");
        return;
    }

    // Written straight to the fields, not through KsetMaximum and its siblings, so the clone's own
    // definition doesn't alter the copied limits.
    target->maximum = maximum;
    target->minimum = minimum;
    target->step = step;
}

void KControlBaseComponent::KclearDynamicDisplayNames()
{
    KDragableComponent::KclearDynamicDisplayNames();
    // Back to the unset markers, so that KfillUnsetLimits can fill the limits again for the next
    // parameter.
    maximum = kUnsetMaximum;
    minimum = kUnsetMinimum;
    step = kUnsetStep;
    actionValue = kUnsetValue;
}

bool KControlBaseComponent::KisPeriodicRead() const
{
    if (kthirdPartyBound())
        return thirdPartyID->KgetPeriodicRead();
    // Asks for the generic kind alone, whereas kapplyCurrentValue also treats kLuaDriverParameter
    // as generic. Kinds other than these and a bound third-party one report false.
    if (parameterKind == kGenericParameter && genericID != nullptr)
        return genericID->KisPeriodicRead();
    return false;
}

juce::uint8 KControlBaseComponent::KgetDSPParameterChannelID() const
{
    // The first parameter ID speaks for the whole control. A result of 0 is also what a control
    // without parameters returns.
    const auto* primary = parameterIDs.getFirst();
    return primary != nullptr ? primary->KgetChannel() : 0;
}

juce::String KControlBaseComponent::KgetModuleDefinitionName() const
{
    const auto* primary = parameterIDs.getFirst();
    return primary != nullptr ? primary->KgetModuleDefinitionName() : juce::String();
}

void KControlBaseComponent::ktellOnlineState (bool state)
{
    // Only passes the state on to the listeners; nothing is stored here.
    controlListeners.Kcall ([this, state] (KControlComponentListener& listener) { listener.KcontrolOnlineStateChanged (this, state); });
}

void KControlBaseComponent::ktellValueChanged()
{
    // Listeners get the control, not the value, and read what they need from it, so the fields
    // must be up to date before this is called.
    controlListeners.Kcall ([this] (KControlComponentListener& listener) { listener.KcontrolValueChanged (this); });
}
