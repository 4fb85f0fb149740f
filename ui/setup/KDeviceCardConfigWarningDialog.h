#pragma once

#include "ui/dialogs/KBaseDialog.h"

#include <array>
#include <memory>

class KComponent;
class KIOBoardDefinition;
class KPhysicalDevice;
class KScrollWindow;

/** The cards a discovered device reports beside those its project device expects, slot by
    slot and for the Dante option card, every disagreeing row marked. What it shows is the state
    when it was filled; it does not listen to either device. Message thread only. */
class KDeviceCardConfigWarningScreen : public juce::Component
{
public:
    static constexpr int kMaxSlots = 24;
    /** The board ID that stands for no card. */
    static constexpr int kNoCard = 9999999;

    /** True when the physical card stands in for the design's: the slot lies at or beyond
        the slot count, both types are equal (two empty slots too), or the physical card's
        board lists the design type among its affiliates. Pure. */
    static bool KcardsMatch (int slot, int slotCount, int physicalType, int designType, const KIOBoardDefinition* physicalBoard);

    KDeviceCardConfigWarningScreen();
    ~KDeviceCardConfigWarningScreen() override;

    /** Fills the screen from both devices (either may be null); neither is owned. */
    void KsetDevices (KComponent* designDevice, KPhysicalDevice* physicalDevice);

    int KgetSlotCount() const noexcept { return slotCount; }
    bool KisCardSectionShown() const noexcept { return cardSectionShown; }
    bool KisDanteSectionShown() const noexcept { return danteSectionShown; }
    juce::Rectangle<int> KgetCardSection() const noexcept { return { 50, cardTop, getWidth() - 100, cardHeight }; }
    juce::Rectangle<int> KgetDanteSection() const noexcept { return { 50, danteTop, getWidth() - 100, danteHeight }; }

    /** Row 0 to 23 is a slot, row 24 the Dante card. */
    bool KrowMatches (int row) const noexcept { return row >= 0 && row <= kMaxSlots && matches[(size_t) row]; }
    juce::TextEditor& KgetPhysicalBox (int row) noexcept { return *physicalBoxes[(size_t) row]; }
    juce::TextEditor& KgetDesignBox (int row) noexcept { return *designBoxes[(size_t) row]; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    /** Shows a row's two texts, colours by its match flag, and shows or hides them. */
    void kfillRow (int row, bool shown, int physicalType, int designType);

    KComponent* designDevice = nullptr;
    KPhysicalDevice* physicalDevice = nullptr;
    int slotCount = 0;
    bool cardSectionShown = false, danteSectionShown = false;
    int cardTop = 0, cardHeight = 0, danteTop = 0, danteHeight = 0;
    std::array<std::unique_ptr<juce::TextEditor>, kMaxSlots + 1> physicalBoxes, designBoxes;
    std::array<bool, kMaxSlots + 1> matches {};

    JUCE_DECLARE_NON_COPYABLE (KDeviceCardConfigWarningScreen)
};

/** "Device I/O Config Conflict Warning": the screen above, the mismatch warning and Ok.
    Made once (KgetInstance), refilled before each launch, released with the other cached
    dialogs. Message thread only. */
class KDeviceCardConfigWarningDialog : public KBaseDialog,
                                       public juce::Component,
                                       public juce::Button::Listener
{
public:
    static constexpr int kReleaseRank = 31;
    static constexpr int kTitleRow = 700;

    ~KDeviceCardConfigWarningDialog() override;

    static KDeviceCardConfigWarningDialog* KgetInstance();
    static void KreleaseInstance();

    /** The screen of the one dialog; null before the dialog is made. */
    static KDeviceCardConfigWarningScreen* KgetScreen();

    juce::TextButton& KgetOkButton() noexcept { return okButton; }
    juce::Label& KgetWarningLabel() noexcept { return warning; }

    void buttonClicked (juce::Button* button) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    KDeviceCardConfigWarningDialog();

    juce::Label warning;
    juce::TextButton okButton;
    std::unique_ptr<KDeviceCardConfigWarningScreen> screen;
    std::unique_ptr<KScrollWindow> scrollWindow;

    JUCE_DECLARE_NON_COPYABLE (KDeviceCardConfigWarningDialog)
};
