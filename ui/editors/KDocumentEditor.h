#pragma once

#include "ui/editors/KBaseEditor.h"
#include "ui/widgets/KModalDialogResultListener.h"

/** The editor of a whole document (project, DSP schematic, control schematic): the base
    editor plus the drawing's title block in the page's lower-right corner, its "Document
    Details" property and dialog, and a document that grows to fit its content after each
    drag. Message thread only. */
class KDocumentEditor : public KBaseEditor,
                        public KModalDialogResultListener
{
public:
    explicit KDocumentEditor (KBaseContainer* container = nullptr);
    ~KDocumentEditor() override;

    void KmodalDialogResultCallback (int callbackID, int result) override;

    bool KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag) override;
    bool KsetPropertyData (int propertyNumber, const juce::var& value) override;
    void KguiComponentDragEndRequestHandler() override;

    void paint (juce::Graphics& g) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;

    /** Opens the document details dialog of the project and this document. */
    void KopenDocumentDetails();

    bool KisTitleBlockShown() const noexcept { return titleBlockShown; }
    void KsetTitleBlockShown (bool shown) noexcept { titleBlockShown = shown; }
    /** The title block's area inside the editor. */
    juce::Rectangle<int> KgetTitleBlockArea() const;

    static constexpr int kTitleBlockWidth = 300;
    static constexpr int kTitleBlockHeight = 200;
    static constexpr int kDocumentDetailsProperty = 159;

private:
    bool titleBlockShown = true;

    JUCE_DECLARE_NON_COPYABLE (KDocumentEditor)
};
