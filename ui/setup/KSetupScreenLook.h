#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The one look of the device setup screens: background, section frames and titles, captions,
    and the backgrounds of fields that are being edited or locked. */
namespace KSetupScreenLook
{
    constexpr juce::uint32 kBackground = 0xFFBFC6CD;
    constexpr juce::uint32 kSectionFrame = 0xFFDDDDDD;
    constexpr juce::uint32 kSectionTitle = 0xFF5D5D5D;
    constexpr juce::uint32 kCaption = 0xFF323232;
    constexpr juce::uint32 kFieldEditing = 0xFFEDEDED;
    constexpr juce::uint32 kFieldLocked = 0xFFAAAAAA;
    constexpr juce::uint32 kSwitchOn = 0xFF0000FF;
    constexpr juce::uint32 kSwitchOff = 0xFF808080;
    constexpr juce::uint32 kSwitchText = 0xFFFFFFFF;

    constexpr float kTitleFontHeight = 12.0f;
    constexpr float kCaptionFontHeight = 15.0f;
    constexpr float kFrameCorner = 5.0f;
    constexpr float kFrameLine = 1.0f;

    /** The font height scaled by the console's font scale. */
    float KscaledHeight (float height);

    void KfillBackground (juce::Graphics& g, const juce::Component& screen);

    /** A rounded section frame. */
    void KdrawSectionFrame (juce::Graphics& g, juce::Rectangle<int> area);

    /** A section title, left aligned with an ellipsis. */
    void KdrawSectionTitle (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area);

    /** A caption left of a control, left aligned. */
    void KdrawCaption (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area);

    /** The background of a field while editing or locked. */
    juce::Colour KfieldColour (bool editing);
    void KshowFieldState (juce::TextEditor& editor, bool editing);
    void KshowFieldState (juce::ComboBox& box, bool editing);

    /** Rows of the texts the setup screens share. */
    constexpr int kCancelRow = 80;
    constexpr int kModifyRow = 220;
    constexpr int kApplyRow = 225;
    constexpr int kModifyConfigRow = 615;
    constexpr int kEnabledRow = 940;
    constexpr int kDisabledRow = 941;
    constexpr int kEmptyNameMessageRow = 490;
    constexpr int kLongNameMessageRow = 491;
    constexpr int kMaxNameLength = 32;

    /** "Enabled" or "Disabled". */
    juce::String KstateWord (bool on);

    /** True when the editor holds a name of 1 to 32 characters. Otherwise puts the stored
        name back without notification, shows the warning of an empty or a too long name after
        the prefix and answers false. */
    bool KacceptNameOrRestore (juce::TextEditor& editor, const juce::String& prefix, const juce::String& storedName);

    /** A switch button: blue while on, grey while off, white text in both states. */
    void KshowSwitchState (juce::TextButton& button, bool on, const juce::String& text);
}
