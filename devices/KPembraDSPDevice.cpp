/*
 * Holds a processor's project roles, its Tapview links, an optional embedded control device and an
 * optional CAN controller, and carries them through load, save, clone and drawing. The embedded
 * device and the CAN controller are held by this class itself, so each of those operations names
 * them explicitly after the base class has done its part. Card, label and limit changes are passed
 * on to the schematics among the device's children. The Tapview IDs are the lasting data and the
 * device pointers are derived from them by a separate resolve step. The list of IDs carries a
 * marker for the embedded device, which has to be normalised whenever that device comes or goes.
 */
#include "devices/KPembraDSPDevice.h"

#include "devices/KDefaultSchematic.h"
#include "devices/KDeviceXmlNames.h"
#include "devices/KPembraControlDevice.h"

#include "definitions/KDefinitionXmlReading.h"
#include "definitions/KIOBoardDefinition.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "export/KDXFEntityWriters.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "model/KContainerAccess.h"
#include "model/KElementObject.h"
#include "model/KObjectFactory.h"
#include "model/KObjectPropertyList.h"
#include "model/io/KIO.h"
#include "project/KCANControllerContainer.h"
#include "project/KProjectContainer.h"
#include "project/KSchematicContainer.h"

namespace
{
    constexpr const char* PEMBRA_DSP_DEVICE = "PEMBRA_DSP_DEVICE";
    constexpr const char* WEB_OPTION = "WEB_OPTION";
    constexpr const char* SCHEDULE_OPTION = "SCHEDULE_OPTION";
    constexpr const char* CONTROLLER_OPTION = "CONTROLLER_OPTION";
    // One attribute holds the whole list, written with spaces between the IDs. The marker of the
    // embedded device is left out on saving.
    constexpr const char* TAPVIEW_ID = "TAPVIEW_ID";
    constexpr const char* CAN_CONTROLLER = "CAN_CONTROLLER";

    constexpr int pembraDSPCANControllerObjectID = 130025;

    // Rows of the localised tables.
    constexpr int pembraDSPTextEnableAsMaster = 721;
    constexpr int pembraDSPTextDisable = 269;
    constexpr int pembraDSPMessageSwitchScheduler = 282;
    constexpr int pembraDSPMessageSwitchController = 283;
    constexpr int pembraDSPMessageSiteManagerScheduler = 286;

    // The role boxes of the drawing.
    constexpr int pembraDSPRoleBoxWidth = 90;
    constexpr int pembraDSPRoleBoxHeight = 15;
    // The rises are measured up from the device's lower edge. 46 - 29 = 17, and a box is 15 high,
    // so two stacked boxes keep a gap of 2.
    constexpr int pembraDSPRoleBoxFirstRise = 29;
    constexpr int pembraDSPRoleBoxSecondRise = 46;
    constexpr int pembraDSPRoleBoxLineType = 2;
    constexpr juce::uint32 pembraDSPRoleBoxColour = 0x808080;
    constexpr juce::uint32 pembraDSPRoleTextColour = 0x0A0A0A;
    constexpr float pembraDSPRoleTextHeight = 5.0f;
    constexpr int pembraDSPRoleTextCentred = 5;

    // Role numbers the project uses for its walks.
    constexpr int pembraDSPSchedulerRole = 0;
    constexpr int pembraDSPControllerRole = 1;

    // The same text is shown in the property row and compared when the row is set, so both
    // directions must go through here. The result is a reference, not a copy.
    const juce::String& pembraDSPRoleText (bool on)
    {
        return KUtility::KgetLocalizedText (on ? pembraDSPTextEnableAsMaster : pembraDSPTextDisable);
    }
}

KPembraDSPDevice::KPembraDSPDevice (KPhysicalDevice* physicalDevice) : KPembraDevice (physicalDevice) {}

KPembraDSPDevice::~KPembraDSPDevice() = default;

