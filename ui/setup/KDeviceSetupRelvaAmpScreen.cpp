/*
 * Shows an amplifier's names, line states and speaker tests, and sends the user's changes back to
 * it. Data comes in by polling: the timer asks the device for its information, and the status
 * callback copies what the proxy holds into names and values, then into the controls. Changes go
 * out through the button, combo box and slider handlers, which update the same local copy and call
 * a proxy setter picked by index. One editing index selects the row open for typing and holds back
 * the poll meanwhile. Input without an online device is ignored or undone from the local copy.
 */
#include "ui/setup/KDeviceSetupRelvaAmpScreen.h"

#include "discovery/KPembraDeviceID.h"
#include "discovery/KPembraPhysicalDevice.h"
#include "foundation/KLocalizedText.h"
#include "proxies/KPembraJovIODeviceProxy.h"
#include "ui/setup/KSetupScreenLook.h"

namespace
{

    constexpr juce::uint32 kGreen = 0xFF008000;
    constexpr juce::uint32 kRed = 0xFFFF0000;

    // Offsets from the top of the loudspeaker section, one per channel. With that section at 100,
    // channel 1 has its name row at 120 and its test row at 145. paint and resized both read these
    // tables, so captions and marks stay level with their controls.
    constexpr int kNameRowOffsets[KDeviceSetupRelvaAmpScreen::kNumChannels] = { 20, 75, 130, 185 };
    constexpr int kTestRowOffsets[KDeviceSetupRelvaAmpScreen::kNumChannels] = { 45, 100, 155, 215 };
    constexpr int kSeparatorOffsets[] = { 70, 125, 180, 240 };

    using NameSetter = bool (KPembraJovIODeviceProxy::*) (const juce::String&);
    using ValueSetter = bool (KPembraJovIODeviceProxy::*) (int);

    /** The setter of each name (0 microphone, 1 to 4 channels). */
    NameSetter nameSetterOf (int index)
    {
        // The index is the one used for names and nameEditors, so the order here must match those
        // arrays. Any other index gives null, which ksendName takes as nothing to send.
        switch (index)
        {
            case 0: return &KPembraJovIODeviceProxy::KsetAmpMicName;
            case 1: return &KPembraJovIODeviceProxy::KsetAmpChannel1Name;
            case 2: return &KPembraJovIODeviceProxy::KsetAmpChannel2Name;
            case 3: return &KPembraJovIODeviceProxy::KsetAmpChannel3Name;
            case 4: return &KPembraJovIODeviceProxy::KsetAmpChannel4Name;
            default: return nullptr;
        }
    }

    /** The setter of each number the screen writes; null for the ones it only reads. */
    ValueSetter valueSetterOf (int index)
    {
        // The four channel tests sit at consecutive indices from kChannel1Test, so 5 to 8 map to
        // channels 1 to 4. The input and output status indices fall through to null, and
        // ksendValue then sends nothing for them.
        switch (index)
        {
            case KDeviceSetupRelvaAmpScreen::kChannel1Test: return &KPembraJovIODeviceProxy::KsetAmpChannel1Test;
            case KDeviceSetupRelvaAmpScreen::kChannel1Test + 1: return &KPembraJovIODeviceProxy::KsetAmpChannel2Test;
            case KDeviceSetupRelvaAmpScreen::kChannel1Test + 2: return &KPembraJovIODeviceProxy::KsetAmpChannel3Test;
            case KDeviceSetupRelvaAmpScreen::kChannel1Test + 3: return &KPembraJovIODeviceProxy::KsetAmpChannel4Test;
            case KDeviceSetupRelvaAmpScreen::kTestTone: return &KPembraJovIODeviceProxy::KsetAmpTestTone;
            case KDeviceSetupRelvaAmpScreen::kTestVolume: return &KPembraJovIODeviceProxy::KsetAmpTestVolume;
            case KDeviceSetupRelvaAmpScreen::kStartTest: return &KPembraJovIODeviceProxy::KsetAmpStartTest;
            default: return nullptr;
        }
    }

    // Index 0 is the microphone, so from 1 on the index is also the channel number: index 2 gives
    // "Channel 2 " with a trailing space.
    juce::String namePrefixOf (int index)
    {
        return index == 0 ? juce::String ("Mic ") : "Channel " + juce::String (index) + " ";
    }

