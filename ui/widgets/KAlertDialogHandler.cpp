#include "ui/widgets/KAlertDialogHandler.h"

#include "ui/widgets/KDialogOwner.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace
{
    juce::MessageBoxIconType alertIconOf (KDialogKind kind)
    {
        switch (kind)
        {
            case KDialogKind::warningOkCancel: return juce::MessageBoxIconType::WarningIcon;
            case KDialogKind::information:     return juce::MessageBoxIconType::InfoIcon;
            case KDialogKind::okCancel:
            case KDialogKind::yesNo:
            case KDialogKind::yesCancel:
            case KDialogKind::yesNoCancel:
            case KDialogKind::threeButtons:
            case KDialogKind::textInput:
            case KDialogKind::openFile:
            case KDialogKind::saveFile:
            case KDialogKind::chooseFolder:    break;
        }
        return juce::MessageBoxIconType::QuestionIcon;
    }

    /** The framework's own file browser in a modal box that is tied to the window it belongs
        to; true when the user chose. The native chooser, where the system has one, ties itself
        to the active window. */
    bool browseInOwnBox (const KDialogRequest& request, int flags, juce::File& chosen)
    {
        const bool folders = (flags & juce::FileBrowserComponent::canSelectDirectories) != 0;
        const auto patterns = request.filePatterns.containsNonWhitespaceChars() ? request.filePatterns : juce::String ("*");
        juce::WildcardFileFilter filter (folders ? juce::String() : patterns, folders ? "*" : juce::String(), {});
        juce::FileBrowserComponent browser (flags, request.startFolder, &filter, nullptr);
        juce::FileChooserDialogBox box (request.title, {}, browser, false, browser.findColour (juce::AlertWindow::backgroundColourId));
        box.centreWithDefaultSize (nullptr);
        KUtility::KtieDialogToOwner (box);

        const juce::WeakReference<juce::Component> lastFocus (juce::Component::getCurrentlyFocusedComponent());
        const bool accepted = box.runModalLoop() != 0 && browser.getNumSelectedFiles() > 0;
        if (accepted)
            chosen = browser.getSelectedFile (0);
        box.setVisible (false);

        if (auto* focus = lastFocus.get(); focus != nullptr && focus->isShowing() && ! focus->isCurrentlyBlockedByAnotherModalComponent())
            focus->grabKeyboardFocus();
        return accepted;
    }

    /** The file dialog: button 0 with the chosen path, or -1 when cancelled. A file to save
        does not ask about replacing the typed name: the seam may still add the filter's
        extension, and asks about the name it writes. */
    KDialogAnswer alertChooseFile (const KDialogRequest& request)
    {
        int flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
        switch (request.kind)
        {
            case KDialogKind::saveFile:     flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles; break;
            case KDialogKind::chooseFolder: flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories; break;
            case KDialogKind::openFile:
            case KDialogKind::warningOkCancel:
            case KDialogKind::okCancel:
            case KDialogKind::yesNo:
            case KDialogKind::yesCancel:
            case KDialogKind::yesNoCancel:
            case KDialogKind::threeButtons:
            case KDialogKind::information:
            case KDialogKind::textInput:    break;
        }

        juce::File result;
        bool chosen = false;
        if (juce::FileChooser::isPlatformDialogAvailable())
        {
            juce::FileChooser chooser (request.title, request.startFolder, request.filePatterns);
            if ((flags & juce::FileBrowserComponent::saveMode) != 0)
                chosen = chooser.browseForFileToSave (false);
            else if ((flags & juce::FileBrowserComponent::canSelectDirectories) != 0)
                chosen = chooser.browseForDirectory();
            else
                chosen = chooser.browseForFileToOpen();
            result = chooser.getResult();
        }
        else
        {
            chosen = browseInOwnBox (request, flags, result);
        }

        KDialogAnswer answer;
        if (chosen && result != juce::File())
        {
            answer.button = 0;
            answer.text = result.getFullPathName();
        }
        return answer;
    }
}

KDialogAnswer KAlertDialogHandler::KshowDialog (const KDialogRequest& request)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (request.kind == KDialogKind::information)
    {
        // Left open as the call returns; the box deletes itself when it is closed.
        auto box = std::make_unique<juce::AlertWindow> (request.title, request.message, alertIconOf (request.kind));
        box->addButton (request.buttons[0], 1, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey));
        KUtility::KtieDialogToOwner (*box);
        box.release()->enterModalState (true, nullptr, true);
        return {};
    }

    if (request.kind == KDialogKind::openFile || request.kind == KDialogKind::saveFile || request.kind == KDialogKind::chooseFolder)
        return alertChooseFile (request);

    juce::AlertWindow alert (request.title, request.message, alertIconOf (request.kind));

    if (request.kind == KDialogKind::textInput)
    {
        alert.addTextEditor (kTextFieldName, request.text, {}, request.password);
        if (request.password)
            alert.getTextEditor (kTextFieldName)->setPasswordCharacter (kPasswordCharacter);
    }

    // Button i answers i + 1, so that 0 is left for a box closed without a button. Return
    // presses the first button and Escape the last, as in the framework's own boxes.
    const int numButtons = request.buttons.size();
    for (int i = 0; i < numButtons; ++i)
    {
        const auto key = i == 0 ? juce::KeyPress (juce::KeyPress::returnKey)
                                : (i == numButtons - 1 ? juce::KeyPress (juce::KeyPress::escapeKey) : juce::KeyPress());
        alert.addButton (request.buttons[i], i + 1, key);
    }

    KUtility::KtieDialogToOwner (alert);
    KDialogAnswer answer;
    answer.button = alert.runModalLoop() - 1;
    if (request.kind == KDialogKind::textInput)
        answer.text = alert.getTextEditorContents (kTextFieldName);
    return answer;
}