// Drops everything the device holds before the base initialises. The pointer list is emptied
// before the embedded device is destroyed, so no entry outlives its target. The CAN controller is
// decided last, when the base initialisation has run, because it depends on the definition.
void KPembraDSPDevice::KobjectInitialize()
{
    tapviewIDs.clearQuick();
    tapviewDevices.clearQuick();
    embeddedControlDevice.reset();
    webOption = false;
    scheduleOption = false;
    controllerOption = false;
    // Stays set until KloadXMLAttribute has read the options.
    optionsPending = true;
    canController.reset();
    KPembraDevice::KobjectInitialize();

    if (khasCAN())
        canController = kmakeCANController();
}

// Copies the options, then rebuilds the embedded device and the CAN controller as objects whose
// parent is the target. Both are copied in full whatever the deep flag says; the flag only reaches
// the base class.
void KPembraDSPDevice::KobjectClone (KBaseObject* clone, bool deep)
{
    KPembraDevice::KobjectClone (clone, deep);

    auto* target = dynamic_cast<KPembraDSPDevice*> (clone);
    if (target == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KPembraDSPDevice::KobjectClone: Invalid object type!");
        return;
    }

    target->webOption = webOption;
    target->scheduleOption = scheduleOption;
    target->controllerOption = controllerOption;
    // Goes through the method instead of a plain reset, so that the target's resolved pointers to
    // its old embedded device are cleared too.
    target->KdeleteEmbeddedControlDevice();
    target->canController.reset();

    if (embeddedControlDevice != nullptr)
    {
        auto copy = KObjectFactory::KcreateObjectAs<KPembraControlDevice> (embeddedControlDevice->KgetObjectID(), target, nullptr);
        if (copy != nullptr)
        {
            // The object and its children are copied in two steps. Then the pages are pointed at
            // the target, since the copied parameters still carry the address of this processor.
            embeddedControlDevice->KobjectClone (copy.get(), true);
            embeddedControlDevice->KcopyChildrenInto (copy.get());
            target->kreaddressEmbeddedControlDevice (*copy);
            target->embeddedControlDevice = std::move (copy);
        }
    }
    // Runs after the embedded copy is settled, because the marker in the target's list follows
    // from whether that copy exists.
    target->KnormaliseTapviewIDList();

    if (auto* project = dynamic_cast<KProjectContainer*> (KgetProjectContainer()))
        project->KresolveDeviceLinks();

    // The question goes to this device's definition, not the target's. The target was cleared
    // above, so it ends without a controller when this device has none.
    if (khasCAN() && canController != nullptr)
    {
        target->canController = target->kmakeCANController();
        // The pages come along, as a copied container's do; a clone that dropped them
        // would lose the device's CAN set-up.
        if (target->canController != nullptr)
        {
            canController->KobjectClone (target->canController.get(), true);
            canController->KcopyChildrenInto (target->canController.get());
        }
    }
}

// The base loads first, and a failure there ends the load before the parts held here are touched.
// A later failure returns false at once and leaves in place what was already read.
bool KPembraDSPDevice::KloadXML (const juce::XmlElement& element)
{
    if (! KPembraDevice::KloadXML (element))
        return false;

    schematicOperations.KrebuildThirdPartyBookkeeping();

    for (auto* child : element.getChildWithTagNameIterator (KDeviceXml::PEMBRA_CONTROL_DEVICE))
    {
        // The loop stops as soon as a control device is held, so the first element counts and
        // further ones are ignored. One that is still held from before also stops it.
        if (embeddedControlDevice != nullptr)
            break;

        int objectID = 0;
        // The object ID has to come from the element itself; an element without a usable class
        // fails the whole load.
        if (KObjectXml::KreadElementClass (*child, objectID) != KObjectXml::KElementClass::named)
            return false;

        auto loaded = KObjectXml::KmakeObjectFromElementAs<KPembraControlDevice> (*child, objectID, this, "KPembraDSPDevice::KloadXML");
        if (loaded == nullptr)
            return false;

        // The parameters in the file may name another component ID, for instance that of the
        // device the design was saved from, so they are pointed at this one before the device is
        // kept.
        kreaddressEmbeddedControlDevice (*loaded);
        embeddedControlDevice = std::move (loaded);
    }

    // Saved lists lack the marker, so it is put back here, once it is known whether the file
    // brought an embedded device.
    KnormaliseTapviewIDList();

    // The controller made at initialisation is dropped, so a file without a CAN element leaves the
    // device with none.
    canController.reset();
    if (! khasCAN())
        return true;

    // Unlike the control device above, each further element replaces the one before it. The
    // controller is loaded completely before it is moved into the field, so a failed one is never
    // kept.
    for (auto* child : element.getChildWithTagNameIterator (CAN_CONTROLLER))
    {
        auto loaded = kmakeCANController();
        if (loaded == nullptr || ! loaded->KloadXML (*child))
            return false;
        canController = std::move (loaded);
    }
    return true;
}

