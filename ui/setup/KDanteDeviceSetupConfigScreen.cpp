/*
 * Shows a bound Dante model's rate, encoding, clock state and latency, and turns user choices into
 * requests to its mapped physical device. KsetDanteDevice must run first: it fills the boxes, sets
 * the toggles and registers for detail notifications, which later refresh the toggles and repaint.
 * Control changes arrive in comboBoxChanged and buttonClicked; a refused request puts the model's
 * values back before the user is told. Updates coming from the model are made silently, so they
 * don't return as requests. Clock text and colour aren't stored but read from the model on each
 * paint.
 */
#include "ui/setup/KDanteDeviceSetupConfigScreen.h"

#include "devices/KDanteConnectionDetailDevice.h"
#include "discovery/KPhysicalDevice.h"
#include "foundation/KLocalizedText.h"
#include "ui/setup/KSetupScreenLook.h"

namespace
{
    // Rows of the interface-text table.
    constexpr int kDanteCfgPreferredMasterRow = 361;
    // Parallel to kLatencies: entry i captions the option that requests kLatencies[i], so both
    // lists must change together and keep the same order.
    constexpr int kDanteCfgLatencyRows[KDanteDeviceSetupConfigScreen::kNumLatencies] = { 366, 367, 368, 369, 370, 371 };
    constexpr int kDanteCfgConfigTitleRow = 197;
    constexpr int kDanteCfgClockTitleRow = 365;
    constexpr int kDanteCfgLatencyTitleRow = 364;
    constexpr int kDanteCfgSampleRateRow = 200;
    constexpr int kDanteCfgEncodingRow = 201;
    constexpr int kDanteCfgClockStateRow = 359;
    constexpr int kDanteCfgPreferredMasterLabelRow = 360;
    constexpr int kDanteCfgNetworkLatencyRow = 202;

    // Rows of the dialog-message table.
    constexpr int kDanteCfgNoRatesMessage = 106;
    constexpr int kDanteCfgNoEncodingsMessage = 107;

    // Must be non-zero, since JUCE takes 0 as belonging to no radio group.
    constexpr int kDanteCfgRadioGroup = 1234;
    constexpr juce::int64 kDanteCfgUnknownMinimum = 200;
    constexpr juce::int32 kDanteCfgInSyncState = 6;
    constexpr juce::int32 kDanteCfgLockedStatus = 3;
    // The model answers interface queries for the primary and the secondary interface only.
    constexpr int kDanteCfgMaxInterfaces = 2;

    // The section tops are shared by paint, which draws the captions, and resized, which places
    // the controls. Both add the same row offsets, so a row moved in one must be moved in the
    // other.
    constexpr int kDanteCfgConfigTop = 10;
    constexpr int kDanteCfgClockTop = 100;
    constexpr int kDanteCfgLatencyTop = 215;
    constexpr int kDanteCfgLeft = 50;
    constexpr int kDanteCfgLabelLeft = 75;
    constexpr int kDanteCfgFieldLeft = 195;

    juce::String danteCfgText (int row) { return KUtility::KgetLocalizedText (row); }
}

//==============================================================================
KDanteDeviceSetupConfigScreen::KLatencyState KDanteDeviceSetupConfigScreen::KgetLatencyState (juce::int64 currentLatency,
                                                                                              juce::int64 minimumLatency)
{
    // A reported 0 would otherwise enable every option; with 200 in its place, 150 is disabled and
    // 250 upwards stay enabled.
    const auto minimum = minimumLatency == 0 ? kDanteCfgUnknownMinimum : minimumLatency;
    KLatencyState state;
    state.selected = kNumLatencies - 1;
    // Runs downwards so that the last write, the smallest latency that is large enough, wins. For
    // a current 300 it passes 5000, 2000, 1000 and 500 and ends on index 2; for 6000 nothing
    // matches and the preset last index stays.
    for (int i = kNumLatencies - 1; i >= 0; --i)
        if (kLatencies[(size_t) i] >= currentLatency)
            state.selected = i;
    // Independent of the selection, so the selected option can itself be disabled: current 150
    // with minimum 1000 selects index 0 but enables only 1000, 2000 and 5000.
    for (size_t i = 0; i < kLatencies.size(); ++i)
        state.enabled[i] = kLatencies[i] >= minimum;
    return state;
}

juce::String KDanteDeviceSetupConfigScreen::KgetEncodingText (juce::int64 encoding)
{
    return encoding == kRaw32Encoding ? juce::String ("RAW 32") : "PCM" + juce::String (encoding);
}

