/*
 * Compares the cards a discovered device reports with those its design counterpart holds, and
 * shows both side by side with differing rows marked. KsetDevices does the work: it decides which
 * sections show, stores their positions and a match flag for each row, and fills the text boxes.
 * paint and resized then only use these stored values, so KsetDevices has to run before the screen
 * means anything. The dialog puts the screen into a scroll window above a warning text and an OK
 * button, and lives as a single cached instance that is made on demand.
 */
#include "ui/setup/KDeviceCardConfigWarningDialog.h"

#include "definitions/KDefinitionLibraryManager.h"
#include "definitions/KIOBoardDefinition.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "discovery/KPembraDeviceID.h"
#include "discovery/KPhysicalDevice.h"
#include "foundation/KLocalizedText.h"
#include "model/cards/KCardConnectivityComponent.h"
#include "proxies/KPembraDeviceProxy.h"
#include "ui/setup/KSetupScreenLook.h"
#include "ui/widgets/KScrollWindow.h"

namespace
{
    constexpr int kWarningEmptySlotRow = 676;
    constexpr int kWarningNoOptionsRow = 677;
    constexpr int kWarningCardSectionRow = 337;
    constexpr int kWarningDanteSectionRow = 657;
    constexpr int kWarningPhysicalHeaderRow = 698;
    constexpr int kWarningDesignHeaderRow = 699;
    constexpr int kWarningSlotLabelRow = 338;
    constexpr int kWarningOkRow = 79;
    constexpr int kWarningMismatchMessage = 263;
    // The Dante card takes the row after the last slot, so the box and match arrays hold kMaxSlots
    // + 1 entries.
    constexpr int kWarningDanteRow = KDeviceCardConfigWarningScreen::kMaxSlots;
    constexpr juce::uint32 kWarningMismatchFill = 0xFFFFC0CB;

    const juce::String& warningText (int row) { return KUtility::KgetLocalizedText (row); }

    // A plain pointer without ownership: the dialog's constructor sets it and its destructor
    // clears it, so it is null while no dialog exists.
    KDeviceCardConfigWarningScreen*& currentWarningScreen()
    {
        static KDeviceCardConfigWarningScreen* screen = nullptr;
        return screen;
    }

    // Owns the one dialog; empty until KgetInstance first fills it and again after
    // KreleaseInstance.
    std::unique_ptr<KDeviceCardConfigWarningDialog>& cachedWarningDialog()
    {
        static std::unique_ptr<KDeviceCardConfigWarningDialog> instance;
        return instance;
    }

    const KIOBoardDefinition* warningBoardOf (int type)
    {
        // Types from kNoCard upwards mean no board just as 0 does, so the library is not asked for
        // them. A definition of another kind also ends as null through the cast.
        if (type <= 0 || type >= KDeviceCardConfigWarningScreen::kNoCard)
            return nullptr;
        return dynamic_cast<const KIOBoardDefinition*> (KDefinitionLibraryManager::KgetInstance().KgetDefinition (type));
    }

    /** The model definition of a main-family device's proxy; null for any other device. */
    const KPembraDeviceDefinition* warningDefinitionOf (const KPhysicalDevice* device)
    {
        auto* proxy = device != nullptr ? dynamic_cast<KPembraDeviceProxy*> (device->KgetProxy()) : nullptr;
        return proxy != nullptr ? proxy->KgetDeviceDefinition() : nullptr;
    }

    // Null without a device, for a proxy of another kind or for a record of another kind; the
    // caller then takes every physical type as 0.
    const KPembraDeviceID* warningRecordOf (const KPhysicalDevice* device)
    {
        auto* proxy = device != nullptr ? dynamic_cast<KPembraDeviceProxy*> (device->KgetProxy()) : nullptr;
        return proxy != nullptr ? dynamic_cast<const KPembraDeviceID*> (proxy->KgetDeviceIDRecord()) : nullptr;
    }

