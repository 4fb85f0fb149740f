/*
 * Lets the user pick the cards, the Dante option and the two system roles of one device.
 * KgetInstance makes the dialog and its screen; KactivateDialog then reaches that screen through a
 * shared static pointer and binds the device, which decides the sections, fills the choice lists
 * and sets the screen's height. A choice comes back through KpropertyValueChanged, and
 * KupdateValues follows, so the boxes are set from the device and not from the click. Both paint
 * and resized work from the section tops computed while binding.
 */
#include "ui/dialogs/KDeviceCardConfigDialog.h"

#include "definitions/KPembraDeviceDefinition.h"
#include "devices/KBaseDevice.h"
#include "devices/KPembraDSPDevice.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KModalDialogs.h"
#include "model/cards/KCardConnectivityComponent.h"
#include "ui/setup/KSetupScreenLook.h"
#include "ui/widgets/KScrollWindow.h"

namespace
{
    constexpr int kCardConfigTextOk = 79;
    constexpr int kCardConfigTopMessage = 346;
    constexpr int kCardConfigSchedulerMessage = 347;
    constexpr int kCardConfigControllerMessage = 348;
    constexpr int kCardConfigNoOptionsRow = 677;
    constexpr int kCardConfigCardSectionRow = 337;
    constexpr int kCardConfigDanteSectionRow = 657;
    constexpr int kCardConfigSystemSectionRow = 717;
    constexpr int kCardConfigSlotLabelRow = 338;
    constexpr int kCardConfigSchedulerRow = 719;
    constexpr int kCardConfigControllerRow = 720;
    constexpr int kCardConfigDisableRow = 269;
    constexpr int kCardConfigEnableRow = 721;

    const juce::String& cardConfigText (int row) { return KUtility::KgetLocalizedText (row); }

    std::unique_ptr<KDeviceCardConfigDialog>& cachedCardConfigDialog()
    {
        static std::unique_ptr<KDeviceCardConfigDialog> instance;
        return instance;
    }

    // Set by the dialog's constructor and cleared by its destructor; it does not own the screen.
    // While it is null, KsetDevice does nothing and KgetScreen returns null.
    KDeviceCardConfigScreen*& currentCardConfigScreen()
    {
        static KDeviceCardConfigScreen* screen = nullptr;
        return screen;
    }
}

// A setting outside 0 to 2 falls back to the first variant: 2 stays 2, while 3 and -1 both give 0.
int KDeviceCardConfigScreen::KrateIndexOf (int setting) noexcept
{
    return setting >= 0 && setting <= 2 ? setting : 0;
}

KDeviceCardConfigScreen::KDeviceCardConfigScreen()
{
    const auto font = juce::Font (KSetupScreenLook::KscaledHeight (KSetupScreenLook::kCaptionFontHeight));
    const std::pair<juce::Label*, int> texts[] = { { &topText, kCardConfigTopMessage },
                                                   { &schedulerText, kCardConfigSchedulerMessage },
                                                   { &controllerText, kCardConfigControllerMessage } };
    for (const auto& text : texts)
    {
        text.first->setText (KUtility::KgetLocalizedMessageText (text.second), juce::dontSendNotification);
        text.first->setFont (font);
        text.first->setColour (juce::Label::textColourId, juce::Colours::black);
        text.first->setJustificationType (juce::Justification::centredTop);
        text.first->setMinimumHorizontalScale (1.0f);
    }
    addAndMakeVisible (topText);

    for (auto& box : slotBoxes)
        box = std::make_unique<KStringComboBox>();
    const juce::StringArray roles { cardConfigText (kCardConfigDisableRow), cardConfigText (kCardConfigEnableRow) };
    schedulerBox.KsetItemList (roles, { 1, 2 });
    controllerBox.KsetItemList (roles, { 1, 2 });
    schedulerBox.KsetPropertyID (kSchedulerProperty);
    controllerBox.KsetPropertyID (kControllerProperty);
    // Has to follow the creation of the slot boxes: setSize calls resized, which dereferences all
    // of them.
    setSize (600, 45);
}

KDeviceCardConfigScreen::~KDeviceCardConfigScreen()
{
    for (auto& box : slotBoxes)
        box->KremoveListener (this);
    for (auto* box : { &danteBox, &schedulerBox, &controllerBox })
        box->KremoveListener (this);
}

