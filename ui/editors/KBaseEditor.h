#pragma once

#include "ui/editors/KSelectableDisplay.h"

/** The display of an editor: a selectable display whose selected views carry resize handles
    and in which the link views are shown. Only what the canvas views ask of it so far: being
    recognised as an editor, being the component their handles, links and tag labels live in,
    and the number of selected links. */
class KBaseEditor : public KSelectableDisplay
{
public:
    explicit KBaseEditor (KBaseContainer* container = nullptr) : KSelectableDisplay (container) {}
    ~KBaseEditor() override = default;

    /** How many links the editor has selected; a link view offers its tag and detour
        gestures only when it is the one. */
    virtual int KgetNumSelectedLinks() const { return KgetSelectedLinks().size(); }

private:
    JUCE_DECLARE_NON_COPYABLE (KBaseEditor)
};
