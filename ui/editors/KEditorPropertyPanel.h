#pragma once

#include <juce_core/juce_core.h>

class KBaseObject;
class KUndoableContainer;

/** The workspace's shared property inspector and component palette as the editors see them:
    an editor hands over what is selected when its selection changes, and the palette mode of
    its container. The workspace installs the panel; without one the editors show nothing.
    Message thread only. */
class KEditorPropertyPanel
{
public:
    virtual ~KEditorPropertyPanel() = default;

    /** Shows the properties of the objects (never empty); undo is the container that records
        property edits, or null. */
    virtual void KshowObjectProperties (KUndoableContainer* undo, bool editFlag, bool editableFlag,
                                        const juce::Array<KBaseObject*>& objects) = 0;
    /** The palette shows the entries of the mode (the container kind of the edited document). */
    virtual void KsetPaletteMode (int mode) = 0;
};

namespace KEditorPanels
{
    /** Installs the panel (not owned; null removes it). */
    void KsetPropertyPanel (KEditorPropertyPanel* panel);
    KEditorPropertyPanel* KgetPropertyPanel();
}