    /** A design board ID with "none" as 0. */
    int warningDesignTypeOf (int id)
    {
        // With both sides using 0 for an empty slot, empty against empty compares equal in
        // KcardsMatch.
        return id == KDeviceCardConfigWarningScreen::kNoCard ? 0 : id;
    }
}

// Slots the device does not have count as matching, as do equal types. Otherwise the physical
// board must list the design type among its affiliates; the design board's own list is not
// consulted. With 2 slots, slot 3 matches whatever its types are, while physical 5 against design
// 7 in slot 0 matches only if board 5 lists 7. An empty physical slot has no board, so any design
// card there is a mismatch.
bool KDeviceCardConfigWarningScreen::KcardsMatch (int slot, int slots, int physicalType, int designType, const KIOBoardDefinition* physicalBoard)
{
    if (slot >= slots || physicalType == designType)
        return true;
    return physicalBoard != nullptr && physicalBoard->KgetAffiliates().contains (designType);
}

KDeviceCardConfigWarningScreen::KDeviceCardConfigWarningScreen()
{
    const auto font = juce::Font (KSetupScreenLook::KscaledHeight (KSetupScreenLook::kCaptionFontHeight));
    // The boxes of every row are made once and kept; kfillRow adds them to the screen or takes
    // them off as devices change.
    for (auto* boxes : { &physicalBoxes, &designBoxes })
        for (auto& box : *boxes)
        {
            box = std::make_unique<juce::TextEditor>();
            box->setFont (font);
            box->setReadOnly (true);
            box->setEnabled (false);
        }
    // Must come after the boxes are made, because the size change runs resized, which dereferences
    // each of them.
    setSize (600, 45);
}

KDeviceCardConfigWarningScreen::~KDeviceCardConfigWarningScreen() = default;

// Reads matches for the row, so the caller has to store that flag first.
void KDeviceCardConfigWarningScreen::kfillRow (int row, bool shown, int physicalType, int designType)
{
    auto& physical = *physicalBoxes[(size_t) row];
    auto& design = *designBoxes[(size_t) row];
    const auto locked = juce::Colour (KSetupScreenLook::kFieldLocked);
    for (auto* box : { &physical, &design })
    {
        // Both boxes start from the empty-slot text and the plain fill, so nothing of the previous
        // device stays. A type without a known board simply keeps this text.
        box->setText (warningText (kWarningEmptySlotRow), false);
        box->setEnabled (false);
        box->setColour (juce::TextEditor::backgroundColourId, locked);
    }
    if (shown)
    {
        if (const auto* board = warningBoardOf (physicalType))
            physical.setText (board->KgetDescription(), false);
        if (const auto* board = warningBoardOf (designType))
            design.setText (board->KgetDescription(), false);
        const auto fill = matches[(size_t) row] ? locked : juce::Colour (kWarningMismatchFill);
        for (auto* box : { &physical, &design })
        {
            box->setColour (juce::TextEditor::backgroundColourId, fill);
            addAndMakeVisible (box);
        }
    }
    else
    {
        removeChildComponent (&physical);
        removeChildComponent (&design);
    }
}