bool KPembraDSPDevice::KloadXMLAttribute (const juce::XmlElement& element)
{
    if (! KPembraDevice::KloadXMLAttribute (element))
        return false;

    webOption = kreadBoolAttribute (element, WEB_OPTION);
    scheduleOption = kreadBoolAttribute (element, SCHEDULE_OPTION);
    controllerOption = kreadBoolAttribute (element, CONTROLLER_OPTION);

    // Empty tokens (two separators in a row) name no device.
    tapviewIDs.clearQuick();
    auto tokens = KDefinitionXml::KsplitListText (element.getStringAttribute (TAPVIEW_ID), false);
    tokens.removeEmptyStrings();
    for (const auto& token : tokens)
        tapviewIDs.add ((juce::uint16) token.getIntValue());

    // Cleared only at the end: when the base class fails, the flag keeps its value and the options
    // are not touched.
    optionsPending = false;
    return true;
}

// Options that are off and an empty list write nothing. The chain of conditions stops at the first
// failed write, and the base attributes come first.
bool KPembraDSPDevice::KsaveXMLAttribute (juce::OutputStream& stream, int b, int c)
{
    juce::StringArray ids;
    // The marker stands for an object saved as its own element, and loading derives it again from
    // that element. With the marker, 12 and 7 in the list, the attribute becomes "12 7".
    for (auto id : tapviewIDs)
        if (id != kEmbeddedTapviewID)
            ids.add (juce::String (id));

    return KPembraDevice::KsaveXMLAttribute (stream, b, c)
        && (! webOption || kwriteAttribute (stream, WEB_OPTION, "TRUE"))
        && (! scheduleOption || kwriteAttribute (stream, SCHEDULE_OPTION, "TRUE"))
        && (! controllerOption || kwriteAttribute (stream, CONTROLLER_OPTION, "TRUE"))
        && (ids.isEmpty() || kwriteAttribute (stream, TAPVIEW_ID, ids.joinIntoString (" ")));
}

// The callback adds the embedded device and then the CAN controller to the element. Loading finds
// both by tag name, so their order in the file does not matter to it. A device whose definition
// has no CAN skips the controller even if one is held.
bool KPembraDSPDevice::KsaveXML (juce::OutputStream& stream, int a, int b, int c)
{
    return KsaveCardDeviceElement (stream, PEMBRA_DSP_DEVICE, a, b, c,
                                   [&]
                                   {
                                       return (embeddedControlDevice == nullptr || embeddedControlDevice->KsaveXML (stream, a, b, c))
                                           && (! khasCAN() || canController == nullptr
                                               || canController->KsaveXML (stream, a, b, c));
                                   });
}

// The flag is handed to the embedded device separately, and the result speaks for the base part
// alone.
bool KPembraDSPDevice::KsetModifiedWithChildren (bool flag)
{
    const bool changed = KPembraDevice::KsetModifiedWithChildren (flag);
    if (embeddedControlDevice != nullptr)
        embeddedControlDevice->KsetModifiedWithChildren (flag);
    return changed;
}

