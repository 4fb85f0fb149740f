#pragma once

#include "ui/editors/KAvailableHeightEditor.h"
#include "ui/editors/KBaseEditor.h"
#include "ui/editors/KEditorListTable.h"

#include <memory>

/** What the site-manager list editors share: an editor page that owns one list table, sizes
    its container and itself to the list (at least the minimum height), and adds dropped or
    pasted objects to its list container. Message thread only. */
class KListEditor : public KBaseEditor,
                    public KEditorListResizedListener,
                    public KAvailableHeightEditor
{
public:
    static constexpr int kDefaultMinimumHeight = 400;
    static constexpr juce::uint32 kBackgroundColour = 0xffeaeaea;

    ~KListEditor() override;

    /** (children + 5) x 22 rows of room: the container (the table's width, at least the
        minimum height) and the table take it. Only for the editor's kind of list. */
    void KupdateEditorSize() override;
    void KsetMinimumHeight (int height);
    /** The height the site-manager panel leaves the editor is its minimum height. */
    void KsetAvailableHeight (int height) override { KsetMinimumHeight (height); }
    int KgetMinimumHeight() const noexcept { return minimumHeight; }

    /** The table's new size: the container takes it (at least the minimum height). */
    void KeditorListResized (int width, int height) override;

    /** Adds the object to the container (which makes its name unique), then sizes and
        refreshes; a Pembra-only dragable component is refused. False, logged, without object
        or container. */
    bool KdropOrPasteComponentToContainer (KBaseObject* object) override;

    void itemDragMove (const SourceDetails&) override {}
    void itemDragExit (const SourceDetails&) override {}

protected:
    /** editorName heads the log lines; the editor owns the table. */
    KListEditor (KBaseContainer* container, const char* editorName, std::unique_ptr<KEditorListTable> table);

    /** The bound container when it is the kind of list this editor edits, else null. */
    virtual KBaseContainer* kgetList() const = 0;

    /** Shows the bound table as a child that the editor hears; then, bound or not, the
        plain background, the minimum height and the size. Called once by the constructor of
        the editor. */
    void kfinishConstruction (bool bound);

    KEditorListTable& kgetListTable() const noexcept { return *table; }

private:
    const char* const editorName;
    std::unique_ptr<KEditorListTable> table;
    int minimumHeight = kDefaultMinimumHeight;

    JUCE_DECLARE_NON_COPYABLE (KListEditor)
};
