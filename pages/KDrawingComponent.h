#pragma once

#include "model/KDragableComponent.h"

/** The base of the passive items of a control page (shapes, labels, images, page buttons, the
    web browser): bound to no DSP parameter, they only draw. Each kind writes its own entities
    into a drawing; the box that the sizable component draws for other components is not drawn
    for them. Each is saved as a COMPONENT element of its page without children. Never made
    alone, only as one of its kinds. Message thread; no locks. */
class KDrawingComponent : public KDragableComponent
{
public:
    KDrawingComponent();
    ~KDrawingComponent() override;

    /** The expandable initialisation, then the option bits 0xD9. Every kind replaces it. */
    void KobjectInitialize() override;

    /** "\n<COMPONENT", the attributes and ">" as the sizable component writes them,
        "\n</COMPONENT>": every item is one element without children. False at the first
        failed write. */
    bool KsaveXML (juce::OutputStream& stream, int a, int b, int c) override;

    /** Option bits of the shapes and the label, and of the other kinds. */
    static constexpr juce::uint32 kShapeOptionFlags = 0x1DB;
    static constexpr juce::uint32 kItemOptionFlags = 0xD9;

protected:
    /** Nothing: a drawing item's own export draws it. True. */
    bool kexportDXFBox (juce::OutputStream& stream, const juce::Point<int>& origin, int& handleCounter) override;

    /** The expandable initialisation, the option bits and the kind's default size (the place
        stays where the sizable initialisation put it). */
    void kinitialiseDrawing (juce::uint32 optionFlags, int defaultWidth, int defaultHeight);

    /** Read-only unless both flags are set and the item is editable. */
    bool kisPropertyReadOnly (bool editFlag, bool editableFlag) const;

    /** Marks the item and its parents modified after an inspector edit; true. */
    bool kreportPropertyChange();

    /** The attribute's leading whole number, or the default when the attribute is absent. */
    static juce::int32 kreadIntegerAttribute (const juce::XmlElement& element, const char* name, juce::int32 absent);

    /** The item's top-left corner in a drawing whose page origin is the origin (y upwards). */
    int kgetDrawingLeft (const juce::Point<int>& origin) const noexcept { return kgetDXFLeft (origin); }
    int kgetDrawingTop (const juce::Point<int>& origin) const noexcept { return kgetDXFTop (origin); }

    /** "G_objectList[index] =\n{\n" and the identity line of a web entry: the object type
        (escaped) and K_<component ID>. */
    juce::String kgetWebEntryOpening (int index, const juce::String& objectType) const;

    /** Writes the item's web entry and HTML block: takes the entry index from the counter
        (raising it), writes the opening and identity line, the sizable lines, the own
        properties and "\n};\n" to the script and the block to the page. False when the
        sizable lines fail: the opening stays written and the counter raised. */
    bool kwriteWebEntry (juce::OutputStream* page, juce::OutputStream* script, KWebParameterPageMap& pageMap, int& pageIndex,
                         int& objectCounter, const juce::String& objectType, const juce::String& ownProperties,
                         const juce::String& htmlBlock);

    /** The HTML block of an item drawn by one element: the comment line and an empty div of
        the class with the id K_<component ID>_Obj. */
    juce::String kgetWebSingleElement (const char* comment, const char* className) const;

    /** K_<component ID>, the name of the item's entry and the stem of its element ids. */
    juce::String kgetWebObjectName() const;

    /** A text as a JavaScript string literal (escaped, between double quotes); line feeds
        become blanks first when the text is shown on one line. */
    static juce::String kgetWebText (const juce::String& text, bool oneLine = false);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDrawingComponent)
};
