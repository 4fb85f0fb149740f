#pragma once

#include <juce_core/juce_core.h>

/** The kinds of box the model can ask for. */
enum class KDialogKind
{
    warningOkCancel,
    okCancel,
    yesNo,
    yesCancel,
    yesNoCancel,
    threeButtons,  ///< "Please Select" with three buttons of the caller's texts
    information,
    textInput,
    openFile,      ///< one existing file to read
    saveFile,      ///< a file name to write; KshowFileChooser asks before an existing file is replaced
    chooseFolder   ///< one existing folder
};

/** One question for the user, with its localised title and buttons (left to right). */
struct KDialogRequest
{
    KDialogKind kind = KDialogKind::information;
    juce::String title;
    juce::String message;
    juce::StringArray buttons;
    juce::String text;       ///< the text-input box's initial text
    bool password = false;   ///< the text-input box hides what is typed
    juce::File startFolder;  ///< the file choosers' first folder
    juce::String filePatterns; ///< the file choosers' wildcard patterns ("*.png;*.jpg"), empty for all
};

/** The user's answer: the index of the pressed button (left to right), or -1 when the box
    was closed without one; the text-input box also gives the entered text, a file chooser
    the full path of the chosen file or folder (button 0). */
struct KDialogAnswer
{
    int button = -1;
    juce::String text;
};

/** The dialog seam: the core asks its questions through this, the user-interface layer
    installs the real alert windows and tests install a scripted answerer. */
class KDialogHandler
{
public:
    virtual ~KDialogHandler() = default;

    /** Shows the box and returns the answer; for a non-blocking box the answer is ignored.
        Message thread. */
    virtual KDialogAnswer KshowDialog (const KDialogRequest& request) = 0;
};

namespace KUtility
{
    /** Installs the handler (not owned; null removes it). Without one every question gets the
        negative answer and is logged. Message thread. */
    void KsetDialogHandler (KDialogHandler* handler);
    KDialogHandler* KgetDialogHandler();

    /** "Warning Detected." with Ok and Cancel: true for Ok. */
    bool KshowWarningOkCancelBox (const juce::String& message);

    /** "Please Select" with Ok and Cancel: true for Ok. */
    bool KshowOkCancelBox (const juce::String& message);

    /** "Please Select" with Yes and No: true for Yes. */
    bool KshowYesNoBox (const juce::String& message);

    /** "Please Select" with Yes and Cancel: true for Yes. */
    bool KshowYesCancelBox (const juce::String& message);

    /** "Please Select" with Yes, No and Cancel: 1 for Yes, 2 for No, 0 for Cancel. */
    int KshowYesNoCancelBox (const juce::String& message);

    /** "Please Select" with three buttons whose texts the caller gives (left to right): 1 for
        the first, 2 for the second, 0 for the third or a box closed without a button. */
    int KshowThreeButtonBox (const juce::String& message, const juce::String& first,
                             const juce::String& second, const juce::String& third);

    /** "Application Information" with Ok; does not wait. */
    void KshowInformationBox (const juce::String& message);

    /** The same box under the caller's title (what the user pressed, for a box that answers
        a button); does not wait. */
    void KshowInformationBox (const juce::String& title, const juce::String& message);

    /** A text field with Ok and Cancel: true for Ok with the entered text in text; otherwise
        false and text unchanged. */
    bool KshowTextInputBox (const juce::String& title, const juce::String& message, juce::String& text, bool password);

    /** Asks for a file or folder (kind openFile, saveFile or chooseFolder) starting in the
        given folder: the chosen one, or a default File when the user cancelled (or the
        answer is no absolute path). A file to save whose name has no extension takes the
        extension of a filter that is one pattern ("*.pjxml"); when that file exists, the
        user is asked whether to replace it, and No answers a default File. */
    juce::File KshowFileChooser (KDialogKind kind, const juce::String& title, const juce::File& startFolder,
                                 const juce::String& filePatterns);

    /** The file choosers of the console: each starts in the settings' last browse folder and
        moves it to the chosen file's parent folder (to the chosen folder itself for
        KbrowseForFolder); a cancelled choice answers a default File and leaves it. */
    juce::File KbrowseForFileToOpen (const juce::String& title, const juce::String& filePatterns);
    juce::File KbrowseForFileToSave (const juce::String& title, const juce::String& filePatterns);
    juce::File KbrowseForFolder (const juce::String& title);
}
