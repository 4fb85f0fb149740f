/*
 * Sets up, tears down, duplicates and serialises a control together with the DSP parameter
 * identifiers it owns. The identifier list, the set of packed addresses and the bound definition
 * or identifier view have to agree, so cloning and reading both refresh an identifier's key before
 * its address is stored, and let only the first identifier bind. Saving omits limits, flags and
 * the delay at their defaults and reading restores those defaults for missing attributes, so the
 * two sides must change together. A read takes the attributes first, because the kind and the
 * device list decide how the identifier children are handled, and fetches the proxies once the
 * list is complete.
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
#include "foundation/KCheckedAttributes.h"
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

// Life cycle, copies and the XML of a control.

using namespace KControlBaseRules;

// Members start from the initialisers in the class, where the raw value is 0 and the current value
// is void; KobjectInitialize replaces both with -1.
KControlBaseComponent::KControlBaseComponent() = default;

KControlBaseComponent::~KControlBaseComponent()
{
    // No change message from a control on its way out: only the module is left.
    kreleaseProxies();
    // The module must drop the control from its listener lists while the control is still whole,
    // or a later value change would call into a destroyed object.
    kleaveAttachedModule();
    lastAttachedModule = nullptr;
    // Both views are non-owning pointers to identifiers, so they are nulled before the list
    // deletes what they point to.
    thirdPartyID = nullptr;
    genericID = nullptr;
    parameterIDs.clear();
    parameterKeys.clear();
}

// Resets the kind, the mode and the value state only. The limits, the identifiers, the device
// lists and the channel-link context are not touched here.
void KControlBaseComponent::KobjectInitialize()
{
    parameterKind = kVendorParameter;
    onlineMode = controlBaseOnlineMode;
    enabled = true;
    subscribable = false;
    subscribed = false;
    alwaysSend = false;
    rawValue = -1;
    currentValue = -1;
    KDragableComponent::KobjectInitialize();
    // Follows the dragable part's initialisation so that this size is the one that stands and the
    // position passed back is the one that part left.
    KsetComponentSizeAndPosition (KgetX(), KgetY(), controlBaseDefaultWidth, controlBaseDefaultHeight);
    KaddOptionFlags (controlBaseOptionFlags);
}

void KControlBaseComponent::KobjectClone (KBaseObject* clone, bool flag)
{
    KDragableComponent::KobjectClone (clone, flag);

    // The dragable part is already copied at this point, so a clone of another class ends up with
    // that part and nothing of the control's own.
    auto* target = dynamic_cast<KControlBaseComponent*> (clone);
    if (target == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KControlBaseComponent::KobjectClone: Invalid object type!");
        return;
    }

    target->parameterKind = parameterKind;
    target->onlineDisable = onlineDisable;
    target->showUnit = showUnit;
    target->maximum = maximum;
    target->minimum = minimum;
    target->step = step;
    target->actionValue = actionValue;
    target->controlDescription = controlDescription;
    target->nonControllable = nonControllable;
    target->networkDelay = networkDelay;
    target->toAllDevices = toAllDevices;
    target->allDeviceIDs = allDeviceIDs;
    target->allDSPTypes = allDSPTypes;
    target->useAux = useAux;
    target->alwaysOnline = alwaysOnline;
    target->subscribable = subscribable;
    target->offlineReadOnly = offlineReadOnly;
    target->alwaysSend = alwaysSend;
    target->currentValue = currentValue;
    target->description = description;

    // The target may already own identifiers. Its views are dropped first because clearing the
    // owned list deletes the objects they could point to.
    target->thirdPartyID = nullptr;
    target->genericID = nullptr;
    target->parameterIDs.clear();
    target->parameterKeys.clear();

    for (const auto* source : parameterIDs)
    {
        if (source == nullptr)
            continue;

        // The source's kind picks the class of the copy, not the class of the source identifier
        // itself.
        auto copy = kcreateParameterID (parameterKind);
        if (copy == nullptr)
        {
            KUtility::KwriteLog (K_LOG_ERROR, "KControlBaseComponent::KobjectClone: Invalid Control Type");
            return;
        }

        copy->KcopyFrom (source);
        // The key is refreshed after the copy and before the address is taken, the same order as
        // in kaddLoadedParameterID. Two identifiers with equal addresses stay two list entries but
        // share one entry in the key set.
        copy->KupdateParameterKey();
        target->parameterKeys.insert (copy->KupdateParameterAddress());
        auto* added = target->parameterIDs.add (std::move (copy));
        // A size of 1 right after the add marks the first copy, even when null entries were
        // skipped before it. It is bound once the list owns it, so any view the binding keeps
        // points to an object that lives as long as the clone's list.
        if (target->parameterIDs.size() == 1)
            target->kobtainDSPParameterCache (added);
    }
}

//==============================================================================
bool KControlBaseComponent::KsaveXML (juce::OutputStream& stream, int a, int b, int c)
{
    // The dragable part goes on to write the attributes and close the start tag, so the element
    // name has to be in the stream before it is called.
    if (! (KUtility::KwriteStringToStream (stream, juce::String ("\n<") + KObjectXml::COMPONENT_ELEMENT)
           && KDragableComponent::KsaveXML (stream, a, b, c)))
        return false;

    // A control on every device of its list stands for one parameter: the reader expands it.
    const int written = toAllDevices ? juce::jmin (1, parameterIDs.size()) : parameterIDs.size();
    // With TO_ALL_DEVICES and five identifiers only the first is written, and an empty list writes
    // none. Null entries are passed over, while the first failed write ends the save.
    for (int i = 0; i < written; ++i)
        if (auto* identifier = parameterIDs[i]; identifier != nullptr && ! identifier->KwriteDSPParamXML (stream))
            return false;

    return ksaveControlChildElements (stream)
        && KUtility::KwriteStringToStream (stream, juce::String ("\n</") + KObjectXml::COMPONENT_ELEMENT + ">");
}

bool KControlBaseComponent::KsaveXMLAttribute (juce::OutputStream& stream, int b, int c)
{
    if (! KDragableComponent::KsaveXMLAttribute (stream, b, c))
        return false;

    // A null name means the kind has no flag of its own; the reader falls back to the vendor kind
    // when it finds no flag.
    if (const auto* kindName = controlBaseKindAttribute (parameterKind); kindName != nullptr
        && ! kwriteAttribute (stream, kindName, KObjectXml::TRUE_TEXT))
        return false;

    // Only the off state is written, since the reader takes a missing attribute as on.
    if (! showUnit && ! kwriteAttribute (stream, KPageXml::SHOW_UNIT, KPageXml::FALSE_TEXT))
        return false;

    // Each number is paired with the value that means unset, which must match the fallback in
    // KloadXMLAttribute. An action value of -1 or a maximum of 2147483647 therefore cannot be told
    // from one that was never set.
    const struct
    {
        const char* name;
        juce::int32 value;
        juce::int32 unset;
    } numbers[] = {
        { KPageXml::MAX, maximum, kUnsetMaximum },
        { KPageXml::MIN, minimum, kUnsetMinimum },
        { KPageXml::STEP, step, kUnsetStep },
        { KPageXml::VALUE, actionValue, kUnsetValue },
    };

    for (const auto& number : numbers)
        if (number.value != number.unset && ! kwriteAttribute (stream, number.name, juce::String (number.value)))
            return false;

    if (controlDescription.isNotEmpty() && ! kwriteAttribute (stream, KPageXml::CTRL_DESC, KUtility::KescapeXMLText (controlDescription)))
        return false;

    // A false flag is left out because the reader takes a missing one as false.
    const struct
    {
        const char* name;
        bool set;
    } flags[] = {
        { KPageXml::NON_CONTROLLABLE, nonControllable },
        { KPageXml::ONLINE_DISABLE, onlineDisable },
        { KPageXml::USE_AUX, useAux },
        { KPageXml::ALWAYS_ONLINE, alwaysOnline },
    };

    for (const auto& flag : flags)
        if (flag.set && ! kwriteAttribute (stream, flag.name, KObjectXml::TRUE_TEXT))
            return false;

    if (networkDelay != kNoNetworkDelay && ! kwriteAttribute (stream, KPageXml::NET_DELAY, juce::String (networkDelay)))
        return false;

    // The two lists are parallel: position i of one belongs to position i of the other. Devices 3
    // and 7 with types 1 and 2 become "3 7" and "1 2"; entries beyond the shorter list are not
    // saved.
    if (toAllDevices)
    {
        juce::StringArray devices, types;
        for (int i = 0; i < juce::jmin (allDeviceIDs.size(), allDSPTypes.size()); ++i)
        {
            devices.add (juce::String (allDeviceIDs[i]));
            types.add (juce::String (allDSPTypes[i]));
        }

        if (! (kwriteAttribute (stream, KPageXml::TO_ALL_DEVICES, KObjectXml::TRUE_TEXT)
               && kwriteAttribute (stream, KPageXml::ALL_DEVICE_ID, devices.joinIntoString (" "))
               && kwriteAttribute (stream, KPageXml::ALL_DSP_TYPE, types.joinIntoString (" "))))
            return false;
    }

    // A zero b ends the attributes here; any other value adds what a panel needs.
    return b == 0 || ksaveDeviceExportAttributes (stream);
}

// Kinds without such a definition count as success with nothing written, so the caller's save goes
// on.
bool KControlBaseComponent::ksaveDeviceExportAttributes (juce::OutputStream& stream)
{
    // Panels read the limits, unit and texts of the parameter from the control itself.
    if ((parameterKind != kVendorParameter && parameterKind != kGallentaParameter) || parameterDefinition == nullptr)
        return true;

    // The effective limits are used instead of the stored ones, so an unset maximum of 2147483647
    // over a definition that ends at 100 is exported as 100.
    const auto effectiveMaximum = KgetEffectiveMaximum();
    const auto effectiveMinimum = KgetEffectiveMinimum();
    const auto effectiveStep = KgetEffectiveStep();

    if (! (kwriteAttribute (stream, KDefinitionXmlNames::kAttributeRawMaximum, juce::String (effectiveMaximum))
           && kwriteAttribute (stream, KDefinitionXmlNames::kAttributeRawMinimum, juce::String (effectiveMinimum))
           && kwriteAttribute (stream, KDefinitionXmlNames::kAttributeRawStep, juce::String (effectiveStep))
           && kwriteAttribute (stream, KDefinitionXmlNames::kAttributeUnit, KUtility::KescapeXMLText (parameterDefinition->KgetUnit()))
           && kwriteAttribute (stream, KDefinitionXmlNames::kAttributePrecision, juce::String (parameterDefinition->KgetPrecision()))))
        return false;

    if (! parameterDefinition->KhasMapStrings())
        return true;

    // Written before the step is checked, so a panel can find this flag set and still get no
    // texts.
    if (! kwriteAttribute (stream, KDefinitionXmlNames::kAttributeMapStrings, KObjectXml::TRUE_TEXT))
        return false;

    // A step of 0 or less would never leave the range: the panel then gets no texts.
    if (effectiveStep <= 0)
    {
        KUtility::KwriteLogText (K_LOG_WARNING, "KControlBaseComponent->KsaveXMLAttribute: No value texts written for a step of " + juce::String (effectiveStep));
        return true;
    }

    // Counted in 64 bits so that a range reaching the largest int still ends.
    for (juce::int64 v = effectiveMinimum; v <= effectiveMaximum; v += effectiveStep)
    {
        // The cast loses nothing, as v lies between two int limits inside the loop. A range of 0
        // to 10 in steps of 4 visits 0, 4 and 8, so a maximum off the grid gets no text.
        const auto raw = (juce::int32) v;
        // The temporary string that holds the attribute name lives until the whole condition is
        // evaluated. Keeping its raw pointer in a variable beforehand would leave it dangling.
        if (! kwriteAttribute (stream, (juce::String (KDefinitionXmlNames::kAttributeMapStringPrefix) + juce::String (raw)).toRawUTF8(),
                               KUtility::KescapeXMLText (KgetDSPValueText (raw))))
            return false;
    }

    return true;
}

bool KControlBaseComponent::KloadXMLAttribute (const juce::XmlElement& element)
{
    if (! KDragableComponent::KloadXMLAttribute (element))
        return false;

    // The first flag found wins, in this order, and either third-party spelling counts. The kind
    // has to be settled before an identifier is bound further down, because binding depends on it.
    if (kreadBoolAttribute (element, KPageXml::THIRD_PARTY) || kreadBoolAttribute (element, KPageXml::OLD_THIRD_PARTY))
        parameterKind = k3rdPartyParameter;
    else if (kreadBoolAttribute (element, KPageXml::GENERIC))
        parameterKind = kGenericParameter;
    else if (kreadBoolAttribute (element, KPageXml::LUA_DRIVER))
        parameterKind = kLuaDriverParameter;
    else if (kreadBoolAttribute (element, KPageXml::GALLENTA))
        parameterKind = kGallentaParameter;
    else
        parameterKind = kVendorParameter;

    showUnit = element.getStringAttribute (KPageXml::SHOW_UNIT) != KPageXml::FALSE_TEXT;
    // The fallbacks are the same unset constants that KsaveXMLAttribute compares against.
    maximum = kreadLeadingInteger (element, KPageXml::MAX, kUnsetMaximum);
    minimum = kreadLeadingInteger (element, KPageXml::MIN, kUnsetMinimum);
    step = kreadLeadingInteger (element, KPageXml::STEP, kUnsetStep);
    actionValue = kreadLeadingInteger (element, KPageXml::VALUE, kUnsetValue);
    networkDelay = kreadLeadingInteger (element, KPageXml::NET_DELAY, kNoNetworkDelay);
    controlDescription = KUtility::KreadLineTextAttribute (element, KPageXml::CTRL_DESC);
    nonControllable = kreadBoolAttribute (element, KPageXml::NON_CONTROLLABLE);
    onlineDisable = kreadBoolAttribute (element, KPageXml::ONLINE_DISABLE);
    useAux = kreadBoolAttribute (element, KPageXml::USE_AUX);
    alwaysOnline = kreadBoolAttribute (element, KPageXml::ALWAYS_ONLINE);
    toAllDevices = kreadBoolAttribute (element, KPageXml::TO_ALL_DEVICES);

    if (toAllDevices)
    {
        // Every separator ends a piece, so two in a row give an empty piece, which reads 0.
        const auto pieces = [&element] (const char* name)
        {
            // The empty third argument turns off quote handling. "5  7" with two blanks splits
            // into "5", "" and "7", which read as 5, 0 and 7, so positions still count when the
            // lists are paired.
            juce::StringArray result;
            result.addTokens (element.getStringAttribute (name), " \t\r\n", {});
            return result;
        };

        const auto devices = pieces (KPageXml::ALL_DEVICE_ID);
        const auto types = pieces (KPageXml::ALL_DSP_TYPE);
        // Pairs by position and stops at the shorter list, which keeps the two arrays in step.
        for (int i = 0; i < juce::jmin (devices.size(), types.size()); ++i)
        {
            allDeviceIDs.add (KUtility::KparseLeadingInteger64 (devices[i]));
            allDSPTypes.add (KUtility::KparseLeadingInteger (types[i]));
        }
    }

    // Older files kept the vendor identifier's attributes on the control's own element.
    if (element.getStringAttribute (KDSPXml::kLongModuleName).isNotEmpty())
    {
        auto identifier = std::make_unique<KDSPKelvanParameterID>();
        if (! identifier->KloadDSPParamXMLAttribute (element))
        {
            KUtility::KwriteLog (K_LOG_ERROR, "KControlBaseComponent->KloadXMLAttribute: Error loading old version parameter ID from XML. XML read aborted!");
            return false;
        }

        // Binding uses the raw pointer before ownership moves on; the move into the list does not
        // change the object's address.
        kbindFirstLoadedParameterID (identifier.get());
        kaddLoadedParameterID (std::move (identifier));
    }

    return true;
}

bool KControlBaseComponent::KloadXML (const juce::XmlElement& element)
{
    // Cleared before the dragable part's read, since that read also covers the attributes, where
    // an older file's identifier may already bind the definition.
    loadBoundDefinition = false;
    if (! KDragableComponent::KloadXML (element))
        return false;

    // Each call collects one tag, so the list is ordered by tag and not by place in the file: a
    // vendor child after a generic one still comes first and becomes the primary identifier. Both
    // third-party tags make the same class. The chain stops at the first failure, and then no
    // proxies are fetched.
    return kloadParameterIDChildren (element, KDSPXml::kDSPControl, [] { return std::make_unique<KDSPKelvanParameterID>(); },
                                     "KControlBaseComponent->KloadXML: Error loading parameter ID from XML. XML read aborted!")
        && kloadParameterIDChildren (element, KDSPXml::kThirdPartyControl, [] { return std::make_unique<KDSP3rdPartyParameterID>(); },
                                     "KControlBaseComponent->KloadXML: Error loading 3rd party parameter ID from XML. XML read aborted!")
        && kloadParameterIDChildren (element, KCTLXml::OLD_THIRD_PARTY_CONTROL, [] { return std::make_unique<KDSP3rdPartyParameterID>(); },
                                     "KControlBaseComponent->KloadXML: Error loading 3rd party parameter ID from XML. XML read aborted!")
        && kloadParameterIDChildren (element, KDSPXml::kGenericControl, [] { return std::make_unique<KDSPGenericParameterID>(); },
                                     "KControlBaseComponent->KloadXML: Error loading generic parameter ID from XML. XML read aborted!")
        && kloadParameterIDChildren (element, KDSPXml::kGallentaControl, [] { return std::make_unique<KDSPGallentaParameterID>(); },
                                     "KControlBaseComponent->KloadXML: Error loading gallenta parameter ID from XML. XML read aborted!")
        && kloadControlChildElements (element)
        && kremapAllDSPProxy();
}

juce::int32 KControlBaseComponent::kreadLeadingInteger (const juce::XmlElement& element, const char* name, juce::int32 absent)
{
    // Absence is tested separately from content: MAX="" gives 0, whereas no MAX at all gives the
    // fallback.
    return element.hasAttribute (name) ? KUtility::KparseLeadingInteger (element.getStringAttribute (name)) : absent;
}

// An override that writes elements here needs a matching kloadControlChildElements. Returning
// false makes the whole save fail and leaves the end tag unwritten.
bool KControlBaseComponent::ksaveControlChildElements (juce::OutputStream&)
{
    return true;
}

// Called when the identifiers are in the list but before the proxies are fetched; returning false
// abandons the read.
bool KControlBaseComponent::kloadControlChildElements (const juce::XmlElement&)
{
    return true;
}

bool KControlBaseComponent::kloadParameterIDChildren (const juce::XmlElement& element, const char* tagName,
                                                      const std::function<std::unique_ptr<KDSPParameterID>()>& make, const char* failure)
{
    // Visits direct children with this tag only, in file order.
    for (auto* child : element.getChildWithTagNameIterator (tagName))
    {
        auto identifier = make();
        // On failure the unread identifier is deleted with its unique_ptr and never enters the
        // list.
        if (! identifier->KloadDSPParamXML (*child))
        {
            KUtility::KwriteLog (K_LOG_ERROR, failure);
            return false;
        }

        // The test is on the object's class, not on the control's kind, so a generic child is
        // completed even under a control of another kind.
        if (auto* generic = dynamic_cast<KDSPGenericParameterID*> (identifier.get()))
        {
            // One without a description of its own is known by the control's.
            if (generic->KgetDescription().isEmpty())
                generic->KsetDescription (controlDescription);

            // The end of the range is exclusive: 3999999 still attaches a mapping, 4000000 does
            // not.
            if (generic->KgetProtocol() >= controlBaseFirstGenericProtocol && generic->KgetProtocol() < controlBaseEndGenericProtocol)
                generic->KattachProtocolMapping();
        }

        // Comes after the generic identifier has its description and mapping, so the control binds
        // a completed one.
        kbindFirstLoadedParameterID (identifier.get());

        // The one vendor parameter of a control on every device of its list stands for all.
        if (juce::String (tagName) == KDSPXml::kDSPControl && toAllDevices && ! allDeviceIDs.isEmpty())
        {
            // The identifier serves only as a template: the list receives copies, and the template
            // is deleted at the end of this pass. This undoes the shortening in KsaveXML, so one
            // saved element with three listed devices becomes three identifiers again.
            KexpandToAllDevices (identifier.get());
            continue;
        }

        kaddLoadedParameterID (std::move (identifier));
    }

    return true;
}

void KControlBaseComponent::kbindFirstLoadedParameterID (KDSPParameterID* identifier)
{
    // Only the first identifier of a read names the parameter the control shows.
    if (loadBoundDefinition)
        return;
    // Set before binding and whatever its outcome, so a first identifier that yields no definition
    // is not replaced by a later one.
    loadBoundDefinition = true;
    kobtainDSPParameterCache (identifier);
}

void KControlBaseComponent::kaddLoadedParameterID (std::unique_ptr<KDSPParameterID> identifier)
{
    identifier->KupdateParameterKey();
    // The address has to be taken before the next statement, because the move leaves the pointer
    // empty.
    parameterKeys.insert (identifier->KupdateParameterAddress());
    parameterIDs.add (std::move (identifier));
}
