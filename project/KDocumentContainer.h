#pragma once

#include "project/KUndoableContainer.h"

/** An undoable container that is a whole document: the project, a DSP schematic or the
    control schematic. It carries the document data of the drawing's title block (title,
    number, date), keeps its size fitted to its content (a margin of 300 to the right and 200
    below, never smaller than its minimum, 700 by 700 at first) and draws its page frame and
    title block into DXF drawings. Message thread. */
class KDocumentContainer : public KUndoableContainer
{
public:
    KDocumentContainer();
    ~KDocumentContainer() override;

    using KBaseContainer::KaddChild;
    /** The undoable operation, then the size is fitted to the content. */
    void KaddChild (KBaseObject* child) override;
    void KremoveChild (KBaseObject* child) override;

    /** The named component's attributes, then DOC_TITLE, DOC_NUMBER and DOC_DATE (empty when
        missing). */
    bool KloadXMLAttribute (const juce::XmlElement& element) override;

    /** The named component's attributes, then the three document texts that are not empty,
        escaped. */
    bool KsaveXMLAttribute (juce::OutputStream& stream, int b, int c) override;

    /** The named component's properties without name, position, size, colours and font, then
        156 title, 157 number and 158 date, read-only unless editable is true. */
    bool KgetPropertyData (KObjectPropertyList& list, bool editable, bool flag) override;

    /** 156 to 158 store the text and mark the document modified. */
    bool KsetPropertyData (int propertyNumber, const juce::var& value) override;

    /** Draws the named component, then the page frame and the title block in black, whatever
        colour is given. Raises the origin's vertical coordinate by the page height. */
    bool KexportDXFColoured (juce::OutputStream& stream, juce::Point<int>& origin, const juce::Point<int>& size,
                             int& handleCounter, juce::uint32 colour) override;

    /** Page size = content size plus the margins, at least the minimum size. */
    void KfitSizeToContent();

    /** Raises the minimum size (never lowers it), then fits the size. */
    void KsetMinimumSize (int width, int height);

    const juce::String& KgetDocumentTitle() const noexcept { return documentTitle; }
    const juce::String& KgetDocumentNumber() const noexcept { return documentNumber; }
    const juce::String& KgetDocumentDate() const noexcept { return documentDate; }

    /** Store the text only; the caller marks the document modified. */
    void KsetDocumentTitle (const juce::String& text) { documentTitle = text; }
    void KsetDocumentNumber (const juce::String& text) { documentNumber = text; }
    void KsetDocumentDate (const juce::String& text) { documentDate = text; }

private:
    juce::String documentTitle;
    juce::String documentNumber;
    juce::String documentDate;
    int minimumWidth = 700;
    int minimumHeight = 700;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDocumentContainer)
};