//==============================================================================
KDanteDeviceSetupConfigScreen::KDanteDeviceSetupConfigScreen()
{
    preferredMasterToggle.setButtonText (danteCfgText (kDanteCfgPreferredMasterRow));
    preferredMasterToggle.setColour (juce::ToggleButton::textColourId, juce::Colour (KSetupScreenLook::kCaption));
    for (size_t i = 0; i < latencyOptions.size(); ++i)
    {
        latencyOptions[i].setColour (juce::ToggleButton::textColourId, juce::Colour (KSetupScreenLook::kCaption));
        latencyOptions[i].setButtonText (danteCfgText (kDanteCfgLatencyRows[i]));
        latencyOptions[i].setRadioGroupId (kDanteCfgRadioGroup);
    }
    // The boxes keep this listener until destruction, while the toggles get theirs in kshowDetails
    // and kapplyLatencyState at binding.
    sampleRateBox.addListener (this);
    encodingBox.addListener (this);
}

KDanteDeviceSetupConfigScreen::~KDanteDeviceSetupConfigScreen()
{
    if (auto* model = kgetLiveDanteDevice())
        model->KremoveDanteDetailListener (this);
    sampleRateBox.removeListener (this);
    encodingBox.removeListener (this);
    preferredMasterToggle.removeListener (this);
    for (auto& option : latencyOptions)
        option.removeListener (this);
}

void KDanteDeviceSetupConfigScreen::KsetDanteDevice (KDanteConnectionDetailDevice* model, bool refresh)
{
    // A null model leaves the present binding as it is; unbinding goes through
    // KreleaseDanteDevice.
    if (model == nullptr)
        return;

    // Has to come before the base class takes the new model, while the previous one can still be
    // reached. It also keeps a repeated binding of the same model to one registration.
    if (auto* bound = kgetLiveDanteDevice())
        bound->KremoveDanteDetailListener (this);
    KDanteDeviceSetupScreen::KsetDanteDevice (model, refresh);
    showSections = true;
    // Read only at binding, so the clock queries work with this count until the next binding.
    interfaceCount = model->KgetDanteInterfaceCount();

    kfillBox (sampleRateBox, model->KgetDanteAvailableSampleRates(), model->KgetDanteSampleRate(), true);
    kfillBox (encodingBox, model->KgetDanteAvailableEncodings(), model->KgetDanteEncoding(), false);
    addAndMakeVisible (sampleRateBox);
    addAndMakeVisible (encodingBox);

    addAndMakeVisible (preferredMasterToggle);
    // The options need their common parent before kshowDetails selects one, because JUCE clears
    // the other buttons of a radio group only among siblings.
    for (auto& option : latencyOptions)
        addAndMakeVisible (option);
    kshowDetails();

    setBounds (getX(), getY(), getWidth(), kBoundHeight);
    model->KaddDanteDetailListener (this);
    // setBounds calls resized only when the size changes, so a rebinding at the same size needs
    // this explicit layout.
    resized();
    repaint();
}

void KDanteDeviceSetupConfigScreen::KreleaseDanteDevice()
{
    // Done before the base class lets go of the model, as the listener could not be removed
    // through it afterwards.
    if (auto* model = kgetLiveDanteDevice())
        model->KremoveDanteDetailListener (this);
    preferredMasterToggle.removeListener (this);
    for (auto& option : latencyOptions)
        option.removeListener (this);
    KDanteDeviceSetupScreen::KreleaseDanteDevice();
}

// Fills a box and keeps its list, which comboBoxChanged later uses to turn an item ID back into a
// value. IDs are index + 1 because JUCE reserves 0 for no selection: with 44100, 48000, 96000 and
// a current 48000, ID 2 is selected. A current value missing from the list leaves the box without
// a selection.
void KDanteDeviceSetupConfigScreen::kfillBox (juce::ComboBox& box, const juce::Array<juce::int64>& list, juce::int64 current, bool rates)
{
    auto& kept = rates ? sampleRates : encodings;
    kept = list;
    box.clear (juce::dontSendNotification);

    const auto textOf = [rates] (juce::int64 value) { return rates ? juce::String (value) : KgetEncodingText (value); };
    if (kept.isEmpty())
    {
        const auto none = KUtility::KgetLocalizedMessageText (rates ? kDanteCfgNoRatesMessage : kDanteCfgNoEncodingsMessage);
        // With no list, the single item shows the current value if there is one, else the message.
        // Its ID is one that comboBoxChanged ignores.
        box.addItem (current == 0 ? none : textOf (current), kPlaceholderItemID);
        box.setSelectedId (kPlaceholderItemID, juce::dontSendNotification);
        return;
    }

    for (int k = 0; k < kept.size(); ++k)
        box.addItem (textOf (kept[k]), k + 1);
    const auto index = kept.indexOf (current);
    if (index >= 0)
        box.setSelectedId (index + 1, juce::dontSendNotification);
}

