#pragma once

#include "ui/dialogs/KBaseDialog.h"
#include "ui/widgets/KAsyncDialog.h"
#include "ui/widgets/KScrollWindow.h"

/** One row per project device: its name, the device it is mapped to, its online state, the
    load box and a remark. The screen edits the caller's parallel lists in place while the
    engineer clicks; the lists are borrowed from the activation until the screen is finished
    or dropped. Message thread only. */
class KConsoleGoOnlineScreen : public juce::Component,
                               public juce::Button::Listener
{
public:
    /** Load kinds of the kinds list. */
    enum KLoadKind
    {
        kLoadDesign = 0,
        kSameDesign = 1,
        kDesignDiffers = 2,
        kConnectOnly = 3,
        kSampleRateMismatch = 4
    };

    static constexpr juce::uint32 kDesignRemarkColour = 0xff008000;
    static constexpr juce::uint32 kConnectRemarkColour = 0xff808080;
    static constexpr juce::uint32 kIssueColour = 0xffff0000;
    static constexpr juce::uint32 kRowTextColour = 0xff555555;
    static constexpr int kRowHeight = 25;

    KConsoleGoOnlineScreen();
    ~KConsoleGoOnlineScreen() override;

    /** Takes the caller's lists (see KConsoleGoOnlineDialog::KactivateDialog). */
    void KsetCallerLists (juce::StringArray* names, juce::Array<bool>* mapped, juce::StringArray* mappedNames,
                          juce::Array<bool>* online, juce::Array<bool>* selected, juce::Array<bool>* load,
                          bool* skipDante, juce::Array<bool>* backupTargets, const juce::String& backupStatus,
                          bool backupPossible, juce::Array<int>* kinds);

    /** Rebuilds every row from the lists; kind 4 rows are listed in one warning. */
    void KbuildDeviceRows();

    /** Refreshes row r from the current lists; nothing for r outside the rows. */
    void KupdateDeviceRow (int row);

    /** Removes and deletes every row component. */
    void KclearDeviceRows();

    /** Stores the skip-Dante choice into the settings when it changed, then drops the rows
        and every borrowed pointer. */
    void KfinishScreen();

    /** Drops the rows and every borrowed pointer without touching the settings, so that a
        dialog left without "Ok" keeps nothing that may outlive the caller's lists. */
    void KdropCallerLists();

    int KgetDeviceCount() const noexcept { return deviceCount; }

    /** Where the first device row stands: under the texts above it, which take the room their
        longest translation needs (225 when every text fits its place on the original layout). */
    int KgetFirstRowTop() const noexcept { return firstRowTop; }

    /** Where the online state column starts (350 on the original layout); the load boxes and
        remarks follow it at their distances. */
    int KgetStatusColumnLeft() const noexcept { return 200 + mappedWidth; }
    bool KholdsCallerLists() const noexcept { return names != nullptr; }

    juce::Label& KgetBackupLabel() noexcept { return backupLabel; }
    juce::ToggleButton& KgetSkipDanteBox() noexcept { return skipDanteBox; }
    juce::Label* KgetNameLabel (int row) const noexcept { return nameLabels[row]; }
    juce::Label* KgetMappedLabel (int row) const noexcept { return mappedLabels[row]; }
    juce::ToggleButton* KgetLoadBox (int row) const noexcept { return loadBoxes[row]; }
    juce::Label* KgetRemarkLabel (int row) const noexcept { return remarkLabels[row]; }

    void buttonClicked (juce::Button* button) override;
    void paint (juce::Graphics& g) override;
    void resized() override {}

private:
    bool flagAt (const juce::Array<bool>* list, int index) const;
    juce::String textAt (const juce::StringArray* list, int index) const;
    int kindAt (int index) const;
    /** Sets the box and remark of row r by its kind; the backup text follows a ticked backup
        target. */
    void applyLoadKind (int row, juce::String& backupText);
    int kgetScreenWidth() const;
    void updateBackupLine (const juce::String& backupText);

    juce::Label introLabel;
    juce::Label danteHintLabel;
    juce::Label skipDanteCaption;
    juce::ToggleButton skipDanteBox;
    juce::Label backupLabel;
    juce::OwnedArray<juce::Label> headers;
    juce::OwnedArray<juce::Label> nameLabels;
    juce::OwnedArray<juce::Label> mappedLabels;
    juce::OwnedArray<juce::ToggleButton> loadBoxes;
    juce::OwnedArray<juce::Label> remarkLabels;
    int firstRowTop = 0;
    // The columns that hold translated texts are as wide as their longest translation; the
    // columns right of the mapped devices move along.
    int mappedWidth = 150;
    int remarkWidth = 330;
    int deviceCount = 0;
    juce::StringArray* names = nullptr;
    juce::Array<bool>* mapped = nullptr;
    juce::StringArray* mappedNames = nullptr;
    juce::Array<bool>* online = nullptr;
    juce::Array<bool>* load = nullptr;
    juce::Array<bool>* selected = nullptr;
    bool* skipDante = nullptr;
    juce::Array<bool>* backupTargets = nullptr;
    juce::String backupStatus;
    bool backupPossible = false;
    juce::Array<int>* kinds = nullptr;
    juce::Array<bool> initialLoad;

    JUCE_DECLARE_NON_COPYABLE (KConsoleGoOnlineScreen)
};

/** Asks, before the project goes online, which devices are connected and loaded. "Ok" ends
    it with 0 after finishing the screen; "Cancel", Escape and the window's close button end
    it with -1 and drop the borrowed lists, so that only "Ok" takes the project online. One
    instance for the life of the console. Message thread only. */
class KConsoleGoOnlineDialog : public KBaseDialog,
                               public juce::Component,
                               public juce::Button::Listener,
                               public KDialogDismissHandler
{
public:
    static constexpr int kReleaseRank = 30;
    static constexpr int kGoOnline = 0;
    static constexpr int kStayOffline = -1;

    ~KConsoleGoOnlineDialog() override;

    static KConsoleGoOnlineDialog* KgetInstance();
    static void KreleaseInstance();

    /** Shows the caller's devices; the lists and the flag are borrowed and must stay valid
        until the dialog ends. The skip-Dante flag is set to the stored setting first. */
    static void KactivateDialog (juce::StringArray* names, juce::Array<bool>* mapped, juce::StringArray* mappedNames,
                                 juce::Array<bool>* online, juce::Array<bool>* selected, juce::Array<bool>* load,
                                 bool* skipDante, juce::Array<bool>* backupTargets, juce::String backupStatus,
                                 bool backupPossible, juce::Array<int>* kinds);

    static KConsoleGoOnlineScreen* KgetScreen();
    static KScrollWindow* KgetScrollWindow();

    juce::TextButton& KgetOkButton() noexcept { return okButton; }
    juce::TextButton& KgetCancelButton() noexcept { return cancelButton; }

    void resized() override;
    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;
    int KdialogDismissed() override;

private:
    KConsoleGoOnlineDialog();

    juce::TextButton okButton;
    juce::TextButton cancelButton;
    // As wide as the longest translation of either button's text (70 at least).
    int buttonWidth = 70;

    friend struct std::default_delete<KConsoleGoOnlineDialog>;
    JUCE_DECLARE_NON_COPYABLE (KConsoleGoOnlineDialog)
};
