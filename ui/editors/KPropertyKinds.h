#pragma once

#include <juce_core/juce_core.h>

#include <array>

/** The vocabulary shared by every project object and the property inspector: for each
    property number 0..210 its label and tooltip rows, the kind of input box that edits it,
    the section it is shown under and its two flags. Read by the inspector only; the objects
    use the numbers directly. */
struct KPropertyKind
{
    int number;
    int labelRow;              // row of the interface-text table
    const char* labelSuffix;   // fixed text after the row's text ("" for none)
    int tooltipRow;            // row of the short-text table, -1 for no tooltip
    const char* tooltipSuffix;
    int boxKind;               // 0..15, see KPropertyBoxKind
    int section;               // 0..42
    bool multiEdit;            // stays editable while several objects are selected
    bool fixedChoices;         // the inspector sets the choices once (else the slot brings them)
};

/** A titled group of the inspector. */
struct KPropertySection
{
    int number;
    int titleRow;              // row of the interface-text table, -1 for the fixed title
    const char* titleSuffix;
};

/** The classes of input box, by kind number. */
namespace KPropertyBoxKind
{
    enum
    {
        kString = 0,
        kMultiline = 1,
        kInt32 = 2,
        kInt64 = 3,
        kColour = 4,
        kNumberCombo = 5,
        kStringCombo = 6,
        kBooleanCombo = 7,
        kCheckBox = 8,
        kDate = 9,
        kTime = 10,
        kFile = 11,
        kActionButton = 12,
        kActionList = 13,
        kPercentageBar = 14,
        kTallMultiline = 15,
        kNumKinds = 16
    };
}

namespace KPropertyTable
{
    inline constexpr int kNumProperties = 211;
    inline constexpr int kNumSections = 43;

    /** The title of the section that has no row of its own. */
    inline constexpr const char* kSuperUserTitle = "SuperUser";
    inline constexpr int kSuperUserSection = 37;

    /** "Image File Name" of the image items: the one file property that takes PNG pictures
        only; the other file properties offer every file. */
    inline constexpr int kImageFileNameProperty = 31;

    /** How many boxes of each kind the inspector makes. Kinds 3, 9 and 10 edit no property;
        their single box is made all the same and never shown. */
    inline constexpr std::array<int, KPropertyBoxKind::kNumKinds> kBoxPoolSizes
        { 42, 5, 16, 1, 11, 52, 31, 2, 15, 1, 1, 7, 3, 1, 25, 1 };

    /** Row height of each box kind; the action list changes its own when it is filled. */
    inline constexpr std::array<int, KPropertyBoxKind::kNumKinds> kRowHeights
        { 18, 36, 18, 18, 20, 18, 18, 18, 18, 18, 18, 36, 18, 136, 18, 500 };

    /** Height of an action list showing a number of entries. */
    inline constexpr int KgetActionListHeight (int entries) noexcept { return entries * 35 + 18; }

    /** Thresholds of the percentage bars, as fractions of full scale. */
    inline constexpr double kWarningLevel = 0.9;
    inline constexpr double kAlarmLevel = 0.999;

    /** The properties whose values are secrets: shown masked and never logged. */
    inline constexpr std::array<int, 4> kPasswordProperties { 69, 70, 173, 174 };
    bool KisPasswordProperty (int propertyNumber) noexcept;

    /** The kinds table, indexed by property number. */
    extern const std::array<KPropertyKind, kNumProperties> gPropertyKinds;

    /** The sections in display order. */
    extern const std::array<KPropertySection, kNumSections> gPropertySections;

    /** The fixed choices of a property in display order (texts in the current language
        where a text comes from a row); false, with both lists empty, for a property without
        a fixed list. */
    bool KgetFixedChoices (int propertyNumber, juce::StringArray& texts, juce::Array<int>& values);

    /** The label text of a property in the current language, with its fixed suffix. */
    juce::String KgetLabelText (int propertyNumber);

    /** The tooltip of a property in the current language with its suffix; empty for none. */
    juce::String KgetTooltipText (int propertyNumber);

    /** A section's title in the current language with its suffix. */
    juce::String KgetSectionTitle (int section);
}