// Draws the base device and then up to two role boxes over it. Without a definition the roles are
// unknown, and the drawing still counts as successful.
bool KPembraDSPDevice::KexportDXFColoured (juce::OutputStream& stream, juce::Point<int>& origin, const juce::Point<int>& size,
                                           int& handleCounter, juce::uint32 colour)
{
    if (! KPembraDevice::KexportDXFColoured (stream, origin, size, handleCounter, colour))
        return false;

    auto* definition = KgetPembraDefinition();
    if (definition == nullptr)
        return true;

    // Centres the box across the device: with a width of 200, x at 10 and an origin of 0, (200 -
    // 90) / 2 + 10 gives 65.
    const int left = (KgetWidth() - pembraDSPRoleBoxWidth) / 2 + KgetX() + origin.x;
    // The drawing's y axis runs upwards, so the device's y and height are subtracted. With an
    // origin of 0, y at 100 and a height of 60 the lower edge is -160, and the boxes get -131 and
    // -114.
    const int bottom = origin.y - KgetY() - KgetHeight();
    int rise = pembraDSPRoleBoxFirstRise;
    const auto drawBox = [&] (const char* text)
    {
        const int top = bottom + rise;
        // The rise moves up only when a box is drawn, so a scheduler box without a controller box
        // takes the lower place.
        rise = pembraDSPRoleBoxSecondRise;
        return KUtility::KwriteDXFRectangle (stream, handleCounter, left, top, pembraDSPRoleBoxWidth, pembraDSPRoleBoxHeight,
                                             pembraDSPRoleBoxLineType, pembraDSPRoleBoxColour)
            && KUtility::KwriteDXFMText (stream, handleCounter, text, pembraDSPRoleBoxWidth, pembraDSPRoleBoxHeight,
                                         pembraDSPRoleTextHeight, pembraDSPRoleTextCentred, pembraDSPRoleTextColour, left, top);
    };

    // A role is drawn only when the definition offers it and the option is on. The controller
    // comes first and so gets the lower place when both are drawn.
    return (! (definition->KisController() && controllerOption) || drawBox ("Project Controller"))
        && (! (definition->KisScheduler() && scheduleOption) || drawBox ("Project Scheduler"));
}

bool KPembraDSPDevice::KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag)
{
    if (! KPembraDevice::KgetPropertyData (list, editFlag, editableFlag))
        return false;

    // A role row appears only for a role the definition offers; without a definition there is
    // none.
    if (auto* definition = KgetPembraDefinition())
    {
        if (definition->KisScheduler())
            list.KsetProperty (kSchedulerProperty, false, pembraDSPRoleText (scheduleOption));
        if (definition->KisController())
            list.KsetProperty (kControllerProperty, false, pembraDSPRoleText (controllerOption));
    }
    return true;
}

bool KPembraDSPDevice::KsetPropertyData (int propertyNumber, const juce::var& value)
{
    if (propertyNumber == kSchedulerProperty)
        return ksetRoleFromProperty (pembraDSPSchedulerRole, value);
    if (propertyNumber == kControllerProperty)
        return ksetRoleFromProperty (pembraDSPControllerRole, value);

    return KPembraDevice::KsetPropertyData (propertyNumber, value);
}

// Turns the chosen row text into a role change for the whole project. Returns true only when the
// option really changed; a refusal, a "no" or an unchanged value gives false and alters nothing.
bool KPembraDSPDevice::ksetRoleFromProperty (int role, const juce::var& value)
{
    const bool scheduler = role == pembraDSPSchedulerRole;
    // Only the exact localised "enable" text means on; any other text means off.
    const bool on = value.toString() == pembraDSPRoleText (true);
    if (on == (scheduler ? scheduleOption : controllerOption))
        return false;

    auto* project = dynamic_cast<KProjectContainer*> (KgetProjectContainer());
    if (project == nullptr)
        return false;

    if (on)
    {
        if (scheduler && project->KhasCalvoriaSiteManager())
        {
            KshowLocalisedMessage (KUtility::KgetLocalizedMessageText (pembraDSPMessageSiteManagerScheduler));
            return false;
        }

        // Asked only when switching on while the project already reports the role as used, because
        // going ahead takes it from its present holder.
        if (project->KisDeviceOptionUsed (role)
            && ! KaskYesNoQuestion (KUtility::KgetLocalizedMessageText (scheduler ? pembraDSPMessageSwitchScheduler
                                                                                 : pembraDSPMessageSwitchController)))
            return false;
    }

    // The project is cleared before the own option is set. In the other order, a clear that
    // reaches this device would wipe the new value. It runs for switching off as well.
    project->KclearDeviceOption (role);
    if (scheduler)
        scheduleOption = on;
    else
        controllerOption = on;

    KsetModifiedAndNotifyParent (true);
    return true;
}

