#include "pages/KControlBaseComponent.h"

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

namespace
{
    bool controlBaseSameValue (const juce::var& a, const juce::var& b)
    {
        const auto* first = a.getBinaryData();
        const auto* second = b.getBinaryData();
        return first != nullptr && second != nullptr ? KUtility::KsameBytes (*first, *second) : a == b;
    }

    // Permanent IDs that stand for the project's controller and scheduler device.
    constexpr juce::uint16 controlBaseControllerPermID = 0xFFFE;
    constexpr juce::uint16 controlBaseSchedulerPermID = 0xFFFF;

    constexpr int controlBaseOfflineMode = 0;
    constexpr int controlBaseOnlineMode = 1;

    // The project's controller and scheduler lookups.
    constexpr int controlBaseControllerMode = 1;
    constexpr int controlBaseSchedulerMode = 0;

    // A 3rd-party identifier's value format that writes decimals.
    constexpr int controlBaseDecimalValueFormat = 1;

    // A new control's size, and the option bits every control carries.
    constexpr int controlBaseDefaultWidth = 60;
    constexpr int controlBaseDefaultHeight = 40;
    constexpr juce::uint32 controlBaseOptionFlags = 0xD8;

    // The module type of the parameters that controls subscribe.
    constexpr juce::uint8 controlBaseSubscribableModuleType = 1;

    /** 10^decimals for 1 to 4 decimals; 1 (no scaling) for any other count. */
    juce::int64 controlBaseDecimalFactor (int decimals)
    {
        switch (decimals)
        {
            case 1: return 10;
            case 2: return 100;
            case 3: return 1000;
            case 4: return 10000;
            default: return 1;
        }
    }

    juce::int32 controlBaseClampToInt32 (__int128 value)
    {
        return (juce::int32) juce::jlimit<__int128> (std::numeric_limits<juce::int32>::min(), std::numeric_limits<juce::int32>::max(), value);
    }

    /** (value - fromLow) x (toHigh - toLow) / (fromHigh - fromLow) + toLow with exact
        differences: unset limits span the whole 32-bit range, so neither the differences nor
        their product fit the width of the values. The caller checks that fromHigh differs
        from fromLow. */
    juce::int64 controlBaseMapRange (juce::int64 value, juce::int64 fromLow, juce::int64 fromHigh, juce::int64 toLow, juce::int64 toHigh)
    {
        const auto mapped = (__int128) (value - fromLow) * (toHigh - toLow) / (fromHigh - fromLow) + toLow;
        return controlBaseClampToInt32 (mapped);
    }

    // How a linked channel's entry is found in a block of each type: by channel alone, by
    // channel and parameter number, by channel, band (the aux byte) and parameter number; the
    // meters, the mixer and any type above 15 mirror nothing.
    enum ControlBaseLinkLookup
    {
        controlBaseLinkNone,
        controlBaseLinkChannel,
        controlBaseLinkCode,
        controlBaseLinkBand
    };

    template <typename Block>
    KDSPData* controlBaseLinkEntry (KParameterBase* block, ControlBaseLinkLookup lookup, juce::uint8 channel, juce::uint8 band, int code)
    {
        const auto* typed = dynamic_cast<const Block*> (block);
        if (typed == nullptr)
            return nullptr;

        if constexpr (std::is_same_v<Block, KParameterGain> || std::is_same_v<Block, KParameterMute> || std::is_same_v<Block, KParameterPolarity>)
            return lookup == controlBaseLinkChannel ? typed->KgetDSPData (channel) : nullptr;
        else if constexpr (std::is_same_v<Block, KParameterPEQ> || std::is_same_v<Block, KParameterDymeq>)
            return lookup == controlBaseLinkBand ? typed->KgetDSPData (channel, band, code) : nullptr;
        else
            return lookup == controlBaseLinkCode ? typed->KgetDSPData (channel, code) : nullptr;
    }

    struct ControlBaseLinkRow
    {
        ControlBaseLinkLookup lookup;
        KDSPData* (*entry) (KParameterBase*, ControlBaseLinkLookup, juce::uint8, juce::uint8, int);
    };

    // One row per block type 0 to 15: the block class a linked channel is mirrored through.
    const ControlBaseLinkRow controlBaseLinkTable[] = {
        { controlBaseLinkChannel, controlBaseLinkEntry<KParameterGain> },          // 0 gain
        { controlBaseLinkChannel, controlBaseLinkEntry<KParameterMute> },          // 1 mute
        { controlBaseLinkChannel, controlBaseLinkEntry<KParameterPolarity> },      // 2 polarity
        { controlBaseLinkCode, controlBaseLinkEntry<KParameterDelay> },            // 3 delay
        { controlBaseLinkCode, controlBaseLinkEntry<KParameterHLShelf> },          // 4 low shelf
        { controlBaseLinkCode, controlBaseLinkEntry<KParameterHLShelf> },          // 5 high shelf
        { controlBaseLinkBand, controlBaseLinkEntry<KParameterPEQ> },              // 6 EQ
        { controlBaseLinkCode, controlBaseLinkEntry<KParameterHLPF> },             // 7 high-pass
        { controlBaseLinkCode, controlBaseLinkEntry<KParameterHLPF> },             // 8 low-pass
        { controlBaseLinkCode, controlBaseLinkEntry<KParameterComperssor> },       // 9 compressor
        { controlBaseLinkNone, nullptr },                                          // 10 meter
        { controlBaseLinkNone, nullptr },                                          // 11 mixer
        { controlBaseLinkCode, controlBaseLinkEntry<KParameterFIR> },              // 12 FIR
        { controlBaseLinkBand, controlBaseLinkEntry<KParameterDymeq> },            // 13 dynamic EQ
        { controlBaseLinkCode, controlBaseLinkEntry<KParameterLimiter> },          // 14 limiter
        { controlBaseLinkCode, controlBaseLinkEntry<KParameterAllPassSecond> },    // 15 all-pass
    };

    // The object IDs of generic-protocol definitions, whose value tables controls take, and
    // of Lua drivers, which follow them.
    constexpr juce::uint32 controlBaseFirstGenericProtocol = 2000000;
    constexpr juce::uint32 controlBaseEndGenericProtocol = 4000000;
    constexpr juce::uint32 controlBaseLastLuaDriverProtocol = 5999999;

    // The channel or aux byte of an identifier that has none.
    constexpr int controlBaseNoChannel = 0xFF;

    // The DSP type of every control that is not bound to a vendor parameter (third path).
    constexpr int controlBaseOtherDSPType = 2;

    // The name of the parameter that a generic control made without one is given.
    constexpr const char* controlBaseDefaultGenericName = "Default";

    // The localised "Unknown" of a parameter that cannot be described.
    constexpr int controlBaseUnknownTextRow = 60;

    // The processor module's names on the maker's own processors (DSP type 1) and on others.
    constexpr int controlBasePembraDSPType = 1;
    constexpr const char* controlBaseCPUModule = "CPU____0";
    constexpr const char* controlBasePembraCPUModule = "PEMCPU_0";

