/*
 * Turns each kind of question into a request, passes it to the one installed dialog handler and
 * translates the button index that comes back into the caller's result. Button 0 is the first
 * button listed, and the yes-or-no style functions treat every other index as a refusal. File
 * choosing builds on the same path: it checks the returned path, completes a save name, may ask a
 * second question about replacing a file, and for the browse functions remembers the folder used.
 * Without a handler a request is logged as a warning and gets a default answer.
 */
#include "foundation/KModalDialogs.h"

#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KSystemSettings.h"

namespace
{
    // Rows of the interface text table.
    constexpr int kTextOk = 79;
    constexpr int kTextCancel = 80;
    constexpr int kTextYes = 81;
    constexpr int kTextNo = 82;
    constexpr int kTextApplicationInformation = 83;
    constexpr int kTextPleaseSelect = 85;
    constexpr int kTextWarningDetected = 341;

    // Not owned, and not guarded by a lock. Whoever installs a handler must keep it alive until it
    // is replaced or set to null.
    KDialogHandler* dialogHandler = nullptr;

    KDialogAnswer ask (KDialogRequest request)
    {
        if (dialogHandler == nullptr)
        {
            KUtility::KwriteLogText (K_LOG_WARNING, "KUtility->KshowDialog: No dialog handler, answering no: " + request.message);
            return {};
        }
        return dialogHandler->KshowDialog (request);
    }

    // The order of buttonRows fixes the meaning of the answer, since callers compare the button
    // index with positions in this list. Texts are looked up per request, so a dialog uses the
    // interface language current at that moment.
    KDialogRequest makeRequest (KDialogKind kind, int titleRow, std::initializer_list<int> buttonRows, const juce::String& message)
    {
        KDialogRequest request;
        request.kind = kind;
        request.title = KUtility::KgetLocalizedText (titleRow);
        request.message = message;
        for (auto row : buttonRows)
            request.buttons.add (KUtility::KgetLocalizedText (row));
        return request;
    }

    // The seven entries follow the column order of the text tables, as KgetFixedText requires. The
    // full path goes between this text and kReplaceFileQuestionEnd, so both need the same
    // languages in the same places.
    const char* const kReplaceFileQuestion[7] = {
        "The file already exists:\n\n",
        "文件已存在：\n\n",
        "檔案已存在：\n\n",
        "Die Datei ist bereits vorhanden:\n\n",
        "Il file esiste già:\n\n",
        "Le fichier existe déjà :\n\n",
        "El archivo ya existe:\n\n",
    };
    const char* const kReplaceFileQuestionEnd[7] = {
        "\n\nDo you want to replace it?",
        "\n\n是否要替换它？",
        "\n\n是否要取代它？",
        "\n\nMöchten Sie sie ersetzen?",
        "\n\nSostituirlo?",
        "\n\nVoulez-vous le remplacer ?",
        "\n\n¿Desea reemplazarlo?",
    };

    /** The extension of a filter that is one pattern of the form "*.ext" ("pjxml"), or
        empty for any other filter ("*", "*.png;*.jpg"). */
    juce::String singleFilterExtension (const juce::String& filePatterns)
    {
        const auto pattern = filePatterns.trim();
        // A separator means several patterns, and then no single extension can be picked for the
        // user.
        if (! pattern.startsWith ("*.") || pattern.containsAnyOf (";, \t"))
            return {};
        const auto extension = pattern.substring (2);
        // "*.pjxml" gives "pjxml". "*.*" gives nothing because of the second star, and "*.tar.gz"
        // nothing because of the second dot.
        return extension.containsAnyOf ("*?./\\") ? juce::String() : extension;
    }

    /** A name typed without an extension ("MyFirst", "MyFirst.") gets the one filter's
        extension: otherwise the file is written where no chooser of that filter lists it. */
    juce::File withFilterExtension (const juce::File& chosen, const juce::String& filePatterns)
    {
        const auto extension = singleFilterExtension (filePatterns);
        // The extension includes its dot, so "MyFirst." has length 1 and still counts as having
        // none. A name such as "photo.v2" already has one and is kept, whatever the filter says.
        if (extension.isEmpty() || chosen.getFileExtension().length() > 1)
            return chosen;
        // Replaces a trailing dot instead of adding a second one: "MyFirst." becomes
        // "MyFirst.pjxml".
        return chosen.withFileExtension (extension);
    }
}

namespace KUtility
{
    void KsetDialogHandler (KDialogHandler* handler) { dialogHandler = handler; }
    KDialogHandler* KgetDialogHandler() { return dialogHandler; }

    bool KshowWarningOkCancelBox (const juce::String& message)
    {
        return ask (makeRequest (KDialogKind::warningOkCancel, kTextWarningDetected, { kTextOk, kTextCancel }, message)).button == 0;
    }

    bool KshowOkCancelBox (const juce::String& message)
    {
        return ask (makeRequest (KDialogKind::okCancel, kTextPleaseSelect, { kTextOk, kTextCancel }, message)).button == 0;
    }

    bool KshowYesNoBox (const juce::String& message)
    {
        return ask (makeRequest (KDialogKind::yesNo, kTextPleaseSelect, { kTextYes, kTextNo }, message)).button == 0;
    }

