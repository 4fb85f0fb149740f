/*
 * Adds what components share on top of the base object: a definition looked up by object ID, model
 * and manufacturer texts, an edit lock and a modified flag. An edit sets the flag and climbs the
 * parent chain until it meets a component whose flag already had that value, and each component
 * set on the way broadcasts a change. Requests about devices and labels are passed to the parent,
 * so an override higher up can answer them; where the chain ends, a fixed default is returned.
 * Changes to the flag and the listener list belong on the message thread.
 */
#include "model/KComponent.h"

#include "foundation/KCheckedAttributes.h"

#include "definitions/KDefinitionLibraryManager.h"
#include "definitions/KObjectDefinition.h"
#include "definitions/KSmallDefinitions.h"
#include "dsp/KBOMData.h"
#include "foundation/KLogger.h"
#include "foundation/KModalDialogs.h"
#include "foundation/KTextConversions.h"
#include "model/KContainerAccess.h"
#include "model/KObjectPropertyList.h"
#include "model/KObjectXmlNames.h"

namespace
{
    // KgetPropertyData offers the first two numbers, KsetPropertyData accepts the last two and
    // refuses any other.
    constexpr int kPropertyComponentID = 0;
    constexpr int kPropertyDescription = 2;
    constexpr int kPropertyManufacturer = 20;
    constexpr int kPropertyModel = 42;

    // The result is held as a plain pointer and not deleted by the component. It can be null, so
    // code that uses it has to test it first.
    KObjectDefinition* definitionOf (int objectID)
    {
        return KDefinitionLibraryManager::KgetInstance().KgetDefinition (objectID);
    }
}

KComponent::KComponent() = default;

KComponent::~KComponent()
{
    // The subclass parts are already destroyed here and virtual calls end in this class, so a
    // listener may use the pointer only for its identity or for what KComponent itself holds.
    destroyedListeners.Kcall ([this] (KComponentDestroyedListener& l) { l.KcomponentDestroyed (this); });
    destroyedListeners.Kclear();
    // Cleared after the listeners have run, so weak references still yield this object during
    // their calls and turn null afterwards.
    masterReference.clear();
}

//==============================================================================
void KComponent::KobjectInitialize()
{
    // The lookup needs the object ID, so it must be set before initialisation; a later
    // KsetObjectID repeats the lookup.
    definition = definitionOf (KgetObjectID());
    // This class answers null, so an owner set earlier through KsetOwnerComponent is lost here
    // unless a subclass names one.
    ownerComponent = KgetOwnerComponent();
    nonEditable = false;
    modified = false;
    model.clear();
    manufacturer.clear();
    KBaseObject::KobjectInitialize();
}

void KComponent::KobjectClone (KBaseObject* clone, bool flag)
{
    KBaseObject::KobjectClone (clone, flag);
    if (clone == nullptr)
        return;

    auto* component = dynamic_cast<KComponent*> (clone);
    if (component == nullptr)
    {
        // A clone of another class keeps the base fields copied above and gets nothing more.
        KUtility::KwriteLog (K_LOG_ERROR, "KComponent::KobjectClone: Invalid object type!");
        return;
    }

    // Both objects share one definition. Owner, modified flag and listeners are not carried over.
    component->definition = definition;
    component->nonEditable = nonEditable;
    component->model = model;
    component->manufacturer = manufacturer;
}

bool KComponent::KloadXML (const juce::XmlElement& element)
{
    return KloadXMLAttribute (element);
}

bool KComponent::KloadXMLAttribute (const juce::XmlElement& element)
{
    if (! KBaseObject::KloadXMLAttribute (element))
        return false;

    // The fallbacks here match what KsaveXMLAttribute leaves out, so a missing attribute restores
    // the value that was not written.
    KsetComponentID (KUtility::KreadIntAttribute<juce::uint16> (element, KObjectXml::COMP_ID, 0));
    KsetDisplayOrder (KUtility::KreadIntAttribute<int> (element, KObjectXml::DISPLAY_ORDER, -1));
    nonEditable = kreadBoolAttribute (element, KObjectXml::NON_EDITABLE);
    model = element.getStringAttribute (KObjectXml::O_MODEL);
    manufacturer = element.getStringAttribute (KObjectXml::O_MANUFACTURER);
    return true;
}

bool KComponent::KsaveXML (juce::OutputStream& stream, int a, int b, int c)
{
    return KBaseObject::KsaveXML (stream, a, b, c);
}

