#pragma once

#include "ui/dialogs/KBaseDialog.h"
#include "ui/widgets/KBaseComboBox.h"

#include <array>
#include <memory>

class KCardConnectivityComponent;
class KComponent;
class KPembraDeviceDefinition;
class KScrollWindow;

/** The design options of one card-configurable project device: the card of each slot, the
    Dante option card and the scheduler and controller roles. Every choice goes at once
    through the device's own property setter (which may ask or refuse); the boxes then show
    what the device holds. Nothing is sent to a discovered device. Message thread only; the
    device is not owned. */
class KDeviceCardConfigScreen : public KPropertyInputBoxListener,
                                public juce::Component
{
public:
    static constexpr int kMaxSlots = 24;
    static constexpr int kFirstSlotProperty = 114;
    static constexpr int kDanteProperty = 162;
    static constexpr int kSchedulerProperty = 166;
    static constexpr int kControllerProperty = 167;

    /** The variant of every choice list for a design's sampling-rate setting: 0, 1 or 2,
        any other setting 0. */
    static int KrateIndexOf (int setting) noexcept;

    KDeviceCardConfigScreen();
    ~KDeviceCardConfigScreen() override;

    /** Binds the one screen (when the dialog exists) to the device and rebuilds it. */
    static void KsetDevice (KComponent* device);

    /** Binds this screen to the device (null unbinds) and rebuilds its sections. */
    void KbindDevice (KComponent* device);

    /** Shows the device's current choices in the boxes. */
    void KupdateValues();

    /** A choice of the user: the analog limits checked for a slot card, then the device's
        property setter, then the boxes show the device's setting again. */
    void KpropertyValueChanged (int propertyID, const juce::var& value) override;

    KComponent* KgetDevice() const noexcept { return device; }
    int KgetSlotCount() const noexcept { return slotCount; }
    int KgetRateIndex() const noexcept { return rateIndex; }
    bool KisCardSectionShown() const noexcept { return cardSectionShown; }
    bool KisDanteSectionShown() const noexcept { return danteSectionShown; }
    bool KisSystemSectionShown() const noexcept { return systemSectionShown; }
    juce::Rectangle<int> KgetCardSection() const noexcept { return { 50, cardTop, getWidth() - 100, cardHeight }; }
    juce::Rectangle<int> KgetDanteSection() const noexcept { return { 50, danteTop, getWidth() - 100, danteHeight }; }
    juce::Rectangle<int> KgetSystemSection() const noexcept { return { 50, systemTop, getWidth() - 100, systemHeight }; }

    KStringComboBox& KgetSlotBox (int slot) noexcept { return *slotBoxes[(size_t) slot]; }
    KStringComboBox& KgetDanteBox() noexcept { return danteBox; }
    KStringComboBox& KgetSchedulerBox() noexcept { return schedulerBox; }
    KStringComboBox& KgetControllerBox() noexcept { return controllerBox; }
    juce::Label& KgetSchedulerText() noexcept { return schedulerText; }
    juce::Label& KgetControllerText() noexcept { return controllerText; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    /** Shows the box as a child with the screen as its listener, or removes both. */
    void kshowBox (KStringComboBox& box, bool shown);

    /** Selects the description of the stored name in the lists; nothing when it is missing. */
    static void kselectStored (KStringComboBox& box, const juce::String& storedName, const juce::StringArray& names,
                               const juce::StringArray& descriptions);

    const KPembraDeviceDefinition* kgetDefinition() const;
    int kcurrentRateIndex() const;

    KComponent* device = nullptr;
    KCardConnectivityComponent* cards = nullptr;
    int rateIndex = 0;
    int slotCount = 0;
    bool cardSectionShown = false, danteSectionShown = false, systemSectionShown = false;
    int cardTop = 0, cardHeight = 0, danteTop = 0, danteHeight = 0, systemTop = 0, systemHeight = 0;

    juce::Label topText, schedulerText, controllerText;
    std::array<std::unique_ptr<KStringComboBox>, kMaxSlots> slotBoxes;
    KStringComboBox danteBox, schedulerBox, controllerBox;

    JUCE_DECLARE_NON_COPYABLE (KDeviceCardConfigScreen)
};

/** "Device Option Configuration": the screen above in a vertical scroll window and Ok. There
    is nothing to cancel, as every choice is applied when made. Made once (KgetInstance),
    bound to the newly placed device before each launch, released with the other cached
    dialogs. Message thread only. */
class KDeviceCardConfigDialog : public KBaseDialog,
                                public juce::Component,
                                public juce::Button::Listener
{
public:
    static constexpr int kReleaseRank = 31;

    ~KDeviceCardConfigDialog() override;
    static KDeviceCardConfigDialog* KgetInstance();
    static void KreleaseInstance();

    /** The screen of the one dialog; null before the dialog is made. */
    static KDeviceCardConfigScreen* KgetScreen();

    /** Binds the screen to the device (not owned). */
    void KactivateDialog (KComponent* device);
    KComponent* KgetDevice() const noexcept { return screen->KgetDevice(); }

    juce::TextButton& KgetOkButton() noexcept { return okButton; }

    void resized() override;
    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;

private:
    KDeviceCardConfigDialog();

    juce::TextButton okButton;
    std::unique_ptr<KDeviceCardConfigScreen> screen;
    std::unique_ptr<KScrollWindow> scrollWindow;

    JUCE_DECLARE_NON_COPYABLE (KDeviceCardConfigDialog)
};