    bool KshowYesCancelBox (const juce::String& message)
    {
        return ask (makeRequest (KDialogKind::yesCancel, kTextPleaseSelect, { kTextYes, kTextCancel }, message)).button == 0;
    }

    int KshowYesNoCancelBox (const juce::String& message)
    {
        // Yes gives 1 and No gives 2. Cancel, index 2, gives 0, as does any other index, so an
        // unexpected answer counts as Cancel.
        switch (ask (makeRequest (KDialogKind::yesNoCancel, kTextPleaseSelect, { kTextYes, kTextNo, kTextCancel }, message)).button)
        {
            case 0: return 1;
            case 1: return 2;
            default: return 0;
        }
    }

    int KshowThreeButtonBox (const juce::String& message, const juce::String& first,
                             const juce::String& second, const juce::String& third)
    {
        // No button rows are passed because the caller supplies finished texts, which are set on
        // the next line.
        auto request = makeRequest (KDialogKind::threeButtons, kTextPleaseSelect, {}, message);
        request.buttons = { first, second, third };
        // The third button shares 0 with every unexpected index, so callers should put the choice
        // that changes nothing last.
        switch (ask (request).button)
        {
            case 0: return 1;
            case 1: return 2;
            default: return 0;
        }
    }

    void KshowInformationBox (const juce::String& message)
    {
        // There is only one button, so the answer carries nothing and is dropped.
        ask (makeRequest (KDialogKind::information, kTextApplicationInformation, { kTextOk }, message));
    }

    void KshowInformationBox (const juce::String& title, const juce::String& message)
    {
        auto request = makeRequest (KDialogKind::information, kTextApplicationInformation, { kTextOk }, message);
        request.title = title;
        ask (request);
    }

    bool KshowTextInputBox (const juce::String& title, const juce::String& message, juce::String& text, bool password)
    {
        auto request = makeRequest (KDialogKind::textInput, kTextPleaseSelect, { kTextOk, kTextCancel }, message);
        request.title = title;
        // The caller's text goes in as the starting value and is overwritten only after OK; on any
        // other answer it keeps what it held.
        request.text = text;
        request.password = password;

        const auto answer = ask (request);
        if (answer.button != 0)
            return false;

        text = answer.text;
        return true;
    }

    juce::File KshowFileChooser (KDialogKind kind, const juce::String& title, const juce::File& startFolder,
                                 const juce::String& filePatterns)
    {
        // Checked in debug builds only. Any other kind would still be sent to the handler in a
        // release build.
        jassert (kind == KDialogKind::openFile || kind == KDialogKind::saveFile || kind == KDialogKind::chooseFolder);

        auto request = makeRequest (kind, kTextPleaseSelect, { kTextOk, kTextCancel }, {});
        request.title = title;
        request.startFolder = startFolder;
        request.filePatterns = filePatterns;

        // A relative or empty path would be taken against the working folder.
        const auto answer = ask (request);
        if (answer.button != 0 || ! juce::File::isAbsolutePath (answer.text))
            return {};

        // Opening a file or choosing a folder returns the path as answered: no extension is added
        // and nothing is asked about replacing.
        if (kind != KDialogKind::saveFile)
            return juce::File (answer.text);

        // Asked here, about the name that is written, and not by the chooser about the name
        // that was typed.
        const auto chosen = withFilterExtension (juce::File (answer.text), filePatterns);
        // The extension must be added before this test. With the filter "*.pjxml", a typed
        // "MyFirst" is tested as "MyFirst.pjxml", the file that would be overwritten. A refusal
        // returns an empty file, just like Cancel; the chooser is not shown again.
        if (chosen.existsAsFile()
            && ! KshowYesNoBox (KgetFixedText (kReplaceFileQuestion) + chosen.getFullPathName() + KgetFixedText (kReplaceFileQuestionEnd)))
            return {};
        return chosen;
    }

    namespace
    {
        // Starts the chooser in the folder used last, which open, save and folder browsing share
        // through the settings object.
        juce::File browseFromLastFolder (KDialogKind kind, const juce::String& title, const juce::String& filePatterns)
        {
            auto& settings = KgetSystemSettings();
            const auto chosen = KshowFileChooser (kind, title, settings.lastBrowseFolder, filePatterns);
            // An empty file stands for a cancelled dialog, an unusable path or a declined
            // replacement. In each case the remembered folder stays as it was.
            if (chosen == juce::File())
                return {};
            // A chosen folder is remembered itself, a chosen file by its parent: "/a/b.png" leaves
            // "/a".
            settings.lastBrowseFolder = kind == KDialogKind::chooseFolder ? chosen : chosen.getParentDirectory();
            return chosen;
        }
    }

    juce::File KbrowseForFileToOpen (const juce::String& title, const juce::String& filePatterns)
    {
        return browseFromLastFolder (KDialogKind::openFile, title, filePatterns);
    }

    juce::File KbrowseForFileToSave (const juce::String& title, const juce::String& filePatterns)
    {
        return browseFromLastFolder (KDialogKind::saveFile, title, filePatterns);
    }

    juce::File KbrowseForFolder (const juce::String& title)
    {
        return browseFromLastFolder (KDialogKind::chooseFolder, title, {});
    }
}