/** The preferred-master toggle and the latency options from the model, without requests. */
void KDanteDeviceSetupConfigScreen::kshowDetails()
{
    auto* model = kgetLiveDanteDevice();
    preferredMasterToggle.removeListener (this);
    preferredMasterToggle.setToggleState (model != nullptr && model->KisDantePreferredMaster(), juce::dontSendNotification);
    preferredMasterToggle.addListener (this);
    kapplyLatencyState();
}

void KDanteDeviceSetupConfigScreen::kapplyLatencyState()
{
    auto* model = kgetLiveDanteDevice();
    const auto state = model != nullptr ? KgetLatencyState (model->KgetDanteLatency(), model->KgetDanteMinimumLatency())
                                        : KgetLatencyState (0, 0);
    for (auto& option : latencyOptions)
        option.removeListener (this);
    // Turning one option on clears the previous one through the radio group, so no option has to
    // be switched off here.
    latencyOptions[(size_t) state.selected].setToggleState (true, juce::dontSendNotification);
    for (size_t i = 0; i < latencyOptions.size(); ++i)
        latencyOptions[i].setEnabled (state.enabled[i]);
    for (auto& option : latencyOptions)
        option.addListener (this);
}

//==============================================================================
bool KDanteDeviceSetupConfigScreen::KisInSync() const
{
    auto* model = kgetLiveDanteDevice();
    if (model == nullptr)
        return false;
    // One interface in sync is enough. A count of 4 still queries only 0 and 1.
    for (int i = 0; i < juce::jmin (interfaceCount, kDanteCfgMaxInterfaces); ++i)
        if (model->KgetDanteDeviceClockState (i) == kDanteCfgInSyncState)
            return true;
    return false;
}

juce::String KDanteDeviceSetupConfigScreen::KgetClockStateText() const
{
    auto* model = kgetLiveDanteDevice();
    if (model == nullptr)
        return {};
    return KisInSync() ? juce::String ("SYNC") : model->KgetDanteStatusText();
}

juce::Colour KDanteDeviceSetupConfigScreen::KgetClockIndicatorColour() const
{
    auto* model = kgetLiveDanteDevice();
    const auto locked = model != nullptr && model->KgetDanteClockStatus() == kDanteCfgLockedStatus;
    // Green has a wider condition than the "SYNC" text: a locked clock with no interface in sync
    // is green beside the model's status text.
    return juce::Colour (KisInSync() || locked ? 0xFF00FF00 : 0xFFFFFF00);
}

juce::String KDanteDeviceSetupConfigScreen::KgetInterfaceClockLine() const
{
    auto* model = kgetLiveDanteDevice();
    if (model == nullptr || interfaceCount <= 0)
        return {};
    auto line = "Primary: " + model->KgetDanteDeviceClockStateName (0);
    if (interfaceCount >= 2)
        line << "    Secondary: " << model->KgetDanteDeviceClockStateName (1);
    return line;
}

//==============================================================================
void KDanteDeviceSetupConfigScreen::KdanteDetailModifiedHandler()
{
    if (kgetLiveDanteDevice() != nullptr)
        kshowDetails();
    repaint();
}

void KDanteDeviceSetupConfigScreen::changeListenerCallback (juce::ChangeBroadcaster*)
{
    repaint();
}

void KDanteDeviceSetupConfigScreen::comboBoxChanged (juce::ComboBox* box)
{
    auto* model = kgetLiveDanteDevice();
    if (model == nullptr || (box != &sampleRateBox && box != &encodingBox))
        return;

    const auto rates = box == &sampleRateBox;
    const auto& list = rates ? sampleRates : encodings;
    const auto id = box->getSelectedId();
    // ID 0 means nothing is selected; the range check also keeps list[id - 1] inside the kept
    // list.
    if (id == kPlaceholderItemID || id < 1 || id > list.size())
        return;

    const auto chosen = list[id - 1];
    const auto current = rates ? model->KgetDanteSampleRate() : model->KgetDanteEncoding();
    if (chosen == current)
        return;

    // Without a mapped Dante-capable device the pointer is null, which counts as a refusal below.
    auto* device = model->KisMappedDanteCapable() ? model->KgetMappedPhysicalDevice() : nullptr;
    const auto taken = device != nullptr && (rates ? device->KsetDanteSampleRate (chosen) : device->KsetDanteEncoding (chosen));
    if (taken)
        return;

    // The box must not look applied: it shows what the device runs again.
    const auto index = list.indexOf (current);
    // Silent, so that restoring the value doesn't re-enter this handler. ID 0 clears the box when
    // the current value isn't in the list.
    box->setSelectedId (index >= 0 ? index + 1 : 0, juce::dontSendNotification);
    ktellNotSent();
}

