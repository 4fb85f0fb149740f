#include "ui/widgets/KAlertDialogHandler.h"

#include <juce_gui_basics/juce_gui_basics.h>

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

    /** The framework's file dialog: button 0 with the chosen path, or -1 when cancelled. A
        file to save does not ask about replacing the typed name: the seam may still add the
        filter's extension, and asks about the name it writes. */
    KDialogAnswer alertChooseFile (const KDialogRequest& request)
    {
        juce::FileChooser chooser (request.title, request.startFolder, request.filePatterns);
        bool chosen = false;
        switch (request.kind)
        {
            case KDialogKind::saveFile:     chosen = chooser.browseForFileToSave (false); break;
            case KDialogKind::chooseFolder: chosen = chooser.browseForDirectory(); break;
            case KDialogKind::openFile:
            case KDialogKind::warningOkCancel:
            case KDialogKind::okCancel:
            case KDialogKind::yesNo:
            case KDialogKind::yesCancel:
            case KDialogKind::yesNoCancel:
            case KDialogKind::threeButtons:
            case KDialogKind::information:
            case KDialogKind::textInput:    chosen = chooser.browseForFileToOpen(); break;
        }

        KDialogAnswer answer;
        if (chosen && chooser.getResult() != juce::File())
        {
            answer.button = 0;
            answer.text = chooser.getResult().getFullPathName();
        }
        return answer;
    }
}

KDialogAnswer KAlertDialogHandler::KshowDialog (const KDialogRequest& request)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (request.kind == KDialogKind::information)
    {
        juce::AlertWindow::showMessageBoxAsync (alertIconOf (request.kind), request.title, request.message, request.buttons[0]);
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

    KDialogAnswer answer;
    answer.button = alert.runModalLoop() - 1;
    if (request.kind == KDialogKind::textInput)
        answer.text = alert.getTextEditorContents (kTextFieldName);
    return answer;
}
