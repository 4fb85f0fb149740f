#pragma once

#include "project/KNamedContainer.h"

class KDSPParameterID;
class KProjectThirdPartyControlComponent;

/** The 3rd-party control assignments of a site-master or console device
    (KProjectThirdPartyControlComponent children). The factory gives it a name registry, so
    every control ID is unique within it. Saved as the element THIRD_PARTY_CONTROL.

    Owns its entries. Container kind 0. Message thread. */
class KProjectThirdPartyControlContainer : public KNamedContainer
{
public:
    /** Layout code of the site-manager 3rd-party control editor for the editor panel. */
    static constexpr int kThirdPartyEditorLayout = 0;

    /** Accepts THIRD_PARTY_CONTROL_OBJECT children. */
    KProjectThirdPartyControlContainer();
    ~KProjectThirdPartyControlContainer() override;

    /** Layout code 0, then one site-manager 3rd-party control editor (object ID 220014) made
        through the object factory with the parent view as parent and this container (as
        KBaseObject*) as the extra argument; false when the factory makes none. */
    bool KcreateObjectEditor (KBaseObject* parentView, int& layoutCode, juce::OwnedArray<KBaseObject>& editors) override;

    /** The whole THIRD_PARTY_CONTROL element with its entries; false at the first failed
        write. */
    bool KsaveXML (juce::OutputStream& stream, int a, int b, int c) override;

    /** Inserts every entry, in child order, into the list sorted by name (case-sensitive) or
        by the device permanent ID of its parameter; an entry equal to one the search meets
        goes after it. */
    void KgetThirdPartyControlList (juce::Array<KProjectThirdPartyControlComponent*>& list, bool byName);

    /** False, with the reason in the message, for no identifier, a control-logic parameter
        (module type 1) or a parameter an entry holds already. */
    bool KcanAddThirdPartyControl (const KDSPParameterID* parameter, juce::String& message);

    /** Renames the first entry holding the parameter; the same name is no change. False, with
        the reason, for no such entry, an empty name or a name already used. */
    bool KrenameThirdPartyControl (const KDSPParameterID* parameter, const juce::String& newName, juce::String& message);

    /** Removes the first entry holding the parameter; false, with the reason, when none. */
    bool KdeleteThirdPartyControl (const KDSPParameterID* parameter, juce::String& message);

private:
    KProjectThirdPartyControlComponent* kfindEntry (const KDSPParameterID* parameter);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KProjectThirdPartyControlContainer)
};
