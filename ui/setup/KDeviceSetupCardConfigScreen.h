#pragma once

#include "ui/setup/KDeviceSetupScreen.h"

#include <array>
#include <vector>

class KPembraDeviceProxy;
class KPembraPhysicalDevice;

/** The read-only "Device Option Configuration" tab of a main-family device: which I/O card
    sits in each slot (with its firmware version), which Dante option card is fitted, and a
    warning when the main board's BIOS is too old for newer cards. Everything comes from the
    model definition the device's proxy holds and from the identity record the device reports;
    the screen sends nothing. Every change broadcast of the bound device rebuilds the rows.

    Message thread only. */
class KDeviceSetupCardConfigScreen : public KDeviceSetupScreen
{
public:
    static constexpr int kNumSlots = 24;
    static constexpr int kRowHeight = 25;
    static constexpr int kDanteSectionHeight = 55;
    static constexpr int kEmptyHeight = 45;

    /** Interface-text rows of the screen. */
    static constexpr int kEmptySlotRow = 676;
    static constexpr int kNoOptionsRow = 677;
    static constexpr int kCardSectionRow = 337;
    static constexpr int kSlotLabelRow = 338;
    static constexpr int kDanteSectionRow = 657;
    static constexpr int kOldBiosRow = 873;

    /** The record's status flag of a main board too old for newer cards. */
    static constexpr juce::uint32 kOldBiosFlag = 0x20;

    KDeviceSetupCardConfigScreen();
    ~KDeviceSetupCardConfigScreen() override;

    /** The base binding, then KrefreshCardInfo. */
    void KsetPhysicalDevice (KPhysicalDevice* device) override;

    /** Rebuilds both sections, the boxes' texts and the screen's height from the bound device. */
    void KrefreshCardInfo();

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    int KgetSlotCount() const noexcept { return slotCount; }
    bool KisCardSectionShown() const noexcept { return cardShown; }
    bool KisDanteSectionShown() const noexcept { return danteShown; }
    int KgetCardSectionTop() const noexcept { return cardTop; }
    int KgetCardSectionHeight() const noexcept { return cardHeight; }
    int KgetDanteSectionTop() const noexcept { return danteTop; }

    /** True when the bound device would show the no-options line instead of sections. */
    bool KshowsNoOptionsText() const;

    /** True when the old-BIOS warning is drawn. */
    bool KshowsOldBiosWarning() const;

    const juce::TextEditor& KgetSlotBox (int index) const { return *slotBoxes[(size_t) index]; }
    const juce::TextEditor& KgetDanteBox() const noexcept { return danteBox; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    KPembraPhysicalDevice* kgetPembraDevice() const;
    KPembraDeviceProxy* kgetPembraProxy() const;
    std::vector<juce::TextEditor*> kallBoxes();

    std::array<std::unique_ptr<juce::TextEditor>, kNumSlots> slotBoxes;
    juce::TextEditor danteBox;
    int slotCount = 0;
    bool cardShown = false;
    bool danteShown = false;
    int cardTop = 0;
    int cardHeight = 0;
    int danteTop = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDeviceSetupCardConfigScreen)
};