    juce::String captionOf (int index)
    {
        return index == 0 ? juce::String ("Microphone Name :") : "Channel " + juce::String (index) + " :";
    }
}

KDeviceSetupRelvaAmpScreen::KDeviceSetupRelvaAmpScreen()
{
    // Modify, Apply and Cancel are added as hidden children, because KupdateControlStates decides
    // which of them each row shows.
    const auto makeButton = [this] (std::unique_ptr<juce::TextButton>& button, int row, bool visible) {
        button = std::make_unique<juce::TextButton> (KUtility::KgetLocalizedText (row));
        button->addListener (this);
        visible ? addAndMakeVisible (*button) : addChildComponent (*button);
    };

    for (int k = 0; k < kNumNames; ++k)
    {
        nameEditors[(size_t) k] = std::make_unique<juce::TextEditor>();
        nameEditors[(size_t) k]->addListener (this);
        addAndMakeVisible (*nameEditors[(size_t) k]);
        makeButton (modifyButtons[(size_t) k], KSetupScreenLook::kModifyRow, false);
        makeButton (applyButtons[(size_t) k], KSetupScreenLook::kApplyRow, false);
        makeButton (cancelButtons[(size_t) k], KSetupScreenLook::kCancelRow, false);
    }
    for (auto& button : testButtons)
    {
        button = std::make_unique<juce::TextButton>();
        button->addListener (this);
        addAndMakeVisible (*button);
    }

    // Item IDs are the amplifier's tone number plus one, since a ComboBox reserves ID 0 for no
    // selection. KrefreshFromDevice adds the one and comboBoxChanged takes it off again.
    testToneBox.addItem ("Pink Noise", 1);
    testToneBox.addItem ("White Noise", 2);
    testToneBox.addItem ("1KHz", 3);
    testToneBox.addListener (this);
    addAndMakeVisible (testToneBox);

    // Whole steps from 0 to 50, which KgetTestVolumeText shows as -50dB to 0dB. The slider has no
    // text box of its own because paint draws that text beside it.
    testVolumeSlider.setRange (0.0, 50.0, 1.0);
    testVolumeSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    testVolumeSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    testVolumeSlider.addListener (this);
    addAndMakeVisible (testVolumeSlider);

    allSpeakersButton.addListener (this);
    addAndMakeVisible (allSpeakersButton);
}

KDeviceSetupRelvaAmpScreen::~KDeviceSetupRelvaAmpScreen()
{
    stopTimer();
}

// The dynamic_cast checks the record's real type, so a proxy holding another kind of record, or
// none, gives null and both send methods skip the command.
KPembraJovIODeviceProxy* KDeviceSetupRelvaAmpScreen::kgetAmplifierProxy() const
{
    auto* proxy = kgetJovIOProxy();
    return proxy != nullptr && dynamic_cast<KPembraDeviceID*> (proxy->KgetDeviceIDRecord()) != nullptr ? proxy : nullptr;
}

// The base class binds first, as the device lookups below depend on it. With no matching device
// the method returns before the timer is started or the editing index reset.
void KDeviceSetupRelvaAmpScreen::KsetPhysicalDevice (KPhysicalDevice* device)
{
    KDeviceSetupScreen::KsetPhysicalDevice (device);
    sectionTops[0] = 10;
    sectionTops[1] = 100;
    sectionTops[2] = 430;

    auto* amplifier = kgetJovIODevice();
    if (amplifier == nullptr)
        return;

    editingIndex = 0;
    // The answer comes later through KdeviceStatusValueChanged, so the refresh below shows what
    // the proxy already holds.
    if (KisDeviceOnline())
        amplifier->KrequestAmpInfo();

    KrefreshFromDevice();
    KupdateControlStates();
    startTimer (pollIntervalMs);
    // Keeps the width and fixes the height at 500, which holds the last section: it starts at 430
    // and is 55 high. The section tops are set earlier because resized reads them.
    setBounds (0, 0, getWidth(), kHeight);
}

void KDeviceSetupRelvaAmpScreen::KclearPhysicalDevice()
{
    stopTimer();
    KDeviceSetupScreen::KclearPhysicalDevice();
}

void KDeviceSetupRelvaAmpScreen::KdeviceStatusValueChanged (KPhysicalDevice*)
{
    KrefreshFromDevice();
    KupdateControlStates();
}

