#pragma once

#include "project/KNamedContainer.h"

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

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KProjectThirdPartyControlContainer)
};