bool KComponent::KsaveXMLAttribute (juce::OutputStream& stream, int b, int c)
{
    if (! KBaseObject::KsaveXMLAttribute (stream, b, c))
        return false;

    // Defaults are not written. Display order 0 is written, while -1 is left out and loads as -1
    // again; any other negative order also comes back as -1.
    if (KgetComponentID() != 0 && ! kwriteAttribute (stream, KObjectXml::COMP_ID, juce::String (KgetComponentID())))
        return false;

    if (KgetDisplayOrder() >= 0 && ! kwriteAttribute (stream, KObjectXml::DISPLAY_ORDER, juce::String (KgetDisplayOrder())))
        return false;

    if (nonEditable && ! kwriteAttribute (stream, KObjectXml::NON_EDITABLE, KObjectXml::TRUE_TEXT))
        return false;

    // Free texts are escaped first because kwriteAttribute inserts its value as given, and a bare
    // ampersand in a model name would make the element unreadable.
    if (model.isNotEmpty() && ! kwriteAttribute (stream, KObjectXml::O_MODEL, KUtility::KescapeXMLText (model)))
        return false;

    if (manufacturer.isNotEmpty() && ! kwriteAttribute (stream, KObjectXml::O_MANUFACTURER, KUtility::KescapeXMLText (manufacturer)))
        return false;

    return true;
}

bool KComponent::KgetPropertyData (KObjectPropertyList& list, bool, bool)
{
    // The component offers the ID itself and skips the root's offer: the same property offered
    // twice by one object would show a single selection's ID as several values.
    list.KsetProperty (kPropertyComponentID, true, (int) KgetComponentID());
    list.KsetProperty (kPropertyDescription, true, definition != nullptr ? definition->KgetDescription() : juce::String ("Unknown"));
    return true;
}

bool KComponent::KsetPropertyData (int propertyNumber, const juce::var& value)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    juce::String* field = propertyNumber == kPropertyManufacturer ? &manufacturer
                        : propertyNumber == kPropertyModel ? &model
                        : nullptr;
    if (field == nullptr)
        return false;

    const auto text = value.toString();
    // Comparing first keeps an edit that changes nothing from marking the parents as modified and
    // sending notifications.
    if (text == *field)
        return false;

    *field = text;
    // The result is ignored: it tells how the climb through the parents ended, not whether the
    // edit was applied.
    KsetModifiedAndNotifyParent (true);
    return true;
}

void KComponent::KsetObjectID (int objectID)
{
    KBaseObject::KsetObjectID (objectID);
    // Keeps the definition in step with the ID; setting one without the other would show the
    // description of a different object.
    definition = definitionOf (objectID);
}

//==============================================================================
void KComponent::KfillBOMList (KBOMData* record, bool add, bool& added, juce::OwnedArray<KBOMData>& records,
                               bool mainItem, int& firstCounter, int& secondCounter)
{
    if (record == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KComponent::KfillBOMList: null bomData");
        added = false;
        return;
    }

    // Main items advance the first counter, sub items the second. From 3 and 0, a main item is
    // numbered 4/0 and the sub item after it 4/1. The second counter is not reset here, so
    // restarting it for a new main item is up to the caller.
    if (mainItem)
        ++firstCounter;
    else
        ++secondCounter;

    record->itemNumber = firstCounter;
    record->subItemNumber = secondCounter;

    // The list deletes its records, so an added record must come from new and no longer belongs to
    // the caller. Without add, the caller keeps it and the added flag stays as it was passed in.
    if (add)
    {
        added = true;
        records.add (record);
    }
}

bool KComponent::KisRemovable() { return true; }
bool KComponent::KisCopyable() { return true; }

bool KComponent::KsetModifiedAndNotifyParent (bool flag)
{
    // Stops at the first component whose flag does not change. If a component and its parent are
    // unmodified but the grandparent is modified, the first two change and the climb ends at the
    // third. Passing false clears parents in the same way. This version returns false at the top,
    // so true can come only from an override.
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (! KsetModified (flag))
        return false;

    if (auto* parent = dynamic_cast<KComponent*> (KgetParent()))
        return parent->KsetModifiedAndNotifyParent (flag);

    return false;
}

bool KComponent::KisDeviceNameFree (juce::uint16 deviceComponentID, const juce::String& name)
{
    auto* parent = dynamic_cast<KComponent*> (KgetParent());
    // Without a parent to ask, the name counts as taken.
    return parent != nullptr && parent->KisDeviceNameFree (deviceComponentID, name);
}

KDeviceData* KComponent::KgetDeviceData (juce::uint16 deviceComponentID)
{
    auto* parent = dynamic_cast<KComponent*> (KgetParent());
    return parent != nullptr ? parent->KgetDeviceData (deviceComponentID) : nullptr;
}

bool KComponent::KaddDeviceThirdPartyControl (juce::int64 parameterKey, juce::uint16 deviceComponentID,
                                              juce::uint16 moduleID, const juce::String& controlName)
{
    auto* parent = dynamic_cast<KComponent*> (KgetParent());
    return parent != nullptr && parent->KaddDeviceThirdPartyControl (parameterKey, deviceComponentID, moduleID, controlName);
}

bool KComponent::KremoveDeviceThirdPartyControl (juce::int64 parameterKey, juce::uint16 deviceComponentID, juce::uint16 moduleID)
{
    auto* parent = dynamic_cast<KComponent*> (KgetParent());
    return parent != nullptr && parent->KremoveDeviceThirdPartyControl (parameterKey, deviceComponentID, moduleID);
}

