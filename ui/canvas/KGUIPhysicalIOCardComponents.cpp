/*
 * Builds the views of hardware IO cards and of the channel points on them. A card view takes its
 * name and tooltip once, in the constructor, from the model's slot, name override and class, while
 * its fill is worked out again at each paint. Point views take their tooltip and letters from the
 * small subclasses, and read their link state from the point model whenever they are drawn or
 * asked about a link. Neither view changes its model here.
 */
#include "ui/canvas/KGUIPhysicalIOCardComponents.h"

#include "compiler/modules/KDSPCompilableComponent.h"
#include "compiler/modules/KDSPPhysicalIOCardComponent.h"
#include "foundation/KLocalizedText.h"
#include "model/io/KIO.h"
#include "ui/canvas/KCanvasResources.h"

namespace
{
    /** The slot of the action-trigger card. */
    constexpr int kActionTriggerSlot = 32;

    // The font height travels with the text, so longer names can be given smaller letters.
    struct CardName
    {
        juce::String text;
        float height;
    };

    CardName cardNameOf (const KDSPPhysicalIOCardComponent& card)
    {
        // An override wins over every slot name and gets height 30, even on a slot whose own name
        // would be drawn at 20 or 50.
        if (card.KgetNameOverride().isNotEmpty())
            return { card.KgetNameOverride(), 30.0f };
        switch (card.KgetSlot())
        {
            case 31: return { "Dante", 30.0f };
            case kActionTriggerSlot: return { "Action Trigger", 30.0f };
            case 33: return { "Network Logic", 20.0f };
            case 34: return { "Network Voltage", 20.0f };
            // Slot 5 becomes "S5" at height 50.
            default: return { "S" + juce::String (card.KgetSlot()), 50.0f };
        }
    }

    /** The row of the short-text table that describes the card, or 0 for none. */
    int cardTooltipRow (const KDSPPhysicalIOCardComponent& card)
    {
        // The first matching cast decides the row, so a class derived from another one tested here
        // has to be tested before it.
        if (dynamic_cast<const KDSPTriggerActionIOCardComponent*> (&card) != nullptr)
            return 179;
        if (dynamic_cast<const KDSPAudioPhysicalIOCardComponent*> (&card) != nullptr)
            return 180;
        if (dynamic_cast<const KDSPNetworkPhysicalIOCardComponent*> (&card) != nullptr)
            return 181;
        if (dynamic_cast<const KDSPNetworkLogicPhysicalIOCardComponent*> (&card) != nullptr)
            return 202;
        if (dynamic_cast<const KDSPNetworkControlPhysicalIOCardComponent*> (&card) != nullptr)
            return 203;
        if (dynamic_cast<const KDSPLogicPhysicalIOCardComponent*> (&card) != nullptr
            || dynamic_cast<const KDSPRelayPhysicalOutputCardComponent*> (&card) != nullptr)
            return 182;
        if (dynamic_cast<const KDSPControlPhysicalIOCardComponent*> (&card) != nullptr)
            return 183;
        return 0;
    }
}

// --- card view ---

KGUIDSPPhysicalIOCardComponent::KGUIDSPPhysicalIOCardComponent (KComponent* model) : KGUIDSPModuleComponent (model)
{
    // For any other model the constructor stops here: the label is not added as a child, which
    // KobjectInitialize relies on when it checks the label's parent.
    const auto* card = dynamic_cast<KDSPPhysicalIOCardComponent*> (model);
    if (card == nullptr)
        return;

    // The label covers most of the card, so it lets clicks through to the card view beneath.
    nameLabel.setInterceptsMouseClicks (false, false);
    const auto name = cardNameOf (*card);
    nameLabel.setText (name.text, juce::dontSendNotification);
    nameLabel.setFont (juce::Font (name.height));
    nameLabel.setJustificationType (juce::Justification::centred);
    nameLabel.setColour (juce::Label::textColourId, juce::Colour (0xffffffff));
    addAndMakeVisible (nameLabel);

    // Row 0 means no description, and the tooltip is then left unset.
    if (const int row = cardTooltipRow (*card); row != 0)
        setTooltip (KUtility::KgetLocalizedShortText (row));
}

