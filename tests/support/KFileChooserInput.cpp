#include "tests/support/KFileChooserInput.h"

#include "tests/support/KNetTestSupport.h"
#include "tests/support/KUserInput.h"

namespace KTest
{
    namespace
    {
        template <typename Wanted>
        Wanted* findInside (juce::Component& parent)
        {
            for (auto* child : parent.getChildren())
            {
                if (auto* found = dynamic_cast<Wanted*> (child))
                    return found;
                if (auto* found = findInside<Wanted> (*child))
                    return found;
            }
            return nullptr;
        }

        juce::TextButton* buttonWithText (juce::Component& parent, const juce::String& text)
        {
            for (auto* child : parent.getChildren())
            {
                if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == text)
                    return button;
                if (auto* found = buttonWithText (*child, text))
                    return found;
            }
            return nullptr;
        }

        void clickCentre (juce::Component& component)
        {
            Kclick (component, component.getLocalBounds().getCentre());
        }
    }

    KFileChooserPerson::KFileChooserPerson (KAction chosenAction, juce::String fileName)
        : action (chosenAction), name (std::move (fileName)), startedMs (juce::Time::getMillisecondCounter())
    {
        startTimer (10);
    }

    KFileChooserPerson::~KFileChooserPerson()
    {
        stopTimer();
    }

    void KFileChooserPerson::timerCallback()
    {
        auto* box = dynamic_cast<juce::FileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent());
        if (box == nullptr)
            return;

        // A chooser that is not ready, or that an action did not end, is closed, so that the
        // suite fails rather than waits.
        if (juce::Time::getMillisecondCounter() - startedMs > (juce::uint32) kGiveUpMs)
        {
            stopTimer();
            box->exitModalState (0);
            return;
        }
        if (acted)
            return;

        auto* browser = findInside<juce::FileBrowserComponent> (*box);
        auto* list = browser != nullptr ? dynamic_cast<juce::FileListComponent*> (browser->getDisplayComponent()) : nullptr;
        if (list == nullptr || list->directoryContentsList.isStillLoading())
            return;

        const auto& contents = list->directoryContentsList;
        juce::StringArray names;
        for (int i = 0; i < contents.getNumFiles(); ++i)
            names.add (contents.getFile (i).getFileName());

        // The rows follow the loaded list a message later.
        const int row = names.indexOf (name);
        if (action == KAction::pickListed && row >= 0 && (list->getComponentForRowNumber (row) == nullptr || ! list->isShowing()))
            return;

        // The file-name box is the browser's own editor; the path box keeps its own.
        juce::TextEditor* field = nullptr;
        for (auto* child : browser->getChildren())
            if (auto* editor = dynamic_cast<juce::TextEditor*> (child); editor != nullptr && field == nullptr)
                field = editor;
        if (field == nullptr || (action == KAction::typeName && ! KtakeFocus (*field)))
            return;

        if (action == KAction::pickListed && row >= 0)
        {
            // The list may still clear its selection when its listing comes in: the pick is
            // repeated at the next tick until it holds (after a double-click's time, so that
            // two picks are not taken for one).
            list->scrollToEnsureRowIsOnscreen (row);
            Kclick (*list, list->getRowPosition (row, true).getCentre());
            KpumpMessagesUntil ([] { return false; }, kPickSettleMs);
            if (list->getNumSelectedFiles() != 1 || list->getSelectedFile (0).getFileName() != name)
                return;
        }

        acted = true;
        shownFolder = contents.getDirectory();
        listing = names;

        if (action == KAction::typeName)
        {
            field->selectAll();
            for (auto character : name)
                KpressKey (*field, juce::KeyPress (0, {}, character));
        }
        else if (row < 0)
        {
            if (auto* cancel = buttonWithText (*box, TRANS ("Cancel")))
                clickCentre (*cancel);
            return;
        }

        // The chooser hears of the typed name a message later, and only then takes the button.
        if (auto* ok = buttonWithText (*box, browser->isSaveMode() ? TRANS ("Save") : TRANS ("Open")))
            if (KpumpMessagesUntil ([ok] { return ok->isEnabled(); }))
                clickCentre (*ok);
    }
}
