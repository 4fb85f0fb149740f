/*
 * Shows the receive and transmit channels of a Dante device as two groups of rows and lets the
 * user change names, labels and mute states. KsetDanteDevice binds a model, puts up a row per
 * channel, fills the rows and starts listening. An edit or press goes to the mapped device; the
 * model's connection events bring changes back to the rows, while a refused change restores the
 * row and calls ktellNotSent. The model is fetched through kgetLiveDanteDevice at each use,
 * because it can be gone. Rows are built once for kMaxChannels and attached as needed.
 */
#include "ui/setup/KDanteDeviceSetupChannelScreen.h"

#include "devices/KDanteConnectionDetailDevice.h"
#include "discovery/KPhysicalDevice.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "ui/setup/KSetupScreenLook.h"

namespace
{
    // Rows of the interface-text table.
    constexpr int kDanteChInputRow = 284;
    constexpr int kDanteChOutputRow = 285;
    constexpr int kDanteChReceiveTitleRow = 286;
    constexpr int kDanteChTransmitTitleRow = 287;
    constexpr int kDanteChMuteRow = 288;
    constexpr int kDanteChUnMuteRow = 289;
    constexpr int kDanteChMuteAllRow = 290;
    constexpr int kDanteChUnMuteAllRow = 291;
    constexpr int kDanteChNameRow = 114;
    constexpr int kDanteChLabelRow = 112;

    // Connection events of the model (the second of each pair is the flagged form).
    constexpr juce::int32 kDanteChReceiveName = 0, kDanteChReceiveNameFlagged = 4;
    constexpr juce::int32 kDanteChTransmitName = 7, kDanteChTransmitNameFlagged = 12;
    constexpr juce::int32 kDanteChTransmitLabel = 8, kDanteChTransmitLabelFlagged = 13;
    constexpr juce::int32 kDanteChTransmitMute = 9, kDanteChTransmitMuteFlagged = 14;

    // The column headings are drawn at 75 with a height of 20, so the first row starts right below
    // them.
    constexpr int kDanteChRowsTop = 95;
    constexpr int kDanteChRowHeight = 20;

    juce::String danteChText (int row) { return KUtility::KgetLocalizedText (row); }
    int danteChRowTop (int channel) { return kDanteChRowsTop + KDanteDeviceSetupChannelScreen::kRowPitch * channel; }
    // The row arrays are fixed at kMaxChannels, so a count from the device is limited before it
    // becomes a loop bound: -1 becomes 0, and kMaxChannels + 1 becomes kMaxChannels.
    int danteChClamp (juce::int32 count) { return juce::jlimit (0, KDanteDeviceSetupChannelScreen::kMaxChannels, (int) count); }
}

KDanteDeviceSetupChannelScreen::KDanteDeviceSetupChannelScreen()
{
    // Every row gets its colours and listeners here, but none is attached; kshowRows does that
    // once the channel counts are known.
    for (int i = 0; i < kMaxChannels; ++i)
    {
        // Dark text on the boxes' light background, set before any text goes in.
        for (auto* box : { &receiveNames[(size_t) i], &transmitLabels[(size_t) i] })
            box->KgetEditor().setColour (juce::TextEditor::textColourId, juce::Colour (KSetupScreenLook::kCaption));
        // The id is the block's first id plus the channel, from which KpropertyValueChanged finds
        // both again. The two blocks must not overlap within kMaxChannels ids, since the receive
        // block wins there.
        receiveNames[(size_t) i].KsetPropertyID (kReceiveNameFirstID + i);
        receiveNames[(size_t) i].KaddListener (this);
        transmitLabels[(size_t) i].KsetPropertyID (kTransmitLabelFirstID + i);
        transmitLabels[(size_t) i].KaddListener (this);
        auto& name = transmitNames[(size_t) i];
        name.setJustificationType (juce::Justification::centredRight);
        name.setColour (juce::Label::backgroundColourId, juce::Colour (KSetupScreenLook::kSectionFrame));
        name.setColour (juce::Label::textColourId, juce::Colour (KSetupScreenLook::kCaption));
        muteButtons[(size_t) i].setButtonText (danteChText (kDanteChMuteRow));
        muteButtons[(size_t) i].addListener (this);
    }
    muteAllButton.setButtonText (danteChText (kDanteChMuteAllRow));
    unMuteAllButton.setButtonText (danteChText (kDanteChUnMuteAllRow));
    muteAllButton.addListener (this);
    unMuteAllButton.addListener (this);
}