void KGUIDSPPhysicalIOCardComponent::KobjectInitialize()
{
    // The base set-up has to run before the label is raised, or views it adds later would cover
    // the name.
    KGUIDSPModuleComponent::KobjectInitialize();
    ownBackground = true;
    // Every point view made by the set-up lies above the label; the label stays on top.
    if (nameLabel.getParentComponent() == this)
        nameLabel.toFront (false);
}

// Tests run from the most specific to the general: the slot first, then the card's class, then
// whether it can be compiled at all. Moving the slot test down would let the class of an
// action-trigger card pick its colour instead.
juce::Colour KGUIDSPPhysicalIOCardComponent::KgetCardColour() const
{
    const auto* card = dynamic_cast<KDSPPhysicalIOCardComponent*> (dataModel);
    // A model that is no card still gets a colour, chosen by whether it is compilable.
    if (card == nullptr)
        return dynamic_cast<KDSPCompilableComponent*> (dataModel) != nullptr ? gColourPhysicalCard6 : gColourPhysicalCard1;

    if (card->KgetSlot() == kActionTriggerSlot)
        return gColourPhysicalCard7;
    if (const auto* audio = dynamic_cast<const KDSPAudioPhysicalIOCardComponent*> (card))
    {
        switch (audio->KgetAudioCardKind())
        {
            case 1: return gColourPhysicalCard8;
            case 2: return gColourPhysicalCard9;
            // Only kind 0 tells inputs from outputs; kinds 1 and 2 have one colour for both
            // directions.
            case 0: return card->KisInputCard() ? gColourPhysicalCard2 : gColourPhysicalCard3;
            default: return gColourPhysicalCard2;
        }
    }
    if (dynamic_cast<const KDSPLogicPhysicalIOCardComponent*> (card) != nullptr
        || dynamic_cast<const KDSPControlPhysicalIOCardComponent*> (card) != nullptr)
        return card->KisInputCard() ? gColourPhysicalCard4 : gColourPhysicalCard5;
    if (dynamic_cast<const KDSPRelayPhysicalOutputCardComponent*> (card) != nullptr)
        return gColourPhysicalCard5;
    if (dynamic_cast<const KDSPSerialPhysicalIOCardComponent*> (card) != nullptr)
        return gColourPhysicalCard10;
    if (dynamic_cast<const KDSPNetworkPhysicalIOCardComponent*> (card) != nullptr
        || dynamic_cast<const KDSPNetworkLogicPhysicalIOCardComponent*> (card) != nullptr
        || dynamic_cast<const KDSPNetworkControlPhysicalIOCardComponent*> (card) != nullptr)
        return gColourPhysicalCard6;
    // Catches compilable cards of a class not listed above; the last colour is left for the rest.
    if (dynamic_cast<const KDSPCompilableComponent*> (card) != nullptr)
        return gColourPhysicalCard6;
    return gColourPhysicalCard1;
}

void KGUIDSPPhysicalIOCardComponent::paint (juce::Graphics& g)
{
    // Set before the base paints, so a colour stored there earlier does not show.
    backgroundColour = KgetCardColour();
    KGUIDSPModuleComponent::paint (g);
}

void KGUIDSPPhysicalIOCardComponent::resized()
{
    KGUIDSPModuleComponent::resized();
    // Leaves a 25 pixel strip free on one side: on the right for input cards, on the left for the
    // others. A card 100 by 80 gets a label 70 by 55, spanning x 5 to 75 for an input and 25 to 95
    // otherwise.
    if (const auto* card = dynamic_cast<KDSPPhysicalIOCardComponent*> (dataModel))
        nameLabel.setBounds (card->KisInputCard() ? 5 : 25, 20, getWidth() - 30, getHeight() - 25);
}

// --- physical points ---