void KDeviceCardConfigWarningScreen::KsetDevices (KComponent* newDesign, KPhysicalDevice* newPhysical)
{
    designDevice = newDesign;
    physicalDevice = newPhysical;
    slotCount = 0;
    cardSectionShown = danteSectionShown = false;
    int y = 10;

    const auto* definition = warningDefinitionOf (physicalDevice);
    if (designDevice != nullptr && physicalDevice != nullptr && definition != nullptr)
    {
        if (definition->KisIOCardConfigurable())
            slotCount = juce::jlimit (0, kMaxSlots, definition->KgetIOCardMax());
        if (slotCount > 0)
        {
            cardSectionShown = true;
            cardTop = 10;
            // The three extra rows leave room for the title, the column headers and the bottom
            // margin. With 2 slots the height is 5 * 25 = 125 and y becomes 145; a Dante section
            // then starts at 145 and moves y on to 255, the final height.
            cardHeight = (slotCount + 3) * 25;
            y = cardHeight + 20;
        }
        if (definition->KisDanteOptionAvailable())
        {
            danteSectionShown = true;
            danteTop = y;
            danteHeight = 100;
            y += 110;
        }
    }

    const auto* record = warningRecordOf (physicalDevice);
    // A design component without card slots gives null here, and its types all count as 0.
    const auto* cards = dynamic_cast<const KCardConnectivityComponent*> (designDevice);
    // Runs over all possible slots, not just slotCount, so that rows shown for an earlier device
    // with more slots are taken off again.
    for (int slot = 0; slot < kMaxSlots; ++slot)
    {
        const int physicalType = record != nullptr ? record->KgetCard (slot) : 0;
        const int designType = cards != nullptr ? warningDesignTypeOf (cards->KgetSlotCardID (slot)) : 0;
        matches[(size_t) slot] = KcardsMatch (slot, slotCount, physicalType, designType, warningBoardOf (physicalType));
        kfillRow (slot, slot < slotCount, physicalType, designType);
    }

    const int physicalDante = record != nullptr ? record->KgetCardDante() : 0;
    const int designDante = cards != nullptr ? warningDesignTypeOf (cards->KgetDanteCardID()) : 0;
    // The Dante card has no slot index: only the types decide.
    matches[(size_t) kWarningDanteRow] = KcardsMatch (0, 1, physicalDante, designDante, warningBoardOf (physicalDante));
    kfillRow (kWarningDanteRow, danteSectionShown, physicalDante, designDante);

    // Without a section, 45 leaves just enough height for the single line that paint draws
    // instead.
    setBounds (0, 0, getWidth(), cardSectionShown || danteSectionShown ? y : 45);
    // Called explicitly because setBounds runs resized only when the size changes, while the
    // section tops may have moved.
    resized();
    repaint();
}

void KDeviceCardConfigWarningScreen::paint (juce::Graphics& g)
{
    using namespace KSetupScreenLook;
    KfillBackground (g, *this);
    const auto* definition = warningDefinitionOf (physicalDevice);
    if (definition == nullptr || ! (definition->KisIOCardConfigurable() || definition->KisDanteOptionAvailable()))
    {
        g.setColour (juce::Colours::red);
        g.setFont (juce::Font (KscaledHeight (kCaptionFontHeight)));
        g.drawText (warningText (kWarningNoOptionsRow), 55, 22, 400, 15, juce::Justification::centredLeft, true);
        return;
    }

    const auto w = getWidth();
    // The 265 is the 195 left of the first column, the gap of 10 and a right margin of 60. At
    // width 600 each column is 167 wide: 195 to 362 and 372 to 539. resized uses the same formula,
    // and both must change together or the headers leave their boxes.
    const auto cw = (w - 265) / 2;
    // Draws a row's label as a normal caption, or in red when the cards differ.
    const auto label = [&g] (const juce::String& text, juce::Rectangle<int> area, bool matching) {
        if (matching)
        {
            KdrawCaption (g, text, area);
            return;
        }
        g.setColour (juce::Colours::red);
        g.setFont (juce::Font (KscaledHeight (kCaptionFontHeight)));
        g.drawText (text, area, juce::Justification::centredLeft, true);
    };
    const auto section = [&] (int top, int height, int titleRow) {
        KdrawSectionFrame (g, { 50, top, w - 100, height });
        KdrawSectionTitle (g, warningText (titleRow), { 55, top + 2, 400, 15 });
        KdrawCaption (g, warningText (kWarningPhysicalHeaderRow), { 195, top + 25, cw, 20 });
        KdrawCaption (g, warningText (kWarningDesignHeaderRow), { 205 + cw, top + 25, cw, 20 });
    };

    if (cardSectionShown)
    {
        section (cardTop, cardHeight, kWarningCardSectionRow);
        for (int slot = 0; slot < slotCount; ++slot)
            label (warningText (kWarningSlotLabelRow) + juce::String (slot + 1), { 75, cardTop + 50 + 25 * slot, 120, 20 }, matches[(size_t) slot]);
    }
    if (danteSectionShown)
    {
        section (danteTop, danteHeight, kWarningDanteSectionRow);
        label (warningText (kWarningDanteSectionRow), { 75, danteTop + 50, 120, 20 }, matches[(size_t) kWarningDanteRow]);
    }
}