KDanteDeviceSetupChannelScreen::~KDanteDeviceSetupChannelScreen()
{
    // The model can outlive the screen, and a later event would call a destroyed object if the
    // screen stayed on its list.
    if (auto* model = kgetLiveDanteDevice())
        model->KremoveDanteConnectionListener (this);
    for (auto& box : receiveNames)
        box.KremoveListener (this);
    for (auto& box : transmitLabels)
        box.KremoveListener (this);
}

juce::String KDanteDeviceSetupChannelScreen::KgetReceiveCaption (int channel)
{
    return danteChText (kDanteChInputRow) + juce::String (channel + 1);
}

juce::String KDanteDeviceSetupChannelScreen::KgetTransmitCaption (int channel)
{
    return danteChText (kDanteChOutputRow) + juce::String (channel + 1);
}

// Gives the device that edits are sent to. Null means no live model, a mapping that is not Dante
// capable or no mapped device, and the callers treat all three as a refused change.
KPhysicalDevice* KDanteDeviceSetupChannelScreen::kdanteSide() const
{
    auto* model = kgetLiveDanteDevice();
    return model != nullptr && model->KisMappedDanteCapable() ? model->KgetMappedPhysicalDevice() : nullptr;
}

//==============================================================================
void KDanteDeviceSetupChannelScreen::KsetDanteDevice (KDanteConnectionDetailDevice* model, bool refresh)
{
    // Null leaves the present binding as it is; KreleaseDanteDevice is the way to let go of a
    // model.
    if (model == nullptr)
        return;

    // Done before the base class takes the new model, while the old one can still be reached. It
    // also avoids a double registration when the same model is set again.
    if (auto* bound = kgetLiveDanteDevice())
        bound->KremoveDanteConnectionListener (this);
    KDanteDeviceSetupScreen::KsetDanteDevice (model, refresh);

    auto* device = model->KgetMappedPhysicalDevice();
    // The counts come first, because kfillTexts, the height and resized all work from them.
    // Without a mapped device both are 0.
    kshowRows (device != nullptr ? danteChClamp (device->KgetDanteInputCount()) : 0,
               device != nullptr ? danteChClamp (device->KgetDanteOutputCount()) : 0);
    kfillTexts();

    // The side with more rows sets the height, plus five pitches: 8 receive and 4 transmit
    // channels give 13 pitches.
    setBounds (0, 0, getWidth(), (juce::jmax (shownReceiveCount, shownTransmitCount) + 5) * kRowPitch);
    model->KaddDanteConnectionListener (this);
    // JUCE's setBounds calls resized only when the size changes. Going from 8 and 4 channels to 8
    // and 6 keeps the height at 13 pitches, so without this call the new rows would not be placed.
    resized();
    repaint();
}

void KDanteDeviceSetupChannelScreen::KreleaseDanteDevice()
{
    if (auto* model = kgetLiveDanteDevice())
        model->KremoveDanteConnectionListener (this);
    KDanteDeviceSetupScreen::KreleaseDanteDevice();
}

