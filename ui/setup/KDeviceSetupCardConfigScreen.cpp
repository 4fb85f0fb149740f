/*
 * Lists the cards fitted in a device, one locked text box per slot and one for the Dante card.
 * KrefreshCardInfo does the main work: the device definition tells which sections exist, and the
 * ID record tells what is fitted. It stores the section positions, fills and attaches the boxes
 * and sizes the screen. Painting and layout reuse those stored positions, so a refresh must follow
 * any change of device or cards; binding and change messages both cause one.
 */
#include "ui/setup/KDeviceSetupCardConfigScreen.h"

#include "definitions/KDefinitionLibraryManager.h"
#include "definitions/KIOBoardDefinition.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "discovery/KPembraDeviceID.h"
#include "discovery/KPembraPhysicalDevice.h"
#include "foundation/KLocalizedText.h"
#include "proxies/KPembraDeviceProxy.h"
#include "ui/setup/KSetupScreenLook.h"

namespace
{
    // An ID of 0 or below means no card. A positive ID whose definition is not an I/O board also
    // gives null, so its slot is shown as empty.
    const KIOBoardDefinition* cardBoardOf (juce::int32 definitionID)
    {
        if (definitionID <= 0)
            return nullptr;
        return dynamic_cast<const KIOBoardDefinition*> (KDefinitionLibraryManager::KgetInstance().KgetDefinition (definitionID));
    }

    void showCardText (juce::TextEditor& box, const juce::String& text, bool filled)
    {
        box.setText (text, juce::dontSendNotification);
        box.setEnabled (false);
        // A fitted card reads as a locked value, an empty slot as an open one.
        box.setColour (juce::TextEditor::backgroundColourId, KSetupScreenLook::KfieldColour (! filled));
    }

    // An unused box is detached, not deleted, as the screen's members own it. Removing a box that
    // is not a child does nothing, so repeated refreshes may call this freely.
    void placeCardBox (juce::Component& screen, juce::TextEditor& box, bool shown)
    {
        if (shown)
            screen.addAndMakeVisible (box);
        else
            screen.removeChildComponent (&box);
    }
}

KDeviceSetupCardConfigScreen::KDeviceSetupCardConfigScreen()
{
    const auto font = juce::Font (KSetupScreenLook::KscaledHeight (KSetupScreenLook::kCaptionFontHeight));
    // The boxes must exist before the loop below, because kallBoxes hands out their raw pointers.
    for (auto& box : slotBoxes)
        box = std::make_unique<juce::TextEditor>();
    for (auto* box : kallBoxes())
    {
        box->setFont (font);
        box->setReadOnly (true);
        box->setEnabled (false);
        // Dark text reads on both the locked and the open background.
        box->setColour (juce::TextEditor::textColourId, juce::Colour (KSetupScreenLook::kCaption));
    }
}

KDeviceSetupCardConfigScreen::~KDeviceSetupCardConfigScreen() = default;

std::vector<juce::TextEditor*> KDeviceSetupCardConfigScreen::kallBoxes()
{
    std::vector<juce::TextEditor*> boxes;
    for (auto& box : slotBoxes)
        boxes.push_back (box.get());
    boxes.push_back (&danteBox);
    return boxes;
}

void KDeviceSetupCardConfigScreen::KsetPhysicalDevice (KPhysicalDevice* device)
{
    KDeviceSetupScreen::KsetPhysicalDevice (device);
    KrefreshCardInfo();
}

// Whoever sent the change, the whole screen is rebuilt from the device.
void KDeviceSetupCardConfigScreen::changeListenerCallback (juce::ChangeBroadcaster*)
{
    KrefreshCardInfo();
}

KPembraPhysicalDevice* KDeviceSetupCardConfigScreen::kgetPembraDevice() const
{
    return dynamic_cast<KPembraPhysicalDevice*> (KgetPhysicalDevice());
}

// Gives null when no device is bound, or when the device or its proxy is of another kind; callers
// must check.
KPembraDeviceProxy* KDeviceSetupCardConfigScreen::kgetPembraProxy() const
{
    auto* pembra = kgetPembraDevice();
    return pembra != nullptr ? dynamic_cast<KPembraDeviceProxy*> (pembra->KgetProxy()) : nullptr;
}

