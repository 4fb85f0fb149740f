/*
 * Describes a control's parameter in words, answers questions about presets and third-party names,
 * and loads the definition and values behind the control. KupdateDSPParameterCache passes the
 * first identifier to kobtainDSPParameterCache, which fills the shared value fields and, for kinds
 * with a library definition, parameterDefinition. KcanStoreInPreset and KisThirdPartyType read
 * that pointer, so their answers are only as current as the last load. The queries on third-party
 * names share one helper that picks the module and the parameter address.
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

// Parameter texts, preset membership and the definition behind a control.

using namespace KControlBaseRules;

//==============================================================================
// Parameter texts and preset membership

void KControlBaseComponent::KgetParameterDescriptionText (juce::String& text)
{
    const auto& unknown = KUtility::KgetLocalizedText (controlBaseUnknownTextRow);
    // Set first, so that the early returns and failed casts below leave a readable text behind.
    text = unknown;

    auto* first = parameterIDs.getFirst();
    if (first == nullptr)
        return;

    // A 3rd-party identifier describes itself, so it is handled before the project is needed and
    // also works outside one.
    if (parameterKind == k3rdPartyParameter)
    {
        text = first->KgetDescription();
        return;
    }

    auto* project = dynamic_cast<KProjectContainer*> (KgetProjectContainer());
    if (project == nullptr)
        return;

    if (parameterKind == kVendorParameter)
    {
        if (const auto* vendor = dynamic_cast<const KDSPKelvanParameterID*> (first))
        {
            const auto device = vendor->KgetDevicePermID();
            const auto module = vendor->KgetModuleID();
            // Gives three lines: device, module, then channel and aux counted from one with the
            // parameter name. Channel 0 and aux 1 read "Ch: 1 Aux: 2 - " followed by the name.
            text = project->KgetChildNameByID (device) + "\n" + project->KgetDSPModuleName (device, module)
                   + "\nCh: " + juce::String ((int) vendor->KgetChannel() + 1) + " Aux: " + juce::String ((int) vendor->KgetAux() + 1)
                   + " - " + project->KgetDSPParameterName (device, module, vendor->KgetParameterNumber());
        }
    }
    else if (parameterKind == kGallentaParameter)
    {
        if (const auto* gallenta = dynamic_cast<const KDSPGallentaParameterID*> (first))
        {
            const auto device = gallenta->KgetDevicePermID();
            text = project->KgetChildNameByID (device) + "\n" + project->KgetDSPModuleName (device, 0)
                   + " - " + project->KgetDSPParameterName (device, 0, 0);
        }
    }
    else if (parameterKind == kGenericParameter || parameterKind == kLuaDriverParameter)
    {
        if (const auto* generic = dynamic_cast<const KDSPGenericParameterID*> (first))
        {
            const auto device = generic->KgetDevicePermID();
            // Device ID 0 means no device, so the unknown text takes the place of its name while
            // the identifier's own description is still shown.
            text = (device != 0 ? project->KgetChildNameByID (device) : unknown) + "\n" + generic->KgetDescription();
        }
    }
}

// True as soon as one identifier's address has a value in the preset. Other kinds, controls that
// are not offline and controls without an attached module answer false before the search, and an
// empty list gives false as well.
bool KControlBaseComponent::KisParameterInPreset (juce::uint16 presetID) const
{
    const auto* module = KgetAttachedModule();
    if (parameterKind != kVendorParameter || onlineMode != controlBaseOfflineMode || module == nullptr)
        return false;

    return std::any_of (parameterIDs.begin(), parameterIDs.end(), [module, presetID] (KDSPParameterID* identifier)
                        { return identifier != nullptr && module->KhasPresetValue (presetID, identifier->KgetParameterAddress()); });
}

// Needs a loaded definition: while the pointer is null the answer is false, even for a vendor
// parameter.
bool KControlBaseComponent::KcanStoreInPreset() const
{
    return parameterKind == kVendorParameter && parameterDefinition != nullptr && ! parameterDefinition->KisNoPreset();
}

// Concerns vendor parameters whose definition carries a nonzero third-party type. A control of
// kind k3rdPartyParameter answers false here.
bool KControlBaseComponent::KisThirdPartyType() const
{
    const auto* definition = dynamic_cast<const KDSPParameterDefinition*> (parameterDefinition);
    return parameterKind == kVendorParameter && definition != nullptr && definition->KgetThirdPartyType() != 0;
}

// Picks the module and address for the three methods below, which deal with exactly one parameter,
// so a control with several identifiers gets null. The key is written only once the checks pass,
// and the cast can still give null after that, so callers must test the module and not the key.
KDSPModuleComponent* KControlBaseComponent::kgetSingleParameterModule (bool offlineOnly, juce::uint32& key) const
{
    if (parameterKind != kVendorParameter || parameterIDs.size() != 1 || parameterIDs.getFirst() == nullptr)
        return nullptr;
    if (offlineOnly && onlineMode != controlBaseOfflineMode)
        return nullptr;

    key = parameterIDs.getFirst()->KgetParameterAddress();
    return dynamic_cast<KDSPModuleComponent*> (KgetAttachedModule());
}

bool KControlBaseComponent::KhasThirdPartyControlName() const
{
    juce::uint32 key = 0;
    const auto* module = kgetSingleParameterModule (true, key);
    return module != nullptr && module->KhasThirdPartyControl (key);
}

bool KControlBaseComponent::KgetThirdPartyControlName (juce::String& name) const
{
    // Cleared first, so the caller's old text does not survive when no module is found.
    name = {};
    juce::uint32 key = 0;
    const auto* module = kgetSingleParameterModule (true, key);
    return module != nullptr && module->KgetThirdPartyControlName (key, name);
}

bool KControlBaseComponent::KremoveThirdPartyControlName()
{
    juce::uint32 key = 0;
    // Passes false, so a name can also be removed while the control is not offline; the two
    // queries above answer only offline.
    auto* module = kgetSingleParameterModule (false, key);
    return module != nullptr && module->KremoveThirdPartyControl (key);
}

//==============================================================================
// Definition

const KParameterDefinition* KControlBaseComponent::kobtainDSPParameterCache (KDSPParameterID* identifier)
{
    // Besides logging, this drops the old definition, so that a former parameter's definition is
    // not used for a control without one.
    if (identifier == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KControlBaseComponent->kobtainDSPParameterCache: Error obtaining parameter definition");
        parameterDefinition = nullptr;
        return nullptr;
    }

    // For this kind and the generic ones, rawValue is the input and the other value fields are
    // worked out from it, so the control keeps its value. They have no library definition and
    // return null on success too, so the result does not tell whether the load worked.
    if (parameterKind == k3rdPartyParameter)
    {
        thirdPartyID = dynamic_cast<const KDSP3rdPartyParameterID*> (identifier);
        if (thirdPartyID == nullptr)
        {
            KUtility::KwriteLog (K_LOG_ERROR, "KControlBaseComponent->kobtainDSPParameterCache: Error obtaining 3rd party parameter cache");
            return nullptr;
        }

        juce::int64 deviceValue = 0;
        // If the mapping fails, currentValue stays as it was, while the shown values below are
        // still updated.
        if (kmapControlToDevice (rawValue, deviceValue))
            currentValue = (int) deviceValue;
        scaledValue = displayValue = thirdPartyID->KgetDoubleValue (rawValue);
        valueText = kwithUnit (thirdPartyID->KgetValueText (rawValue), thirdPartyID->KgetUnit());
        return nullptr;
    }

    if (parameterKind == kGenericParameter || parameterKind == kLuaDriverParameter)
    {
        genericID = dynamic_cast<const KDSPGenericParameterID*> (identifier);
        if (genericID == nullptr)
        {
            KUtility::KwriteLog (K_LOG_ERROR, "KControlBaseComponent->kobtainDSPParameterCache: Error obtaining 3rd party parameter cache");
            return nullptr;
        }

        // The maximum goes in before the minimum here; swapping them would turn the range round.
        currentValue = (int) genericID->KscaleToDSPValue (maximum, minimum, rawValue);
        scaledValue = displayValue = genericID->KgetDoubleValue (rawValue);
        valueText = kwithUnit (genericID->KgetValueText (rawValue), genericID->KgetUnit());
        return nullptr;
    }

    if (parameterKind == kGallentaParameter)
    {
        // Gallenta modules are AW modules, whose parameters the device (and so the
        // identifier) names by handle.
        const auto* module = dynamic_cast<const KAWDSPModuleDefinition*> (
            KDefinitionLibraryManager::KgetInstance().KgetDefinitionByName (identifier->KgetModuleDefinitionName()));
        const auto* gallenta = dynamic_cast<const KDSPGallentaParameterID*> (identifier);
        // The pointer stays null for a wrong module class, a wrong identifier class or an unknown
        // handle, so the single check below covers all three.
        const auto* parameter = module != nullptr && gallenta != nullptr ? module->KgetParameterDefinitionByHandle (gallenta->KgetHandle()) : nullptr;
        if (parameter == nullptr)
        {
            KUtility::KwriteLog (K_LOG_ERROR, "KControlBaseComponent->kobtainDSPParameterCache: Error obtaining Gallenta parameter cache");
            return nullptr;
        }
        parameterDefinition = parameter;
    }
    else
    {
        // Set before the library lookup, so it is up to date even when no module definition is
        // found.
        subscribable = identifier->KgetModuleType() == controlBaseSubscribableModuleType;
        const auto* module = dynamic_cast<const KDSPModuleDefinition*> (
            KDefinitionLibraryManager::KgetInstance().KgetDefinitionByName (identifier->KgetModuleDefinitionName()));
        if (module == nullptr)
            return nullptr;

        parameterDefinition = module->KgetParameterDefinition ((juce::int8) identifier->KgetParameterNumber());
        if (parameterDefinition == nullptr)
            return nullptr;
    }

    // Only kinds with a library definition get here, and the pointer is not null. The values start
    // again from the parameter's default, so a reload discards the value held before. rawValue
    // must be set first, because the scaled value, display value and text are all computed from
    // it.
    currentValue = parameterDefinition->KgetDefaultValue();
    rawValue = (int) currentValue;
    scaledValue = parameterDefinition->KgetScaledValue (rawValue);
    displayValue = parameterDefinition->KroundToDisplayPrecision (rawValue);
    valueText = kwithUnit (parameterDefinition->KgetMapString (rawValue), parameterDefinition->KgetUnit());
    return parameterDefinition;
}

// Has to run again whenever the first identifier changes, as kremoveListedParameter does after a
// removal. Further identifiers do not affect the cache, and an empty list is only logged, with the
// cached fields left as they were.
void KControlBaseComponent::KupdateDSPParameterCache()
{
    if (parameterIDs.isEmpty())
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KControlBaseComponent::KupdateDSPParameterCache: Parameter ID not found");
        return;
    }

    kobtainDSPParameterCache (parameterIDs.getFirst());
}
