#pragma once

#include "model/io/KModuleConnectivityComponent.h"

/** A box of the system view: a piece of the site's equipment that is not a project device
    (amplifier, loudspeaker, source, switch, Dante transmitter or receiver), built from a
    system-component definition whose IMAGE names its picture. Its ports are system ports
    made from the definition's IO description; their point types decide their kinds. It is
    saved as a COMPONENT element holding its port elements, drawn with its picture and listed
    in the bill of material with its manufacturer and model.

    A child of the project container. Message thread only. */
class KSystemComponent : public KModuleConnectivityComponent
{
public:
    KSystemComponent();
    ~KSystemComponent() override;

    /** The module initialisation, then the system port element names (eleven kinds; the
        connection-detail ports are not among them). */
    void KobjectInitialize() override;

    /** "\n<COMPONENT", the attributes and at most 256 input and 256 output port elements,
        "\n</COMPONENT>"; false at the first failed write, after which nothing is written. */
    bool KsaveXML (juce::OutputStream& stream, int a, int b, int c) override;

    /** The module's properties, then 20 (manufacturer) and 42 (model), read-only unless the
        first flag is set. */
    bool KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag) override;

    /** The named component's drawing in black, then the picture (width - 4 wide) inside the
        box below its title. False when a write failed. */
    bool KexportDXFColoured (juce::OutputStream& stream, juce::Point<int>& origin, const juce::Point<int>& size,
                             int& handleCounter, juce::uint32 colour) override;

    /** Points the record's manufacturer and model at the component's own texts, then lists it
        as a connectivity component does (its input cables under its item). A null record: a
        log line, nothing else. */
    void KfillBOMList (KBOMData* record, bool add, bool& added, juce::OwnedArray<KBOMData>& records,
                       bool mainItem, int& firstCounter, int& secondCounter) override;

    /** The definition's IMAGE when it is a system-component definition; empty otherwise. */
    juce::String KgetImageName() const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KSystemComponent)
};