void KDanteDeviceSetupChannelScreen::kshowRows (int receiveCount, int transmitCount)
{
    // An unchanged count is skipped. Otherwise the pass covers all kMaxChannels rows, so growing
    // and shrinking both work: from 8 to 4, rows 0 to 3 stay and rows 4 to 7 are removed. Removing
    // a component that is not a child does nothing in JUCE.
    if (receiveCount != shownReceiveCount)
    {
        for (int i = 0; i < kMaxChannels; ++i)
        {
            auto* box = receiveNames[(size_t) i].KgetComponent();
            if (i < receiveCount)
                addAndMakeVisible (box);
            else
                removeChildComponent (box);
        }
        shownReceiveCount = receiveCount;
    }

    if (transmitCount != shownTransmitCount)
    {
        for (int i = 0; i < kMaxChannels; ++i)
        {
            juce::Component* row[] = { transmitLabels[(size_t) i].KgetComponent(), &transmitNames[(size_t) i], &muteButtons[(size_t) i] };
            for (auto* part : row)
            {
                if (i < transmitCount)
                    addAndMakeVisible (part);
                else
                    removeChildComponent (part);
            }
        }
        shownTransmitCount = transmitCount;
    }

    if (shownTransmitCount > 0)
        addAndMakeVisible (muteAllButton);
    else
        removeChildComponent (&muteAllButton);
    addAndMakeVisible (unMuteAllButton);
}

void KDanteDeviceSetupChannelScreen::kfillTexts()
{
    auto* model = kgetLiveDanteDevice();
    auto* device = model != nullptr ? model->KgetMappedPhysicalDevice() : nullptr;
    if (device == nullptr)
        return;

    // The device's tables hold 128 entries; the shown counts never pass that.
    if (const auto* names = device->KgetDanteReceiveChannelNames())
        for (int i = 0; i < shownReceiveCount; ++i)
            receiveNames[(size_t) i].KsetValue (names[i]);

    // The transmit side needs all three of its tables; if one is missing, its rows keep what they
    // had, while the receive side above is already filled.
    const auto* names = device->KgetDanteTransmitChannelNames();
    const auto* labels = device->KgetDanteTransmitChannelLabels();
    const auto* muted = device->KgetDanteTransmitChannelMuteStates();
    if (names == nullptr || labels == nullptr || muted == nullptr)
        return;
    for (int i = 0; i < shownTransmitCount; ++i)
    {
        transmitLabels[(size_t) i].KsetValue (labels[i]);
        transmitNames[(size_t) i].setText (names[i], juce::dontSendNotification);
        // The button is labelled with what a press will do, so a muted channel gets the unmute
        // text.
        muteButtons[(size_t) i].setButtonText (danteChText (muted[i] != 0 ? kDanteChUnMuteRow : kDanteChMuteRow));
    }
}

void KDanteDeviceSetupChannelScreen::kshowMuteState (int channel)
{
    // Needs a live model and a channel within the rows, as neither is tested here. The event
    // handler and buttonClicked check the model before they get this far.
    auto* model = kgetLiveDanteDevice();
    const auto muted = model->KgetDanteTransmitChannelMuteState (channel);
    muteButtons[(size_t) channel].setButtonText (danteChText (muted ? kDanteChUnMuteRow : kDanteChMuteRow));
}

//==============================================================================
void KDanteDeviceSetupChannelScreen::KpropertyValueChanged (int propertyID, const juce::var& value)
{
    const auto isIn = [propertyID] (int first) { return propertyID >= first && propertyID < first + kMaxChannels; };
    if (! isIn (kReceiveNameFirstID) && ! isIn (kTransmitLabelFirstID))
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KDanteDeviceSetupChannelScreen::KpropertyDataChangedHandler: Invalid Property ID:" + juce::String (propertyID));
        return;
    }

    auto* device = kdanteSide();
    const auto receive = isIn (kReceiveNameFirstID);
    const auto channel = propertyID - (receive ? kReceiveNameFirstID : kTransmitLabelFirstID);
    // The short circuit makes a missing device count as a refusal. When the change is taken, the
    // box is left alone, since it already holds the typed text.
    const auto taken = device != nullptr
                       && (receive ? device->KsetDanteReceiveChannelName (channel, value.toString())
                                   : device->KsetDanteTransmitChannelLabel (channel, value.toString()));
    if (taken)
        return;

    // The box must not look applied: it shows the device's text again.
    auto* model = kgetLiveDanteDevice();
    if (receive)
        receiveNames[(size_t) channel].KsetValue (model != nullptr ? model->KgetDanteReceiveChannelName (channel) : juce::String());
    else
        transmitLabels[(size_t) channel].KsetValue (model != nullptr ? model->KgetDanteTransmitChannelLabel (channel) : juce::String());
    ktellNotSent();
}

