/*
 * Takes a new value from a view as an integer, text, double or byte block, updates the control's
 * value fields, and passes it on. Each overload drops an unchanged value unless alwaysSend is set,
 * fills rawValue, currentValue and the display fields, and only then calls kdeliverValue, which
 * reads currentValue when online. Offline, the value goes to the attached module; online, it goes
 * to the device proxies. Integer values sent online also go to the channels linked with this one,
 * which relies on channelLink having been filled beforehand.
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

// The value road: values from the views to the devices, and to linked channels.

using namespace KControlBaseRules;

//==============================================================================
// The value path from the views

bool KControlBaseComponent::ktakesTextValue() const noexcept
{
    // A definition counts only for the vendor and Gallenta kinds; without one, a bound generic ID
    // is needed. The text and double overloads rely on this check: once it passes, they take the
    // unit from genericID whenever parameterDefinition is null.
    const bool definitionKind = parameterKind == kVendorParameter || parameterKind == kGallentaParameter;
    return (definitionKind && parameterDefinition != nullptr) || kgenericBound();
}

// Snaps an integer on the control's scale to the step grid, derives the device value and texts
// from it, and delivers both. It returns true even when the value is unchanged and nothing is
// sent.
bool KControlBaseComponent::KupdateNetworkDSPValue (int value)
{
    const bool definitionKind = parameterKind == kVendorParameter || parameterKind == kGallentaParameter;
    juce::int64 snapped = value;

    // Differences in 64 bits: unset limits span the whole 32-bit range. A step of 0 or less
    // gives no grid to snap to: the value is kept as given.
    bool noGrid = false;
    if (definitionKind && parameterDefinition != nullptr)
    {
        const juce::int64 low = KgetEffectiveMinimum();
        const juce::int64 high = KgetEffectiveMaximum();
        const juce::int64 grid = KgetEffectiveStep();
        // Only values strictly between the limits are snapped, always down to the grid line
        // counted from low: with low -10 and step 4, 5 becomes 2, because (5 + 10) % 4 is 3. The
        // limits themselves are kept even when they are off the grid, and values beyond them pass
        // through unclamped.
        if (low < snapped && snapped < high)
        {
            if (grid > 0)
                snapped -= (snapped - low) % grid;
            else
                noGrid = true;
        }
    }
    else if (kthirdPartyBound() || kgenericBound())
    {
        // These kinds use the control's own limits directly. A step still at kUnsetStep skips the
        // snapping without a warning, unlike a step of 0 or less.
        if (minimum < snapped && snapped < maximum && step < kUnsetStep)
        {
            if (step > 0)
                snapped -= (snapped - minimum) % step;
            else
                noGrid = true;
        }
    }

    if (noGrid)
        KUtility::KwriteLog (K_LOG_WARNING, "KControlBaseComponent->KupdateNetworkDSPValue: No step to snap to, value kept");

    // Snapping only moves a value down towards a lower limit that is below it, so the result still
    // fits in 32 bits.
    const auto newValue = (juce::int32) snapped;
    // The comparison comes after snapping, so a drag that stays within one step sends nothing.
    if (newValue == rawValue && ! alwaysSend)
        return true;

    if (definitionKind && parameterDefinition != nullptr)
    {
        rawValue = newValue;
        currentValue = newValue;
        scaledValue = parameterDefinition->KgetScaledValue (rawValue);
        displayValue = parameterDefinition->KroundToDisplayPrecision (rawValue);
        valueText = kwithUnit (parameterDefinition->KgetMapString (rawValue), parameterDefinition->KgetUnit());
    }
    else if (kthirdPartyBound())
    {
        // An empty control range has no slope to map by: the device takes the value as given.
        juce::int64 deviceValue = newValue;
        // The result is ignored on purpose: on failure the mapping leaves deviceValue untouched,
        // so it still holds newValue from the line above.
        kmapControlToDevice (newValue, deviceValue);

        // From here on rawValue is on the control's scale and currentValue on the device's. The
        // number and text shown are made from rawValue.
        rawValue = newValue;
        currentValue = (int) deviceValue;
        scaledValue = displayValue = thirdPartyID->KgetDoubleValue (rawValue);
        valueText = kwithUnit (thirdPartyID->KgetValueText (rawValue), thirdPartyID->KgetUnit());
    }
    else if (kgenericBound())
    {
        rawValue = newValue;
        // Without a value table the scaling needs a real control range, so an empty or reversed
        // one passes the value through unscaled. With a table, the scaling is called whatever the
        // range.
        if (maximum <= minimum && genericID->KgetValueTable() == nullptr)
        {
            KUtility::KwriteLog (K_LOG_WARNING, "KControlBaseComponent: Empty control range, value kept");
            currentValue = rawValue;
        }
        else
        {
            currentValue = (int) genericID->KscaleToDSPValue (maximum, minimum, rawValue);
        }
        scaledValue = displayValue = genericID->KgetDoubleValue (rawValue);
        valueText = kwithUnit (genericID->KgetValueText (rawValue), genericID->KgetUnit());
    }
    else
    {
        // With nothing bound there is no scale or unit to apply, so the scaled value, display
        // value and text stay as they were.
        rawValue = newValue;
        currentValue = newValue;
    }

    // The module is given rawValue, while the proxies read currentValue. This is the only overload
    // that asks for linked channels to be updated.
    kdeliverValue (rawValue, true);
    return true;
}

bool KControlBaseComponent::KupdateNetworkDSPValue (const juce::String& text)
{
    // The comparison is made on text, so a held integer 5 counts as equal to the text "5" and is
    // not sent again.
    if (text == currentValue.toString() && ! alwaysSend)
        return true;

    if (! ktakesTextValue())
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KControlBaseComponent->KupdateNetworkDSPValue: String type not supported other than Generic parameter");
        return false;
    }

    // Text has no numeric form here, so the numeric fields are set to 0 and only currentValue and
    // valueText carry it.
    rawValue = 0;
    currentValue = text;
    scaledValue = displayValue = 0.0;
    valueText = kwithUnit (text, parameterDefinition != nullptr ? parameterDefinition->KgetUnit() : genericID->KgetUnit());
    kdeliverValue (currentValue, false);
    return true;
}

bool KControlBaseComponent::KupdateNetworkDSPValue (double value)
{
    // Compared as a double with the full held value, not with the truncated rawValue, so a change
    // from 2.1 to 2.4 is still sent.
    if (value == (double) currentValue && ! alwaysSend)
        return true;

    if (! ktakesTextValue())
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KControlBaseComponent->KupdateNetworkDSPValue: Double type not supported other than Generic parameter");
        return false;
    }

    // Truncated toward zero and held within 32 bits: a double outside them has no integer.
    const double whole = std::isfinite (value) ? std::trunc (value) : 0.0;
    // For example, -2.7 gives -2 and 3e9 gives 2147483647; infinities and NaN give 0. Only
    // rawValue is reduced this way, currentValue keeps the double as given.
    rawValue = (juce::int32) juce::jlimit (-2147483648.0, 2147483647.0, whole);
    currentValue = value;
    scaledValue = displayValue = value;
    valueText = kwithUnit (currentValue.toString(), parameterDefinition != nullptr ? parameterDefinition->KgetUnit() : genericID->KgetUnit());
    kdeliverValue (currentValue, false);
    return true;
}

bool KControlBaseComponent::KupdateNetworkDSPValue (const juce::MemoryBlock& bytes)
{
    // getBinaryData returns null unless a byte block is held, so the first block after a number or
    // text always counts as a change.
    if (! alwaysSend)
        if (const auto* held = currentValue.getBinaryData(); held != nullptr && KUtility::KsameBytes (*held, bytes))
            return true;

    const bool definitionKind = parameterKind == kVendorParameter || parameterKind == kGallentaParameter;
    // Stricter than ktakesTextValue: bytes need a parameter definition, and a generic binding
    // alone is refused.
    if (! definitionKind || parameterDefinition == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KControlBaseComponent->KupdateNetworkDSPValue: String type not supported other than Generic parameter");
        return false;
    }

    rawValue = 0;
    currentValue = juce::var (bytes);
    scaledValue = displayValue = 0.0;
    valueText = KUtility::KconvertMemoryBlockToHexText (bytes);
    kdeliverValue (currentValue, false);
    return true;
}

// Sends a prepared value by the route onlineMode selects. It returns nothing, so its failures are
// only logged and the KupdateNetworkDSPValue overloads still report true.
void KControlBaseComponent::kdeliverValue (const juce::var& moduleValue, bool withLinkedChannels)
{
    if (onlineMode == controlBaseOfflineMode)
    {
        auto* module = KgetAttachedModule();
        if (module == nullptr)
        {
            KUtility::KwriteLog (K_LOG_ERROR, "KControlBaseComponent->KupdateNetworkDSPValue: Error DSP module object null under offline edit mode");
            return;
        }

        // The module tells its listeners, so every control on the same parameter follows.
        for (auto* identifier : parameterIDs)
            if (identifier != nullptr)
                module->KsetCurrentValue (identifier->KgetParameterAddress(), moduleValue);
        return;
    }

    if (onlineMode != controlBaseOnlineMode)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KControlBaseComponent->KupdateNetworkDSPValue: Invalid Data Value Mode");
        return;
    }

    // The proxies take currentValue, so it must be set before this call. networkDelay is handed on
    // as the sending interval.
    for (const auto& held : proxies)
        if (auto* proxy = held.Kget())
            proxy->KupdateNetworkWithInterval (currentValue, alwaysSend, networkDelay);

    if (! withLinkedChannels)
        return;

    for (auto* identifier : parameterIDs)
    {
        // Only blockIndex is used from this lookup. The device, side, block type and channel come
        // from the stored link context, so this loop changes nothing but the block between
        // parameters.
        int side = 0, blockType = 0;
        juce::uint8 blockIndex = 0, channel = 0;
        if (identifier != nullptr && KControlDSPData::KgetInstance()->KfindParameter (identifier, &side, &blockType, &blockIndex, &channel))
            KsetChannelLinkIndexAndUpdate (currentValue, blockIndex, alwaysSend, networkDelay);
    }
}

//==============================================================================
// Linked channels

void KControlBaseComponent::KsetChannelLinkContext (juce::uint64 deviceID, juce::int32 reserved, juce::int32 side, juce::int32 blockType,
                                                    juce::uint8 blockIndex, juce::uint8 parameterNumber, juce::uint8 channel, juce::uint8 aux)
{
    // The whole struct is replaced, so graphElement is passed back in to survive; leaving it out
    // would reset it.
    channelLink = { deviceID, reserved, side, blockType, blockIndex, parameterNumber, channel, aux, channelLink.graphElement };
}

void KControlBaseComponent::KsetChannelLinkDevice (juce::uint64 deviceID)
{
    channelLink.deviceID = deviceID;
}

// Builds the link context from the first parameter ID. If there is none, or it can't be found in
// the DSP data, it returns false and the old context stays in place.
bool KControlBaseComponent::KsetChannelLinkFromParameter (juce::uint64 deviceID)
{
    auto* primary = parameterIDs.getFirst();
    if (primary == nullptr)
        return false;

    int side = 0, blockType = 0;
    juce::uint8 blockIndex = 0, channel = 0;
    if (! KControlDSPData::KgetInstance()->KfindParameter (primary, &side, &blockType, &blockIndex, &channel))
        return false;

    KsetChannelLinkContext (deviceID, 0, side, blockType, blockIndex, primary->KgetParameterNumber(), channel, primary->KgetAux());
    return true;
}

// Sends the value to the other channels in this channel's link group. The channel itself is
// skipped, and each target is reached through a parameter ID made for it on the same device.
void KControlBaseComponent::KupdateLinkedChannels (const juce::var& value, bool force, juce::int32 networkDelay)
{
    auto* links = KDeviceLinkTable::KgetInstance();
    const int group = links->KfindLink (channelLink.deviceID, channelLink.side, channelLink.channel);
    // A negative group means the channel isn't linked. A context with a nonzero reserved field is
    // left out as well; KsetChannelLinkFromParameter sets that field to 0.
    if (group < 0 || channelLink.reserved != 0)
        return;

    auto* data = KControlDSPData::KgetInstance();
    if (data == nullptr || data->KgetConfiguration() == nullptr)
        return;

    // blockType is used as an index into the table, so both ends are checked first. A row can
    // still say that its block type has no linked entry.
    if (channelLink.blockType < 0 || channelLink.blockType >= (int) std::size (controlBaseLinkTable))
        return;
    const auto& row = controlBaseLinkTable[channelLink.blockType];
    if (row.lookup == controlBaseLinkNone)
        return;

    auto* block = data->KgetParameter (channelLink.side, channelLink.blockType, channelLink.blockIndex);
    if (block == nullptr)
        return;

    // Side 0 counts input channels, any other side output channels.
    const int channelCount = channelLink.side == 0 ? data->KgetInNum() : data->KgetOutNum();
    const int count = links->KcountLinkedChannels (channelLink.deviceID, channelLink.side, group);
    for (int i = 0; i < count; ++i)
    {
        const auto linked = links->KgetLinkedChannel (channelLink.deviceID, channelLink.side, group, i);
        // The link table may name channels beyond those the current configuration has; these are
        // skipped along with the channel the value came from.
        if (linked == channelLink.channel || linked >= channelCount)
            continue;

        auto* entry = row.entry (block, row.lookup, linked, channelLink.aux, channelLink.parameterNumber);
        if (entry == nullptr)
            continue;

        const auto identifier = entry->KcreateParameterIDForDevice (channelLink.deviceID);
        if (auto* proxy = KDSPProxyManager::KgetInstance()->KgetDSPProxy (channelLink.deviceID, identifier.get()))
            proxy->KupdateNetworkWithInterval (value, force, networkDelay);
    }
}

// The block index has to be stored first, because KupdateLinkedChannels reads it from channelLink.
// It stays stored after the call.
void KControlBaseComponent::KsetChannelLinkIndexAndUpdate (const juce::var& value, juce::uint8 blockIndex, bool force, juce::int32 networkDelay)
{
    channelLink.blockIndex = blockIndex;
    KupdateLinkedChannels (value, force, networkDelay);
}
