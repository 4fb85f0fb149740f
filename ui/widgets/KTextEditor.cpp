#include "ui/widgets/KTextEditor.h"

KTextEditor::KTextEditor (bool selectAll)
    : juce::TextEditor (juce::String(), 0),
      selectAllOnFocus (selectAll)
{
}

KTextEditor::~KTextEditor()
{
    stopTimer();
}

void KTextEditor::focusGained (juce::Component::FocusChangeType cause)
{
    // Later than the framework's own handling of the click that brought the focus, which
    // places the caret.
    if (selectAllOnFocus)
        startTimer (kSelectAllDelayMs);
    juce::TextEditor::focusGained (cause);
}

void KTextEditor::focusLost (juce::Component::FocusChangeType cause)
{
    // A field left within the 50 ms is not selected afterwards.
    stopTimer();
    setHighlightedRegion ({ 0, 0 });
    juce::TextEditor::focusLost (cause);
}

void KTextEditor::timerCallback()
{
    stopTimer();
    const int length = getTotalNumChars();
    if (length > 0)
        setHighlightedRegion ({ 0, length });
}