void KDeviceCardConfigScreen::KsetDevice (KComponent* newDevice)
{
    if (auto* screen = currentCardConfigScreen())
        screen->KbindDevice (newDevice);
}

// Null when no device is bound, when the device has no card connectivity or when its definition is
// of another type. A non-null result therefore also means that cards is set, which KupdateValues
// relies on.
const KPembraDeviceDefinition* KDeviceCardConfigScreen::kgetDefinition() const
{
    return cards != nullptr ? dynamic_cast<const KPembraDeviceDefinition*> (cards->KgetDeviceDefinition()) : nullptr;
}

int KDeviceCardConfigScreen::kcurrentRateIndex() const
{
    auto* base = dynamic_cast<KBaseDevice*> (device);
    return KrateIndexOf (base != nullptr ? base->KgetChildSchematicSetting() : 0);
}

void KDeviceCardConfigScreen::kshowBox (KStringComboBox& box, bool shown)
{
    if (shown)
    {
        addAndMakeVisible (box.KgetComponent());
        box.KaddListener (this);
    }
    else
    {
        // Without the listener, changes of a hidden box no longer reach KpropertyValueChanged.
        // Boxes that were never shown pass through here too.
        removeChildComponent (box.KgetComponent());
        box.KremoveListener (this);
    }
}

// Works in a fixed order: device and cards first, as the definition and the rate index are read
// from them, then the sections from top to bottom with y as the top of the next one, then the
// boxes' visibility, values and positions. With 4 slots, Dante and a controller, the card section
// is 4 * 25 + 30 = 130 high from 80, Dante starts at 220, the system section at 285, and the final
// y of 475 becomes the screen's height.
void KDeviceCardConfigScreen::KbindDevice (KComponent* newDevice)
{
    device = newDevice;
    cards = dynamic_cast<KCardConnectivityComponent*> (device);
    const auto* definition = kgetDefinition();
    rateIndex = kcurrentRateIndex();

    cardSectionShown = danteSectionShown = systemSectionShown = false;
    slotCount = 0;
    int y = 80;

    if (definition != nullptr)
    {
        // The limit matches the size of slotBoxes; a larger count from the definition would index
        // past its end.
        if (definition->KisIOCardConfigurable())
            slotCount = juce::jlimit (0, kMaxSlots, definition->KgetIOCardMax());
        if (slotCount > 0)
        {
            for (int slot = 0; slot < slotCount; ++slot)
            {
                auto& box = *slotBoxes[(size_t) slot];
                const auto& options = definition->KgetSlotOptions (slot, rateIndex);
                // Slot n answers to property 114 + n, and KpropertyValueChanged subtracts the same
                // base to get the slot back.
                box.KsetPropertyID (kFirstSlotProperty + slot);
                box.KsetEnabled (true);
                box.KsetSelectionState (false, true);
                box.KsetItemList (options.descriptions, options.codes);
            }
            cardSectionShown = true;
            cardTop = 80;
            cardHeight = slotCount * 25 + 30;
            y = cardTop + cardHeight + 10;
        }
        if (definition->KisDanteOptionAvailable())
        {
            const auto& options = definition->KgetDanteOptions (rateIndex);
            danteBox.KsetPropertyID (kDanteProperty);
            danteBox.KsetEnabled (true);
            danteBox.KsetSelectionState (false, true);
            danteBox.KsetItemList (options.descriptions, options.codes);
            danteSectionShown = true;
            danteTop = y;
            danteHeight = 55;
            y += 65;
        }
        if (definition->KisScheduler() || definition->KisController())
        {
            systemSectionShown = true;
            systemTop = y;
            systemHeight = definition->KisController() ? 180 : 105;
            y += 10 + systemHeight;
        }
    }

    // Runs over all slots and not just the used ones, so that boxes left from a device with more
    // slots disappear.
    for (int slot = 0; slot < kMaxSlots; ++slot)
        kshowBox (*slotBoxes[(size_t) slot], slot < slotCount);
    kshowBox (danteBox, danteSectionShown);
    // systemSectionShown is true only with a definition, so the short circuit keeps a null one
    // from being dereferenced.
    const bool scheduler = systemSectionShown && definition->KisScheduler();
    const bool controller = systemSectionShown && definition->KisController();
    kshowBox (schedulerBox, scheduler);
    kshowBox (controllerBox, controller);
    for (const auto& text : { std::make_pair (&schedulerText, scheduler), std::make_pair (&controllerText, controller) })
    {
        if (text.second)
            addAndMakeVisible (text.first);
        else
            removeChildComponent (text.first);
    }

    KupdateValues();
    setBounds (0, 0, getWidth(), cardSectionShown || danteSectionShown || systemSectionShown ? y : 45);
    // setBounds calls resized only when the size changes, yet two devices can need the same height
    // with different sections: three slots alone and a scheduler alone both end at 195. The direct
    // call places the boxes in that case as well.
    resized();
    repaint();
}