    /** The attribute flag of kinds 2 to 5; null for the vendor kind, which has none. */
    const char* controlBaseKindAttribute (int kind)
    {
        switch (kind)
        {
            case KControlBaseComponent::k3rdPartyParameter:  return KPageXml::THIRD_PARTY;
            case KControlBaseComponent::kGenericParameter:   return KPageXml::GENERIC;
            case KControlBaseComponent::kLuaDriverParameter: return KPageXml::LUA_DRIVER;
            case KControlBaseComponent::kGallentaParameter:  return KPageXml::GALLENTA;
            default:                                         return nullptr;
        }
    }
}

KControlBaseComponent::KControlBaseComponent() = default;

KControlBaseComponent::~KControlBaseComponent()
{
    // No change message from a control on its way out: only the module is left.
    kreleaseProxies();
    kleaveAttachedModule();
    lastAttachedModule = nullptr;
    thirdPartyID = nullptr;
    genericID = nullptr;
    parameterIDs.clear();
    parameterKeys.clear();
}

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
    KsetComponentSizeAndPosition (KgetX(), KgetY(), controlBaseDefaultWidth, controlBaseDefaultHeight);
    KaddOptionFlags (controlBaseOptionFlags);
}

void KControlBaseComponent::KobjectClone (KBaseObject* clone, bool flag)
{
    KDragableComponent::KobjectClone (clone, flag);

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

    target->thirdPartyID = nullptr;
    target->genericID = nullptr;
    target->parameterIDs.clear();
    target->parameterKeys.clear();

    for (const auto* source : parameterIDs)
    {
        if (source == nullptr)
            continue;

        auto copy = kcreateParameterID (parameterKind);
        if (copy == nullptr)
        {
            KUtility::KwriteLog (K_LOG_ERROR, "KControlBaseComponent::KobjectClone: Invalid Control Type");
            return;
        }

        copy->KcopyFrom (source);
        copy->KupdateParameterKey();
        target->parameterKeys.insert (copy->KupdateParameterAddress());
        auto* added = target->parameterIDs.add (std::move (copy));
        if (target->parameterIDs.size() == 1)
            target->kobtainDSPParameterCache (added);
    }
}

//==============================================================================
bool KControlBaseComponent::KsaveXML (juce::OutputStream& stream, int a, int b, int c)
{
    if (! (KUtility::KwriteStringToStream (stream, juce::String ("\n<") + KObjectXml::COMPONENT_ELEMENT)
           && KDragableComponent::KsaveXML (stream, a, b, c)))
        return false;

    // A control on every device of its list stands for one parameter: the reader expands it.
    const int written = toAllDevices ? juce::jmin (1, parameterIDs.size()) : parameterIDs.size();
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

    if (const auto* kindName = controlBaseKindAttribute (parameterKind); kindName != nullptr
        && ! kwriteAttribute (stream, kindName, KObjectXml::TRUE_TEXT))
        return false;

    if (! showUnit && ! kwriteAttribute (stream, KPageXml::SHOW_UNIT, KPageXml::FALSE_TEXT))
        return false;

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

    return b == 0 || ksaveDeviceExportAttributes (stream);
}

bool KControlBaseComponent::ksaveDeviceExportAttributes (juce::OutputStream& stream)
{
    // Panels read the limits, unit and texts of the parameter from the control itself.
    if ((parameterKind != kVendorParameter && parameterKind != kGallentaParameter) || parameterDefinition == nullptr)
        return true;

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
        const auto raw = (juce::int32) v;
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
    maximum = kreadLeadingInteger (element, KPageXml::MAX, kUnsetMaximum);
    minimum = kreadLeadingInteger (element, KPageXml::MIN, kUnsetMinimum);
    step = kreadLeadingInteger (element, KPageXml::STEP, kUnsetStep);
    actionValue = kreadLeadingInteger (element, KPageXml::VALUE, kUnsetValue);
    networkDelay = kreadLeadingInteger (element, KPageXml::NET_DELAY, kNoNetworkDelay);
    controlDescription = element.getStringAttribute (KPageXml::CTRL_DESC);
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
            juce::StringArray result;
            result.addTokens (element.getStringAttribute (name), " \t\r\n", {});
            return result;
        };

        const auto devices = pieces (KPageXml::ALL_DEVICE_ID);
        const auto types = pieces (KPageXml::ALL_DSP_TYPE);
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

        kbindFirstLoadedParameterID (identifier.get());
        kaddLoadedParameterID (std::move (identifier));
    }

    return true;
}

bool KControlBaseComponent::KloadXML (const juce::XmlElement& element)
{
    loadBoundDefinition = false;
    if (! KDragableComponent::KloadXML (element))
        return false;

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

//==============================================================================
namespace
{
    // Inspector property numbers the control base offers and applies.
    constexpr int controlPropertyDeviceName = 13;
    constexpr int controlPropertyModuleName = 14;
    constexpr int controlPropertyParameter = 15;
    constexpr int controlPropertyModuleType = 16;
    constexpr int controlPropertyChannel = 17;
    constexpr int controlPropertyAux = 18;
    constexpr int controlPropertyControlList = 19;
    constexpr int controlPropertyMaximum = 23;
    constexpr int controlPropertyMinimum = 24;
    constexpr int controlPropertyStep = 25;
    constexpr int controlPropertyShowUnit = 95;
    constexpr int controlPropertyThirdPartyDescription = 138;
    constexpr int controlPropertyDeviceIP = 139;
    constexpr int controlPropertyPort = 140;
    constexpr int controlPropertyProtocol = 141;
    constexpr int controlPropertyKeepConnected = 142;
    constexpr int controlPropertyPeriodicRead = 143;
    constexpr int controlPropertyDecimals = 144;
    constexpr int controlPropertyDisplayUnit = 145;
    constexpr int controlPropertyNetworkDelay = 160;
    constexpr int controlPropertyNonControllable = 161;
    constexpr int controlPropertyDescription = 163;
    constexpr int controlPropertyLuaObjectName = 202;

    // Rows of the dialog-message table.
    constexpr int controlMessageInvalidIP = 53;
    constexpr int controlMessageRemoveRefused = 63;
    constexpr int controlMessageInvalidPort = 143;
    constexpr int controlMessageMaximumBelowMinimum = 145;
    constexpr int controlMessageMinimumAboveMaximum = 146;

    constexpr int controlMaximumDecimals = 4;
    constexpr int controlMaximumPort = 65535;
}

bool KControlBaseComponent::KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag)
{
    if (! KDragableComponent::KgetPropertyData (list, editFlag, editableFlag))
        return false;

    const bool usualReadOnly = ! (editFlag && editableFlag && KisEditable());
    const bool rangeReadOnly = ! (editFlag && editableFlag);
    const bool superUser = KUtility::KgetSystemSettings().superUser;
    auto* first = parameterIDs.getFirst();

    if (parameterKind == k3rdPartyParameter)
    {
        if (auto* thirdParty = dynamic_cast<KDSP3rdPartyParameterID*> (first))
        {
            list.KsetProperty (controlPropertyDecimals, usualReadOnly, thirdParty->KgetDecimal() + 1);
            list.KsetProperty (controlPropertyDisplayUnit, usualReadOnly, thirdParty->KgetUnit());
            list.KsetProperty (controlPropertyThirdPartyDescription, usualReadOnly, thirdParty->KgetDescription());
            list.KsetProperty (controlPropertyDeviceIP, usualReadOnly, thirdParty->KgetIP());
            list.KsetProperty (controlPropertyPort, usualReadOnly, thirdParty->KgetPort());
            list.KsetProperty (controlPropertyProtocol, usualReadOnly, thirdParty->KgetTransport() + 1);
            if (thirdParty->KgetTransport() == 0)
                list.KsetProperty (controlPropertyKeepConnected, usualReadOnly, thirdParty->KgetKeepConnected());
            list.KsetProperty (controlPropertyPeriodicRead, usualReadOnly, thirdParty->KgetPeriodicRead());
        }
    }
    else if (parameterKind == kGenericParameter || parameterKind == kLuaDriverParameter)
    {
        kofferGenericProperties (list, usualReadOnly, superUser);
    }
    else if (parameterKind == kVendorParameter)
    {
        kofferVendorProperties (list);
    }

    list.KsetProperty (controlPropertyShowUnit, rangeReadOnly, showUnit);
    list.KsetProperty (controlPropertyMaximum, rangeReadOnly, KgetDSPValueText (KgetEffectiveMaximum()));
    list.KsetProperty (controlPropertyMinimum, rangeReadOnly, KgetDSPValueText (KgetEffectiveMinimum()));
    list.KsetProperty (controlPropertyStep, rangeReadOnly, KgetDSPValueText (KgetEffectiveStep()));
    return true;
}