void KDanteDeviceSetupConfigScreen::buttonClicked (juce::Button* button)
{
    auto* model = kgetLiveDanteDevice();
    if (model == nullptr)
        return;
    auto* device = model->KisMappedDanteCapable() ? model->KgetMappedPhysicalDevice() : nullptr;

    bool asked = false, taken = false;
    if (button == &preferredMasterToggle)
    {
        // JUCE has already flipped the toggle when this handler runs, so its state is the role
        // being requested.
        asked = true;
        taken = device != nullptr && device->KsetDantePreferredMaster (preferredMasterToggle.getToggleState());
    }

    // Going from 500 to 1000 also reports a click for the 500 option as it turns off. The
    // toggle-state test drops that one, so only the newly selected latency is sent.
    for (size_t i = 0; i < latencyOptions.size(); ++i)
        if (button == &latencyOptions[i] && latencyOptions[i].getToggleState())
        {
            asked = true;
            taken = device != nullptr && device->KsetDanteLatency (kLatencies[i], model->KgetDanteCompanionLatency());
        }

    if (! asked || taken)
        return;

    // The toggles must not look applied: they show what the device reports again.
    kshowDetails();
    ktellNotSent();
}

//==============================================================================
void KDanteDeviceSetupConfigScreen::paint (juce::Graphics& g)
{
    KSetupScreenLook::KfillBackground (g, *this);
    // Before the first binding only the background is drawn. After a release the frames and
    // captions remain, and the later model check leaves out the clock values.
    if (! showSections)
        return;

    const auto w = getWidth();
    const auto section = [&g, w] (int top, int height, int titleRow)
    {
        KSetupScreenLook::KdrawSectionFrame (g, { kDanteCfgLeft, top, w - 100, height });
        KSetupScreenLook::KdrawSectionTitle (g, danteCfgText (titleRow), { kDanteCfgLeft + 5, top + 2, w - 110, 15 });
    };
    const auto label = [&g] (int row, int top) { KSetupScreenLook::KdrawCaption (g, danteCfgText (row), { kDanteCfgLabelLeft, top, 120, 20 }); };

    // The frames end at 90, 205 and 370, which leaves gaps of 10 and fits within kBoundHeight.
    section (kDanteCfgConfigTop, 80, kDanteCfgConfigTitleRow);
    section (kDanteCfgClockTop, 105, kDanteCfgClockTitleRow);
    section (kDanteCfgLatencyTop, 155, kDanteCfgLatencyTitleRow);
    label (kDanteCfgSampleRateRow, kDanteCfgConfigTop + 20);
    label (kDanteCfgEncodingRow, kDanteCfgConfigTop + 45);
    label (kDanteCfgClockStateRow, kDanteCfgClockTop + 20);
    label (kDanteCfgPreferredMasterLabelRow, kDanteCfgClockTop + 70);
    label (kDanteCfgNetworkLatencyRow, kDanteCfgLatencyTop + 20);

    if (kgetLiveDanteDevice() == nullptr)
        return;
    KSetupScreenLook::KdrawCaption (g, KgetClockStateText(), { 215, kDanteCfgClockTop + 20, w - 265, 20 });
    g.setColour (KgetClockIndicatorColour());
    g.fillRoundedRectangle (juce::Rectangle<float> (195.0f, (float) kDanteCfgClockTop + 23.0f, 15.0f, 15.0f), 5.0f);
    KSetupScreenLook::KdrawCaption (g, KgetInterfaceClockLine(), { kDanteCfgFieldLeft, kDanteCfgClockTop + 45, w - 265, 20 });
}

void KDanteDeviceSetupConfigScreen::resized()
{
    // Ends the fields 20 inside the frame: at width 600 they span 195 to 530, and the frame ends
    // at 550.
    const auto fieldWidth = getWidth() - 265;
    sampleRateBox.setBounds (kDanteCfgFieldLeft, kDanteCfgConfigTop + 20, fieldWidth, 20);
    encodingBox.setBounds (kDanteCfgFieldLeft, kDanteCfgConfigTop + 45, fieldWidth, 20);
    preferredMasterToggle.setBounds (kDanteCfgFieldLeft, kDanteCfgClockTop + 70, fieldWidth, 20);
    for (size_t i = 0; i < latencyOptions.size(); ++i)
        latencyOptions[i].setBounds (kDanteCfgFieldLeft, kDanteCfgLatencyTop + 20 + 20 * (int) i, fieldWidth, 20);
}
