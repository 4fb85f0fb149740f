#pragma once

#include "ui/editors/KBaseEditor.h"

/** The editor of a wall-controller page: a base editor that takes objects by paste only. */
class BrastelControlPanelEditor : public KBaseEditor
{
public:
    explicit BrastelControlPanelEditor (KBaseContainer* container = nullptr) : KBaseEditor (container) {}

private:
    JUCE_DECLARE_NON_COPYABLE (BrastelControlPanelEditor)
};