void KControlBaseComponent::kofferGenericProperties (KObjectPropertyList& list, bool usualReadOnly, bool superUser)
{
    auto* generic = dynamic_cast<KDSPGenericParameterID*> (parameterIDs.getFirst());
    auto* project = dynamic_cast<KProjectContainer*> (KgetProjectContainer());
    if (generic == nullptr)
        return;

    const bool luaDriver = parameterKind == kLuaDriverParameter;
    const bool superUserReadOnly = ! superUser;

    // A generic control's device settings are only edited inside a project.
    if (! luaDriver && project == nullptr)
        return;

    if (parameterIDs.size() > 1)
    {
        if (luaDriver && project == nullptr)
            return;
        const bool readOnly = luaDriver ? usualReadOnly : superUserReadOnly;
        list.KsetProperty (controlPropertyDecimals, readOnly, generic->KgetDecimal() + 1);
        list.KsetProperty (controlPropertyDisplayUnit, readOnly, generic->KgetUnit());
        list.KsetProperty (controlPropertyControlList, false, kgetControlListEntries (project));
        return;
    }

    const auto deviceName = [&] { return kgetProjectDeviceName (project, generic->KgetDevicePermID()); };

    if (! luaDriver)
    {
        list.KsetProperty (controlPropertyDecimals, superUserReadOnly, generic->KgetDecimal() + 1);
        list.KsetProperty (controlPropertyDisplayUnit, superUserReadOnly, generic->KgetUnit());
        list.KsetProperty (controlPropertyDeviceName, true, deviceName());
        list.KsetProperty (controlPropertyDescription, superUserReadOnly, controlDescription);
        if (superUser)
        {
            list.KsetProperty (controlPropertyDeviceIP, usualReadOnly, generic->KgetIPText());
            list.KsetProperty (controlPropertyPeriodicRead, usualReadOnly, generic->KisPeriodicRead());
            list.KsetProperty (controlPropertyNetworkDelay, usualReadOnly, networkDelay);
            list.KsetProperty (controlPropertyNonControllable, usualReadOnly, nonControllable);
        }
        return;
    }

    juce::String objectName;
    if (! generic->KgetFieldString (0, objectName))
        objectName = "Unknown object name";

    list.KsetProperty (controlPropertyDecimals, usualReadOnly, generic->KgetDecimal() + 1);
    list.KsetProperty (controlPropertyDisplayUnit, usualReadOnly, generic->KgetUnit());
    list.KsetProperty (controlPropertyDescription, usualReadOnly, controlDescription);
    list.KsetProperty (controlPropertyNonControllable, usualReadOnly, nonControllable);
    list.KsetProperty (controlPropertyLuaObjectName, usualReadOnly, objectName);
    if (project != nullptr)
        list.KsetProperty (controlPropertyDeviceName, true, deviceName());
}

void KControlBaseComponent::kofferVendorProperties (KObjectPropertyList& list)
{
    auto* project = dynamic_cast<KProjectContainer*> (KgetProjectContainer());
    const auto* vendor = dynamic_cast<const KDSPKelvanParameterID*> (parameterIDs.getFirst());
    if (project == nullptr || vendor == nullptr)
        return;

    const auto device = vendor->KgetDevicePermID();
    const auto module = vendor->KgetModuleID();
    const auto parameter = vendor->KgetParameterNumber();
    list.KsetProperty (controlPropertyModuleType, true, (int) vendor->KgetModuleType());
    list.KsetProperty (controlPropertyParameter, true,
                       project->KgetDSPParameterName (device, module, parameter) + " (" + juce::String (parameter) + ")");

    // A preset button stands for one parameter; other controls may drive several.
    if (dynamic_cast<const KControlPresetButtonComponent*> (this) != nullptr)
    {
        list.KsetProperty (controlPropertyDeviceName, true, kgetProjectDeviceName (project, device));
        list.KsetProperty (controlPropertyModuleName, true, project->KgetDSPModuleName (device, module) + " (" + juce::String (module) + ")");
        list.KsetProperty (controlPropertyChannel, true, (int) vendor->KgetChannel() + 1);
        list.KsetProperty (controlPropertyAux, true, (int) vendor->KgetAux() + 1);
        return;
    }

    list.KsetProperty (controlPropertyControlList, false, kgetControlListEntries (project));
}

juce::String KControlBaseComponent::kgetProjectDeviceName (KProjectContainer* project, juce::uint16 permID)
{
    return project != nullptr && permID != 0 ? project->KgetChildNameByID (permID) : juce::String();
}

juce::var KControlBaseComponent::kgetControlListEntries (KProjectContainer* project) const
{
    juce::StringArray entries;
    for (const auto* identifier : parameterIDs)
    {
        if (parameterKind == kVendorParameter)
        {
            if (const auto* vendor = dynamic_cast<const KDSPKelvanParameterID*> (identifier))
            {
                const auto device = vendor->KgetDevicePermID();
                const auto module = vendor->KgetModuleID();
                entries.add (kgetProjectDeviceName (project, device) + "\n  "
                             + (project != nullptr ? project->KgetDSPModuleName (device, module) : juce::String()) + " ("
                             + juce::String (module) + "): Ch " + juce::String ((int) vendor->KgetChannel() + 1) + " Aux "
                             + juce::String ((int) vendor->KgetAux() + 1));
            }
        }
        else if (const auto* generic = dynamic_cast<const KDSPGenericParameterID*> (identifier))
        {
            entries.add (kgetProjectDeviceName (project, generic->KgetDevicePermID()) + "\n  " + generic->KgetDescription());
        }
    }

    return entries;
}

