#pragma once

#include "ui/editors/KTopLevelPanelResizeListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Told by a page list what the engineer asked for; the multi-page editor panel that listens
    changes the document. A page travels as the tag its row holds (a pointer to the page, so
    pointer-sized). Message thread. */
class KPageSelectionDisplayListener
{
public:
    virtual ~KPageSelectionDisplayListener() = default;

    /** A page row became the selected row. */
    virtual void KpageSelected (juce::TreeView* treeView, juce::pointer_sized_int pageTag) = 0;

    virtual void KaddPageRequested() = 0;
    virtual void KrenamePageRequested() = 0;
    virtual void KdeletePageRequested() = 0;
    virtual void KresizePanelRequested() = 0;

    /** A page row was dragged to a new place in the list. */
    virtual void KpageMoved (int insertIndex, juce::pointer_sized_int pageTag) = 0;
};