// Once the screen is hidden the timer stops, and KsetPhysicalDevice is the only place that starts
// it again. No request goes out during a name edit, since the reply would lead to
// KrefreshFromDevice, which overwrites the text of every name editor.
void KDeviceSetupRelvaAmpScreen::timerCallback()
{
    if (! isShowing())
        stopTimer();

    auto* amplifier = kgetJovIODevice();
    if (amplifier == nullptr || editingIndex != 0)
        return;

    if (KisDeviceOnline())
        amplifier->KrequestAmpInfo();
}

// Without a proxy the earlier names and values stay and are written to the controls again. That is
// also how the combo box and slider handlers undo a change made while the device is offline.
void KDeviceSetupRelvaAmpScreen::KrefreshFromDevice()
{
    auto* amplifier = kgetJovIODevice();
    if (amplifier == nullptr)
        return;

    if (auto* proxy = kgetJovIOProxy())
    {
        std::array<juce::uint32, kNumValues> read {};
        proxy->KgetAmpInfo (names, read);
        // The proxy delivers unsigned numbers and the screen keeps signed ones, so 0xFFFFFFFF
        // would be stored as -1.
        for (size_t i = 0; i < read.size(); ++i)
            values[i] = (juce::int32) read[i];
    }

    for (int k = 0; k < kNumNames; ++k)
        nameEditors[(size_t) k]->setText (names[(size_t) k], juce::dontSendNotification);
    // dontSendNotification keeps these updates from reaching comboBoxChanged and
    // sliderValueChanged, which would send the amplifier's own values back to it.
    testToneBox.setSelectedId (values[kTestTone] + 1, juce::dontSendNotification);
    testVolumeSlider.setValue (values[kTestVolume], juce::dontSendNotification);
    repaint();
}

void KDeviceSetupRelvaAmpScreen::KupdateControlStates()
{
    // Losing the connection ends an edit, which also lets the poll resume once the device is
    // online again.
    if (kgetJovIODevice() != nullptr && ! KisDeviceOnline())
        editingIndex = 0;

    // Only the all-speakers test locks the controls. A single channel's test leaves them enabled,
    // so its button can be clicked again to end it.
    const bool testing = values[kStartTest] != 0;
    for (int k = 0; k < kNumNames; ++k)
    {
        // Editing indices are one higher than array indices because 0 means no edit: editing index
        // 3 opens the editor at k = 2, which is channel 2.
        const bool editingThis = editingIndex == k + 1 && ! testing;
        nameEditors[(size_t) k]->setEnabled (editingThis);
        nameEditors[(size_t) k]->setColour (juce::TextEditor::backgroundColourId, KSetupScreenLook::KfieldColour (editingThis));
        modifyButtons[(size_t) k]->setVisible (editingIndex != k + 1 && ! testing);
        applyButtons[(size_t) k]->setVisible (editingIndex == k + 1);
        cancelButtons[(size_t) k]->setVisible (editingIndex == k + 1);
    }

    for (int n = 0; n < kNumChannels; ++n)
    {
        testButtons[(size_t) n]->setEnabled (! testing);
        testButtons[(size_t) n]->setButtonText (values[(size_t) (kChannel1Test + n)] != 0 ? "Testing" : "Test Tone");
    }
    testToneBox.setEnabled (! testing);
    testVolumeSlider.setEnabled (! testing);
    allSpeakersButton.setButtonText (testing ? "All Speakers Test in Progress" : "Initiate Speaker Test");
}

bool KDeviceSetupRelvaAmpScreen::KvalidateNameEntry (juce::TextEditor& editor)
{
    // Finds the row by comparing addresses, as the editors carry no index. Nothing is sent from
    // here; a name reaches the amplifier only through its Apply button.
    int index = -1;
    for (int k = 0; k < kNumNames; ++k)
        if (nameEditors[(size_t) k].get() == &editor)
            index = k;
    if (index < 0)
        return false;

    return KSetupScreenLook::KacceptNameOrRestore (editor, namePrefixOf (index), names[(size_t) index]);
}

void KDeviceSetupRelvaAmpScreen::ksendName (int index)
{
    if (auto* proxy = kgetAmplifierProxy())
        if (auto setter = nameSetterOf (index))
            (proxy->*setter) (names[(size_t) index]);
}

