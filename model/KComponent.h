#pragma once

#include "foundation/KListenerList.h"
#include "model/KBaseObject.h"

#include <juce_events/juce_events.h>

class KComponent;
class KIO;
class KObjectDefinition;
struct KBOMData;

/** The per-device data object that a device hands to its schematics when 3rd-party control
    entries change (the devices subsystem defines it); components only pass it along. */
class KDeviceData;

/** Told when a component is destroyed. Views, controls and editors that keep a pointer to a
    component implement it and forget the pointer in the call. */
class KComponentDestroyedListener
{
public:
    virtual ~KComponentDestroyedListener() = default;

    /** The component is being destroyed: only its KComponent part is still alive. */
    virtual void KcomponentDestroyed (KComponent* component) = 0;
};

/** The model object of everything that stands in a project: devices, containers, schematic
    modules, control-logic blocks, controls, drawing items, IO points and links.

    On top of the root object it holds the definition of its object ID, the model and
    manufacturer texts of the bill of materials, the non-editable mark, a modified flag that
    climbs to the parents, change broadcasting to its views (asynchronous, coalesced by the
    framework's change broadcaster) and the listeners told of its destruction. Requests
    addressed to a device or to the label walks are passed up the parent chain until a
    container or a device answers them.

    Message thread: every mutator asserts it. The definition is owned by the definition
    libraries, the owner component and the listeners are not owned. */