// Opens one editor, on the first schematic only. The unique_ptr holds the new editor until the
// array takes ownership.
bool KPembraDSPDevice::KcreateObjectEditor (KBaseObject* parentView, int& layoutCode, juce::OwnedArray<KBaseObject>& editors)
{
    auto* schematic = schematicOperations.KgetFirstSchematic();
    if (schematic == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KPembraDSPDevice::KcreateObjectEditor: Not able to obtain schematic for device");
        return false;
    }

    layoutCode = 0;
    std::unique_ptr<KBaseObject> editor (KcreateObject (kSchematicEditorObjectID, parentView, static_cast<KBaseObject*> (schematic)));
    if (editor == nullptr)
        return false;

    editors.add (editor.release());
    return true;
}

// Accepts only a schematic that is a child of this device; anything else is logged and gives null.
// The caller receives a raw pointer to a new editor.
KBaseObject* KPembraDSPDevice::KcreateObjectEditorForChild (KBaseObject* parentView, KBaseObject* child)
{
    if (child == nullptr || ! KisChild (child) || dynamic_cast<KSchematicContainer*> (child) == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KPembraDSPDevice->KcreateObjectEditorForChild: Child not found!");
        return nullptr;
    }

    return KcreateObject (kSchematicEditorObjectID, parentView, child);
}

juce::int32 KPembraDSPDevice::KgetSampleRateMode()
{
    return KgetChildSchematicSetting();
}

void KPembraDSPDevice::KslotCardChanged (int slotNumber, int cardModuleID, int numberOfPoints)
{
    if (auto* schematic = schematicOperations.KgetFirstSchematic())
        schematic->KreplaceCardModuleToSchematic (cardModuleID, slotNumber, numberOfPoints);
}

void KPembraDSPDevice::KdanteCardChanged (int cardModuleID, int pointCount)
{
    kreplaceNetworkCard (cardModuleID, kDanteSlot, pointCount);
}

void KPembraDSPDevice::KnetworkControlCardChanged (int cardModuleID, int pointCount)
{
    kreplaceNetworkCard (cardModuleID, kNetworkControlSlot, pointCount);
}

void KPembraDSPDevice::KnetworkLogicCardChanged (int cardModuleID, int pointCount)
{
    kreplaceNetworkCard (cardModuleID, kNetworkLogicSlot, pointCount);
}

// Common path of the Dante, network control and network logic changes, which differ only in the
// slot. Without a definition the replacement still goes ahead; only a fixed architecture stops it.
void KPembraDSPDevice::kreplaceNetworkCard (int cardModuleID, int slot, int pointCount)
{
    // A fixed design keeps its modules whatever cards are fitted.
    auto* definition = KgetPembraDefinition();
    if (definition != nullptr && definition->KisFixedArchitecture())
        return;

    if (auto* schematic = schematicOperations.KgetFirstSchematic())
        schematic->KreplaceNetworkCardModuleToSchematic (cardModuleID, slot, pointCount);
}

