#pragma once

#include "project/KDocumentContainer.h"

/** The project-wide control-logic schematic: the control-logic blocks and their links drawn
    in the control-schematic editor. Every project owns one; it is saved inside the project as
    the element CTL_SCHEMATIC. Besides its children it keeps the number of IO buffers the last
    control compile used (MAX_IO_BUF) and the IDs of the Lua drivers installed for it
    (INSTALLED_DRIVERS). The compile, the upload compile, the file writer, the driver-list
    operations and the child add of the compile live with the schematic compiler.

    Owns its children. Container kind 3, a document (the drawing export of a document).
    Message thread. */
class KControlSchematicContainer : public KDocumentContainer
{
public:
    /** Layout code of the control-schematic editor for the editor panel. */
    static constexpr int kControlSchematicEditorLayout = 4;

    /** Accepts COMPONENT children. */
    KControlSchematicContainer();

    /** Frees the driver list, then the document part. */
    ~KControlSchematicContainer() override;

    /** Layout code 4, then one control-schematic editor (object ID 220017) made through the
        object factory with the parent view as parent and this container (as KBaseObject*) as
        the extra argument; false when the factory makes none. */
    bool KcreateObjectEditor (KBaseObject* parentView, int& layoutCode, juce::OwnedArray<KBaseObject>& editors) override;

    /** Bit 8 (value 256). */
    bool KacceptsContainerMask (int mask) override;

    /** The document attributes (their failure fails the read and leaves the driver list
        alone), MAX_IO_BUF (0 when missing), then the driver list anew from INSTALLED_DRIVERS:
        each blank-, tab- or line-separated token's leading number (0 without digits), in
        order; an ID written twice is read twice. */
    bool KloadXMLAttribute (const juce::XmlElement& element) override;

    /** The whole CTL_SCHEMATIC element with its children; false at the first failed write. */
    bool KsaveXML (juce::OutputStream& stream, int a, int b, int c) override;

    /** The document attributes, MAX_IO_BUF always, INSTALLED_DRIVERS (signed decimals
        separated by one blank) only when the list is not empty. */
    bool KsaveXMLAttribute (juce::OutputStream& stream, int b, int c) override;

    int KgetMaximumIOBuffer() const noexcept { return maximumIOBuffer; }
    const juce::Array<int>& KgetInstalledDrivers() const noexcept { return installedDrivers; }

private:
    int maximumIOBuffer = 0;
    juce::Array<int> installedDrivers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KControlSchematicContainer)
};
