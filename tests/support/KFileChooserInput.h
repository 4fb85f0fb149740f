#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** What a person does in the framework's own file chooser, for the window suites. Made before
    the call that opens the chooser: once the chooser shows as the modal window and its listing
    has loaded, it types a name into the file-name box or picks a listed file with a click, and
    clicks the chooser's action button (Save, Open); a file that is not listed is not picked,
    and the chooser is cancelled instead, as is a chooser that is not ready within a minute.
    Its timer runs inside the chooser's modal loop. Message thread. */
namespace KTest
{
    class KFileChooserPerson : private juce::Timer
    {
    public:
        enum class KAction
        {
            typeName,   ///< types the name into the file-name box
            pickListed  ///< clicks the listed file of that name
        };

        KFileChooserPerson (KAction action, juce::String name);
        ~KFileChooserPerson() override;

        /** Whether it met a chooser and ended it. */
        bool KhasActed() const noexcept { return acted; }

        /** The folder the chooser showed, and the names it listed there (folders too). */
        const juce::File& KgetShownFolder() const noexcept { return shownFolder; }
        const juce::StringArray& KgetListing() const noexcept { return listing; }

    private:
        void timerCallback() override;

        static constexpr int kGiveUpMs = 60000;
        static constexpr int kPickSettleMs = 500;

        const KAction action;
        const juce::String name;
        const juce::uint32 startedMs;
        juce::File shownFolder;
        juce::StringArray listing;
        bool acted = false;

        JUCE_DECLARE_NON_COPYABLE (KFileChooserPerson)
    };
}
