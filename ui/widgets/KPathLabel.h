#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A label that shows a file or folder path. Where the whole path is wider than the label, it
    shows the path's end (the file and the folders nearest it, which tell one path from another)
    after an ellipsis, never a squeezed or cut text; its tooltip holds the whole path. It fits
    the path again whenever its size changes. Message thread. */
class KPathLabel : public juce::Label
{
public:
    static constexpr juce::juce_wchar kEllipsis = 0x2026;

    KPathLabel();

    /** The path to show; the label's text is the part of it that fits. */
    void KsetPath (const juce::String& path);
    const juce::String& KgetPath() const noexcept { return path; }

    /** The end of the path, after an ellipsis, that fits the width at the font: the whole path
        when it fits; else as many of its last characters as fit, cut at a folder separator
        where one lies among them. */
    static juce::String KgetFittingEnd (const juce::String& path, const juce::Font& font, int width);

    /** The width the label leaves its text, inside the border its look-and-feel gives it. */
    int KgetTextWidth();

    void resized() override;

private:
    void kfit();

    juce::String path;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KPathLabel)
};
