#pragma once

#include "project/KControlPanelContainer.h"

/** A page of a panel reached over a CAN bus controller: element CAN_PANEL, container mask bit
    5, 800 by 600 with the three standard sizes. It carries its bus address BUS_ID and the
    name of the template it was made from (RESOURCE), and its name ends with the bus-ID text
    " (ID:<bus ID>)". It has no password. Message thread. */
class KControlPanelCANContainer : public KControlPanelContainer
{
public:
    KControlPanelCANContainer();
    ~KControlPanelCANContainer() override;

    /** Loads the page from the compiled-in template of that name (KloadTemplateText). */
    bool KloadContainerXMLFromResource (const juce::String& resourceName) override;

    /** The page's attributes (their failure fails the read), then BUS_ID (its low 8 bits, 0
        when absent) and RESOURCE (empty when absent). */
    bool KloadXMLAttribute (const juce::XmlElement& element) override;

    /** The page's attributes, then BUS_ID and RESOURCE, always; false at the first failed
        write. */
    bool KsaveXMLAttribute (juce::OutputStream& stream, int b, int c) override;

    /** The page's fields, then the bus ID, its text and the template name. */
    void KobjectClone (KBaseObject* clone, bool flag) override;

    /** The page's properties without 70. */
    bool KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag) override;

    /** Stores the bus ID, renews the bus-ID text and makes the name end with it once: the
        suffix of the page's previous bus ID and every occurrence of the new one are taken
        out of the name, then the new one is appended, so the name never shows an earlier
        ID. */
    void KsetBusID (juce::uint8 busID);

    /** Sets the bus-ID text to " (ID:" + BUS_ID + ")". */
    void KupdateBusIDText();

    /** The name without its bus-ID text: the name the user gave the panel. */
    juce::String KgetPanelName() const;

    juce::uint8 KgetBusID() const noexcept { return busID; }
    const juce::String& KgetBusIDText() const noexcept { return busIDText; }
    const juce::String& KgetResourceName() const noexcept { return resourceName; }
    void KsetResourceName (const juce::String& name) { resourceName = name; }

private:
    static juce::String kmakeBusIDText (juce::uint8 id);

    juce::uint8 busID = 0;
    juce::String resourceName;
    juce::String busIDText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KControlPanelCANContainer)
};