// Finds this device's counterpart of the given point and relabels it. The number is either a plain
// index or, with matchByType, a position among points of the same type and direction. Returns
// false when the point is null, is neither input nor output, or has no counterpart.
bool KPembraDSPDevice::KupdateDeviceIOPointLabel (KComponent*, KIO* point, KComponent*, bool matchByType, const juce::String& label)
{
    if (point == nullptr)
        return false;

    const auto wanted = point->KgetPointInfo();
    if (wanted.behaviour != K_IO_INPUT && wanted.behaviour != K_IO_OUTPUT)
        return false;

    const bool outputs = wanted.behaviour == K_IO_OUTPUT;
    const int count = outputs ? KgetNumOutputPoints() : KgetNumInputPoints();
    KIO* target = nullptr;
    if (! matchByType)
    {
        if (wanted.number >= 0 && wanted.number < count)
            target = outputs ? KgetOutputPoint (wanted.number) : KgetInputPoint (wanted.number);
    }
    else
    {
        int ordinal = 0;
        for (int i = 0; i < count && target == nullptr; ++i)
        {
            auto* candidate = outputs ? KgetOutputPoint (i) : KgetInputPoint (i);
            // The counter sits last in the condition, so it advances only for matching points.
            // With types A, B, A and number 1 wanted for A, index 0 raises it to 1, index 1 is
            // skipped and index 2 is the match.
            if (candidate != nullptr && candidate->KgetPointInfo().pointType == wanted.pointType
                && candidate->KgetBehaviour() == wanted.behaviour && ordinal++ == wanted.number)
                target = candidate;
        }
    }

    if (target == nullptr)
        return false;

    target->KsetPointLabel (label);
    target->sendChangeMessage();
    return true;
}

// Works the other way round: the point is found by identity, and its position among points of the
// same type and direction tells the schematic which one to label. In a row A, B, A the last point
// has position 1. Returns true in every case, even when nothing was labelled.
bool KPembraDSPDevice::KupdateModuleIOPointLabel (KComponent*, KIO* point, KComponent*, const juce::String& label)
{
    auto* schematic = schematicOperations.KgetFirstSchematic();
    if (point == nullptr || schematic == nullptr)
        return true;

    const auto info = point->KgetPointInfo();
    if (info.behaviour != K_IO_INPUT && info.behaviour != K_IO_OUTPUT)
        return true;

    const bool outputs = info.behaviour == K_IO_OUTPUT;
    const int count = outputs ? KgetNumOutputPoints() : KgetNumInputPoints();
    int ordinal = 0;
    for (int i = 0; i < count; ++i)
    {
        auto* candidate = outputs ? KgetOutputPoint (i) : KgetInputPoint (i);
        if (candidate == point)
        {
            schematic->KsetPhysicalIOCardModulePointLabel (info.pointType, info.behaviour, ordinal, label);
            break;
        }

        if (candidate != nullptr && candidate->KgetPointInfo().pointType == info.pointType && candidate->KgetBehaviour() == info.behaviour)
            ++ordinal;
    }
    return true;
}

// Copies the definition's figures to every schematic of the device. It has to run again whenever a
// schematic is added or the definition is applied anew; without a definition the schematics keep
// what they have.
void KPembraDSPDevice::KapplyDeviceLimits()
{
    auto* definition = KgetPembraDefinition();
    if (definition == nullptr)
        return;

    // The loop below uses one index for both arrays, so their sizes must agree.
    static_assert (std::tuple_size_v<KSchematicContainer::MemoryLimits> == KDeviceProcessorDefinition::kNumMemoryKinds);

    // The schematic takes unsigned limits: a negative figure of a definition file limits to 0.
    const auto limit = [] (int value) { return (juce::uint32) juce::jmax (0, value); };
    KSchematicContainer::MemoryLimits memory {};
    for (size_t kind = 0; kind < memory.size(); ++kind)
        memory[kind] = limit (definition->KgetMaxMemory()[kind]);

    const auto* processor = definition->KgetProcessor();
    // A definition without a processor counts as one core.
    const auto cores = processor != nullptr ? limit (processor->KgetNumberOfDSPCores()) : 1u;

    for (auto* schematic : schematicOperations.KgetSchematics())
    {
        schematic->KsetSystemComponentValues (definition->KgetMaxHWChannels(), definition->KgetMaxSysChannels(),
                                              definition->KgetMaxCPUChannels(), definition->KgetMaxHWMicPreChannels(),
                                              definition->KgetMaxHWLogicOutChannels());
        schematic->KsetDSPDeviceType (definition->KgetDSPDeviceType(), cores);
        schematic->KsetDSPResourceLimits (limit (definition->KgetMaxMIPS()), memory, definition->KgetMaxAudioIO(),
                                          definition->KgetMaxNetworkIO(), definition->KgetSampleRates());
    }
}