void KDeviceSetupRelvaAmpScreen::ksendValue (int index, int value)
{
    // The local copy changes even when no setter or proxy is found, so the button texts and the
    // painted volume follow at once. The next refresh replaces it with the proxy's value.
    values[(size_t) index] = value;
    if (auto* proxy = kgetAmplifierProxy())
        if (auto setter = valueSetterOf (index))
            (proxy->*setter) (value); // stores the value in the record, then sends it
}

void KDeviceSetupRelvaAmpScreen::ktoggleValue (int index)
{
    // Any non-zero value counts as on, so both 1 and 2 become 0, and 0 becomes 1.
    ksendValue (index, values[(size_t) index] == 0 ? 1 : 0);
}

void KDeviceSetupRelvaAmpScreen::buttonClicked (juce::Button* button)
{
    if (kgetJovIODevice() == nullptr || ! KisDeviceOnline())
        return;

    for (int k = 0; k < kNumNames; ++k)
    {
        if (button == modifyButtons[(size_t) k].get())
        {
            // A single index holds the edit, so Modify on another row moves the edit there and
            // locks the former row.
            editingIndex = k + 1;
        }
        else if (button == applyButtons[(size_t) k].get())
        {
            // The name goes into the local copy first because ksendName reads it from there, not
            // from the editor.
            editingIndex = 0;
            names[(size_t) k] = nameEditors[(size_t) k]->getText();
            ksendName (k);
        }
        else if (button == cancelButtons[(size_t) k].get())
        {
            editingIndex = 0;
            nameEditors[(size_t) k]->setText (names[(size_t) k], juce::dontSendNotification);
        }
    }

    for (int n = 0; n < kNumChannels; ++n)
        if (button == testButtons[(size_t) n].get())
            ktoggleValue (kChannel1Test + n);

    // This button stays enabled during the test, so a second click sends 0 and unlocks the other
    // controls.
    if (button == &allSpeakersButton)
        ktoggleValue (kStartTest);

    KupdateControlStates();
    repaint();
}

void KDeviceSetupRelvaAmpScreen::comboBoxChanged (juce::ComboBox* box)
{
    if (kgetJovIODevice() == nullptr || ! KisDeviceOnline())
    {
        KrefreshFromDevice();
        return;
    }
    if (box == &testToneBox)
        ksendValue (kTestTone, testToneBox.getSelectedId() - 1);
}

void KDeviceSetupRelvaAmpScreen::sliderValueChanged (juce::Slider* slider)
{
    if (kgetJovIODevice() == nullptr || ! KisDeviceOnline())
    {
        KrefreshFromDevice();
        return;
    }
    if (slider != &testVolumeSlider)
        return;

    // The repaint is needed because the decibel text is painted by the screen and not by the
    // slider.
    ksendValue (kTestVolume, (int) testVolumeSlider.getValue());
    repaint();
}

juce::String KDeviceSetupRelvaAmpScreen::KgetTestVolumeText (int volume)
{
    return juce::String (volume - 50) + "dB";
}

juce::String KDeviceSetupRelvaAmpScreen::KgetOutputStatusText (int status)
{
    switch (status)
    {
        case 0: return "Not Connected";
        case 1: return "Cable Fault";
        // 2 and 3 share a text; paint tells them apart by the digit inside the mark.
        case 2:
        case 3: return "Connected";
        default: return {};
    }
}

juce::String KDeviceSetupRelvaAmpScreen::KgetInputStatusText (int status)
{
    switch (status)
    {
        case 0: return "PoE Power off";
        case 1: return "PoE Active";
        default: return {};
    }
}