bool KControlBaseComponent::KsetPropertyData (int propertyNumber, const juce::var& value)
{
    if (KDragableComponent::KsetPropertyData (propertyNumber, value))
        return true;

    // The identifier rows edit the first identifier, when it is of the class its kind names.
    auto* generic = (parameterKind == kGenericParameter || parameterKind == kLuaDriverParameter)
                        ? dynamic_cast<KDSPGenericParameterID*> (parameterIDs.getFirst())
                        : nullptr;
    auto* thirdParty = parameterKind == k3rdPartyParameter ? dynamic_cast<KDSP3rdPartyParameterID*> (parameterIDs.getFirst()) : nullptr;

    switch (propertyNumber)
    {
        case controlPropertyMaximum: return ksetLimitProperty (true, value);
        case controlPropertyMinimum: return ksetLimitProperty (false, value);

        case controlPropertyStep:
        {
            const auto text = value.toString();
            if (! KUtility::KisValidDecimalText (text))
                return false;
            const auto raw = KgetDSPValue (text.getDoubleValue());
            if (raw == step)
                return false;
            step = raw;
            return kreportPropertyChange();
        }

        case controlPropertyShowUnit:
            if ((bool) value == showUnit)
                return false;
            showUnit = (bool) value;
            KrefreshValueText();
            return kreportPropertyChange();

        case controlPropertyControlList:
            return kremoveListedParameter ((int) value);

        case controlPropertyNetworkDelay:
            if ((int) value == networkDelay)
                return false;
            networkDelay = (int) value;
            return kreportPropertyChange();

        case controlPropertyNonControllable:
            if ((bool) value == nonControllable)
                return false;
            nonControllable = (bool) value;
            return kreportPropertyChange();

        case controlPropertyDescription:
            if (parameterKind != kGenericParameter && parameterKind != kLuaDriverParameter)
                return false;
            controlDescription = value.toString();
            return kreportPropertyChange();

        case controlPropertyThirdPartyDescription:
            if (thirdParty == nullptr)
                return false;
            thirdParty->KsetDescription (value.toString());
            return kreportPropertyChange();

        case controlPropertyDeviceIP:
        {
            if (thirdParty == nullptr && generic == nullptr)
                return false;
            // Stored as entered once it names a real address.
            const auto text = value.toString();
            juce::uint8 bytes[4] = {};
            if (! KUtility::KconvertIPTextToBytes (text, bytes) || (bytes[0] | bytes[1] | bytes[2] | bytes[3]) == 0)
            {
                KshowLocalisedMessage (KUtility::KgetLocalizedMessageText (controlMessageInvalidIP));
                return false;
            }
            if (text == (thirdParty != nullptr ? thirdParty->KgetIP() : generic->KgetIPText()))
                return false;
            if (thirdParty != nullptr)
                thirdParty->KsetIP (text);
            else
                generic->KsetIPText (text);
            return kreportPropertyChange();
        }

        case controlPropertyPort:
        {
            if (thirdParty == nullptr || (int) value == thirdParty->KgetPort())
                return false;
            if ((int) value < 1 || (int) value > controlMaximumPort)
            {
                KshowLocalisedMessage (KUtility::KgetLocalizedMessageText (controlMessageInvalidPort));
                return false;
            }
            thirdParty->KsetPort ((int) value);
            return kreportPropertyChange();
        }

        case controlPropertyProtocol:
            if (thirdParty == nullptr || (int) value - 1 == thirdParty->KgetTransport())
                return false;
            thirdParty->KsetTransport ((int) value - 1);
            return kreportPropertyChange();

        case controlPropertyKeepConnected:
            if (thirdParty == nullptr || (bool) value == thirdParty->KgetKeepConnected())
                return false;
            thirdParty->KsetKeepConnected ((bool) value);
            return kreportPropertyChange();

        case controlPropertyPeriodicRead:
            // Of the generic kinds only the generic-protocol one offers it.
            if (thirdParty != nullptr)
            {
                if ((bool) value == thirdParty->KgetPeriodicRead())
                    return false;
                thirdParty->KsetPeriodicRead ((bool) value);
                return kreportPropertyChange();
            }
            if (generic == nullptr || parameterKind != kGenericParameter || (bool) value == generic->KisPeriodicRead())
                return false;
            generic->KsetPeriodicRead ((bool) value);
            return kreportPropertyChange();

        case controlPropertyDecimals:
        {
            const int decimals = (int) value - 1;
            bool changed = false;
            if (decimals < 0 || decimals > controlMaximumDecimals)
                return false;
            if (thirdParty != nullptr ? ! thirdParty->KsetDecimal (decimals, changed)
                                      : (generic == nullptr || ! generic->KsetDecimal (decimals, changed)))
                return false;
            return changed && kreportPropertyChange();
        }

        case controlPropertyDisplayUnit:
        {
            bool changed = false;
            if (thirdParty != nullptr ? ! thirdParty->KsetUnit (value.toString(), changed)
                                      : (generic == nullptr || ! generic->KsetUnit (value.toString(), changed)))
                return false;
            if (! changed)
                return false;
            KrefreshValueText();
            return kreportPropertyChange();
        }

        case controlPropertyLuaObjectName:
            if (generic == nullptr || parameterKind != kLuaDriverParameter || ! generic->KsetFieldString (0, value.toString()))
                return false;
            return kreportPropertyChange();

        default:
            return false;
    }
}

bool KControlBaseComponent::ksetLimitProperty (bool isMaximum, const juce::var& value)
{
    const auto text = value.toString();
    if (! KUtility::KisValidDecimalText (text))
        return false;

    const auto raw = KgetDSPValue (text.getDoubleValue());
    auto& limit = isMaximum ? maximum : minimum;
    if (raw == limit)
        return false;

    if (isMaximum ? raw <= minimum : raw >= maximum)
    {
        KshowLocalisedMessage (KUtility::KgetLocalizedMessageText (isMaximum ? controlMessageMaximumBelowMinimum
                                                                             : controlMessageMinimumAboveMaximum));
        return false;
    }

    limit = raw;
    KsyncLuaDriverRange();
    return kreportPropertyChange();
}

bool KControlBaseComponent::kremoveListedParameter (int row)
{
    if (parameterIDs.size() < 2 || ! juce::isPositiveAndBelow (row, parameterIDs.size()))
        return false;

    if (! KremoveDSPParameterID (parameterIDs[row]))
    {
        KshowLocalisedMessage (KUtility::KgetLocalizedMessageText (controlMessageRemoveRefused));
        return false;
    }

    KupdateDSPParameterCache();
    return kreportPropertyChange();
}

bool KControlBaseComponent::kreportPropertyChange()
{
    KsetModifiedAndNotifyParent (true);
    return true;
}