// Builds the first schematic and fits the cards the definition prescribes. The device already owns
// the returned schematic, so the caller must not delete it.
KBaseObject* KPembraDSPDevice::KcreateDefaultChild()
{
    auto* design = kcreateDefaultSchematic ("KPembraDSPDevice::KcreateDefaultChild: Error creating child schematic");
    if (design == nullptr)
        return nullptr;

    auto* definition = KgetPembraDefinition();
    kputDefaultDanteCard (*design, *definition);

    if (! definition->KisFixedArchitecture() && definition->KisNetworkGPIOAvailable())
    {
        kputNetworkBoard (*design, definition->KgetNetworkVoltageType(), kNetworkControlSlot, KgetNetworkControlPointCount());
        kputNetworkBoard (*design, definition->KgetNetworkLogicType(), kNetworkLogicSlot, KgetNetworkLogicPointCount());
    }

    // This step looks at the fixed modules flag, while the network boards above look at the fixed
    // architecture flag; the two are separate conditions.
    if (! definition->KisFixedModules() && definition->KisPresetTrigger())
        design->KreplaceCardModuleToSchematic (kPresetTriggerCardObjectID, kPresetTriggerSlot, kPresetTriggerPoints);

    return design;
}

// The schematic must be a child before the limits are applied, because KapplyDeviceLimits walks
// the device's own schematics. The reference is taken before the move and stays valid, as only the
// ownership changes hands.
KSchematicContainer* KPembraDSPDevice::kcreateDefaultSchematic (const char* failureLog)
{
    auto* definition = KgetPembraDefinition();
    auto schematic = KUtility::KmakeDefaultSchematic (this, definition);
    if (schematic == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, failureLog);
        return nullptr;
    }

    auto& design = *schematic;
    KaddChild (std::move (schematic));
    KapplyDeviceLimits();
    return &design;
}

// Does nothing when Dante is an option of the device; otherwise the board named for the current
// sample rate is fitted, unless the architecture is fixed.
void KPembraDSPDevice::kputDefaultDanteCard (KSchematicContainer& design, const KPembraDeviceDefinition& definition)
{
    if (definition.KisDanteOptionAvailable())
        return;

    // Only the three rates have a Dante card of their own.
    const int setting = KgetSampleRateMode();
    // The setting serves as an index, so a value outside the range, such as -1, falls back to
    // entry 0.
    const auto& danteName = definition.KgetDanteDefault (setting >= 0 && setting < KCardBasedDeviceDefinition::kNumRateIndices ? setting : 0);
    if (const auto* board = kfindBoard (danteName))
    {
        // Called before the architecture is checked, so it runs for fixed designs too.
        const auto count = KclampDantePointCount (*board);
        if (! definition.KisFixedArchitecture())
            design.KreplaceNetworkCardModuleToSchematic (board->KgetCardModuleID(), kDanteSlot, count);
    }
}

// A name that matches no board leaves the slot as it is.
void KPembraDSPDevice::kputNetworkBoard (KSchematicContainer& schematic, const juce::String& boardName, int slot, int pointCount)
{
    if (const auto* board = kfindBoard (boardName))
        schematic.KreplaceNetworkCardModuleToSchematic (board->KgetCardModuleID(), slot, pointCount);
}

void KPembraDSPDevice::KdeleteCANController()
{
    canController.reset();
}

// Nulls the resolved pointers before the object goes. The entries stay in the list so that it
// keeps in step with the IDs. The marker in the ID list is not touched, so KnormaliseTapviewIDList
// has to follow, as in KobjectClone.
void KPembraDSPDevice::KdeleteEmbeddedControlDevice()
{
    if (embeddedControlDevice == nullptr)
        return;

    const KBaseDevice* embedded = embeddedControlDevice.get();
    for (auto& device : tapviewDevices)
        if (device == embedded)
            device = nullptr;
    embeddedControlDevice.reset();
}

// The rebuilt points may come from a different definition, so the schematics get its limits again.
bool KPembraDSPDevice::KreConstructIOPointsFromDefinition()
{
    if (! KPembraDevice::KreConstructIOPointsFromDefinition())
        return false;

    KapplyDeviceLimits();
    return true;
}