void KDeviceCardConfigWarningScreen::resized()
{
    const auto cw = (getWidth() - 265) / 2;
    for (int row = 0; row <= kMaxSlots; ++row)
    {
        // These heights must equal the label positions in paint. Rows not shown get bounds too,
        // which has no effect while they are off the screen.
        const int y = row == kWarningDanteRow ? danteTop + 50 : cardTop + 50 + 25 * row;
        physicalBoxes[(size_t) row]->setBounds (195, y, cw, 20);
        designBoxes[(size_t) row]->setBounds (205 + cw, y, cw, 20);
    }
}

KDeviceCardConfigWarningDialog::KDeviceCardConfigWarningDialog()
    : screen (std::make_unique<KDeviceCardConfigWarningScreen>()),
      scrollWindow (std::make_unique<KScrollWindow>())
{
    currentWarningScreen() = screen.get();
    warning.setText (KUtility::KgetLocalizedMessageText (kWarningMismatchMessage), juce::dontSendNotification);
    warning.setJustificationType (juce::Justification::centred);
    warning.setColour (juce::Label::textColourId, juce::Colour (0xFFFF0000));
    warning.setFont (juce::Font (KSetupScreenLook::KscaledHeight (KSetupScreenLook::kCaptionFontHeight)));
    okButton.setButtonText (warningText (kWarningOkRow));
    okButton.addListener (this);

    scrollWindow->setScrollBarsShown (true, false);
    scrollWindow->setViewedComponent (screen.get(), false);
    addAndMakeVisible (*scrollWindow);
    addAndMakeVisible (warning);
    addAndMakeVisible (okButton);
    // Last, since resized needs the scroll window and the screen in place.
    setSize (600, 460);
}

KDeviceCardConfigWarningDialog::~KDeviceCardConfigWarningDialog()
{
    okButton.removeListener (this);
    // The order matters: the scroll window lets go of the screen and the shared pointer is cleared
    // before the screen is deleted, so neither is left pointing at a deleted component.
    scrollWindow->setViewedComponent (nullptr, false);
    currentWarningScreen() = nullptr;
    screen.reset();
    scrollWindow.reset();
}

KDeviceCardConfigWarningDialog* KDeviceCardConfigWarningDialog::KgetInstance()
{
    auto& instance = cachedWarningDialog();
    if (instance == nullptr)
    {
        instance.reset (new KDeviceCardConfigWarningDialog());
        // Registered only when a dialog is made, so a dialog made anew after a release is
        // registered again.
        KregisterCachedDialogRelease (kReleaseRank, &KDeviceCardConfigWarningDialog::KreleaseInstance);
    }
    return instance.get();
}

void KDeviceCardConfigWarningDialog::KreleaseInstance()
{
    // Deletes the dialog and its screen; pointers obtained earlier from KgetInstance or KgetScreen
    // are invalid afterwards.
    cachedWarningDialog().reset();
}

KDeviceCardConfigWarningScreen* KDeviceCardConfigWarningDialog::KgetScreen()
{
    // Does not make the dialog: null until KgetInstance has done so.
    return currentWarningScreen();
}

void KDeviceCardConfigWarningDialog::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
        KcloseWithResult (0);
}

void KDeviceCardConfigWarningDialog::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (KSetupScreenLook::kBackground));
}

void KDeviceCardConfigWarningDialog::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    scrollWindow->setSize (w, h - 100);
    // Only the width follows the dialog; the height stays as KsetDevices chose it, and what
    // exceeds the view is scrolled. At 600 by 460 the view is 360 high, the warning spans 360 to
    // 420 and the button starts at 420.
    screen->setSize (w, screen->getHeight());
    warning.setBounds (20, h - 100, w - 40, 60);
    okButton.setBounds ((w - 70) / 2, h - 40, 70, 30);
}
