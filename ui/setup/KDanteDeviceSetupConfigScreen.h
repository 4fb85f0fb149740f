#pragma once

#include "devices/KDanteDetailListener.h"
#include "ui/setup/KDanteDeviceSetupScreen.h"

#include <array>

/** The Dante configuration tab: the sampling rate and encoding the bound model's discovered
    device offers, its clock state and preferred-master role, and six unicast latencies. Every
    choice is a request at once (there is no Apply); a request goes out only when the model maps
    a discovered device with a Dante side, and the screen shows no success text of its own. A
    choice that the device does not take (or that has no device to go to) is said once, and the
    box or toggles show the device's values again.

    The rate and encoding boxes show what the device reported at binding time; the toggles
    follow the model's Dante detail notifications. Message thread only. */
class KDanteDeviceSetupConfigScreen : public KDanteDeviceSetupScreen,
                                      public KDanteDetailListener,
                                      public juce::ComboBox::Listener
{
public:
    static constexpr int kBoundHeight = 380;
    static constexpr int kNumLatencies = 6;
    /** The item of a box whose device reports no list. */
    static constexpr int kPlaceholderItemID = 99999;
    /** Encoding code shown as "RAW 32"; every other code is "PCM" and its decimal. */
    static constexpr juce::int64 kRaw32Encoding = 4864;
    /** The latencies offered, in microseconds, in screen order. */
    static constexpr std::array<juce::int64, kNumLatencies> kLatencies { 150, 250, 500, 1000, 2000, 5000 };

    /** Which option is selected and which are enabled. */
    struct KLatencyState
    {
        int selected = 0;
        std::array<bool, kNumLatencies> enabled {};
    };

    /** The options for a current latency and a device minimum (both in microseconds; a minimum
        of 0 counts as 200): the first option at least the current latency is selected (the
        last when none is), and an option is enabled when it is at least the minimum. */
    static KLatencyState KgetLatencyState (juce::int64 currentLatency, juce::int64 minimumLatency);

    /** "RAW 32" for 4864, else "PCM" followed by the decimal of the code. */
    static juce::String KgetEncodingText (juce::int64 encoding);

    KDanteDeviceSetupConfigScreen();
    ~KDanteDeviceSetupConfigScreen() override;

    void KsetDanteDevice (KDanteConnectionDetailDevice* model, bool refresh) override;
    void KreleaseDanteDevice() override;

    // --- for the dialogs and tests ---
    juce::ComboBox& KgetSampleRateBox() noexcept { return sampleRateBox; }
    juce::ComboBox& KgetEncodingBox() noexcept { return encodingBox; }
    juce::ToggleButton& KgetPreferredMasterToggle() noexcept { return preferredMasterToggle; }
    juce::ToggleButton& KgetLatencyOption (int index) { return latencyOptions[(size_t) index]; }
    int KgetInterfaceCount() const noexcept { return interfaceCount; }

    /** True when some interface below the count reports clock state 6. */
    bool KisInSync() const;
    /** "SYNC" when in sync, else the device's clock status text (empty without one). */
    juce::String KgetClockStateText() const;
    /** Lime green when in sync or the clock status is 3 (locked), else yellow. */
    juce::Colour KgetClockIndicatorColour() const;
    /** "Primary: ..." and, with two interfaces, "    Secondary: ..."; empty with none. */
    juce::String KgetInterfaceClockLine() const;

    // --- listeners ---
    void KdanteDetailModifiedHandler() override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void buttonClicked (juce::Button* button) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void kfillBox (juce::ComboBox& box, const juce::Array<juce::int64>& list, juce::int64 current, bool rates);
    void kshowDetails();
    void kapplyLatencyState();

    bool showSections = false;
    int interfaceCount = 0;
    juce::Array<juce::int64> sampleRates;
    juce::Array<juce::int64> encodings;

    juce::ComboBox sampleRateBox;
    juce::ComboBox encodingBox;
    juce::ToggleButton preferredMasterToggle;
    std::array<juce::ToggleButton, kNumLatencies> latencyOptions;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDanteDeviceSetupConfigScreen)
};
