/*
 * Ties a page control to the DSP parameters it shows, online through proxies or offline through a
 * compiled module. parameterIDs owns the identifiers, parameterKeys holds the addresses that
 * offline updates are matched against, and thirdPartyID and genericID point into parameterIDs.
 * Online, kremapProxies takes a proxy per identifier and listens to it, and changeListenerCallback
 * turns proxy state into enabled and the cached value into the current value. Offline,
 * KattachToModule binds the module and KcurrentValueUpdatedHandler reads the value from it.
 * onlineMode must be set before either path runs, because each handler refuses updates in the
 * wrong mode.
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

// Parameter binding: identifiers, devices, modules and proxies.

using namespace KControlBaseRules;

int KControlBaseComponent::KgetNumParameterIDs() const
{
    return parameterIDs.size();
}

// Returns 0 for an index outside the list, since the array then yields null. 0 is also what
// KremapDeviceIDs stores for a device it cannot resolve, so callers cannot tell the two apart.
juce::uint64 KControlBaseComponent::KgetParameterDeviceID (int index) const
{
    const auto* identifier = parameterIDs[index];
    return identifier != nullptr ? identifier->KgetDevicePhysicalID() : 0;
}

// Switches the control from its module to live proxies on one device. All identifiers move to
// deviceID, whatever device they had before, and data, if not null, replaces the device part of
// the generic ones.
void KControlBaseComponent::KremapToNewDevice (juce::uint64 deviceID, const KDeviceGenericParameterID* data)
{
    KunbindFromModule();
    // Must come before the remap: kremapProxies calls changeListenerCallback for the first proxy,
    // and that logs an error and drops the value unless the control is in online mode.
    onlineMode = controlBaseOnlineMode;
    kremapAllDSPProxyToNewDevice (deviceID, data);
    KupdateParameterDescription();
    ktellOnlineState (enabled && ! onlineDisable);
}

bool KControlBaseComponent::KrebindFromControlData (juce::uint64 deviceID)
{
    return KsetChannelLinkFromParameter (deviceID);
}

// Resolves each identifier's permanent device ID to a physical one. An identifier with permanent
// ID 0 is left alone, while one whose ID is not in deviceIDs gets physical ID 0. Proxies are not
// touched here, so those already held stay on their old devices until the next remap.
void KControlBaseComponent::KremapDeviceIDs (const KDeviceIDMap& deviceIDs, const KDeviceIDMap& allDevices,
                                             const KGenericProtocolDataMap& protocolData, const KDSPTypeMap& dspTypes)
{
    if (toAllDevices)
    {
        kremapToAllDevices (allDevices, protocolData, dspTypes);
        return;
    }

    for (auto* identifier : parameterIDs)
    {
        if (identifier == nullptr)
            continue;

        // Both IDs are kept because permID may be swapped below for the project's real processor,
        // while the protocol data is still looked up under the ID stored in the identifier.
        const auto ownPermID = identifier->KgetDevicePermID();
        auto permID = ownPermID;
        if (permID == 0)
            continue;

        if (permID == controlBaseControllerPermID || permID == controlBaseSchedulerPermID)
        {
            // They stand for a processor of the project; a control outside one has none to
            // stand for, and keeps the device it has.
            auto* project = dynamic_cast<KProjectContainer*> (KgetProjectContainer());
            if (project == nullptr)
                continue;

            permID = project->KfindControllerDevice (permID == controlBaseControllerPermID ? controlBaseControllerMode
                                                                                           : controlBaseSchedulerMode);
        }

        const auto device = deviceIDs.find (permID);
        identifier->KsetDevicePhysicalID (device != deviceIDs.end() ? device->second : 0);

        // The qualified call runs the base class copy, so just the device data is taken over and
        // not a whole generic identifier. Without an entry for the device, the identifier keeps
        // the data it has.
        if (auto* generic = dynamic_cast<KDSPGenericParameterID*> (identifier))
        {
            const auto data = protocolData.find (ownPermID);
            if (data != protocolData.end() && data->second != nullptr)
                generic->KDeviceGenericParameterID::KcopyFrom (data->second);
        }
    }
}

// Fills two parallel arrays, then spreads the control over all the devices. If allDevices yields 3
// to 100 and 7 to 200, and dspTypes holds only 7 to 1, allDeviceIDs becomes 100, 200 and
// allDSPTypes becomes 0, 1.
void KControlBaseComponent::kremapToAllDevices (const KDeviceIDMap& allDevices, const KGenericProtocolDataMap& protocolData,
                                                const KDSPTypeMap& dspTypes)
{
    allDeviceIDs.clearQuick();
    allDSPTypes.clearQuick();
    for (const auto& [permID, deviceID] : allDevices)
    {
        allDeviceIDs.add (deviceID);
        const auto type = dspTypes.find (permID);
        // A device without a known type still adds a 0, which keeps index i pointing at the same
        // device in both arrays.
        allDSPTypes.add (type != dspTypes.end() ? type->second : 0);
    }

    if (allDeviceIDs.isEmpty())
        return;

    for (auto* identifier : parameterIDs)
    {
        if (identifier == nullptr)
            continue;

        // The identifiers first go to the first device. A control whose first identifier is not a
        // KDSPKelvanParameterID is not expanded below, so for it this assignment is the final one.
        identifier->KsetDevicePhysicalID (allDeviceIDs.getFirst());
        if (auto* generic = dynamic_cast<KDSPGenericParameterID*> (identifier))
        {
            const auto data = protocolData.find (identifier->KgetDevicePermID());
            if (data != protocolData.end() && data->second != nullptr)
                generic->KDeviceGenericParameterID::KcopyFrom (data->second);
        }
    }

    // The expansion replaces the whole list, the same for each identifier: once is enough.
    if (auto* primary = dynamic_cast<KDSPKelvanParameterID*> (parameterIDs.getFirst()))
        KexpandToAllDevices (primary);
}

// Replaces the whole identifier list with one copy of templateID per entry in allDeviceIDs. Does
// nothing unless toAllDevices is set and devices are known. Callers must not keep identifier
// pointers across the call, since the old identifiers are deleted.
void KControlBaseComponent::KexpandToAllDevices (const KDSPParameterID* templateID)
{
    if (! toAllDevices || templateID == nullptr || allDeviceIDs.isEmpty())
        return;

    // A copy first: the template is usually the control's own primary identifier.
    KDSPKelvanParameterID source;
    source.KcopyFrom (templateID);

    // Proxies, module binding and cached pointers are dropped before the list is cleared, so
    // nothing in the control still refers to identifiers that are about to be deleted.
    KreleaseAllDSPProxy();
    KunbindFromModule();
    lastAttachedModule = nullptr;
    thirdPartyID = nullptr;
    genericID = nullptr;
    parameterIDs.clear();
    parameterKeys.clear();

    for (int i = 0; i < allDeviceIDs.size(); ++i)
    {
        auto identifier = std::make_unique<KDSPKelvanParameterID>();
        identifier->KcopyFrom (&source);
        identifier->KsetDevicePhysicalID (allDeviceIDs[i]);

        const int type = i < allDSPTypes.size() ? allDSPTypes[i] : 0;
        if (identifier->KgetDSPType() != type)
            identifier->KsetDSPType (type);
        identifier->KupdateParameterKey();

        // The processor module has another name on the maker's own processors (type 1).
        const auto name = identifier->KgetModuleDefinitionName();
        if (type == controlBasePembraDSPType && name == controlBaseCPUModule)
            identifier->KsetModuleDefinitionName (controlBasePembraCPUModule);
        else if (type != controlBasePembraDSPType && name == controlBasePembraCPUModule)
            identifier->KsetModuleDefinitionName (controlBaseCPUModule);

        // The address is taken after device, type and module name have been set, so the key set
        // describes the identifier in its final form.
        parameterKeys.insert (identifier->KupdateParameterAddress());
        parameterIDs.add (std::move (identifier));
    }
}

void KControlBaseComponent::KsetDSPType (int type)
{
    if (parameterKind != kVendorParameter)
        return;

    for (auto* identifier : parameterIDs)
        if (auto* vendor = dynamic_cast<KDSPKelvanParameterID*> (identifier))
            vendor->KsetDSPType (type);
}

void KControlBaseComponent::KsetDSPParameterDevicePermID (juce::uint16 permID)
{
    for (auto* identifier : parameterIDs)
        if (identifier != nullptr)
            identifier->KsetDevicePermID (permID);
}

// Applies to all identifiers, unlike channel and aux, which are refused for a control with
// several. parameterKeys is not refilled here; KrebuildParameterKeySet does that.
void KControlBaseComponent::KsetDSPParameterModuleID (juce::uint16 moduleID)
{
    for (auto* identifier : parameterIDs)
    {
        if (identifier != nullptr)
        {
            identifier->KsetModuleID (moduleID);
            identifier->KupdateParameterKey();
        }
    }
}

void KControlBaseComponent::KsetDSPParameterChannelID (juce::uint8 channel)
{
    ksetSingleParameter ([channel] (KDSPParameterID& identifier) { identifier.KsetChannel (channel); },
                         "KControlBaseComponent::KsetDSPParameterChannelID: Cannot setup Channel ID for multiple DSP paremeter");
}

void KControlBaseComponent::KsetDSPParameterAuxID (juce::uint8 aux)
{
    ksetSingleParameter ([aux] (KDSPParameterID& identifier) { identifier.KsetAux (aux); },
                         "KControlBaseComponent::KsetDSPParameterAuxID: Cannot setup Aux ID for multiple DSP paremeter");
}

// Shared body of the channel and aux setters. An empty list is accepted silently, one identifier
// is changed and its key updated, and two or more are refused with the given message, leaving all
// of them unchanged.
void KControlBaseComponent::ksetSingleParameter (const std::function<void (KDSPParameterID&)>& set, const char* refusal)
{
    // Channel and aux number one parameter; a control of several would end up with all of
    // them on one address.
    if (parameterIDs.size() > 1)
    {
        KUtility::KwriteLog (K_LOG_ERROR, refusal);
        return;
    }

    if (auto* identifier = parameterIDs.getFirst())
    {
        set (*identifier);
        identifier->KupdateParameterKey();
    }
}

void KControlBaseComponent::KsetGallentaParameterOffset (int offset)
{
    for (auto* identifier : parameterIDs)
        if (auto* gallenta = dynamic_cast<KDSPGallentaParameterID*> (identifier))
            gallenta->KsetOffset (offset);
}

// Looks at the first identifier only. If it is not generic, or its permanent device ID has no
// entry in the map, the protocol stays as it was.
void KControlBaseComponent::KremapGenericParameterDevice (const KGenericDeviceObjectIDMap& objectIDs)
{
    auto* generic = dynamic_cast<KDSPGenericParameterID*> (parameterIDs.getFirst());
    if (generic == nullptr)
        return;

    const auto entry = objectIDs.find (generic->KgetDevicePermID());
    if (entry != objectIDs.end())
        generic->KsetProtocol (entry->second);
}

// Adds to the caller's array without clearing it, so IDs can be gathered over several controls
// with duplicates dropped. An identifier whose device is unresolved contributes its 0 as well.
void KControlBaseComponent::KcollectDeviceIDs (juce::Array<juce::uint64>& deviceIDs) const
{
    if (parameterKind != kVendorParameter)
        return;

    for (const auto* identifier : parameterIDs)
        if (dynamic_cast<const KDSPKelvanParameterID*> (identifier) != nullptr)
            deviceIDs.addIfNotAlreadyThere (identifier->KgetDevicePhysicalID());
}

// Recomputes the set from the identifiers as they are now. It is needed after they have been
// changed in place, because the setters leave parameterKeys alone and KcurrentValueUpdatedHandler
// ignores keys that are not in it.
void KControlBaseComponent::KrebuildParameterKeySet()
{
    parameterKeys.clear();
    for (auto* identifier : parameterIDs)
        if (identifier != nullptr)
            parameterKeys.insert (identifier->KupdateParameterAddress());
}

// Takes the control offline and onto a module. The mode is set before the value is fetched, since
// KcurrentValueUpdatedHandler refuses to work in another mode, and the module is bound first
// because the value comes from its value list. The forced call passes key 0, which is not checked
// against parameterKeys.
void KControlBaseComponent::KattachToModule (KCompilableComponent* module)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    KreleaseAllDSPProxy();
    onlineMode = controlBaseOfflineMode;
    KbindToModule (module);
    KcurrentValueUpdatedHandler (0, true);
    KupdateParameterDescription();
    ktellOnlineState (true);
}

void KControlBaseComponent::KbindToModule (KCompilableComponent* module)
{
    // Only vendor parameters have a value in a module. The other kinds turn read-only while
    // offline, and kunbindModule lifts that again.
    if (parameterKind != kVendorParameter)
    {
        offlineReadOnly = true;
        KsendChangeNotification();
        return;
    }

    // Null means going back to the module attached last, which unbinding leaves remembered.
    // Returning early when the target is already attached keeps the control from registering its
    // listeners a second time.
    auto* target = module != nullptr ? module : KgetLastAttachedModule();
    if (target == KgetAttachedModule())
        return;

    // The old module has to lose its listeners before attachedModule is overwritten, because
    // kleaveAttachedModule finds the module to deregister from through that pointer.
    if (KgetAttachedModule() != nullptr)
        KunbindFromModule();
    if (target == nullptr)
        return;

    attachedModule = target;
    lastAttachedModule = target;
    target->KaddComponentDestroyedListener (this);
    target->KaddModuleComponentListener (this);
}

void KControlBaseComponent::KunbindFromModule()
{
    kunbindModule();
}

void KControlBaseComponent::kunbindModule()
{
    if (parameterKind != kVendorParameter)
    {
        offlineReadOnly = false;
        KsendChangeNotification();
        return;
    }

    kleaveAttachedModule();
}

KCompilableComponent* KControlBaseComponent::KgetAttachedModule() const
{
    return dynamic_cast<KCompilableComponent*> (attachedModule.get());
}

KCompilableComponent* KControlBaseComponent::KgetLastAttachedModule() const
{
    return dynamic_cast<KCompilableComponent*> (lastAttachedModule.get());
}

// Asks for a fresh value through the first proxy only. What allows the read depends on the kind:
// the read flag for third-party parameters, a read message ID other than 0 for generic and Lua
// driver ones, and an online proxy for the rest.
void KControlBaseComponent::KrequestDSPRead()
{
    auto* first = proxies.empty() ? nullptr : proxies.front().Kget();
    if (first == nullptr)
        return;

    bool wanted = false;
    if (parameterKind == k3rdPartyParameter)
        wanted = ! parameterIDs.isEmpty() && thirdPartyID != nullptr && thirdPartyID->KgetReadEnable();
    else if (parameterKind == kGenericParameter || parameterKind == kLuaDriverParameter)
        wanted = genericID != nullptr && genericID->KgetReadMessageID() != 0;
    else
        wanted = first->KisOnline();

    if (wanted)
        first->KreadProxyDSPValueFromNetwork();
}

// The two pointers are checked separately because they can differ: after an unbind attachedModule
// is null while lastAttachedModule still names the old module.
void KControlBaseComponent::KcomponentDestroyed (KComponent* component)
{
    if (component == attachedModule.get())
        attachedModule = nullptr;
    if (component == lastAttachedModule.get())
        lastAttachedModule = nullptr;
}

// Handles a value change in offline mode. Without force, a key missing from parameterKeys is
// ignored; force skips this filter for the first read after attaching. Parameters that are not
// vendor ones have no value in a module and are set to 0.
void KControlBaseComponent::KcurrentValueUpdatedHandler (juce::uint32 key, bool force)
{
    if (onlineMode != controlBaseOfflineMode)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KControlBaseComponent::KcurrentValueUpdatedHandler: Received data update while NOT in offline mode!");
        return;
    }

    if (parameterKind != kVendorParameter)
    {
        KsetCurrentValue (0);
        return;
    }

    if (! force && parameterKeys.count (key) == 0)
        return;

    auto* primary = parameterIDs.getFirst();
    auto* module = KgetAttachedModule();
    juce::var value;
    // The value is looked up for the first identifier, even if the key belonged to another one. If
    // the module, its value list or the entry is missing, the current value stays and only a
    // warning is logged.
    if (primary != nullptr && module != nullptr && module->KgetCurrentValueList() != nullptr
        && module->KgetCurrentValueList()->KgetValue (primary->KgetParameterAddress(), value))
    {
        KsetCurrentValue (value);
        return;
    }

    KUtility::KwriteLog (K_LOG_WARNING, "KControlBaseComponent::KcurrentValueUpdatedHandler: Not able to obtain DSP value from module object");
}

// Bare append: it neither fills parameterKeys, refreshes the cache nor marks the control modified.
// KaddDSPParameterID does all three.
void KControlBaseComponent::KappendDSPParameterID (std::unique_ptr<KDSPParameterID> identifier)
{
    if (identifier != nullptr)
        parameterIDs.add (std::move (identifier));
}

// Takes ownership only on success. The identifier comes in as an rvalue reference and is moved
// from after the checks, so when the result is false the caller's pointer still owns it.
bool KControlBaseComponent::KaddDSPParameterID (std::unique_ptr<KDSPParameterID>&& identifier)
{
    if ((parameterKind != kVendorParameter && parameterKind != kGallentaParameter) || identifier == nullptr)
        return false;

    // The address must be read before the move, as identifier is null afterwards.
    parameterKeys.insert (identifier->KupdateParameterAddress());
    parameterIDs.add (std::move (identifier));
    KupdateDSPParameterCache();
    KsetModifiedAndNotifyParent (true);
    return true;
}

// Copies identifiers from another control, leaving the source unchanged. A control that already
// has some keeps its kind and skips parameters it holds; an empty one takes its kind from what it
// is offered. The result tells whether something was added. Merging with itself is refused, since
// the loop would walk the list it is extending.
bool KControlBaseComponent::KmergeDSPParameterIDs (const KControlBaseComponent& source)
{
    if (parameterKind == k3rdPartyParameter || &source == this)
        return false;

    // Fixed before the loop on purpose: the first copy makes the list non-empty, yet the remaining
    // identifiers must still be handled as a merge into an empty control.
    const bool hadIdentifiers = ! parameterIDs.isEmpty();
    int added = 0;

    for (const auto* offered : source.parameterIDs)
    {
        if (offered == nullptr)
            continue;

        std::unique_ptr<KDSPParameterID> copy;
        if (hadIdentifiers)
        {
            // Compares against the growing list, so a parameter offered twice by the source is
            // also added just once on this branch.
            const bool held = std::any_of (parameterIDs.begin(), parameterIDs.end(),
                                           [offered] (const KDSPParameterID* own) { return own != nullptr && own->KisSameParameter (offered); });
            if (held)
                continue;
            copy = kcreateParameterID (parameterKind);
        }
        else if (dynamic_cast<const KDSPKelvanParameterID*> (offered) != nullptr)
        {
            parameterKind = kVendorParameter;
            copy = std::make_unique<KDSPKelvanParameterID>();
        }
        else if (dynamic_cast<const KDSPGallentaParameterID*> (offered) != nullptr)
        {
            parameterKind = kGallentaParameter;
            copy = std::make_unique<KDSPGallentaParameterID>();
        }
        else if (const auto* generic = dynamic_cast<const KDSPGenericParameterID*> (offered))
        {
            // The protocol number separates the two kinds that share one identifier class. The
            // ranges meet without a gap: controlBaseEndGenericProtocol itself already counts as a
            // Lua driver protocol. A number outside both leaves the kind unchanged, but the
            // identifier is still copied.
            const auto protocol = generic->KgetProtocol();
            if (protocol >= controlBaseFirstGenericProtocol && protocol < controlBaseEndGenericProtocol)
                parameterKind = kGenericParameter;
            else if (protocol >= controlBaseEndGenericProtocol && protocol <= controlBaseLastLuaDriverProtocol)
                parameterKind = kLuaDriverParameter;
            copy = std::make_unique<KDSPGenericParameterID>();
        }

        // Reached with null when the kind has no identifier class, or when an empty control is
        // offered a type that none of the branches above accept.
        if (copy == nullptr)
            continue;

        copy->KcopyFrom (offered);
        parameterKeys.insert (copy->KupdateParameterAddress());
        parameterIDs.add (std::move (copy));
        ++added;
    }

    KupdateDSPParameterCache();
    KsetModifiedAndNotifyParent (true);
    return added > 0;
}

// subscribed changes only once a live KDSPKelvanProxy has been told. If there is none, it keeps
// its old value, and a later call with the same argument tries again.
void KControlBaseComponent::KsetDSPSubscription (bool on)
{
    if (! subscribable || onlineMode != controlBaseOnlineMode || on == subscribed)
        return;

    for (const auto& proxy : proxies)
    {
        if (auto* vendor = dynamic_cast<KDSPKelvanProxy*> (proxy.Kget()))
        {
            vendor->KsetSubscription (on);
            subscribed = on;
        }
    }
}

// Builds a default description and never overwrites one that is set. It applies to a single vendor
// parameter inside a project; with several identifiers no one name would fit.
void KControlBaseComponent::KupdateParameterDescription()
{
    if (description.isNotEmpty() || parameterKind != kVendorParameter || parameterIDs.size() != 1)
        return;

    auto* identifier = dynamic_cast<KDSPKelvanParameterID*> (parameterIDs.getFirst());
    auto* project = dynamic_cast<KProjectContainer*> (KgetProjectContainer());
    if (identifier == nullptr || project == nullptr)
        return;

    const auto name = project->KgetDSPParameterName (identifier->KgetDevicePermID(), identifier->KgetModuleID(),
                                                     identifier->KgetParameterNumber());
    const int channel = identifier->KgetChannel();
    const int aux = identifier->KgetAux();

    // Channel and aux are stored from zero and shown from one. Channel 0 with aux 3 gives "In 1
    // Out 4" before the name if useAux is set, and "Ch 1" otherwise. With no channel, aux 2 gives
    // "Band 3" on a per-output or per-frequency control.
    if (channel != controlBaseNoChannel)
    {
        if (useAux && aux != controlBaseNoChannel)
            description = "In " + juce::String (channel + 1) + " Out " + juce::String (aux + 1) + " " + name;
        else
            description = "Ch " + juce::String (channel + 1) + " " + name;
    }
    else if (aux != controlBaseNoChannel && (KisPerOutput() || KisPerFrequency()))
    {
        description = "Band " + juce::String (aux + 1) + " " + name;
    }
    else
    {
        description = name;
    }
}

// Leaves lastAttachedModule alone, which is what lets KbindToModule return to this module when it
// is called with null.
void KControlBaseComponent::kleaveAttachedModule()
{
    if (auto* module = KgetAttachedModule())
    {
        module->KremoveComponentDestroyedListener (this);
        module->KremoveModuleComponentListener (this);
    }

    attachedModule = nullptr;
}

// Returns null for an unknown kind, so callers have to check the result. Generic and Lua driver
// parameters share one class and differ only in parameterKind.
std::unique_ptr<KDSPParameterID> KControlBaseComponent::kcreateParameterID (int kind)
{
    switch (kind)
    {
        case kVendorParameter:    return std::make_unique<KDSPKelvanParameterID>();
        case k3rdPartyParameter:  return std::make_unique<KDSP3rdPartyParameterID>();
        case kGenericParameter:
        case kLuaDriverParameter: return std::make_unique<KDSPGenericParameterID>();
        case kGallentaParameter:  return std::make_unique<KDSPGallentaParameterID>();
        default:                  return nullptr;
    }
}

//==============================================================================
// Identifier maintenance

void KControlBaseComponent::KsetGallentaParameterHandle (const juce::String& handle)
{
    for (auto* identifier : parameterIDs)
        if (auto* gallenta = dynamic_cast<KDSPGallentaParameterID*> (identifier))
            gallenta->KsetHandle (handle);
}

// Turns the control into a Lua driver control, provided its first identifier is generic; otherwise
// it returns null and parameterKind stays unchanged. The returned pointer remains owned by
// parameterIDs.
KDSPGenericParameterID* KControlBaseComponent::KsetLuaDriverProtocol (juce::uint32 protocol)
{
    auto* generic = dynamic_cast<KDSPGenericParameterID*> (parameterIDs.getFirst());
    if (generic == nullptr)
        return nullptr;

    parameterKind = kLuaDriverParameter;
    generic->KsetProtocol (protocol);
    return generic;
}

void KControlBaseComponent::KsetPathParameterDevice (juce::uint16 permID, juce::uint64 deviceID)
{
    if (parameterKind != kVendorParameter)
        return;

    for (auto* identifier : parameterIDs)
    {
        // Only identifiers of this DSP type follow the new device. Those of other types on the
        // same control keep both their device IDs.
        if (auto* vendor = dynamic_cast<KDSPKelvanParameterID*> (identifier); vendor != nullptr && vendor->KgetDSPType() == controlBasePembraDSPType)
        {
            vendor->KsetDevicePermID (permID);
            vendor->KsetDevicePhysicalID (deviceID);
        }
    }
}

// Copies the control's range to its first identifier, checking each limit against the identifier's
// opposite one so that no step produces a minimum above the maximum.
void KControlBaseComponent::KsyncLuaDriverRange()
{
    auto* generic = dynamic_cast<KDSPGenericParameterID*> (parameterIDs.getFirst());
    if (parameterKind != kLuaDriverParameter || generic == nullptr)
        return;

    bool changed = false;
    // The maximum goes first so a range can move upwards. With 0 to 10 in the identifier and 20 to
    // 30 in the control, 30 is accepted against 0, then 20 against the new 30. Starting with the
    // minimum, 20 would be refused against the old 10.
    if (maximum != generic->KgetMaximum() && maximum >= generic->KgetMinimum())
    {
        generic->KsetMaximum (maximum);
        changed = true;
    }
    if (minimum != generic->KgetMinimum() && minimum <= generic->KgetMaximum())
    {
        generic->KsetMinimum (minimum);
        changed = true;
    }

    if (changed)
        KsetModifiedAndNotifyParent (true);
}

// Takes ownership of identifier when it returns true: the object is deleted on return, even if it
// was not in the list, and must not be used afterwards. When it returns false, nothing has been
// removed or deleted.
bool KControlBaseComponent::KremoveDSPParameterID (KDSPParameterID* identifier)
{
    if (parameterKind == k3rdPartyParameter || identifier == nullptr)
        return false;

    // Read while the identifier still exists, since its key is erased from parameterKeys further
    // down.
    const auto address = identifier->KupdateParameterAddress();
    if (thirdPartyID == identifier)
        thirdPartyID = nullptr;
    if (genericID == identifier)
        genericID = nullptr;

    // Every occurrence leaves the list without deletion; the identifier is deleted once.
    std::unique_ptr<KDSPParameterID> removed (identifier);
    while (parameterIDs.contains (identifier))
        parameterIDs.removeObject (identifier, false);
    parameterIDs.minimiseStorageOverheads();

    parameterKeys.erase (address);
    KsetModifiedAndNotifyParent (true);
    return true;
}

// Drops proxies, the module binding and the cached pointers before the identifiers they relate to.
// The remembered module goes too, so a later KbindToModule with null has nothing to return to. The
// parent is not notified; KremoveAllDSPParameterIDs adds that.
void KControlBaseComponent::KdeleteAllDSPParameterIDs()
{
    KreleaseAllDSPProxy();
    KunbindFromModule();
    lastAttachedModule = nullptr;
    thirdPartyID = nullptr;
    genericID = nullptr;
    parameterIDs.clear (true);
    parameterKeys.clear();
}

bool KControlBaseComponent::KremoveAllDSPParameterIDs()
{
    KdeleteAllDSPParameterIDs();
    // Also leaves all-devices mode, because an expansion without its device list would have
    // nothing to work on.
    toAllDevices = false;
    allDeviceIDs.clear();
    allDSPTypes.clear();
    KsetModifiedAndNotifyParent (true);
    return true;
}

// Compares the first identifiers only. A control without one counts as the same as whatever it is
// compared with, so true does not prove that both have a parameter.
bool KControlBaseComponent::KisSameDSPParameter (const KControlBaseComponent& other) const
{
    const auto* own = parameterIDs.getFirst();
    const auto* theirs = other.parameterIDs.getFirst();
    if (own == nullptr || theirs == nullptr)
        return true;

    return own->KisSameModuleParameter (theirs);
}

void KControlBaseComponent::KaddDefaultGenericParameter()
{
    // Set first because KsyncLuaDriverRange at the end returns at once for other kinds.
    parameterKind = kLuaDriverParameter;

    auto identifier = std::make_unique<KDSPGenericParameterID>();
    identifier->KsetDescription (controlBaseDefaultGenericName);
    identifier->KupdateParameterKey();
    parameterKeys.insert (identifier->KupdateParameterAddress());

    // The plain pointer is taken before ownership moves into the list; it stays valid because the
    // list then owns the object.
    auto* added = identifier.get();
    parameterIDs.add (std::move (identifier));
    kobtainDSPParameterCache (added);
    KsyncLuaDriverRange();
}

int KControlBaseComponent::KgetDSPType() const
{
    if (parameterKind == kVendorParameter)
        if (const auto* vendor = dynamic_cast<const KDSPKelvanParameterID*> (parameterIDs.getFirst()))
            return vendor->KgetDSPType();

    return controlBaseOtherDSPType;
}

// Gives the project of the attached module, and null unless a vendor control is offline and bound.
// The cast also yields null if the module's container is not a KProjectContainer.
KProjectContainer* KControlBaseComponent::KgetModuleProjectContainer() const
{
    auto* module = KgetAttachedModule();
    if (parameterKind != kVendorParameter || onlineMode != controlBaseOfflineMode || module == nullptr)
        return nullptr;

    return dynamic_cast<KProjectContainer*> (module->KgetProjectContainer());
}

//==============================================================================
// Proxies

void KControlBaseComponent::KreleaseAllDSPProxy()
{
    kreleaseProxies();
}

// Listeners are removed while the references are still held. Swapping with an empty vector then
// destroys the references and frees the storage as well.
void KControlBaseComponent::kreleaseProxies()
{
    // A proxy deleted before the control took its listener lists with it.
    for (const auto& held : proxies)
    {
        if (auto* proxy = held.Kget())
        {
            proxy->removeChangeListener (this);
            proxy->removeActionListener (this);
        }
    }

    // The references give the use counts back.
    std::vector<KDSPProxyReference>().swap (proxies);
}

// Leaves out references whose proxy is gone, so the result may be shorter than proxies and its
// indexes need not match parameterIDs.
juce::Array<KDSPProxy*> KControlBaseComponent::KgetDSPProxies() const
{
    juce::Array<KDSPProxy*> live;
    for (const auto& held : proxies)
        if (auto* proxy = held.Kget())
            live.add (proxy);
    return live;
}

bool KControlBaseComponent::kremapAllDSPProxy()
{
    return kremapProxies (false, 0, nullptr);
}

bool KControlBaseComponent::kremapAllDSPProxyToNewDevice (juce::uint64 deviceID, const KDeviceGenericParameterID* data)
{
    return kremapProxies (true, deviceID, data);
}

// Rebuilds the proxies from the identifiers, one each in list order. The control must already be
// in online mode. False means an identifier or proxy was missing; the proxies taken up to then
// stay held and enabled is not updated. An empty list is a success that leaves enabled as it was.
bool KControlBaseComponent::kremapProxies (bool toNewDevice, juce::uint64 deviceID, const KDeviceGenericParameterID* data)
{
    KreleaseAllDSPProxy();

    if (parameterIDs.isEmpty())
        return true;

    // Starting value for the combination below: false when one online device is enough, true when
    // all proxies have to be ready. With two of three proxies online, an all-devices control ends
    // up enabled and an ordinary one does not.
    bool state = ! toAllDevices;

    // Such a parameter has no current value to follow, so the control is disabled and holds no
    // proxies. This still counts as success.
    if (parameterDefinition != nullptr && parameterDefinition->KisNonCurrentValue())
    {
        enabled = false;
        ktellOnlineState (false);
        return true;
    }

    const char* const noParameter = toNewDevice ? "KControlBaseComponent::kremapAllDSPProxyToNewDevice: Cannot obtain DSP Parameter"
                                                : "KControlBaseComponent::kremapAllDSPProxy: Cannot obtain DSP Proxy";
    const char* const noProxy = toNewDevice ? "KControlBaseComponent::kremapAllDSPProxyToNewDevice: Cannot obtain DSP Proxy"
                                            : "KControlBaseComponent::kremapAllDSPProxy: Cannot obtain DSP Proxy";

    for (int i = 0; i < parameterIDs.size(); ++i)
    {
        auto* identifier = parameterIDs[i];
        if (identifier == nullptr)
        {
            KUtility::KwriteLog (K_LOG_ERROR, noParameter);
            return false;
        }

        if (toNewDevice)
        {
            if (auto* generic = dynamic_cast<KDSPGenericParameterID*> (identifier); generic != nullptr && data != nullptr)
                generic->KDeviceGenericParameterID::KcopyFrom (data);
            identifier->KsetDevicePhysicalID (deviceID);
            identifier->KupdateParameterKey();
        }

        auto held = KDSPProxyManager::KgetInstance()->KholdDSPProxy (toNewDevice ? deviceID : identifier->KgetDevicePhysicalID(), identifier);
        auto* proxy = held.Kget();
        if (proxy == nullptr)
        {
            KUtility::KwriteLog (K_LOG_ERROR, noProxy);
            return false;
        }

        proxy->addChangeListener (this);
        proxy->addActionListener (this);
        proxies.push_back (std::move (held));

        // Runs on each pass but always reports the first proxy. It may change enabled on the way;
        // the assignment after the loop has the last word.
        KrefreshFromDSPProxy();

        // For all devices being online is enough, while an ordinary control also needs a received
        // value from each proxy. With alwaysOnline the state simply stays true.
        if (toAllDevices)
            state = state || proxy->KisOnline();
        else if (! alwaysOnline)
            state = state && proxy->KisOnline() && proxy->KhasValueReceived();
    }

    enabled = state;
    ktellOnlineState (enabled && ! onlineDisable);
    return true;
}

void KControlBaseComponent::KrefreshFromDSPProxy()
{
    if (auto* first = proxies.empty() ? nullptr : proxies.front().Kget())
        changeListenerCallback (first);
}

// Derives enabled and the shown value from a proxy's change. Also called directly by
// KrefreshFromDSPProxy, so it must cope with a proxy that has not received a value yet.
void KControlBaseComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (onlineMode != controlBaseOnlineMode)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KControlBaseComponent::changeListenerCallback: Received DSP proxy update while NOT in online mode!");
        return;
    }

    auto* proxy = dynamic_cast<KDSPProxy*> (source);
    if (proxy == nullptr)
        return;

    const auto usable = [] (const KDSPProxy* candidate)
    {
        return candidate != nullptr && candidate->KisOnline() && candidate->KhasValueReceived();
    };

    bool state = alwaysOnline || usable (proxy);
    bool decided = false;

    if (toAllDevices)
    {
        // The sender's own state, and alwaysOnline with it, is discarded here. The scan stops at
        // the first online proxy, and its value is the one shown.
        state = false;
        for (const auto& held : proxies)
        {
            auto* candidate = held.Kget();
            proxy = candidate;
            if (candidate != nullptr && candidate->KisOnline())
            {
                state = true;
                break;
            }
        }
    }
    else if (! alwaysOnline && state)
    {
        // A usable sender cannot disable a control that is already enabled, so no scan is needed.
        // If the control is disabled, the other proxies must be checked as well: with three
        // proxies and the second lacking a value, state returns to false and nothing is announced.
        // An unusable sender skips this branch, as one is enough to disable.
        if (state == enabled)
            decided = true;
        else if (proxies.size() > 1)
        {
            for (const auto& held : proxies)
            {
                auto* candidate = held.Kget();
                proxy = candidate;
                if (! usable (candidate))
                {
                    state = false;
                    break;
                }
            }
        }
    }

    if (! decided && state != enabled)
    {
        // enabled keeps the state derived from the proxies, while onlineDisable masks only what is
        // announced. Announcing on changes alone avoids repeating the same state with each value
        // update.
        enabled = state;
        ktellOnlineState (state && ! onlineDisable);
    }

    // After a scan, proxy is the last one looked at and not necessarily the sender. It is null if
    // that reference has lost its proxy, and then the current value stays.
    if (proxy != nullptr)
        KsetCurrentValue (proxy->KgetCachedValueData());
}
