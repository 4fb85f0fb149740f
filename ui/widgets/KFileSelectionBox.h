#pragma once

#include "ui/widgets/KPropertyInputBox.h"

#include <functional>

/** A file path property: a read-only field with the path above a "Select..." button, which
    asks for a file, and a "Clear" button, which empties the path. Both report the new path
    as a String. The chooser starts in the settings' last browse folder and moves it to the
    chosen file's folder, and offers the files of the box's pattern (every file until one is
    set). The panel is the widget. Message thread only. */
class KFileSelectionBox : public KPropertyInputBox,
                          public juce::Button::Listener
{
public:
    /** The pattern of the image file properties that take PNG pictures only. */
    static constexpr const char* kPNGFilePattern = "*.png";

    /** Asks the user for one file to open: (title, start folder, file patterns) -> the
        chosen file, or a default File when the user cancelled. */
    using FileChooser = std::function<juce::File (const juce::String&, const juce::File&, const juce::String&)>;

    KFileSelectionBox();
    ~KFileSelectionBox() override;

    /** Shows the path (without reporting); the marker in the mixed state. */
    void KsetValue (const juce::String& path);

    const juce::String& KgetValue() const noexcept { return path; }

    void KsetEnabled (bool shouldBeEnabled) override;
    juce::Component* KgetComponent() override { return &panel; }
    void KshowMixedValue() override;

    /** The wildcard patterns the chooser offers ("*.png"); empty offers every file. */
    void KsetFilePattern (const juce::String& patterns) { filePattern = patterns; }
    const juce::String& KgetFilePattern() const noexcept { return filePattern; }

    /** Replaces the dialog seam's file chooser request (tests may answer it directly). */
    void KsetFileChooser (FileChooser chooser) { fileChooser = std::move (chooser); }

    juce::TextEditor& KgetPathEditor() noexcept { return pathEditor; }
    juce::TextButton& KgetSelectButton() noexcept { return selectButton; }
    juce::TextButton& KgetClearButton() noexcept { return clearButton; }

    void buttonClicked (juce::Button* source) override;

private:
    // Lays the path field over the two buttons whenever the panel is placed.
    class Panel : public juce::Component
    {
    public:
        explicit Panel (KFileSelectionBox& b) : box (b) {}
        void resized() override;

    private:
        KFileSelectionBox& box;
    };

    void selectFile();

    Panel panel { *this };
    juce::TextEditor pathEditor;
    juce::TextButton selectButton;
    juce::TextButton clearButton;
    juce::String path;
    juce::String filePattern;
    FileChooser fileChooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KFileSelectionBox)
};
