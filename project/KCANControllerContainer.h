#pragma once

#include "project/KNamedContainer.h"

/** The CAN control pages of a Pembra DSP device whose model supports CAN
    (KControlPanelCANContainer children, element CAN_PANEL), saved as the element
    CAN_CONTROLLER. Each page sits on one of the sixteen bus IDs 0 to 15 and is made from a
    compiled-in page template; the CAN page set-up picks the bus ID with KgetFreeBusID or
    KisBusIDFree, since adding a page does not test it. Owns its pages. Message thread. */
class KCANControllerContainer : public KNamedContainer
{
public:
    /** Layout code of the multi-page editor panel. */
    static constexpr int kEditorLayout = 1;

    /** Object IDs of a CAN page and of its editor. */
    static constexpr int kCANPageObjectID = 130024;
    static constexpr int kCANPageEditorObjectID = 220019;

    /** Bus IDs run from 0 to kHighestBusID; KgetFreeBusID answers kNoFreeBusID when all are
        used. */
    static constexpr juce::uint8 kHighestBusID = 15;
    static constexpr juce::uint8 kNoFreeBusID = 99;

    KCANControllerContainer();
    ~KCANControllerContainer() override;

    /** Layout code 1 and, in child order, one CAN-page editor per CAN page, made through the
        object factory with the parent view as parent and the page as argument; a page whose
        editor the factory does not make is skipped. True. */
    bool KcreateObjectEditor (KBaseObject* parentView, int& layoutCode, juce::OwnedArray<KBaseObject>& editors) override;

    /** The CAN-page editor of a CAN page of this container (owned by the caller); null, with
        a log line, for anything else. */
    KBaseObject* KcreateObjectEditorForChild (KBaseObject* parentView, KBaseObject* child) override;

    /** A CAN page needs a template and a bus ID: none is made here (logged). */
    KBaseObject* KcreateDefaultChild() override;

    /** A new CAN page read from the compiled-in template, named pageName followed by its
        bus-ID text, on the bus ID and remembering the template's name, added to the
        container. Null, with a log line naming the template and the bus ID, and nothing
        added, for a bus ID above 15, a page the factory does not make or a template that
        cannot be read. */
    KBaseObject* KcreateSpecificChild (const juce::String& resourceName, const juce::String& pageName, juce::uint8 busID);

    /** The lowest bus ID that no CAN page uses; kNoFreeBusID when all sixteen are used. */
    juce::uint8 KgetFreeBusID() const;

    /** Whether no CAN page uses the bus ID. */
    bool KisBusIDFree (juce::uint8 busID) const;

    /** The name, or the next free one after it ("Panel 1", "Panel 2", ...), that no CAN page
        carries with or without its bus-ID text: the pages' names end with it, so the name
        the user gave a page is the name without it. */
    juce::String KgetUniquePanelName (const juce::String& name) const;

    /** The whole CAN_CONTROLLER element with its pages; false at the first failed write. */
    bool KsaveXML (juce::OutputStream& stream, int a, int b, int c) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCANControllerContainer)
};