class KComponent : public KBaseObject,
                   public juce::ChangeBroadcaster,
                   public juce::ChangeListener,
                   public juce::ActionListener
{
public:
    KComponent();

    /** Tells every destroyed listener, the last registered first. */
    ~KComponent() override;

    // --- root object operations ---

    /** Fetches the definition of the object ID and the owner component (the parent must be
        set), clears the mark, the flag and the two texts, then the root object's defaults. */
    void KobjectInitialize() override;

    /** The root object's copy, then the definition, the mark, model and manufacturer when the
        clone is a KComponent (else a log line). Neither the flag, the owner nor the listeners. */
    void KobjectClone (KBaseObject* clone, bool flag) override;

    bool KloadXML (const juce::XmlElement& element) override;

    /** COMP_ID, DISPLAY_ORDER, NON_EDITABLE ("TRUE" only), O_MODEL and O_MANUFACTURER. */
    bool KloadXMLAttribute (const juce::XmlElement& element) override;

    bool KsaveXML (juce::OutputStream& stream, int a, int b, int c) override;

    /** DEF_ID, then each of the above that differs from its default. */
    bool KsaveXMLAttribute (juce::OutputStream& stream, int b, int c) override;

    /** Property 0 (component ID) and 2 (the definition's description, or "Unknown"), both
        read-only. */
    bool KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag) override;

    /** 20 manufacturer and 42 model: true, and marked modified, when the text changed. */
    bool KsetPropertyData (int propertyNumber, const juce::var& value) override;

    /** Stores the object ID and fetches its definition again. */
    void KsetObjectID (int objectID) override;

    // --- component operations ---

    /** Numbers the record by the two counters (the first when it is a main item, else the
        second, is raised first) and, with the add flag, appends it to the list, which then
        owns it (added becomes true). A null record: a log line, added false. */
    virtual void KfillBOMList (KBOMData* record, bool add, bool& added, juce::OwnedArray<KBOMData>& records,
                               bool mainItem, int& firstCounter, int& secondCounter);

    /** Whether editors may delete or duplicate the component. */
    virtual bool KisRemovable();
    virtual bool KisCopyable();

    /** Sets the flag; when that changed it, the parent component gets the same call. Returns
        the parent's answer, or false when nothing climbed. */
    virtual bool KsetModifiedAndNotifyParent (bool flag);

    // Requests addressed to a device: passed to the parent component unchanged (a device puts
    // its own component ID in and the project answers); the stated default without a parent.
    virtual bool KisDeviceNameFree (juce::uint16 deviceComponentID, const juce::String& name);             ///< default false
    virtual KDeviceData* KgetDeviceData (juce::uint16 deviceComponentID);                                   ///< default null
    virtual bool KaddDeviceThirdPartyControl (juce::int64 parameterKey, juce::uint16 deviceComponentID,
                                              juce::uint16 moduleID, const juce::String& controlName);      ///< default false
    virtual bool KremoveDeviceThirdPartyControl (juce::int64 parameterKey, juce::uint16 deviceComponentID,
                                                 juce::uint16 moduleID);                                     ///< default false
    virtual bool KqueryProjectDevices (int request, juce::var& answer);                                     ///< default false

    /** A point of a schematic module was relabelled and the device connector it stands for
        follows: the point describes that connector by its type, behaviour and number (with
        matchByType the number counts only the device's points of that type and behaviour).
        Passed to the parent component unchanged until the device answers; false without one. */
    virtual bool KupdateDeviceIOPointLabel (KComponent* sender, KIO* point, KComponent* source, bool matchByType,
                                            const juce::String& label);

    /** The opposite way: one of a device's own IO points was relabelled and the schematic
        module point that stands for it follows. Passed to the parent component unchanged
        until the device answers; false without one. */
    virtual bool KupdateModuleIOPointLabel (KComponent* sender, KIO* point, KComponent* source, const juce::String& label);

    /** Sets the flag of this component only; containers, connectivity components, points and
        devices also set their children's. Returns whether this component's flag changed. */
    virtual bool KsetModifiedWithChildren (bool flag);

    // The point-label walks along a schematic, passed to the parent component.
    virtual void KrefreshLabel();
    virtual bool KcheckLabel (bool propagate, KComponent* sender, KComponent* origin,
                              const juce::String& label, juce::String& message);                            ///< default false
    virtual bool KapplyLabel (bool propagate, KComponent* sender, KComponent* origin, int reserved,
                              const juce::String& label);                                                   ///< default false
    virtual bool KlabelApplied (bool propagate, KComponent* sender, KComponent* origin,
                                const juce::String& label);                                                 ///< default true

    /** The component that answers KgetOwnerDeviceID for this one; none here (sizable
        components answer their parent). */
    virtual KComponent* KgetOwnerComponent();

    /** The component ID of the device that holds the component: the owner's answer, 0 without
        owner; devices answer their own ID. */
    virtual juce::uint16 KgetOwnerDeviceID();

    /** Breaks the component's links before a container removes it; nothing here. */
    virtual void KdisconnectLinks();

    virtual void KsetOwnerComponent (KComponent* owner);

    // --- non-virtual ---

    /** Stores the flag and returns whether it changed; whenever the flag is true afterwards a
        change message is posted. */
    bool KsetModified (bool flag);
    bool KisModified() const noexcept { return modified; }
    bool KisEditable() const noexcept { return ! nonEditable; }

    KObjectDefinition* KgetDefinition() const noexcept { return definition; }

    /** The definition's NAME, empty without definition. */
    juce::String KgetDefinitionName() const;

    const juce::String& KgetModel() const noexcept { return model; }
    const juce::String& KgetManufacturer() const noexcept { return manufacturer; }

    /** Posts the asynchronous change message when the component has change listeners. */
    void KsendChangeNotification();

    /** Appends a listener (null and one already present are ignored) / removes it. The
        listeners are told, newest first, as the component is destroyed; one removed while
        another is told is skipped. */
    void KaddComponentDestroyedListener (KComponentDestroyedListener* listener);
    void KremoveComponentDestroyedListener (KComponentDestroyedListener* listener);

    /** The destroyed listeners, for a KScopedListener. */
    KListenerList<KComponentDestroyedListener>& KgetComponentDestroyedListeners() noexcept { return destroyedListeners; }

    /** The project container holding the component (the component itself when it is one) as
        its KComponent part, or null when the parent chain ends without one. */
    KComponent* KgetProjectContainer();

    /** The PEMBRA_ONLY flag of a control definition; true without definition or for a
        definition of another kind. */
    bool KisPembraOnly() const;

    /** "Warning Detected." box with Ok and Cancel showing the message; true for Ok. */
    static bool KshowLocalisedMessage (const juce::String& message);

    /** "Please Select" box with Yes and No showing the message; true for Yes. */
    static bool KaskYesNoQuestion (const juce::String& message);

    /** A broadcaster the component listens to changed: the component marks itself modified
        (its parent is not told) and posts its own change message. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** Logs the unhandled message; subclasses that expect action messages override it. */
    void actionListenerCallback (const juce::String& message) override;

protected:
    /** For kinds that are never edited by the user (set in their initialisation). */
    void KsetNonEditable (bool flag) noexcept { nonEditable = flag; }

private:
    bool modified = false;
    KObjectDefinition* definition = nullptr;
    KComponent* ownerComponent = nullptr;
    juce::String model;
    juce::String manufacturer;
    bool nonEditable = false;
    KListenerList<KComponentDestroyedListener> destroyedListeners;

    JUCE_DECLARE_WEAK_REFERENCEABLE (KComponent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KComponent)
};
