#pragma once

#include "ui/widgets/KPropertyInputBox.h"

#include <array>
#include <memory>

/** A list of entries, each a grey row with its text and a "Delete" button; a click on a
    row's button reports the row's index as an int. At most 32 rows are shown. The list only
    points at its owner's array, which the owner keeps alive while the list shows it and
    hands over again (or hides with KshowMixedValue) before it changes or frees it. The panel
    is its own widget. Message thread only. */
class KBaseActionList : public KPropertyInputBox,
                        public juce::Component,
                        public juce::Button::Listener
{
public:
    static constexpr int kMaxRows = 32;
    static constexpr int kFirstRowTop = 18;
    static constexpr int kRowPitch = 35;
    static constexpr juce::uint32 kButtonColour = 0xffffc0cb;

    KBaseActionList();
    ~KBaseActionList() override;

    /** Shows the entries of the array (null: none), not owned. */
    void KsetValue (const juce::Array<juce::var>* entries);

    /** From now on a list of exactly one entry keeps its Delete button disabled. */
    void KprotectLastEntry() noexcept { lastEntryProtected = true; }

    int KgetEntryCount() const noexcept { return entryCount; }

    /** Whether the rows may be deleted (KsetEnabled); rows shown later keep it. */
    bool KisEnabled() const noexcept { return enabled; }

    void KsetEnabled (bool shouldBeEnabled) override;
    juce::Component* KgetComponent() override { return this; }

    /** Forgets the entries: no row is painted and the buttons report nothing. */
    void KshowMixedValue() override;

    juce::TextButton& KgetDeleteButton (int row) { return *deleteButtons[(size_t) row]; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* source) override;

private:
    bool isOnlyEntryProtected() const noexcept { return entryCount == 1 && lastEntryProtected; }

    std::array<std::unique_ptr<juce::TextButton>, kMaxRows> deleteButtons;
    const juce::Array<juce::var>* entries = nullptr;
    int entryCount = 0;
    bool enabled = true;
    bool lastEntryProtected = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KBaseActionList)
};