void KDeviceCardConfigScreen::kselectStored (KStringComboBox& box, const juce::String& storedName, const juce::StringArray& names,
                                             const juce::StringArray& descriptions)
{
    // The device stores a card's name while the box shows its description, so the two lists are
    // matched by position. The size check covers a name list longer than the description list.
    const int place = names.indexOf (storedName);
    if (place >= 0 && place < descriptions.size())
        box.KsetValue (descriptions[place]);
}

void KDeviceCardConfigScreen::KupdateValues()
{
    rateIndex = kcurrentRateIndex();
    const auto* definition = kgetDefinition();
    if (definition == nullptr)
        return;

    for (int slot = 0; slot < slotCount; ++slot)
    {
        const auto& options = definition->KgetSlotOptions (slot, rateIndex);
        kselectStored (*slotBoxes[(size_t) slot], cards->KgetSlotCardNameField (slot), options.names, options.descriptions);
    }
    if (definition->KisDanteOptionAvailable())
    {
        const auto& options = definition->KgetDanteOptions (rateIndex);
        kselectStored (danteBox, cards->KgetDanteCardName(), options.names, options.descriptions);
    }

    auto* processor = dynamic_cast<KPembraDSPDevice*> (device);
    const auto roleText = [] (bool on) { return cardConfigText (on ? kCardConfigEnableRow : kCardConfigDisableRow); };
    schedulerBox.KsetValue (roleText (processor != nullptr && processor->KisScheduleOption()));
    controllerBox.KsetValue (roleText (processor != nullptr && processor->KisControllerOption()));
}

// Property 117 is slot 3 and is first checked against the analog limit; when that fails, the
// problem text is shown and the setter is skipped. KupdateValues follows in both cases, so after a
// refusal the box goes back to the stored card if its name is in the list.
void KDeviceCardConfigScreen::KpropertyValueChanged (int propertyID, const juce::var& value)
{
    if (cards != nullptr)
    {
        const auto text = value.toString();
        juce::String problem;
        const bool slotCard = propertyID >= kFirstSlotProperty && propertyID < kFirstSlotProperty + kMaxSlots;
        if (slotCard && ! cards->KcheckSlotCardAnalogLimit (propertyID - kFirstSlotProperty, text, problem))
            KUtility::KshowWarningOkCancelBox (problem);
        else
            cards->KsetPropertyData (propertyID, value);
    }
    KupdateValues();
}

void KDeviceCardConfigScreen::paint (juce::Graphics& g)
{
    using namespace KSetupScreenLook;
    KfillBackground (g, *this);
    const auto* definition = kgetDefinition();
    if (definition == nullptr || ! (definition->KisIOCardConfigurable() || definition->KisDanteOptionAvailable()))
    {
        g.setColour (juce::Colours::red);
        g.setFont (juce::Font (KscaledHeight (kCaptionFontHeight)));
        g.drawText (cardConfigText (kCardConfigNoOptionsRow), 55, 22, 400, 15, juce::Justification::centredLeft, true);
        return;
    }

    const auto w = getWidth();
    const auto section = [&] (int top, int height, int titleRow) {
        KdrawSectionFrame (g, { 50, top, w - 100, height });
        KdrawSectionTitle (g, cardConfigText (titleRow), { 55, top + 2, 400, 15 });
    };
    if (cardSectionShown)
    {
        section (cardTop, cardHeight, kCardConfigCardSectionRow);
        // Uses the same steps of 25 from cardTop as resized, so each caption lines up with its
        // box; the two must change together. Slots count from 0 in the code and from 1 on screen.
        for (int slot = 0; slot < slotCount; ++slot)
            KdrawCaption (g, cardConfigText (kCardConfigSlotLabelRow) + juce::String (slot + 1), { 75, cardTop + 25 + 25 * slot, 120, 20 });
    }
    if (danteSectionShown)
    {
        section (danteTop, danteHeight, kCardConfigDanteSectionRow);
        KdrawCaption (g, cardConfigText (kCardConfigDanteSectionRow), { 75, danteTop + 25, 120, 20 });
    }
    if (systemSectionShown)
    {
        section (systemTop, systemHeight, kCardConfigSystemSectionRow);
        if (definition->KisScheduler())
            KdrawCaption (g, cardConfigText (kCardConfigSchedulerRow), { 75, schedulerBox.KgetBounds().getY(), 120, 20 });
        if (definition->KisController())
            KdrawCaption (g, cardConfigText (kCardConfigControllerRow), { 75, controllerBox.KgetBounds().getY(), 120, 20 });
    }
}

