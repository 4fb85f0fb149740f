#pragma once

#include "ui/editors/KBaseEditor.h"

/** The editor of a mini or CAN panel page: a base editor that takes objects by paste only. */
class KMiniControlPanelEditor : public KBaseEditor
{
public:
    explicit KMiniControlPanelEditor (KBaseContainer* container = nullptr) : KBaseEditor (container) {}

private:
    JUCE_DECLARE_NON_COPYABLE (KMiniControlPanelEditor)
};