KGUIDSPPhysicalIO::KGUIDSPPhysicalIO (KComponent* model, const juce::String& tooltip, const juce::String& pointLetters)
    : KGUIIO (model), letters (pointLetters)
{
    setTooltip (tooltip);
    KsetPointSize (15, 10);
}

KGUIDSPPhysicalAudioIO::KGUIDSPPhysicalAudioIO (KComponent* model) : KGUIDSPPhysicalIO (model, "Physical Audio I/O", gLabelAudio) {}
KGUIDSPPhysicalLogicIO::KGUIDSPPhysicalLogicIO (KComponent* model) : KGUIDSPPhysicalIO (model, "Physical GPIO I/O", gLabelLogic) {}
KGUIDSPPhysicalControlIO::KGUIDSPPhysicalControlIO (KComponent* model)
    : KGUIDSPPhysicalIO (model, "Physical GPIO Voltage I/O", gLabelControl)
{
}

// Both ends must have the same point type, and this one must still be free, which is what limits a
// channel to one link. A missing point model refuses every link.
bool KGUIDSPPhysicalIO::KisLinkableWith (const KPointIdentity& other)
{
    auto* point = KgetIOModel();
    if (point == nullptr || point->KisConnected() || other.pointType != point->KgetPointInfo().pointType)
        return false;

    switch (KgetBehaviour())
    {
        case K_IO_OUTPUT: return other.behaviour == K_IO_INPUT || other.behaviour == K_IO_INOUT;
        case K_IO_INPUT: return other.behaviour == K_IO_OUTPUT || other.behaviour == K_IO_INOUT;
        // A point that is itself neither input nor output, such as an in-out one, cannot start a
        // link from here.
        default: return false;
    }
}

// Answers whether two owners count as different for linking. Two distinct cards are reported as
// not different, which keeps a channel from being linked to another card; a card and any other
// object, or two objects that are not cards, are different.
bool KGUIDSPPhysicalIO::KisDifferentComponent (KBaseObject* a, KBaseObject* b)
{
    if (a == b)
        return false;
    if (dynamic_cast<KDSPPhysicalIOCardComponent*> (a) == nullptr)
        return true;
    return dynamic_cast<KDSPPhysicalIOCardComponent*> (b) == nullptr;
}

// The order is the priority: a drop highlight hides the selection colour, and selection hides the
// link state. A missing model ends in the unlinked colour.
juce::Colour KGUIDSPPhysicalIO::KgetStateColour() const
{
    auto* point = KgetIOModel();
    if (KhasDropHighlight())
        return gColourIOHighlight;
    if (selected)
        return gColourIOSelected;
    if (point != nullptr && point->KisConnected())
        return gColourPhysicalIOLinked;
    return gColourPhysicalIOUnlinked;
}

void KGUIDSPPhysicalIO::paint (juce::Graphics& g)
{
    auto* point = KgetIOModel();
    if (point == nullptr)
    {
        // Solid red makes a point without a model stand out on the schematic.
        g.fillAll (juce::Colour (0xffff0000));
        return;
    }

    // Behaviour 0 takes the input shape and text box; every other value takes the output ones.
    const bool input = point->KgetBehaviour() == 0;
    const auto& shape = input ? gPathPhysicalIn : gPathPhysicalOut;
    // Without a loaded path the letters are still drawn, so the point stays readable.
    if (shape != nullptr)
    {
        g.setColour (KgetStateColour());
        g.fillPath (*shape);
        g.setColour (juce::Colour (0xff000000));
        g.strokePath (*shape, juce::PathStrokeType (0.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    g.setColour (juce::Colour (0xffd3d3d3));
    g.setFont (juce::Font (10.0f));
    // Within the 15 pixel wide point, input letters are centred over x 0 to 13 and output letters
    // over 1 to 15.
    if (input)
        g.drawText (letters, 0, 0, 13, 8, juce::Justification::centred, true);
    else
        g.drawText (letters, 1, 0, 14, 8, juce::Justification::centred, true);
}
