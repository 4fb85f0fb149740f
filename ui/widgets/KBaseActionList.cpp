/*
 * Shows the owner's array as painted rows, with real button components laid over their right-hand
 * side. All the buttons are made once and join the component only while their row has an entry.
 * KsetValue takes the array pointer and its size, then updates the buttons, their places and the
 * picture; paint reads the texts straight from the array. A click travels from the button through
 * buttonClicked to KreportValue as a row index, and the list itself removes nothing.
 */
#include "ui/widgets/KBaseActionList.h"

#include "foundation/KLocalizedText.h"
#include "ui/widgets/KLookAndFeel.h"

namespace
{
    constexpr int kActionListDeleteTextRow = 89; // "Delete"
    constexpr int kActionListButtonWidth = 30;
    constexpr int kActionListButtonHeight = 18;
    constexpr int kActionListButtonRightInset = 32;
    constexpr int kActionListRowLeft = 2;
    constexpr int kActionListRowRightInset = 36;
    constexpr int kActionListRowHeight = 28;
    constexpr int kActionListTextHeight = 18;
    constexpr juce::uint32 kActionListRowColour = 0xff9a9a9a;
}

KBaseActionList::KBaseActionList()
{
    // The buttons live as long as the list, so a new value only attaches or detaches them and the
    // listener is registered just once.
    for (auto& button : deleteButtons)
    {
        button = std::make_unique<juce::TextButton> (KUtility::KgetLocalizedText (kActionListDeleteTextRow));
        button->setColour (juce::TextButton::buttonColourId, juce::Colour (kButtonColour));
        button->addListener (this);
    }
}

KBaseActionList::~KBaseActionList()
{
    for (auto& button : deleteButtons)
        button->removeListener (this);
}

void KBaseActionList::KsetValue (const juce::Array<juce::var>* newEntries)
{
    entries = newEntries;
    entryCount = newEntries != nullptr ? newEntries->size() : 0;

    for (int i = 0; i < kMaxRows; ++i)
    {
        auto& button = *deleteButtons[(size_t) i];
        if (i < entryCount)
        {
            if (button.getParentComponent() != this)
                addAndMakeVisible (button);
            button.setVisible (true);
        }
        else if (button.getParentComponent() == this)
        {
            removeChildComponent (&button);
        }

        // New entries keep the enabled state the owner gave the list (several objects shown
        // at once must not have a row deleted from each of them).
        const bool enable = enabled && ! (i == 0 && isOnlyEntryProtected());
        button.setEnabled (enable);
        button.setColour (juce::TextButton::buttonColourId, juce::Colour (enable ? kButtonColour : kDisabledBackgroundColour));
    }

    // Called directly, since the button places depend on the entry count and a new value does not
    // change the component's size.
    resized();
    repaint();
}

void KBaseActionList::KsetEnabled (bool shouldBeEnabled)
{
    enabled = shouldBeEnabled;
    // A protected single entry outweighs the owner's wish: the list remembers being enabled, but
    // the button stays disabled until KsetValue brings more entries.
    const bool enable = shouldBeEnabled && ! isOnlyEntryProtected();
    for (auto& button : deleteButtons)
    {
        button->setEnabled (enable);
        button->setColour (juce::TextButton::buttonColourId, juce::Colour (enable ? kButtonColour : kDisabledBackgroundColour));
    }
}

void KBaseActionList::KshowMixedValue()
{
    entries = nullptr;
    entryCount = 0;
    repaint();
}

void KBaseActionList::paint (juce::Graphics& g)
{
    if (entries == nullptr)
        return;

    const int width = getWidth();
    // The array's present size is checked too, so an array that has become shorter since KsetValue
    // is not read past its end.
    const int rows = juce::jmin (entryCount, entries->size(), kMaxRows);
    g.setFont (juce::Font (gFontHeight12, juce::Font::plain));
    for (int i = 0; i < rows; ++i)
    {
        // Row 2 starts at 18 + 35 * 2 = 88 and is 28 high, which leaves a gap of 7 before the next
        // row. In a list 200 wide the grey area ends at 166 and the button starts at 168.
        const int top = kFirstRowTop + kRowPitch * i;
        g.setColour (juce::Colour (kActionListRowColour));
        g.fillRect (kActionListRowLeft, top, width - kActionListRowRightInset, kActionListRowHeight);
        g.setColour (juce::Colours::black);
        g.drawFittedText (entries->getReference (i).toString(), kActionListRowLeft, top, width - kActionListRowRightInset,
                          kActionListTextHeight, juce::Justification::left, 2);
    }
}

void KBaseActionList::resized()
{
    const int width = getWidth();
    const int rows = juce::jmin (entryCount, kMaxRows);
    for (int i = 0; i < rows; ++i)
        deleteButtons[(size_t) i]->setBounds (width - kActionListButtonRightInset, kFirstRowTop + kRowPitch * i,
                                              kActionListButtonWidth, kActionListButtonHeight);
}

void KBaseActionList::buttonClicked (juce::Button* source)
{
    if (! enabled)
        return;

    for (int i = 0; i < kMaxRows; ++i)
        if (source == deleteButtons[(size_t) i].get())
        {
            // The count is 0 after KshowMixedValue, so a button still on show then reports
            // nothing.
            if (i < entryCount)
                KreportValue (i);
            return;
        }
}