namespace
{
    constexpr int controlPropertyActionValueText = 26;
    constexpr int controlPropertyActionValueChoice = 27;
}

void KControlBaseComponent::kofferActionValue (KObjectPropertyList& list, bool readOnly)
{
    const auto& texts = KgetValueTexts();
    if (texts.isEmpty())
    {
        list.KsetProperty (controlPropertyActionValueText, readOnly, KgetDSPValueText (KgetActionValue()));
        return;
    }

    list.KmergeChoices (controlPropertyActionValueChoice, texts, KgetValueTextValues());
    list.KsetProperty (controlPropertyActionValueChoice, readOnly, KgetDSPValueText (KgetActionValue()));
}

bool KControlBaseComponent::ksetActionValueProperty (int propertyNumber, const juce::var& value)
{
    juce::int32 raw = 0;

    if (propertyNumber == controlPropertyActionValueText)
    {
        const auto text = value.toString();
        if (! KUtility::KisValidDecimalText (text))
            return false;

        raw = KgetDSPValueInRange (text.getDoubleValue());
    }
    else if (propertyNumber == controlPropertyActionValueChoice)
    {
        // The value list holds each value plus one, so that 0 can mean "none".
        const int index = KgetValueTexts().indexOf (value.toString());
        const auto values = KgetValueTextValues();
        const int entry = index >= 0 && index < values.size() ? values[index] : 0;
        if (entry <= 0)
            return false;

        raw = entry - 1;
    }
    else
    {
        return false;
    }

    if (raw == KgetActionValue())
        return false;

    KsetActionValue (raw);
    return kreportPropertyChange();
}

juce::int32 KControlBaseComponent::kreadLeadingInteger (const juce::XmlElement& element, const char* name, juce::int32 absent)
{
    return element.hasAttribute (name) ? KUtility::KparseLeadingInteger (element.getStringAttribute (name)) : absent;
}

bool KControlBaseComponent::ksaveControlChildElements (juce::OutputStream&)
{
    return true;
}

bool KControlBaseComponent::kloadControlChildElements (const juce::XmlElement&)
{
    return true;
}

bool KControlBaseComponent::kloadParameterIDChildren (const juce::XmlElement& element, const char* tagName,
                                                      const std::function<std::unique_ptr<KDSPParameterID>()>& make, const char* failure)
{
    for (auto* child : element.getChildWithTagNameIterator (tagName))
    {
        auto identifier = make();
        if (! identifier->KloadDSPParamXML (*child))
        {
            KUtility::KwriteLog (K_LOG_ERROR, failure);
            return false;
        }

        if (auto* generic = dynamic_cast<KDSPGenericParameterID*> (identifier.get()))
        {
            // One without a description of its own is known by the control's.
            if (generic->KgetDescription().isEmpty())
                generic->KsetDescription (controlDescription);

            if (generic->KgetProtocol() >= controlBaseFirstGenericProtocol && generic->KgetProtocol() < controlBaseEndGenericProtocol)
                generic->KattachProtocolMapping();
        }

        kbindFirstLoadedParameterID (identifier.get());

        // The one vendor parameter of a control on every device of its list stands for all.
        if (juce::String (tagName) == KDSPXml::kDSPControl && toAllDevices && ! allDeviceIDs.isEmpty())
        {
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
    loadBoundDefinition = true;
    kobtainDSPParameterCache (identifier);
}

void KControlBaseComponent::kaddLoadedParameterID (std::unique_ptr<KDSPParameterID> identifier)
{
    identifier->KupdateParameterKey();
    parameterKeys.insert (identifier->KupdateParameterAddress());
    parameterIDs.add (std::move (identifier));
}

int KControlBaseComponent::KgetNumParameterIDs() const
{
    return parameterIDs.size();
}

juce::uint64 KControlBaseComponent::KgetParameterDeviceID (int index) const
{
    const auto* identifier = parameterIDs[index];
    return identifier != nullptr ? identifier->KgetDevicePhysicalID() : 0;
}

void KControlBaseComponent::KremapToNewDevice (juce::uint64 deviceID, const KDeviceGenericParameterID* data)
{
    KunbindFromModule();
    onlineMode = controlBaseOnlineMode;
    kremapAllDSPProxyToNewDevice (deviceID, data);
    KupdateParameterDescription();
    ktellOnlineState (enabled && ! onlineDisable);
}

bool KControlBaseComponent::KrebindFromControlData (juce::uint64 deviceID)
{
    return KsetChannelLinkFromParameter (deviceID);
}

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

        if (auto* generic = dynamic_cast<KDSPGenericParameterID*> (identifier))
        {
            const auto data = protocolData.find (ownPermID);
            if (data != protocolData.end() && data->second != nullptr)
                generic->KDeviceGenericParameterID::KcopyFrom (data->second);
        }
    }
}