bool KDanteDeviceSetupChannelScreen::kisRowChannel (juce::int32 channel, const char* handler)
{
    // Valid channels are 0 to kMaxChannels - 1. The number comes with an event and is used as an
    // array index, so both handlers ask here first.
    if (channel >= kMaxChannels)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, juce::String ("KDanteDeviceSetupChannelScreen::") + handler + ": channel number too large:" + juce::String (channel));
        return false;
    }
    // A negative number would index before the rows.
    if (channel < 0)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, juce::String ("KDanteDeviceSetupChannelScreen::") + handler + ": negative channel number:" + juce::String (channel));
        return false;
    }
    return true;
}

void KDanteDeviceSetupChannelScreen::KdanteConnectionInputModifiedHandler (juce::int32 eventType, KBaseDevice*, juce::int32 channel)
{
    // The range test comes before the event type, so a bad number is logged even for an event that
    // this screen does not use.
    if (! kisRowChannel (channel, "KdanteConnectionInputModifiedHandler"))
        return;
    auto* model = kgetLiveDanteDevice();
    if (model == nullptr || (eventType != kDanteChReceiveName && eventType != kDanteChReceiveNameFlagged))
        return;
    receiveNames[(size_t) channel].KsetValue (model->KgetDanteReceiveChannelName (channel));
}

void KDanteDeviceSetupChannelScreen::KdanteConnectionOutputModifiedHandler (juce::int32 eventType, KBaseDevice*, juce::int32 channel)
{
    if (! kisRowChannel (channel, "KdanteConnectionOutputModifiedHandler"))
        return;
    auto* model = kgetLiveDanteDevice();
    if (model == nullptr)
        return;

    switch (eventType)
    {
        case kDanteChTransmitName:
        case kDanteChTransmitNameFlagged:
            transmitNames[(size_t) channel].setText (model->KgetDanteTransmitChannelName (channel), juce::dontSendNotification);
            break;
        case kDanteChTransmitLabel:
        case kDanteChTransmitLabelFlagged:
            transmitLabels[(size_t) channel].KsetValue (model->KgetDanteTransmitChannelLabel (channel));
            break;
        case kDanteChTransmitMute:
        case kDanteChTransmitMuteFlagged:
            kshowMuteState (channel);
            break;
        default:
            break;
    }
}

void KDanteDeviceSetupChannelScreen::changeListenerCallback (juce::ChangeBroadcaster*)
{
    repaint();
}

void KDanteDeviceSetupChannelScreen::buttonClicked (juce::Button* button)
{
    // Without a live model a press does nothing. With a model but no Dante device, every channel
    // asked for is refused and the user is told at the end.
    if (kgetLiveDanteDevice() == nullptr)
        return;
    auto* device = kdanteSide();

    // The channels asked for; every one the device did not take shows its state again.
    juce::Array<int> notTaken;
    const auto ask = [device, &notTaken] (int channel, bool muted)
    {
        if (device == nullptr || ! device->KsetDanteTransmitChannelMute (channel, muted))
            notTaken.add (channel);
    };

    if (button == &muteAllButton || button == &unMuteAllButton)
    {
        // Each shown channel is asked for on its own, so some can be refused while others are
        // taken. If channel 2 of 4 is refused, just row 2 is refreshed, and ktellNotSent is called
        // once however many failed.
        for (int i = 0; i < shownTransmitCount; ++i)
            ask (i, button == &muteAllButton);
    }
    else
    {
        for (int i = 0; i < shownTransmitCount; ++i)
        {
            if (button != &muteButtons[(size_t) i])
                continue;
            // The state is read from the device at each press; the text follows its report.
            bool muted = false;
            if (device != nullptr)
            {
                const auto* states = device->KgetDanteTransmitChannelMuteStates();
                muted = states != nullptr ? states[i] != 0 : device->KgetDanteTransmitChannelMuteState (i);
            }
            ask (i, ! muted);
            break;
        }
    }

    if (notTaken.isEmpty())
        return;

    for (const auto channel : notTaken)
        kshowMuteState (channel);
    ktellNotSent();
}