bool KComponent::KqueryProjectDevices (int request, juce::var& answer)
{
    auto* parent = dynamic_cast<KComponent*> (KgetParent());
    return parent != nullptr && parent->KqueryProjectDevices (request, answer);
}

bool KComponent::KupdateDeviceIOPointLabel (KComponent* sender, KIO* point, KComponent* source, bool matchByType,
                                            const juce::String& label)
{
    auto* parent = dynamic_cast<KComponent*> (KgetParent());
    return parent != nullptr && parent->KupdateDeviceIOPointLabel (sender, point, source, matchByType, label);
}

bool KComponent::KupdateModuleIOPointLabel (KComponent* sender, KIO* point, KComponent* source, const juce::String& label)
{
    auto* parent = dynamic_cast<KComponent*> (KgetParent());
    return parent != nullptr && parent->KupdateModuleIOPointLabel (sender, point, source, label);
}

bool KComponent::KsetModifiedWithChildren (bool flag)
{
    // Only this component's flag changes here; children are left to overrides, and the parent is
    // not told.
    return KsetModified (flag);
}

void KComponent::KrefreshLabel()
{
    if (auto* parent = dynamic_cast<KComponent*> (KgetParent()))
        parent->KrefreshLabel();
}

bool KComponent::KcheckLabel (bool propagate, KComponent* sender, KComponent* origin, const juce::String& label, juce::String& message)
{
    auto* parent = dynamic_cast<KComponent*> (KgetParent());
    // If no parent can answer, the check fails and the message stays as the caller passed it.
    return parent != nullptr && parent->KcheckLabel (propagate, sender, origin, label, message);
}

bool KComponent::KapplyLabel (bool propagate, KComponent* sender, KComponent* origin, int reserved, const juce::String& label)
{
    auto* parent = dynamic_cast<KComponent*> (KgetParent());
    return parent != nullptr && parent->KapplyLabel (propagate, sender, origin, reserved, label);
}

bool KComponent::KlabelApplied (bool propagate, KComponent* sender, KComponent* origin, const juce::String& label)
{
    auto* parent = dynamic_cast<KComponent*> (KgetParent());
    // Unlike the check and apply calls, a missing parent counts as success here.
    return parent == nullptr || parent->KlabelApplied (propagate, sender, origin, label);
}

KComponent* KComponent::KgetOwnerComponent()
{
    return nullptr;
}

juce::uint16 KComponent::KgetOwnerDeviceID()
{
    // Follows the stored owners rather than the parents, until an override supplies an ID or the
    // owners run out, which gives 0.
    return ownerComponent != nullptr ? ownerComponent->KgetOwnerDeviceID() : (juce::uint16) 0;
}

void KComponent::KdisconnectLinks() {}

void KComponent::KsetOwnerComponent (KComponent* owner)
{
    ownerComponent = owner;
}

//==============================================================================
bool KComponent::KsetModified (bool flag)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    const bool changed = modified != flag;
    modified = flag;

    // Setting the flag notifies even when it was already set, so listeners hear of repeated edits;
    // clearing it is silent.
    if (modified)
        KsendChangeNotification();

    return changed;
}

juce::String KComponent::KgetDefinitionName() const
{
    return definition != nullptr ? definition->KgetName() : juce::String();
}

void KComponent::KsendChangeNotification()
{
    // The broadcaster posts only when it has listeners, and several posts before delivery
    // give one callback.
    sendChangeMessage();
}

void KComponent::KaddComponentDestroyedListener (KComponentDestroyedListener* listener)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    destroyedListeners.Kadd (listener);
}

void KComponent::KremoveComponentDestroyedListener (KComponentDestroyedListener* listener)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    destroyedListeners.Kremove (listener);
}

KComponent* KComponent::KgetProjectContainer()
{
    // The search starts with this object, so a project root finds itself. It ends with null at the
    // first parent that is no KComponent.
    for (KComponent* c = this; c != nullptr; c = dynamic_cast<KComponent*> (c->KgetParent()))
        if (dynamic_cast<KProjectRoot*> (c) != nullptr)
            return c;

    return nullptr;
}

bool KComponent::KisPembraOnly() const
{
    // The cast also gives null for a missing definition, so a component without a control
    // definition counts as Pembra only.
    if (auto* control = dynamic_cast<KControlDefinition*> (definition))
        return control->KisPembraOnly();

    return true;
}

bool KComponent::KshowLocalisedMessage (const juce::String& message)
{
    return KUtility::KshowWarningOkCancelBox (message);
}

bool KComponent::KaskYesNoQuestion (const juce::String& message)
{
    return KUtility::KshowYesNoBox (message);
}

void KComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Marks this component and passes the change on to its own listeners, without climbing to the
    // parent. A component registered as its own listener would therefore notify itself without
    // end.
    modified = true;
    KsendChangeNotification();
}

void KComponent::actionListenerCallback (const juce::String& message)
{
    // An action that gets this far was not handled by an override, so its text is logged as an
    // error.
    KUtility::KwriteLogText (K_LOG_ERROR, "KComponent::actionListenerCallback: Unhandled Action:" + message);
}
