#pragma once

#include "model/KComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The display of an editor: a display whose selected views carry resize handles. Only what
    the canvas views ask of it so far: being recognised as an editor, and being the component
    their handles live in. */
class KBaseEditor : public KComponent,
                    public juce::Component
{
public:
    KBaseEditor() = default;
    ~KBaseEditor() override = default;

private:
    JUCE_DECLARE_NON_COPYABLE (KBaseEditor)
};