void KControlBaseComponent::kremapToAllDevices (const KDeviceIDMap& allDevices, const KGenericProtocolDataMap& protocolData,
                                                const KDSPTypeMap& dspTypes)
{
    allDeviceIDs.clearQuick();
    allDSPTypes.clearQuick();
    for (const auto& [permID, deviceID] : allDevices)
    {
        allDeviceIDs.add (deviceID);
        const auto type = dspTypes.find (permID);
        allDSPTypes.add (type != dspTypes.end() ? type->second : 0);
    }

    if (allDeviceIDs.isEmpty())
        return;

    for (auto* identifier : parameterIDs)
    {
        if (identifier == nullptr)
            continue;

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

void KControlBaseComponent::KexpandToAllDevices (const KDSPParameterID* templateID)
{
    if (! toAllDevices || templateID == nullptr || allDeviceIDs.isEmpty())
        return;

    // A copy first: the template is usually the control's own primary identifier.
    KDSPKelvanParameterID source;
    source.KcopyFrom (templateID);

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

void KControlBaseComponent::KremapGenericParameterDevice (const KGenericDeviceObjectIDMap& objectIDs)
{
    auto* generic = dynamic_cast<KDSPGenericParameterID*> (parameterIDs.getFirst());
    if (generic == nullptr)
        return;

    const auto entry = objectIDs.find (generic->KgetDevicePermID());
    if (entry != objectIDs.end())
        generic->KsetProtocol (entry->second);
}

void KControlBaseComponent::KcollectDeviceIDs (juce::Array<juce::uint64>& deviceIDs) const
{
    if (parameterKind != kVendorParameter)
        return;

    for (const auto* identifier : parameterIDs)
        if (dynamic_cast<const KDSPKelvanParameterID*> (identifier) != nullptr)
            deviceIDs.addIfNotAlreadyThere (identifier->KgetDevicePhysicalID());
}

void KControlBaseComponent::KrebuildParameterKeySet()
{
    parameterKeys.clear();
    for (auto* identifier : parameterIDs)
        if (identifier != nullptr)
            parameterKeys.insert (identifier->KupdateParameterAddress());
}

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
    if (parameterKind != kVendorParameter)
    {
        offlineReadOnly = true;
        KsendChangeNotification();
        return;
    }

    auto* target = module != nullptr ? module : KgetLastAttachedModule();
    if (target == KgetAttachedModule())
        return;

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

void KControlBaseComponent::KrequestDSPRead()
{
    auto* first = proxies.getFirst();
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

void KControlBaseComponent::KcomponentDestroyed (KComponent* component)
{
    if (component == attachedModule.get())
        attachedModule = nullptr;
    if (component == lastAttachedModule.get())
        lastAttachedModule = nullptr;
}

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
    if (primary != nullptr && module != nullptr && module->KgetCurrentValueList() != nullptr
        && module->KgetCurrentValueList()->KgetValue (primary->KgetParameterAddress(), value))
    {
        KsetCurrentValue (value);
        return;
    }

    KUtility::KwriteLog (K_LOG_WARNING, "KControlBaseComponent::KcurrentValueUpdatedHandler: Not able to obtain DSP value from module object");
}

void KControlBaseComponent::KappendDSPParameterID (std::unique_ptr<KDSPParameterID> identifier)
{
    if (identifier != nullptr)
        parameterIDs.add (std::move (identifier));
}

bool KControlBaseComponent::KaddDSPParameterID (std::unique_ptr<KDSPParameterID>&& identifier)
{
    if ((parameterKind != kVendorParameter && parameterKind != kGallentaParameter) || identifier == nullptr)
        return false;

    parameterKeys.insert (identifier->KupdateParameterAddress());
    parameterIDs.add (std::move (identifier));
    KupdateDSPParameterCache();
    KsetModifiedAndNotifyParent (true);
    return true;
}

bool KControlBaseComponent::KmergeDSPParameterIDs (const KControlBaseComponent& source)
{
    if (parameterKind == k3rdPartyParameter || &source == this)
        return false;

    const bool hadIdentifiers = ! parameterIDs.isEmpty();
    int added = 0;

    for (const auto* offered : source.parameterIDs)
    {
        if (offered == nullptr)
            continue;

        std::unique_ptr<KDSPParameterID> copy;
        if (hadIdentifiers)
        {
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
            const auto protocol = generic->KgetProtocol();
            if (protocol >= controlBaseFirstGenericProtocol && protocol < controlBaseEndGenericProtocol)
                parameterKind = kGenericParameter;
            else if (protocol >= controlBaseEndGenericProtocol && protocol <= controlBaseLastLuaDriverProtocol)
                parameterKind = kLuaDriverParameter;
            copy = std::make_unique<KDSPGenericParameterID>();
        }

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

void KControlBaseComponent::KsetDSPSubscription (bool on)
{
    if (! subscribable || onlineMode != controlBaseOnlineMode || on == subscribed)
        return;

    for (auto* proxy : proxies)
    {
        if (auto* vendor = dynamic_cast<KDSPKelvanProxy*> (proxy))
        {
            vendor->KsetSubscription (on);
            subscribed = on;
        }
    }
}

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

//==============================================================================
// The value path from the views

bool KControlBaseComponent::ktakesTextValue() const noexcept
{
    const bool definitionKind = parameterKind == kVendorParameter || parameterKind == kGallentaParameter;
    return (definitionKind && parameterDefinition != nullptr) || kgenericBound();
}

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

    const auto newValue = (juce::int32) snapped;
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
        kmapControlToDevice (newValue, deviceValue);

        rawValue = newValue;
        currentValue = (int) deviceValue;
        scaledValue = displayValue = thirdPartyID->KgetDoubleValue (rawValue);
        valueText = kwithUnit (thirdPartyID->KgetValueText (rawValue), thirdPartyID->KgetUnit());
    }
    else if (kgenericBound())
    {
        rawValue = newValue;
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
        rawValue = newValue;
        currentValue = newValue;
    }

    kdeliverValue (rawValue, true);
    return true;
}

bool KControlBaseComponent::KupdateNetworkDSPValue (const juce::String& text)
{
    if (text == currentValue.toString() && ! alwaysSend)
        return true;

    if (! ktakesTextValue())
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KControlBaseComponent->KupdateNetworkDSPValue: String type not supported other than Generic parameter");
        return false;
    }

    rawValue = 0;
    currentValue = text;
    scaledValue = displayValue = 0.0;
    valueText = kwithUnit (text, parameterDefinition != nullptr ? parameterDefinition->KgetUnit() : genericID->KgetUnit());
    kdeliverValue (currentValue, false);
    return true;
}

bool KControlBaseComponent::KupdateNetworkDSPValue (double value)
{
    if (value == (double) currentValue && ! alwaysSend)
        return true;

    if (! ktakesTextValue())
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KControlBaseComponent->KupdateNetworkDSPValue: Double type not supported other than Generic parameter");
        return false;
    }

    // Truncated toward zero and held within 32 bits: a double outside them has no integer.
    const double whole = std::isfinite (value) ? std::trunc (value) : 0.0;
    rawValue = (juce::int32) juce::jlimit (-2147483648.0, 2147483647.0, whole);
    currentValue = value;
    scaledValue = displayValue = value;
    valueText = kwithUnit (currentValue.toString(), parameterDefinition != nullptr ? parameterDefinition->KgetUnit() : genericID->KgetUnit());
    kdeliverValue (currentValue, false);
    return true;
}

bool KControlBaseComponent::KupdateNetworkDSPValue (const juce::MemoryBlock& bytes)
{
    if (! alwaysSend)
        if (const auto* held = currentValue.getBinaryData(); held != nullptr && KUtility::KsameBytes (*held, bytes))
            return true;

    const bool definitionKind = parameterKind == kVendorParameter || parameterKind == kGallentaParameter;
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

    for (auto* proxy : proxies)
        if (proxy != nullptr)
            proxy->KupdateNetworkWithInterval (currentValue, alwaysSend, networkDelay);

    if (! withLinkedChannels)
        return;

    for (auto* identifier : parameterIDs)
    {
        int side = 0, blockType = 0;
        juce::uint8 blockIndex = 0, channel = 0;
        if (identifier != nullptr && KControlDSPData::KgetInstance()->KfindParameter (identifier, &side, &blockType, &blockIndex, &channel))
            KsetChannelLinkIndexAndUpdate (currentValue, blockIndex, alwaysSend, networkDelay);
    }
}

//==============================================================================
int KControlBaseComponent::KgetMaximumValue() const
{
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
        KsetStep (1);
        filled = true;
    }
    return filled;
}

double KControlBaseComponent::KgetDisplayValueOf (int raw) const
{
    return parameterDefinition != nullptr ? parameterDefinition->KgetScaledValue (raw) : 0.0;
}

void KControlBaseComponent::kleaveAttachedModule()
{
    if (auto* module = KgetAttachedModule())
    {
        module->KremoveComponentDestroyedListener (this);
        module->KremoveModuleComponentListener (this);
    }

    attachedModule = nullptr;
}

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
        if (auto* vendor = dynamic_cast<KDSPKelvanParameterID*> (identifier); vendor != nullptr && vendor->KgetDSPType() == controlBasePembraDSPType)
        {
            vendor->KsetDevicePermID (permID);
            vendor->KsetDevicePhysicalID (deviceID);
        }
    }
}