void KDeviceSetupCardConfigScreen::KrefreshCardInfo()
{
    // Everything is reset first, so without a device or definition both sections stay hidden and
    // the height becomes kEmptyHeight.
    cardShown = danteShown = false;
    slotCount = 0;
    cardTop = cardHeight = danteTop = 0;
    int y = 10;

    auto* pembra = kgetPembraDevice();
    auto* proxy = kgetPembraProxy();
    const auto* definition = proxy != nullptr ? proxy->KgetDeviceDefinition() : nullptr;
    // The definition alone is enough to lay out the slots; without a record they are all shown as
    // empty.
    const auto* record = proxy != nullptr ? dynamic_cast<const KPembraDeviceID*> (proxy->KgetDeviceIDRecord()) : nullptr;

    if (pembra != nullptr && definition != nullptr)
    {
        if (definition->KisIOCardConfigurable())
            slotCount = juce::jlimit (0, kNumSlots, definition->KgetIOCardMax());

        if (slotCount > 0)
        {
            cardShown = true;
            cardTop = y;
            // Two rows more than there are slots leave space for the title above the first box.
            // One slot takes three rows, and a Dante section after it starts at 20 plus that
            // height.
            cardHeight = (slotCount + 2) * kRowHeight;
            y += 10 + cardHeight;
        }

        if (definition->KisDanteOptionAvailable())
        {
            danteShown = true;
            danteTop = y;
            // With no card section, danteTop is 10 and the screen becomes 75 high.
            y += 65;
        }
    }

    // Runs over all the boxes, not just slotCount, so those left from a device with more slots are
    // detached. Going from eight slots to four removes boxes 4 to 7.
    for (int i = 0; i < kNumSlots; ++i)
    {
        auto& box = *slotBoxes[(size_t) i];
        // A slot index below slotCount implies that pembra is not null, since slotCount is raised
        // only when it is set. Likewise, a board found here implies a record, which the version
        // lookup below relies on.
        const auto* board = i < slotCount && record != nullptr ? cardBoardOf (pembra->KgetSlotCard (i)) : nullptr;
        if (board != nullptr)
        {
            auto text = board->KgetDescription();
            const auto version = record->KgetInfoTextAt (i);
            if (version.isNotEmpty())
                text << " ( Version: " << version << ")";
            showCardText (box, text, true);
        }
        else
        {
            showCardText (box, KUtility::KgetLocalizedText (kEmptySlotRow), false);
        }
        placeCardBox (*this, box, i < slotCount);
    }

    const auto* danteBoard = danteShown && record != nullptr ? cardBoardOf (record->KgetCardDante()) : nullptr;
    if (danteBoard != nullptr)
        showCardText (danteBox, danteBoard->KgetDescription(), true);
    else
        showCardText (danteBox, KUtility::KgetLocalizedText (kEmptySlotRow), false);
    placeCardBox (*this, danteBox, danteShown);

    setBounds (0, 0, getWidth(), cardShown || danteShown ? y : kEmptyHeight);
    // setBounds calls resized only when the size changes. This call places the boxes even when the
    // new height equals the old one.
    resized();
    repaint();
}

// True without a definition, or when the definition offers neither slots nor a Dante option. It
// asks the proxy anew and does not use the flags of the last refresh.
bool KDeviceSetupCardConfigScreen::KshowsNoOptionsText() const
{
    const auto* proxy = kgetPembraProxy();
    const auto* definition = proxy != nullptr ? proxy->KgetDeviceDefinition() : nullptr;
    return definition == nullptr || ! (definition->KisIOCardConfigurable() || definition->KisDanteOptionAvailable());
}

// The warning is drawn inside the card section, so it needs that section to be shown as well as
// the flag bit in the record's status.
bool KDeviceSetupCardConfigScreen::KshowsOldBiosWarning() const
{
    if (! cardShown || KshowsNoOptionsText())
        return false;
    const auto* record = KgetPhysicalDevice() != nullptr ? KgetPhysicalDevice()->KgetDeviceIDRecord() : nullptr;
    return record != nullptr && (record->KgetStatusFlags() & kOldBiosFlag) != 0;
}

void KDeviceSetupCardConfigScreen::paint (juce::Graphics& g)
{
    using namespace KSetupScreenLook;
    KfillBackground (g, *this);
    const auto w = getWidth();

    if (KshowsNoOptionsText())
    {
        g.setColour (juce::Colour (0xFFFF0000));
        g.setFont (KscaledHeight (kCaptionFontHeight));
        g.drawText (KUtility::KgetLocalizedText (kNoOptionsRow), juce::Rectangle<int> (55, 22, 400, 15), juce::Justification::centredLeft, true);
        return;
    }

    if (cardShown)
    {
        KdrawSectionFrame (g, { 50, cardTop, w - 100, cardHeight });
        KdrawSectionTitle (g, KUtility::KgetLocalizedText (kCardSectionRow), { 55, cardTop + 2, 400, 15 });
    }
    if (danteShown)
    {
        KdrawSectionFrame (g, { 50, danteTop, w - 100, kDanteSectionHeight });
        KdrawSectionTitle (g, KUtility::KgetLocalizedText (kDanteSectionRow), { 55, danteTop + 2, 400, 15 });
    }

    if (KshowsOldBiosWarning())
    {
        g.setColour (juce::Colour (0xFFFF0000));
        g.setFont (KscaledHeight (kTitleFontHeight));
        // Ends at cardTop + 37, above the first slot row at cardTop + 45.
        g.drawFittedText (KUtility::KgetLocalizedText (kOldBiosRow), { 195, cardTop + 2, w - 295, 35 }, juce::Justification::centredLeft, 2);
    }

    // Slots are numbered from 1 on screen: index 0 is labelled 1. The row position repeats the
    // formula in resized, so the two must change together.
    for (int i = 0; i < slotCount; ++i)
        KdrawCaption (g, KUtility::KgetLocalizedText (kSlotLabelRow) + juce::String (i + 1), { 75, cardTop + 45 + kRowHeight * i, 120, 20 });
    if (danteShown)
        KdrawCaption (g, KUtility::KgetLocalizedText (kDanteSectionRow), { 75, danteTop + 25, 120, 20 });
}

void KDeviceSetupCardConfigScreen::resized()
{
    // Boxes start at x 195 and end 70 pixels before the right edge, which is 20 inside the section
    // frame.
    const auto width = getWidth() - 265;
    if (cardShown)
        for (int i = 0; i < slotCount; ++i)
            slotBoxes[(size_t) i]->setBounds (195, cardTop + 45 + kRowHeight * i, width, 20);
    if (danteShown)
        danteBox.setBounds (195, danteTop + 25, width, 20);
}
