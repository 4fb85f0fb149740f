#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The common base of the table screens: a component and table model that draws nothing and
    refuses every cell edit until a screen overrides what it needs. Its cells
    (KBaseTableComponent) ask it whether an edit may stand. Message thread only. */
class KBaseTableScreen : public juce::Component,
                         public juce::TableListBoxModel
{
public:
    KBaseTableScreen() = default;
    ~KBaseTableScreen() override = default;

    int getNumRows() override { return 0; }
    void paintRowBackground (juce::Graphics&, int, int, int, bool) override {}
    void paintCell (juce::Graphics&, int, int, int, int, bool) override {}

    /** May the text cell keep the new text? */
    virtual bool KtextCellChanged (int row, int columnID, const juce::String& text);

    /** May the combo cell keep the new choice? */
    virtual bool KcomboCellChanged (int row, int columnID, int itemID);

    /** A button cell was clicked (the answer is not used). */
    virtual bool KbuttonCellClicked (int row, int columnID, int actionID);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KBaseTableScreen)
};