void KControlBaseComponent::KsyncLuaDriverRange()
{
    auto* generic = dynamic_cast<KDSPGenericParameterID*> (parameterIDs.getFirst());
    if (parameterKind != kLuaDriverParameter || generic == nullptr)
        return;

    bool changed = false;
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

bool KControlBaseComponent::KremoveDSPParameterID (KDSPParameterID* identifier)
{
    if (parameterKind == k3rdPartyParameter || identifier == nullptr)
        return false;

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
    toAllDevices = false;
    allDeviceIDs.clear();
    allDSPTypes.clear();
    KsetModifiedAndNotifyParent (true);
    return true;
}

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
    parameterKind = kLuaDriverParameter;

    auto identifier = std::make_unique<KDSPGenericParameterID>();
    identifier->KsetDescription (controlBaseDefaultGenericName);
    identifier->KupdateParameterKey();
    parameterKeys.insert (identifier->KupdateParameterAddress());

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

KProjectContainer* KControlBaseComponent::KgetModuleProjectContainer() const
{
    auto* module = KgetAttachedModule();
    if (parameterKind != kVendorParameter || onlineMode != controlBaseOfflineMode || module == nullptr)
        return nullptr;

    return dynamic_cast<KProjectContainer*> (module->KgetProjectContainer());
}

//==============================================================================
// Parameter texts and preset membership

void KControlBaseComponent::KgetParameterDescriptionText (juce::String& text)
{
    const auto& unknown = KUtility::KgetLocalizedText (controlBaseUnknownTextRow);
    text = unknown;

    auto* first = parameterIDs.getFirst();
    if (first == nullptr)
        return;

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
            text = (device != 0 ? project->KgetChildNameByID (device) : unknown) + "\n" + generic->KgetDescription();
        }
    }
}

bool KControlBaseComponent::KisParameterInPreset (juce::uint16 presetID) const
{
    const auto* module = KgetAttachedModule();
    if (parameterKind != kVendorParameter || onlineMode != controlBaseOfflineMode || module == nullptr)
        return false;

    return std::any_of (parameterIDs.begin(), parameterIDs.end(), [module, presetID] (KDSPParameterID* identifier)
                        { return identifier != nullptr && module->KhasPresetValue (presetID, identifier->KgetParameterAddress()); });
}

bool KControlBaseComponent::KcanStoreInPreset() const
{
    return parameterKind == kVendorParameter && parameterDefinition != nullptr && ! parameterDefinition->KisNoPreset();
}

bool KControlBaseComponent::KisThirdPartyType() const
{
    const auto* definition = dynamic_cast<const KDSPParameterDefinition*> (parameterDefinition);
    return parameterKind == kVendorParameter && definition != nullptr && definition->KgetThirdPartyType() != 0;
}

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
    name = {};
    juce::uint32 key = 0;
    const auto* module = kgetSingleParameterModule (true, key);
    return module != nullptr && module->KgetThirdPartyControlName (key, name);
}

bool KControlBaseComponent::KremoveThirdPartyControlName()
{
    juce::uint32 key = 0;
    auto* module = kgetSingleParameterModule (false, key);
    return module != nullptr && module->KremoveThirdPartyControl (key);
}

//==============================================================================
// Definition

const KParameterDefinition* KControlBaseComponent::kobtainDSPParameterCache (KDSPParameterID* identifier)
{
    if (identifier == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KControlBaseComponent->kobtainDSPParameterCache: Error obtaining parameter definition");
        parameterDefinition = nullptr;
        return nullptr;
    }

    if (parameterKind == k3rdPartyParameter)
    {
        thirdPartyID = dynamic_cast<const KDSP3rdPartyParameterID*> (identifier);
        if (thirdPartyID == nullptr)
        {
            KUtility::KwriteLog (K_LOG_ERROR, "KControlBaseComponent->kobtainDSPParameterCache: Error obtaining 3rd party parameter cache");
            return nullptr;
        }

        juce::int64 deviceValue = 0;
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
        subscribable = identifier->KgetModuleType() == controlBaseSubscribableModuleType;
        const auto* module = dynamic_cast<const KDSPModuleDefinition*> (
            KDefinitionLibraryManager::KgetInstance().KgetDefinitionByName (identifier->KgetModuleDefinitionName()));
        if (module == nullptr)
            return nullptr;

        parameterDefinition = module->KgetParameterDefinition ((juce::int8) identifier->KgetParameterNumber());
        if (parameterDefinition == nullptr)
            return nullptr;
    }

    currentValue = parameterDefinition->KgetDefaultValue();
    rawValue = (int) currentValue;
    scaledValue = parameterDefinition->KgetScaledValue (rawValue);
    displayValue = parameterDefinition->KroundToDisplayPrecision (rawValue);
    valueText = kwithUnit (parameterDefinition->KgetMapString (rawValue), parameterDefinition->KgetUnit());
    return parameterDefinition;
}

void KControlBaseComponent::KupdateDSPParameterCache()
{
    if (parameterIDs.isEmpty())
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KControlBaseComponent::KupdateDSPParameterCache: Parameter ID not found");
        return;
    }

    kobtainDSPParameterCache (parameterIDs.getFirst());
}

//==============================================================================
// Value state

juce::String KControlBaseComponent::kwithUnit (const juce::String& text, const juce::String& unit) const
{
    return showUnit ? text + unit : text;
}

bool KControlBaseComponent::kmapDeviceToControl (juce::int64 deviceValue, juce::int64& controlValue) const
{
    if (thirdPartyID == nullptr)
        return false;

    if (thirdPartyID->KgetMaximum() == thirdPartyID->KgetMinimum())
    {
        // A device range of one value gives no slope to map by.
        KUtility::KwriteLog (K_LOG_WARNING, "KControlBaseComponent: Empty 3rd party device range, value kept");
        return false;
    }

    controlValue = controlBaseMapRange (deviceValue, thirdPartyID->KgetMinimum(), thirdPartyID->KgetMaximum(), minimum, maximum);
    return true;
}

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
    if (controlBaseSameValue (value, currentValue))
        return;

    kapplyCurrentValue (value);
}

void KControlBaseComponent::KrefreshValueText()
{
    kapplyCurrentValue (currentValue);
}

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
        rawValue = genericID->KscaleValueToRange (maximum, minimum, (int) currentValue);
        scaledValue = displayValue = genericID->KgetDoubleValue (rawValue);
        valueText = kwithUnit (genericID->KgetValueText (rawValue), genericID->KgetUnit());
    }

    ktellValueChanged();
}