//==============================================================================
void KDanteDeviceSetupChannelScreen::paint (juce::Graphics& g)
{
    if (kgetLiveDanteDevice() == nullptr)
        return;

    const auto w = getWidth();
    const auto h = getHeight();
    // The receive side gets 40 percent of the width and the transmit side 60. The 160 is made up
    // of 90 before the names, 10 between names and labels and 60 for the mute button. A width of
    // 1000 gives l = 400, q = 600 and half = 220. The same sums stand in resized and must be
    // changed together with these.
    const auto l = (int) (0.4 * w);
    const auto q = (int) (0.6 * w);
    const auto half = (q - 160) / 2;

    g.setColour (juce::Colour (KSetupScreenLook::kSectionFrame));
    g.drawRoundedRectangle (juce::Rectangle<int> (10, 10, l - 20, h - 20).toFloat(), 5.0f, 1.0f);
    g.drawRoundedRectangle (juce::Rectangle<int> (l + 10, 10, q - 20, h - 20).toFloat(), 5.0f, 1.0f);

    g.setColour (juce::Colour (KSetupScreenLook::kCaption));
    g.setFont (KSetupScreenLook::KscaledHeight (15.0f));
    g.drawText (danteChText (kDanteChReceiveTitleRow), juce::Rectangle<int> (20, 10, l - 40, 20), juce::Justification::centred, true);
    g.drawText (danteChText (kDanteChTransmitTitleRow), juce::Rectangle<int> (l + 20, 10, q - 40, 20), juce::Justification::centred, true);
    g.drawText (danteChText (kDanteChNameRow), juce::Rectangle<int> (90, 75, l - 120, 20), juce::Justification::centred, true);
    g.drawText (danteChText (kDanteChNameRow), juce::Rectangle<int> (l + 90, 75, half, 20), juce::Justification::centred, true);
    g.drawText (danteChText (kDanteChLabelRow), juce::Rectangle<int> (l + 100 + half, 75, half, 20), juce::Justification::centred, true);

    for (int i = 0; i < shownReceiveCount; ++i)
        g.drawText (KgetReceiveCaption (i), juce::Rectangle<int> (20, danteChRowTop (i), 60, 20), juce::Justification::centredRight, true);
    for (int i = 0; i < shownTransmitCount; ++i)
        g.drawText (KgetTransmitCaption (i), juce::Rectangle<int> (l + 20, danteChRowTop (i), 60, 20), juce::Justification::centredRight, true);
}

void KDanteDeviceSetupChannelScreen::resized()
{
    const auto w = getWidth();
    const auto l = (int) (0.4 * w);
    const auto q = (int) (0.6 * w);
    const auto half = (q - 160) / 2;

    // Only shown rows are placed, so a change of the counts needs another call. At a width of 1000
    // the transmit names run from 490 to 710, the labels from 720 to 940, and the mute buttons
    // start at 940.
    for (int i = 0; i < shownReceiveCount; ++i)
        receiveNames[(size_t) i].KsetBounds (90, danteChRowTop (i), l - 120, kDanteChRowHeight);
    for (int i = 0; i < shownTransmitCount; ++i)
    {
        const auto top = danteChRowTop (i);
        transmitNames[(size_t) i].setBounds (l + 90, top, half, kDanteChRowHeight);
        transmitLabels[(size_t) i].KsetBounds (l + 100 + half, top, half, kDanteChRowHeight);
        muteButtons[(size_t) i].setBounds (w - 60, top, 40, kDanteChRowHeight);
    }
    muteAllButton.setBounds (w - 120, 30, 100, 20);
    unMuteAllButton.setBounds (w - 120, 50, 100, 20);
}
