#pragma once

#include "model/KComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The display of an editor: a display whose selected views carry resize handles. Only what
    the canvas views ask of it so far: being recognised as an editor, being the component
    their handles, links and tag labels live in, and the number of selected links. */
class KBaseEditor : public KComponent,
                    public juce::Component
{
public:
    KBaseEditor() = default;
    ~KBaseEditor() override = default;

    /** How many links the editor has selected; a link view offers its tag and detour
        gestures only when it is the one. */
    virtual int KgetNumSelectedLinks() const { return 0; }

private:
    JUCE_DECLARE_NON_COPYABLE (KBaseEditor)
};