juce::var KControlBaseComponent::KsetValueFromDouble (double value)
{
    if (parameterDefinition != nullptr)
    {
        const auto raw = parameterDefinition->KgetRawValue (value);
        if (raw >= KgetEffectiveMinimum() && raw <= KgetEffectiveMaximum())
            currentValue = raw;
    }
    else if (kthirdPartyBound())
    {
        const auto factor = (double) controlBaseDecimalFactor (thirdPartyID->KgetDecimal());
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
    if (parameterDefinition != nullptr)
        return raw >= KgetEffectiveMinimum() && raw <= KgetEffectiveMaximum() ? raw : rawValue;

    const bool bound = kthirdPartyBound() || kgenericBound();
    return bound && raw >= minimum && raw <= maximum ? raw : rawValue;
}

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
        if (! kmapDeviceToControl (raw, controlValue))
            return scaledValue;

        const int decimals = thirdPartyID->KgetDecimal();
        return decimals >= 1 && decimals <= 4 ? (double) controlValue / (double) controlBaseDecimalFactor (decimals) : (double) controlValue;
    }

    if (kgenericBound())
        return genericID->KscaleValueToRangeDouble (maximum, minimum, raw);

    return scaledValue;
}

juce::String KControlBaseComponent::kdefinitionText (juce::int32 raw) const
{
    const auto& names = KgetDynamicDisplayNames();
    if (KhasDynamicDisplayNames() && raw >= 0 && raw < names.size() && names[raw].isNotEmpty())
        return names[raw];

    return parameterDefinition->KgetMapString (raw) + parameterDefinition->KgetUnit();
}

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
    static const juce::StringArray noTexts;
    return parameterDefinition != nullptr ? parameterDefinition->KgetChoiceTexts() : noTexts;
}

juce::Array<int> KControlBaseComponent::KgetValueTextValues() const
{
    return parameterDefinition != nullptr ? parameterDefinition->KgetChoiceItemIDs() : juce::Array<int>();
}

void KControlBaseComponent::KcloneDynamicDisplayNames (KBaseObject* clone)
{
    KDragableComponent::KcloneDynamicDisplayNames (clone);

    auto* target = dynamic_cast<KControlBaseComponent*> (clone);
    if (target == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KExpandableComponent::KcloneDynamicDisplayNames: Invalid object type!");
        return;
    }

    target->maximum = maximum;
    target->minimum = minimum;
    target->step = step;
}

void KControlBaseComponent::KclearDynamicDisplayNames()
{
    KDragableComponent::KclearDynamicDisplayNames();
    maximum = kUnsetMaximum;
    minimum = kUnsetMinimum;
    step = kUnsetStep;
    actionValue = kUnsetValue;
}

bool KControlBaseComponent::KisPeriodicRead() const
{
    if (kthirdPartyBound())
        return thirdPartyID->KgetPeriodicRead();
    if (parameterKind == kGenericParameter && genericID != nullptr)
        return genericID->KisPeriodicRead();
    return false;
}

juce::uint8 KControlBaseComponent::KgetDSPParameterChannelID() const
{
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
    controlListeners.Kcall ([this, state] (KControlComponentListener& listener) { listener.KcontrolOnlineStateChanged (this, state); });
}

void KControlBaseComponent::ktellValueChanged()
{
    controlListeners.Kcall ([this] (KControlComponentListener& listener) { listener.KcontrolValueChanged (this); });
}

//==============================================================================
// Proxies

void KControlBaseComponent::KreleaseAllDSPProxy()
{
    kreleaseProxies();
}

void KControlBaseComponent::kreleaseProxies()
{
    for (auto* proxy : proxies)
    {
        proxy->removeChangeListener (this);
        proxy->removeActionListener (this);
        proxy->KremoveReference();
    }

    proxies.clear();
    proxies.minimiseStorageOverheads();
}

bool KControlBaseComponent::kremapAllDSPProxy()
{
    return kremapProxies (false, 0, nullptr);
}

bool KControlBaseComponent::kremapAllDSPProxyToNewDevice (juce::uint64 deviceID, const KDeviceGenericParameterID* data)
{
    return kremapProxies (true, deviceID, data);
}

bool KControlBaseComponent::kremapProxies (bool toNewDevice, juce::uint64 deviceID, const KDeviceGenericParameterID* data)
{
    KreleaseAllDSPProxy();

    if (parameterIDs.isEmpty())
        return true;

    bool state = ! toAllDevices;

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

        auto* proxy = KDSPProxyManager::KgetInstance()->KgetDSPProxy (toNewDevice ? deviceID : identifier->KgetDevicePhysicalID(), identifier);
        if (proxy == nullptr)
        {
            KUtility::KwriteLog (K_LOG_ERROR, noProxy);
            return false;
        }

        proxy->addChangeListener (this);
        proxy->addActionListener (this);
        proxy->KaddReference();
        proxies.add (proxy);

        KrefreshFromDSPProxy();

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
    if (auto* first = proxies.getFirst())
        changeListenerCallback (first);
}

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
        state = false;
        for (auto* candidate : proxies)
        {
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
        if (state == enabled)
            decided = true;
        else if (proxies.size() > 1)
        {
            for (auto* candidate : proxies)
            {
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
        enabled = state;
        ktellOnlineState (state && ! onlineDisable);
    }

    if (proxy != nullptr)
        KsetCurrentValue (proxy->KgetCachedValueData());
}

//==============================================================================
// Linked channels

void KControlBaseComponent::KsetChannelLinkContext (juce::uint64 deviceID, juce::int32 reserved, juce::int32 side, juce::int32 blockType,
                                                    juce::uint8 blockIndex, juce::uint8 parameterNumber, juce::uint8 channel, juce::uint8 aux)
{
    channelLink = { deviceID, reserved, side, blockType, blockIndex, parameterNumber, channel, aux, channelLink.graphElement };
}

void KControlBaseComponent::KsetChannelLinkDevice (juce::uint64 deviceID)
{
    channelLink.deviceID = deviceID;
}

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

void KControlBaseComponent::KupdateLinkedChannels (const juce::var& value, bool force, juce::int32 networkDelay)
{
    auto* links = KDeviceLinkTable::KgetInstance();
    const int group = links->KfindLink (channelLink.deviceID, channelLink.side, channelLink.channel);
    if (group < 0 || channelLink.reserved != 0)
        return;

    auto* data = KControlDSPData::KgetInstance();
    if (data == nullptr || data->KgetConfiguration() == nullptr)
        return;

    if (channelLink.blockType < 0 || channelLink.blockType >= (int) std::size (controlBaseLinkTable))
        return;
    const auto& row = controlBaseLinkTable[channelLink.blockType];
    if (row.lookup == controlBaseLinkNone)
        return;

    auto* block = data->KgetParameter (channelLink.side, channelLink.blockType, channelLink.blockIndex);
    if (block == nullptr)
        return;

    const int channelCount = channelLink.side == 0 ? data->KgetInNum() : data->KgetOutNum();
    const int count = links->KcountLinkedChannels (channelLink.deviceID, channelLink.side, group);
    for (int i = 0; i < count; ++i)
    {
        const auto linked = links->KgetLinkedChannel (channelLink.deviceID, channelLink.side, group, i);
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

void KControlBaseComponent::KsetChannelLinkIndexAndUpdate (const juce::var& value, juce::uint8 blockIndex, bool force, juce::int32 networkDelay)
{
    channelLink.blockIndex = blockIndex;
    KupdateLinkedChannels (value, force, networkDelay);
}
