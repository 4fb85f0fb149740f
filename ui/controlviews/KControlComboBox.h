#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class KGUIControlComponent;

/** The list-style combo box of a dial view. With Ctrl held a press selects and drags the
    control in the editor instead of opening the list. The owner view is not owned. Message
    thread. */
class KControlComboBox : public juce::ComboBox
{
public:
    explicit KControlComboBox (KGUIControlComponent* owner);
    ~KControlComboBox() override;

    void mouseDown (const juce::MouseEvent& event) override;

private:
    KGUIControlComponent* const owner; // not owned

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KControlComboBox)
};