void KDeviceSetupRelvaAmpScreen::paint (juce::Graphics& g)
{
    using namespace KSetupScreenLook;
    KfillBackground (g, *this);
    const auto w = getWidth();
    const auto y0 = sectionTops[0], y1 = sectionTops[1], y2 = sectionTops[2];

    KdrawSectionFrame (g, { 50, y0, w - 100, 80 });
    KdrawSectionFrame (g, { 50, y1, w - 100, 320 });
    KdrawSectionFrame (g, { 50, y2, w - 100, 55 });
    KdrawSectionTitle (g, "Microphone", { 55, y0 + 2, 400, 15 });
    KdrawSectionTitle (g, "Loudspeakers", { 55, y1 + 2, 400, 15 });
    KdrawSectionTitle (g, "Speaker Test", { 55, y2 + 2, 400, 15 });

    KdrawCaption (g, captionOf (0), { 60, y0 + 20, 130, 20 });
    for (int n = 0; n < kNumChannels; ++n)
        KdrawCaption (g, captionOf (n + 1), { 60, y1 + kNameRowOffsets[n], 130, 20 });
    KdrawCaption (g, "Test Tone :", { 60, y1 + 265, 130, 20 });
    KdrawCaption (g, "Test Volume :", { 60, y1 + 290, 130, 20 });

    g.setColour (juce::Colour (kSectionFrame));
    for (auto offset : kSeparatorOffsets)
        g.drawHorizontalLine (y1 + offset, 110.0f, (float) (w - 110));

    // Sets its own colours and font on each call, so a mark does not depend on what was drawn
    // before it. An empty mark string leaves the circle without a digit.
    const auto drawMark = [&g] (int row, bool filled, juce::uint32 colour, const juce::String& mark, const juce::String& text,
                                juce::uint32 textColour) {
        const juce::Rectangle<float> circle (195.0f, (float) row + 2.0f, 16.0f, 16.0f);
        g.setColour (juce::Colour (colour));
        if (filled)
            g.fillEllipse (circle);
        else
            g.drawEllipse (circle, 2.0f);
        g.setColour (juce::Colours::black);
        g.setFont (KscaledHeight (kTitleFontHeight));
        if (mark.isNotEmpty())
            g.drawText (mark, circle, juce::Justification::centred, false);
        g.setColour (juce::Colour (textColour));
        g.drawText (text, 225, row, 150, 20, juce::Justification::centredLeft, true);
    };

    const auto black = 0xFF000000u;
    const auto input = values[kInputStatus];
    // A value outside the known states draws no mark at all, here and in the loudspeaker rows
    // below.
    if (input == 0 || input == 1)
        drawMark (y0 + 45, input == 1, kGreen, {}, KgetInputStatusText (input), black);

    for (int n = 0; n < kNumChannels; ++n)
    {
        const auto status = values[(size_t) (kOutput1Status + n)];
        const auto row = y1 + kTestRowOffsets[n];
        if (status == 0)
            drawMark (row, false, kGreen, {}, KgetOutputStatusText (status), black);
        else if (status == 1)
            drawMark (row, false, kRed, {}, KgetOutputStatusText (status), kRed);
        else if (status == 2 || status == 3)
            drawMark (row, true, kGreen, status == 2 ? "2" : "1", KgetOutputStatusText (status), black);
    }

    g.setColour (juce::Colours::black);
    g.setFont (KscaledHeight (kCaptionFontHeight));
    g.drawText (KgetTestVolumeText (values[kTestVolume]), 405, y1 + 290, 150, 20, juce::Justification::centredLeft, true);
}

void KDeviceSetupRelvaAmpScreen::resized()
{
    const auto y0 = sectionTops[0], y1 = sectionTops[1], y2 = sectionTops[2];
    for (int k = 0; k < kNumNames; ++k)
    {
        // Names count the microphone first while the row table starts at channel 1, hence k - 1: k
        // = 4 gives 100 + 185 = 285.
        const auto top = k == 0 ? y0 + 20 : y1 + kNameRowOffsets[k - 1];
        nameEditors[(size_t) k]->setBounds (195, top, 200, 20);
        // Modify and Apply share one place, which works because KupdateControlStates never shows
        // both on the same row.
        modifyButtons[(size_t) k]->setBounds (405, top, 50, 20);
        applyButtons[(size_t) k]->setBounds (405, top, 50, 20);
        cancelButtons[(size_t) k]->setBounds (465, top, 50, 20);
    }
    for (int n = 0; n < kNumChannels; ++n)
        testButtons[(size_t) n]->setBounds (335, y1 + kTestRowOffsets[n], 60, 20);
    testToneBox.setBounds (195, y1 + 265, 200, 20);
    testVolumeSlider.setBounds (195, y1 + 290, 200, 20);
    allSpeakersButton.setBounds ((getWidth() - 120) / 2, y2 + 20, 120, 20);
}
