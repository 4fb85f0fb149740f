#pragma once

#include "ui/dialogs/KBaseDialog.h"
#include "ui/widgets/KScrollWindow.h"

#include <array>

class KProjectContainer;
class KProjectPresetContainer;

/** The 200 preset slots of a project: rename, mute flag, details, copy into a new preset and
    delete. The rows' looks are kept per slot; only the rows in view have components (about
    twenty), which follow the scroll window. Message thread only. */
class KConsolePresetManagerScreen : public KModalDialogResultListener,
                                    public juce::Component,
                                    public juce::Button::Listener,
                                    public juce::TextEditor::Listener,
                                    public KScrollWindowListener
{
public:
    static constexpr int kNumRows = 200;
    static constexpr int kFirstRowTop = 35;
    static constexpr int kRowHeight = 25;
    static constexpr int kCopyCallbackID = 2;
    static constexpr int kDetailCallbackID = 3;
    static constexpr juce::uint32 kEmptyLabelColour = 0xff555555;

    /** One slot's look, kept whether or not the slot has components. */
    struct KRowState
    {
        juce::String name;
        bool exists = false;       ///< black label, editor and toggle enabled
        bool mute = false;
        bool buttonsVisible = false;
        bool buttonsEnabled = false;
        bool copyEnabled = false;
    };

    /** Where a row's components stand: the Part's places, with the label and the buttons as
        wide as their texts need in every language (the buttons then move right). */
    struct KRowLayout
    {
        int labelLeft = 50, labelWidth = 70;
        int detailsWidth = 40, copyWidth = 40, deleteWidth = 40;
        int KgetCopyLeft() const noexcept { return kDetailsLeft + detailsWidth + kButtonGap; }
        int KgetDeleteLeft() const noexcept { return KgetCopyLeft() + copyWidth + kButtonGap; }
        int KgetScreenWidth() const noexcept { return KgetDeleteLeft() + deleteWidth + 29; }

        static constexpr int kDetailsLeft = 495;
        static constexpr int kButtonGap = 3;
    };

    /** The components of one row in view. */
    struct KRowView : public juce::Component
    {
        explicit KRowView (const KRowLayout& layout);
        void resized() override;

        const KRowLayout& layout;

        int row = -1;
        juce::Label label;
        juce::TextEditor nameEditor;
        juce::ToggleButton muteToggle;
        juce::TextButton detailsButton, copyButton, deleteButton;
    };

    KConsolePresetManagerScreen();
    ~KConsolePresetManagerScreen() override;

    /** Takes both containers and gives every slot its look; with a null preset container only
        the containers are stored. */
    void KactivateScreen (KProjectContainer* project, KProjectPresetContainer* presets);

    /** The copy-button rule: with all 200 slots used no "Copy to" is enabled, otherwise the
        one of every existing preset. */
    void KupdateCopyButtons();

    void KsetPresetName (int row, const juce::String& text);
    void KsetPresetMute (int row, bool mute);
    void KshowPresetDetails (int row);
    void KcopyPresetTo (int row);
    void KdeletePreset (int row);

    void KmodalDialogResultCallback (int callbackID, int result) override;

    const KRowState& KgetRowState (int row) const { return rows[(size_t) juce::jlimit (0, kNumRows - 1, row)]; }
    /** The components showing the slot, or null when it is out of view. */
    KRowView* KgetRowView (int row) const;
    const KRowLayout& KgetRowLayout() const noexcept { return rowLayout; }
    int KgetNumRowViews() const noexcept { return rowViews.size(); }
    int KgetPendingCopySource() const noexcept { return pendingCopySource; }

    /** Places the row components over the slots between top and top + height. */
    void KshowRowsInView (int top, int height);

    void KscrollWindowResized (KScrollWindow& window) override;
    void KscrollWindowMoved (KScrollWindow& window, int left, int top) override;

    void buttonClicked (juce::Button* button) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void textEditorFocusLost (juce::TextEditor& editor) override;
    void paint (juce::Graphics& g) override;

private:
    bool presetExists (int row) const;
    void setExistingLook (int row);
    void applyState (KRowView& view);
    void refreshRow (int row);
    void markModified();
    int rowOf (const juce::Component* child) const;

    KProjectContainer* project = nullptr;
    KProjectPresetContainer* presets = nullptr;
    int pendingCopySource = -1;
    juce::Label nameHeading, muteHeading;
    std::array<KRowState, kNumRows> rows;
    KRowLayout rowLayout;
    juce::OwnedArray<KRowView> rowViews;

    JUCE_DECLARE_NON_COPYABLE (KConsolePresetManagerScreen)
};

/** "System Preset Manager": the slot list in a scroll window and "Done", which ends it with 0.
    One instance for the life of the console. */
class KConsolePresetManagerDialog : public KBaseDialog,
                                    public juce::Component,
                                    public juce::Button::Listener
{
public:
    static constexpr int kReleaseRank = 30;

    ~KConsolePresetManagerDialog() override;

    static KConsolePresetManagerDialog* KgetInstance();
    static void KreleaseInstance();

    void KactivateDialog (KProjectContainer* project, KProjectPresetContainer* presets);

    KConsolePresetManagerScreen& KgetScreen() noexcept { return *screen; }
    KScrollWindow& KgetScrollWindow() noexcept { return *scrollWindow; }
    juce::TextButton& KgetDoneButton() noexcept { return doneButton; }

    void resized() override;
    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;

private:
    KConsolePresetManagerDialog();

    KProjectContainer* project = nullptr;
    KProjectPresetContainer* presets = nullptr;
    std::unique_ptr<KConsolePresetManagerScreen> screen;
    std::unique_ptr<KScrollWindow> scrollWindow;
    juce::TextButton doneButton;

    friend struct std::default_delete<KConsolePresetManagerDialog>;
    JUCE_DECLARE_NON_COPYABLE (KConsolePresetManagerDialog)
};