bool KPembraDSPDevice::khasCAN() const
{
    auto* definition = KgetPembraDefinition();
    return definition != nullptr && definition->KisCAN();
}

std::unique_ptr<KCANControllerContainer> KPembraDSPDevice::kmakeCANController()
{
    return KObjectFactory::KcreateObjectAs<KCANControllerContainer> (pembraDSPCANControllerObjectID, this, nullptr);
}

void KPembraDSPDevice::KsetWebOption (bool on)
{
    if (webOption == on)
        return;
    webOption = on;
    KsetModifiedAndNotifyParent (true);
}

// Sets this device's option alone, with no question and no clearing of other holders; the
// project-wide switch is made in ksetRoleFromProperty.
void KPembraDSPDevice::KsetScheduleOption (bool on)
{
    if (scheduleOption == on)
        return;
    scheduleOption = on;
    KsetModifiedAndNotifyParent (true);
}

void KPembraDSPDevice::KsetControllerOption (bool on)
{
    if (controllerOption == on)
        return;
    controllerOption = on;
    KsetModifiedAndNotifyParent (true);
}

// Keeps one rule: the marker is in the list when an embedded device exists and absent when none
// does. It is inserted in front, so 12 and 7 become marker, 12, 7. Calling it again changes
// nothing.
void KPembraDSPDevice::KnormaliseTapviewIDList()
{
    if (embeddedControlDevice != nullptr)
    {
        if (! tapviewIDs.contains (kEmbeddedTapviewID))
            tapviewIDs.insert (0, kEmbeddedTapviewID);
    }
    else
    {
        tapviewIDs.removeFirstMatchingValue (kEmbeddedTapviewID);
    }
}

// Rebuilds the pointers in step with the IDs, one entry per ID. An ID that cannot be found, or a
// parent that offers no lookup, gives a null entry rather than a shorter list, so users must check
// for null. The pointers do not own their devices and need resolving again after the IDs change.
void KPembraDSPDevice::KresolveTapviewDevices()
{
    tapviewDevices.clearQuick();
    for (auto id : tapviewIDs)
    {
        if (id == kEmbeddedTapviewID)
            tapviewDevices.add (embeddedControlDevice.get());
        else if (auto* parent = dynamic_cast<KChildLookup*> (KgetParent()))
            tapviewDevices.add (dynamic_cast<KBaseDevice*> (parent->KgetChildByID (id)));
        else
            tapviewDevices.add (nullptr);
    }
}

// Here and in the three methods below, the device ID passed in is ignored and this device's own
// component ID is used instead, so a request always concerns this processor.
bool KPembraDSPDevice::KisDeviceNameFree (juce::uint16, const juce::String& name)
{
    return KPembraDevice::KisDeviceNameFree (KgetDeviceComponentID(), name);
}

KDeviceData* KPembraDSPDevice::KgetDeviceData (juce::uint16)
{
    return KPembraDevice::KgetDeviceData (KgetDeviceComponentID());
}

bool KPembraDSPDevice::KaddDeviceThirdPartyControl (juce::int64 parameterKey, juce::uint16, juce::uint16 moduleID,
                                                    const juce::String& controlName)
{
    return KPembraDevice::KaddDeviceThirdPartyControl (parameterKey, KgetDeviceComponentID(), moduleID, controlName);
}

bool KPembraDSPDevice::KremoveDeviceThirdPartyControl (juce::int64 parameterKey, juce::uint16, juce::uint16 moduleID)
{
    return KPembraDevice::KremoveDeviceThirdPartyControl (parameterKey, KgetDeviceComponentID(), moduleID);
}

// Needed after every load or copy of the embedded device. It reads the component ID at the time of
// the call, so that ID must already be set; a later change does not reach the pages by itself.
void KPembraDSPDevice::kreaddressEmbeddedControlDevice (KPembraControlDevice& device)
{
    // Outside a compile the pages address this processor by its component ID only.
    device.KsetPageParametersDevice (KgetDeviceComponentID(), 0);
}
