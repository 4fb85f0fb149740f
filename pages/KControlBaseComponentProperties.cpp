/*
 * Fills a property list with the rows an inspector shows for a control, and applies one edited row
 * at a time to the control or to its parameter identifiers. Which identifier rows appear depends
 * on parameterKind, and the first identifier is cast to the class of that kind before use, so a
 * mismatch gives no rows. Edits come back under the same property numbers, and those that succeed
 * here end in kreportPropertyChange. Limits and step are shown and typed as display text but kept
 * as raw values, so both directions convert. The action value has its own pair of offer and apply
 * methods, separate from the general ones.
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

// The inspector properties a control offers and applies.

using namespace KControlBaseRules;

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

    // Decimals travel through the inspector as the count plus one, so the accepted row values are
    // 1 to 5 for 0 to 4 decimals.
    constexpr int controlMaximumDecimals = 4;
    // The largest number a 16-bit port field can hold; the port case refuses values below 1
    // itself.
    constexpr int controlMaximumPort = 65535;
}

// Starts with the base class's rows and gives up with false if that fails, so none of the rows
// below are added then. The identifier rows follow parameterKind, while the unit, limit and step
// rows are added for every kind. A Gallenta control matches none of the branches and gets only
// those last four on top of the base's.
bool KControlBaseComponent::KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag)
{
    if (! KDragableComponent::KgetPropertyData (list, editFlag, editableFlag))
        return false;

    // Identifier rows also need KisEditable. The unit switch, limits and step use the looser flag
    // below and stay writable without it.
    const bool usualReadOnly = ! (editFlag && editableFlag && KisEditable());
    const bool rangeReadOnly = ! (editFlag && editableFlag);
    const bool superUser = KUtility::KgetSystemSettings().superUser;
    // JUCE's getFirst gives null on an empty list and a dynamic_cast of null stays null, so a
    // control without identifiers gets no identifier rows.
    auto* first = parameterIDs.getFirst();

    if (parameterKind == k3rdPartyParameter)
    {
        if (auto* thirdParty = dynamic_cast<KDSP3rdPartyParameterID*> (first))
        {
            // Offered one higher than stored: 0 decimals appears as 1 and 4 as 5. KsetPropertyData
            // takes the one off again, so both ends must change together.
            list.KsetProperty (controlPropertyDecimals, usualReadOnly, thirdParty->KgetDecimal() + 1);
            list.KsetProperty (controlPropertyDisplayUnit, usualReadOnly, thirdParty->KgetUnit());
            list.KsetProperty (controlPropertyThirdPartyDescription, usualReadOnly, thirdParty->KgetDescription());
            list.KsetProperty (controlPropertyDeviceIP, usualReadOnly, thirdParty->KgetIP());
            list.KsetProperty (controlPropertyPort, usualReadOnly, thirdParty->KgetPort());
            // Counted from one like the decimals, so transport 0 appears as choice 1.
            list.KsetProperty (controlPropertyProtocol, usualReadOnly, thirdParty->KgetTransport() + 1);
            // Only transport 0 has the keep-connected row; for any other the list leaves it out.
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
    // These three rows show the effective limits and step, whereas KsetPropertyData compares with
    // and writes the stored maximum, minimum and step, so the shown text may differ from the
    // stored field.
    list.KsetProperty (controlPropertyMaximum, rangeReadOnly, KgetDSPValueText (KgetEffectiveMaximum()));
    list.KsetProperty (controlPropertyMinimum, rangeReadOnly, KgetDSPValueText (KgetEffectiveMinimum()));
    list.KsetProperty (controlPropertyStep, rangeReadOnly, KgetDSPValueText (KgetEffectiveStep()));
    return true;
}

// Offers one of three sets of rows. Several identifiers give decimals, unit and the parameter
// list; a single generic one gives its device and description, with more rows for super users; a
// single Lua driver one gives its object name. Outside a project a generic control gets nothing
// here, while a Lua driver control with one identifier still gets its rows except the device name.
void KControlBaseComponent::kofferGenericProperties (KObjectPropertyList& list, bool usualReadOnly, bool superUser)
{
    auto* generic = dynamic_cast<KDSPGenericParameterID*> (parameterIDs.getFirst());
    auto* project = dynamic_cast<KProjectContainer*> (KgetProjectContainer());
    if (generic == nullptr)
        return;

    const bool luaDriver = parameterKind == kLuaDriverParameter;
    // Depends on the super-user setting alone, not on the edit flags that usualReadOnly is made
    // from.
    const bool superUserReadOnly = ! superUser;

    // A generic control's device settings are only edited inside a project.
    if (! luaDriver && project == nullptr)
        return;

    // With several identifiers, decimals and unit are read from the first one, and
    // KsetPropertyData writes them back to that one only.
    if (parameterIDs.size() > 1)
    {
        if (luaDriver && project == nullptr)
            return;
        const bool readOnly = luaDriver ? usualReadOnly : superUserReadOnly;
        list.KsetProperty (controlPropertyDecimals, readOnly, generic->KgetDecimal() + 1);
        list.KsetProperty (controlPropertyDisplayUnit, readOnly, generic->KgetUnit());
        // Stays writable whatever the edit state, because applying this row is a command: the
        // value that comes back is a row index, which kremoveListedParameter uses to remove an
        // identifier.
        list.KsetProperty (controlPropertyControlList, false, kgetControlListEntries (project));
        return;
    }

    // A lambda, so the project is asked for the name only on the paths that show it.
    const auto deviceName = [&] { return kgetProjectDeviceName (project, generic->KgetDevicePermID()); };

    if (! luaDriver)
    {
        list.KsetProperty (controlPropertyDecimals, superUserReadOnly, generic->KgetDecimal() + 1);
        list.KsetProperty (controlPropertyDisplayUnit, superUserReadOnly, generic->KgetUnit());
        // For information only: it is read-only for super users too, and the switch in
        // KsetPropertyData has no case for it.
        list.KsetProperty (controlPropertyDeviceName, true, deviceName());
        list.KsetProperty (controlPropertyDescription, superUserReadOnly, controlDescription);
        // Other users do not see these rows at all, rather than seeing them locked.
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
    // Field 0 of a Lua driver identifier holds the object name. The placeholder goes only into the
    // list; the identifier itself is not changed here.
    if (! generic->KgetFieldString (0, objectName))
        objectName = "Unknown object name";

    list.KsetProperty (controlPropertyDecimals, usualReadOnly, generic->KgetDecimal() + 1);
    list.KsetProperty (controlPropertyDisplayUnit, usualReadOnly, generic->KgetUnit());
    list.KsetProperty (controlPropertyDescription, usualReadOnly, controlDescription);
    list.KsetProperty (controlPropertyNonControllable, usualReadOnly, nonControllable);
    list.KsetProperty (controlPropertyLuaObjectName, usualReadOnly, objectName);
    // A Lua driver control can be offered without a project, and then there is nowhere to look the
    // name up, so the row is dropped.
    if (project != nullptr)
        list.KsetProperty (controlPropertyDeviceName, true, deviceName());
}

// Needs both the project and the identifier, since the names come from the one and the keys to
// look them up from the other. All rows are read-only except the control list, whose edit removes
// a parameter.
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
    // The number follows the name, so that parameters with equal names can be told apart: number 5
    // named Gain reads "Gain (5)".
    list.KsetProperty (controlPropertyParameter, true,
                       project->KgetDSPParameterName (device, module, parameter) + " (" + juce::String (parameter) + ")");

    // A preset button stands for one parameter; other controls may drive several.
    if (dynamic_cast<const KControlPresetButtonComponent*> (this) != nullptr)
    {
        list.KsetProperty (controlPropertyDeviceName, true, kgetProjectDeviceName (project, device));
        list.KsetProperty (controlPropertyModuleName, true, project->KgetDSPModuleName (device, module) + " (" + juce::String (module) + ")");
        // Channel and aux are stored from zero and shown from one, so channel 0 appears as 1.
        list.KsetProperty (controlPropertyChannel, true, (int) vendor->KgetChannel() + 1);
        list.KsetProperty (controlPropertyAux, true, (int) vendor->KgetAux() + 1);
        return;
    }

    list.KsetProperty (controlPropertyControlList, false, kgetControlListEntries (project));
}

// A missing project and the permanent ID 0, which stands for no device, both give an empty string,
// so callers can pass either without checking first.
juce::String KControlBaseComponent::kgetProjectDeviceName (KProjectContainer* project, juce::uint16 permID)
{
    return project != nullptr && permID != 0 ? project->KgetChildNameByID (permID) : juce::String();
}

// Builds two-line entries in the order of parameterIDs: the device name, then an indented line
// saying what is driven there. A vendor entry for module 3, channel 0 and aux 1 ends in "(3): Ch 1
// Aux 2"; a generic one ends in the identifier's own description.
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
                // Without a project both names are empty, but the module, channel and aux numbers
                // still identify the parameter.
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

// Gives the base class the first try and handles the row here only when that returns false. From
// then on, true means a value was stored and the parent notified, and false covers unknown rows,
// refused input and, for most rows, a value equal to the current one. Identifier rows change the
// first identifier only.
bool KControlBaseComponent::KsetPropertyData (int propertyNumber, const juce::var& value)
{
    if (KDragableComponent::KsetPropertyData (propertyNumber, value))
        return true;

    // The identifier rows edit the first identifier, when it is of the class its kind names.
    auto* generic = (parameterKind == kGenericParameter || parameterKind == kLuaDriverParameter)
                        ? dynamic_cast<KDSPGenericParameterID*> (parameterIDs.getFirst())
                        : nullptr;
    // At most one of the two pointers is set, as each needs a different kind. For vendor and
    // Gallenta controls both are null, and the cases below that need an identifier refuse the
    // edit.
    auto* thirdParty = parameterKind == k3rdPartyParameter ? dynamic_cast<KDSP3rdPartyParameterID*> (parameterIDs.getFirst()) : nullptr;

    switch (propertyNumber)
    {
        case controlPropertyMaximum: return ksetLimitProperty (true, value);
        case controlPropertyMinimum: return ksetLimitProperty (false, value);

        case controlPropertyStep:
        {
            const auto text = value.toString();
            // Checked before converting, because JUCE's getDoubleValue gives 0 for text without a
            // number, and that 0 would otherwise be taken as the step.
            if (! KUtility::KisValidDecimalText (text))
                return false;
            // Typed in display units and compared on the raw scale, so 2 and 2.0 count as the same
            // step.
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
            // The switch affects the shown value text, so the text is rebuilt before the parent
            // hears of the change.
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
            // Stored without comparing, so entering the same description again still counts as a
            // change.
            controlDescription = value.toString();
            return kreportPropertyChange();

        case controlPropertyThirdPartyDescription:
            // This row writes to the identifier, unlike the description row above, which writes to
            // the control's own controlDescription.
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
            // The check at the top of the case ensures that generic is set whenever thirdParty is
            // not. Texts are compared, not addresses, so another spelling of the same address
            // counts as a change.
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
            // Tested before the range, so applying the current port again returns false without a
            // message.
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
            // The choice counts from one and the transport from zero, so the one is taken off
            // before comparing: choice 1 is transport 0.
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
            // The kind must be tested as well, because generic is also set for a Lua driver
            // control.
            if (generic == nullptr || parameterKind != kGenericParameter || (bool) value == generic->KisPeriodicRead())
                return false;
            generic->KsetPeriodicRead ((bool) value);
            return kreportPropertyChange();

        case controlPropertyDecimals:
        {
            // Undoes the offset of the offered row: 1 means 0 decimals and 5 means 4. A value of 0
            // becomes -1 and is refused by the range check.
            const int decimals = (int) value - 1;
            bool changed = false;
            if (decimals < 0 || decimals > controlMaximumDecimals)
                return false;
            // The identifier gives two answers: the return value tells whether it accepted the
            // count, and changed whether that made a difference. With neither identifier set, the
            // edit is refused.
            if (thirdParty != nullptr ? ! thirdParty->KsetDecimal (decimals, changed)
                                      : (generic == nullptr || ! generic->KsetDecimal (decimals, changed)))
                return false;
            // When nothing changed, the short-circuit skips the report, so the parent is not
            // notified and the result is false.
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
            // The unit is part of the value text, so that text has to be rebuilt with the new one.
            KrefreshValueText();
            return kreportPropertyChange();
        }

        case controlPropertyLuaObjectName:
            // Writes the same field 0 that kofferGenericProperties reads the name from. A plain
            // generic control also sets the pointer, hence the test of the kind.
            if (generic == nullptr || parameterKind != kLuaDriverParameter || ! generic->KsetFieldString (0, value.toString()))
                return false;
            return kreportPropertyChange();

        default:
            return false;
    }
}

// Serves both limits, so that one rule covers them: the minimum stays strictly below the maximum.
// With raw limits 0 and 100, a new maximum of 0 is refused with a message, 100 returns false
// silently, and 101 is stored.
bool KControlBaseComponent::ksetLimitProperty (bool isMaximum, const juce::var& value)
{
    const auto text = value.toString();
    if (! KUtility::KisValidDecimalText (text))
        return false;

    const auto raw = KgetDSPValue (text.getDoubleValue());
    // A reference to the member itself, so the assignment after the checks writes the chosen
    // limit.
    auto& limit = isMaximum ? maximum : minimum;
    if (raw == limit)
        return false;

    // Equal limits are refused too, so an edit cannot leave a range of zero width.
    if (isMaximum ? raw <= minimum : raw >= maximum)
    {
        KshowLocalisedMessage (KUtility::KgetLocalizedMessageText (isMaximum ? controlMessageMaximumBelowMinimum
                                                                             : controlMessageMinimumAboveMaximum));
        return false;
    }

    limit = raw;
    // Runs after the assignment, so that it works from the new limit.
    KsyncLuaDriverRange();
    return kreportPropertyChange();
}

// Takes a row of the control list. The last remaining identifier cannot be removed this way: with
// fewer than two, or with a row out of range, the call returns false without a message. Only a
// refusal by KremoveDSPParameterID is shown to the user.
bool KControlBaseComponent::kremoveListedParameter (int row)
{
    if (parameterIDs.size() < 2 || ! juce::isPositiveAndBelow (row, parameterIDs.size()))
        return false;

    if (! KremoveDSPParameterID (parameterIDs[row]))
    {
        KshowLocalisedMessage (KUtility::KgetLocalizedMessageText (controlMessageRemoveRefused));
        return false;
    }

    // The cache is built from the first identifier, which may be the one just removed, so it is
    // rebuilt before the parent is notified.
    KupdateDSPParameterCache();
    return kreportPropertyChange();
}

// The common end of a successful edit. It always returns true, so callers can return its result
// directly.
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

// Offers the action value under one of two numbers: as a choice when the parameter has value
// texts, otherwise as typed text. ksetActionValueProperty accepts both.
void KControlBaseComponent::kofferActionValue (KObjectPropertyList& list, bool readOnly)
{
    const auto& texts = KgetValueTexts();
    if (texts.isEmpty())
    {
        list.KsetProperty (controlPropertyActionValueText, readOnly, KgetDSPValueText (KgetActionValue()));
        return;
    }

    list.KmergeChoices (controlPropertyActionValueChoice, texts, KgetValueTextValues());
    // The current value goes in as text, which matches the way the picked choice is looked up by
    // its text afterwards.
    list.KsetProperty (controlPropertyActionValueChoice, readOnly, KgetDSPValueText (KgetActionValue()));
}

// Turns either row into a raw value, then compares and stores it in one shared step. Any other
// property number returns false with nothing changed.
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
        // An unknown text gives index -1, and the value list may be shorter than the text list.
        // Both cases fall back to 0 and are refused as "none".
        const int entry = index >= 0 && index < values.size() ? values[index] : 0;
        if (entry <= 0)
            return false;

        // Takes off the one that the list adds: entry 1 is raw value 0 and entry 4 is raw value 3.
        raw = entry - 1;
    }
    else
    {
        return false;
    }

    // Choosing the current value again neither stores anything nor marks the control as modified.
    if (raw == KgetActionValue())
        return false;

    KsetActionValue (raw);
    return kreportPropertyChange();
}
