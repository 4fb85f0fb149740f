#pragma once

#include "ui/widgets/KModalDialogResultListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** What a screen hosted by a dialog calls to report a user action (accept, cancel, ...). */
class KDialogScreenListener
{
public:
    virtual ~KDialogScreenListener() = default;

    virtual void KscreenActionHandler (int action) = 0;
};

/** Base of every dialog of the console. A concrete dialog derives from this first and from
    juce::Component second; each dialog class exists at most once (its KgetInstance makes it on
    first use) and lives until KreleaseCachedDialogs. Message thread only. */
class KBaseDialog : public KDialogScreenListener
{
public:
    KBaseDialog() = default;
    ~KBaseDialog() override;

    void KscreenActionHandler (int action) override;

    /** Calls every receiver of this dialog's own list with (result id, result), the last
        first; a receiver may remove itself during the walk. */
    void KnotifyResultListeners (int result);

    /** Adds a receiver to this dialog's own list (once); null is ignored. */
    void KaddResultListener (KModalDialogResultListener* listener);
    void KremoveResultListener (KModalDialogResultListener* listener);

    void KsetResultID (int id) noexcept { resultID = id; }
    int KgetResultID() const noexcept { return resultID; }

    /** The shared look of the dialogs' own painting. */
    static constexpr juce::uint32 kBackgroundColour = 0xffbfc6cd;
    static constexpr juce::uint32 kPromptColour = 0xff555555;
    static constexpr juce::uint32 kEditableFieldColour = 0xffeeeeee;
    static constexpr juce::uint32 kFrameColour = 0xffdddddd;         ///< section frames
    static constexpr juce::uint32 kSectionTitleColour = 0xff5d5d5d;  ///< section titles
    static constexpr juce::uint32 kCaptionColour = 0xff323232;       ///< field captions
    static constexpr int kHeadingFontHeight = 18;

    /** A release hook deletes its dialog class's cached instance (if any) and clears the
        pointer. */
    using KReleaseHook = void (*)();

    /** Registers a dialog class's release hook under its rank in the shutdown order (lower
        ranks are released first). A hook registered again is listed once. Called by each
        getter when it makes its instance. */
    static void KregisterCachedDialogRelease (int rank, KReleaseHook hook);

    /** Deletes every cached dialog, in rank order, and empties the registry (a getter called
        afterwards makes a new instance and registers again). The console's destructor calls
        it once. */
    static void KreleaseCachedDialogs();

    /** How many release hooks are registered (for the test programs). */
    static int KgetNumCachedDialogReleases();

protected:
    /** The closing step of every button handler: ends the enclosing dialog window's modal
        state with the result, or, when the dialog is shown some other way, tells this
        dialog's own receivers. */
    void KcloseWithResult (int result);

private:
    juce::Array<KModalDialogResultListener*> resultListeners;
    int resultID = -1;

    JUCE_DECLARE_NON_COPYABLE (KBaseDialog)
};