// Places all slot boxes, also the hidden ones. The controller box moves down by 75 when a
// scheduler stands above it: with systemTop at 285 it is at 385, without a scheduler at 310. The
// system captions in paint take their y from these boxes.
void KDeviceCardConfigScreen::resized()
{
    const auto w = getWidth();
    topText.setBounds (20, 10, w - 40, 70);
    for (int slot = 0; slot < kMaxSlots; ++slot)
        slotBoxes[(size_t) slot]->KsetBounds (195, cardTop + 25 + 25 * slot, w - 265, 20);
    danteBox.KsetBounds (195, danteTop + 25, w - 265, 20);

    const auto* definition = kgetDefinition();
    int y = systemTop + 25;
    if (definition != nullptr && definition->KisScheduler())
    {
        schedulerBox.KsetBounds (195, y, w - 265, 20);
        schedulerText.setBounds (75, y + 25, w - 150, 50);
        y += 75;
    }
    controllerBox.KsetBounds (195, y, w - 265, 20);
    controllerText.setBounds (75, y + 25, w - 150, 50);
}

KDeviceCardConfigDialog::KDeviceCardConfigDialog()
    : screen (std::make_unique<KDeviceCardConfigScreen>()),
      scrollWindow (std::make_unique<KScrollWindow>())
{
    currentCardConfigScreen() = screen.get();
    okButton.setButtonText (KUtility::KgetLocalizedText (kCardConfigTextOk));
    okButton.addListener (this);
    scrollWindow->setScrollBarsShown (true, false);
    scrollWindow->setViewedComponent (screen.get(), false);
    addAndMakeVisible (*scrollWindow);
    addAndMakeVisible (okButton);
    setSize (750, 760);
}

KDeviceCardConfigDialog::~KDeviceCardConfigDialog()
{
    okButton.removeListener (this);
    // The scroll window only borrows the screen, so it has to let go of the pointer before the
    // screen is deleted.
    scrollWindow->setViewedComponent (nullptr, false);
    screen.reset();
    scrollWindow.reset();
    currentCardConfigScreen() = nullptr;
}

KDeviceCardConfigDialog* KDeviceCardConfigDialog::KgetInstance()
{
    auto& instance = cachedCardConfigDialog();
    if (instance == nullptr)
    {
        instance.reset (new KDeviceCardConfigDialog());
        KregisterCachedDialogRelease (kReleaseRank, &KDeviceCardConfigDialog::KreleaseInstance);
    }
    return instance.get();
}

void KDeviceCardConfigDialog::KreleaseInstance()
{
    cachedCardConfigDialog().reset();
}

KDeviceCardConfigScreen* KDeviceCardConfigDialog::KgetScreen()
{
    return currentCardConfigScreen();
}

void KDeviceCardConfigDialog::KactivateDialog (KComponent* newDevice)
{
    KDeviceCardConfigScreen::KsetDevice (newDevice);
}

void KDeviceCardConfigDialog::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    scrollWindow->setSize (w, h - 40);
    // Only the width follows the dialog; the height is the one KbindDevice computed, and what
    // exceeds the scroll window is scrolled.
    screen->setSize (w, screen->getHeight());
    okButton.setBounds ((w - 70) / 2, h - 40, 70, 30);
}

void KDeviceCardConfigDialog::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (KSetupScreenLook::kBackground));
}

void KDeviceCardConfigDialog::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
        KcloseWithResult (0);
}
