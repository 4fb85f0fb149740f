/*
 * Gives a processor's IO card modules their slot, channel numbers, IO buffers, names and drawn
 * look. KsetCardSlotAndPoints stores slot and channel count, and channel offsets, buffers and
 * reset ranges are then worked out from these on demand. KobjectInitialize has to run first, since
 * it takes from the object ID whether the card is an input card. The buffer base must be set
 * before buffers are asked for, and the system components linked before a reset has any effect.
 * The card kinds number buffers by one of two slot formulas or by plain base plus index.
 */
#include "compiler/modules/KDSPPhysicalIOCardComponent.h"

#include "compiler/modules/KDSPCompilableComponent.h"
#include "compiler/modules/KDSPModuleXmlNames.h"
#include "compiler/modules/KModulePointLabels.h"
#include "export/KDXFEntityWriters.h"
#include "foundation/KCheckedAttributes.h"
#include "foundation/KLogger.h"
#include "foundation/KTextConversions.h"

#include <algorithm>
#include <iterator>

namespace
{
    constexpr juce::uint16 cardNoBuffer = 0xffff;
    // The stride of kbufferFromSlotBlock, which holds whatever the card's own points per card are.
    constexpr int cardBuffersPerSlot = 4;
    constexpr int cardTriggerCount = 64;

    // Input cards have to be listed one by one: the IDs here are all odd, but parity is no test,
    // as the relay output card 65505 is odd too. An ID left out makes its card an output card,
    // whose channels may then be reset when it is placed.
    constexpr int cardInputTypes[] = { 65507, 65509, 65511, 65513, 65515, 65521, 65523, 65525, 65527 };

    enum CardAudioKind : int
    {
        cardAnalog = 0,
        cardAESEBU = 1,
        cardUSB = 2
    };

    // The slots past the 24 card slots hold the processor's built-in network and trigger cards.
    constexpr int cardDanteSlot = 31;
    // Slots 31 to 34 pick the DXF label in kgetDXFLabel; slot 32 also decides the fill in
    // kgetDXFFill.
    constexpr int cardActionTriggerSlot = 32;
    constexpr int cardNetworkLogicSlot = 33;
    constexpr int cardNetworkVoltageSlot = 34;

    constexpr int cardLabelInset = 15;
    constexpr int cardLabelFontReduction = 4;
    constexpr int cardLabelAttachment = 5; // middle centre
    constexpr juce::uint32 cardLabelColour = 0x00ffffff;

    // An output card's label clears the input points along its left edge.
    constexpr double cardOutputLabelShift = 22.5;

    // IDs come in pairs, the odd one being the input card. The analog cards 65526 and 65527 are
    // not named here but fall to the default, as does an ID this switch does not know.
    int cardAudioKindOf (int objectID) noexcept
    {
        switch (objectID)
        {
            case 65512: case 65513: return cardUSB;
            case 65514: case 65515: return cardAESEBU;
            default:                return cardAnalog;
        }
    }
}

//==============================================================================
KDSPPhysicalIOCardComponent::KDSPPhysicalIOCardComponent (int kind) : pointKind (kind) {}
KDSPPhysicalIOCardComponent::~KDSPPhysicalIOCardComponent() = default;

bool KDSPPhysicalIOCardComponent::KisInputCardType (int objectID) noexcept
{
    return std::find (std::begin (cardInputTypes), std::end (cardInputTypes), objectID) != std::end (cardInputTypes);
}

void KDSPPhysicalIOCardComponent::KobjectInitialize()
{
    KDSPModuleComponent::KobjectInitialize();
    // The flag is worked out once and kept, so KisInputCard answers false for a new card until
    // this has run.
    inputCard = KisInputCardType (KgetObjectID());
}

void KDSPPhysicalIOCardComponent::KobjectClone (KBaseObject* clone, bool deep)
{
    KDSPModuleComponent::KobjectClone (clone, deep);

    auto* target = dynamic_cast<KDSPPhysicalIOCardComponent*> (clone);
    // The module part has been copied by now, so a target of another class is left with that part
    // alone.
    if (target == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KDSPPhysicalIOCardComponent::KobjectClone: Invalid object type!");
        return;
    }

    target->pointKind = pointKind;
    target->slot = slot;
    target->bufferBase = bufferBase;
    target->typeOrder = typeOrder;
    target->pointsPerCard = pointsPerCard;
    target->nameOverride = nameOverride;
    target->inputCard = inputCard;
    // Links are cleared, not copied: a reset on the clone must not reach the original's
    // components, and with null links the resets do nothing until the clone is linked itself.
    target->KsetLinkedComponents (nullptr, nullptr, nullptr);
}

bool KDSPPhysicalIOCardComponent::KloadXMLAttribute (const juce::XmlElement& element)
{
    // A failure in the module part returns before the card's own fields are touched, so they keep
    // their earlier values.
    if (! KDSPModuleComponent::KloadXMLAttribute (element))
        return false;

    slot = KUtility::KreadIntAttribute<int> (element, KDSPModuleXml::SLOT, 0);
    // Only the count is stored here; no points are rebuilt. Buffer base, input flag and links are
    // not read from the file either: the flag follows from the object ID, the others are set from
    // outside.
    pointsPerCard = KUtility::KreadIntAttribute (element, KDSPModuleXml::POINTS_PER_CARD, 0, 0, kMaxPoints);
    typeOrder = KUtility::KreadIntAttribute<int> (element, KDSPModuleXml::TYPE_ORDER, 0);
    nameOverride = KUtility::KreadLineTextAttribute (element, KDSPModuleXml::NAME_OVERRIDE);
    return true;
}

// The && chain stops at the first attribute that cannot be written, so after a false result the
// stream may hold just part of the list.
bool KDSPPhysicalIOCardComponent::KsaveXMLAttribute (juce::OutputStream& stream, int b, int c)
{
    // The override is the user's text: written as it stands, a quote, an ampersand or an angle
    // bracket would break the file, so it is escaped (the reader gives the text back).
    return KDSPModuleComponent::KsaveXMLAttribute (stream, b, c)
        && kwriteAttribute (stream, KDSPModuleXml::SLOT, juce::String (slot))
        && kwriteAttribute (stream, KDSPModuleXml::POINTS_PER_CARD, juce::String (pointsPerCard))
        && kwriteAttribute (stream, KDSPModuleXml::NAME_OVERRIDE, KUtility::KescapeXMLText (nameOverride))
        && kwriteAttribute (stream, KDSPModuleXml::TYPE_ORDER, juce::String (typeOrder));
}

bool KDSPPhysicalIOCardComponent::KisRemovable() { return false; }
bool KDSPPhysicalIOCardComponent::KisCopyable() { return false; }

bool KDSPPhysicalIOCardComponent::KlabelApplied (bool, KComponent* sender, KComponent*, const juce::String& label)
{
    auto* point = dynamic_cast<KIO*> (sender);
    const int index = point != nullptr ? KModulePointLabels::KfindPointIndex (*this, *point) : -1;
    // A sender that is no point, or no point of this card, stands for no connector. That is not an
    // error, so the answer is still true.
    if (index < 0)
        return true;

    // The device numbers its connectors of one kind across the cards of that kind, in type
    // order, each card with its points per card.
    const auto& info = point->KgetPointInfo();
    // KfindPointIndex gives a place within one side of the card, so the loop has to walk the same
    // side, outputs or inputs, as the point itself.
    const bool output = info.behaviour == K_IO_OUTPUT;
    int before = 0;
    // Counts just the earlier points of the same type and behaviour, so points of another type in
    // between do not shift the connector number.
    for (int i = 0; i < index; ++i)
    {
        const auto* other = output ? KgetOutputPoint (i) : KgetInputPoint (i);
        if (other != nullptr && other->KgetPointInfo().pointType == info.pointType && other->KgetBehaviour() == info.behaviour)
            ++before;
    }

    // The behaviour is turned round because a card's input point is fed by the DSP and leaves the
    // device as an output. Example: type order 2, 4 points per card and 2 matching points before
    // this one give connector 2 * 4 + 2 = 10, counted from 0.
    KModulePointLabels::KrelabelDeviceConnector (*this, pointKind, info.behaviour == K_IO_INPUT ? K_IO_OUTPUT : K_IO_INPUT,
                                                 typeOrder * pointsPerCard + before, point, label);
    return true;
}

// Slots count from 1, so slot 1 starts at channel 0 and slot 3 with 4 points per card at channel
// 8. The result has a meaning only once the card is in a slot.
int KDSPPhysicalIOCardComponent::KgetCardChannelOffset()
{
    return (slot - 1) * pointsPerCard;
}

void KDSPPhysicalIOCardComponent::KsetCardSlotAndPoints (int newSlot, int newPointsPerCard)
{
    // Stored before anything else, because kgetPlacedName below may put the slot into the name.
    slot = newSlot;

    // Points are rebuilt only on a changed count, so moving a card to another slot with the same
    // count keeps its present points.
    if (newPointsPerCard != pointsPerCard)
    {
        pointsPerCard = newPointsPerCard;
        // NUM_IN has to be set before the rebuild: the trigger card's override reads it right
        // afterwards to find which triggers have lost their channel.
        KsetNumInputs (newPointsPerCard);
        KreConstructIOPointsFromDefinition();
    }

    // Replaces the present name for kinds that override kgetPlacedName; the base version hands
    // back the current name, which leaves it as it is.
    KsetName (kgetPlacedName());
}

// Kinds that do not override this, such as the relay, serial, control-voltage and network cards,
// change no component values when placed.
void KDSPPhysicalIOCardComponent::KresetChannelDefaults() {}

// Every card kind below overrides this, so the log line points to a new kind that still lacks its
// own numbering.
juce::uint16 KDSPPhysicalIOCardComponent::KgetIOBufferForPhysicalPoint (int)
{
    KUtility::KwriteLog (K_LOG_ERROR, "KDSPPhysicalIOCardComponent::KgetIOBufferForPhysicalPoint: Not handled by child. Error!");
    return cardNoBuffer;
}

// The bool given to KsetPointLabel picks the side: true for output points, false for input points.
void KDSPPhysicalIOCardComponent::KsetOutputPointLabel (int k, const juce::String& label)
{
    KModulePointLabels::KsetPointLabel (*this, true, k, label);
}

void KDSPPhysicalIOCardComponent::KsetInputPointLabel (int k, const juce::String& label)
{
    KModulePointLabels::KsetPointLabel (*this, false, k, label);
}

juce::uint32 KDSPPhysicalIOCardComponent::KgetSignalSourceFlag() const
{
    return KModulePointLabels::KgetSignalSourceFlag (*this);
}

void KDSPPhysicalIOCardComponent::KsetLinkedComponents (KComponent* hardware, KComponent* system, KComponent* cpu)
{
    linkedHardware = hardware;
    linkedSystem = system;
    linkedCPU = cpu;
}

juce::String KDSPPhysicalIOCardComponent::kgetPlacedName() const
{
    return KgetName();
}

// In slot 3 the prefix "USB Card" gives "USB Card S3"; the slot must be stored before this is
// called.
juce::String KDSPPhysicalIOCardComponent::kslotName (const char* prefix) const
{
    return juce::String (prefix) + " S" + juce::String (slot);
}

// The slots before this one are counted at this card's own width. Example: base 100, slot 3, 8
// points per card and k = 5 give 100 + 16 + 5 = 121.
juce::uint16 KDSPPhysicalIOCardComponent::kbufferFromSlotChannels (int k) const noexcept
{
    // Buffer numbers are 16-bit: the sum wraps as the device's arithmetic does.
    return (juce::uint16) (bufferBase + (slot - 1) * pointsPerCard + k);
}

// Each slot owns four buffers, so k from 0 to 3 stays inside the card's block. Example: base 100,
// slot 3 and k = 1 give 100 + 12 - 4 + 1 = 109.
juce::uint16 KDSPPhysicalIOCardComponent::kbufferFromSlotBlock (int k) const noexcept
{
    return (juce::uint16) (bufferBase + slot * cardBuffersPerSlot - cardBuffersPerSlot + k);
}

void KDSPPhysicalIOCardComponent::kresetSlotChannels (KCompilableComponent* component)
{
    // A card not yet in a slot has no channels of its own: numbered from slot 0 they would
    // fall on other cards' channels or wrap into the module-wide ones.
    if (component == nullptr || slot < 1)
        return;

    // The start comes from points per card and the length from NUM_IN. Slot 2 with 8 of each
    // resets channels 8 to 15 and leaves the neighbouring slots alone.
    const int first = (slot - 1) * pointsPerCard;
    for (int channel = first; channel < first + KgetNumInputs(); ++channel)
        component->KresetToDefaultValues (channel);
}

// Tests the plain links, not the casts to KCompilableComponent, so a box that holds no values
// counts as present here although kgetLinkedSystem or kgetLinkedCPU returns null for it.
bool KDSPPhysicalIOCardComponent::KhasPreampParts() const
{
    return linkedHardware != nullptr && linkedSystem != nullptr && linkedCPU != nullptr;
}

// Destroyed components are skipped and the rest move up, so an index does not tell which component
// it is: without a system component, the CPU is at index 1.
juce::Array<KComponent*> KDSPPhysicalIOCardComponent::KgetLinkedComponents() const
{
    juce::Array<KComponent*> linked;
    for (auto* component : { linkedHardware.get(), linkedSystem.get(), linkedCPU.get() })
        if (component != nullptr)
            linked.add (component);
    return linked;
}

// Null has two meanings, here and in the two getters below: the component is gone or was never
// linked, or it is one that holds no channel values. The reset helpers treat both as nothing to
// do.
KCompilableComponent* KDSPPhysicalIOCardComponent::kgetLinkedHardware() const
{
    return dynamic_cast<KCompilableComponent*> (linkedHardware.get());
}

KCompilableComponent* KDSPPhysicalIOCardComponent::kgetLinkedSystem() const
{
    return dynamic_cast<KCompilableComponent*> (linkedSystem.get());
}

KCompilableComponent* KDSPPhysicalIOCardComponent::kgetLinkedCPU() const
{
    return dynamic_cast<KCompilableComponent*> (linkedCPU.get());
}

//==============================================================================
KDSPAudioPhysicalIOCardComponent::KDSPAudioPhysicalIOCardComponent() : KDSPPhysicalIOCardComponent (K_IO_SYSTEM_AUDIO) {}

void KDSPAudioPhysicalIOCardComponent::KobjectInitialize()
{
    KDSPPhysicalIOCardComponent::KobjectInitialize();
    // Kept from the object ID, as the input flag is; the placed name and the DXF fill both depend
    // on it.
    audioCardKind = cardAudioKindOf (KgetObjectID());
}

void KDSPAudioPhysicalIOCardComponent::KobjectClone (KBaseObject* clone, bool deep)
{
    KDSPPhysicalIOCardComponent::KobjectClone (clone, deep);

    // No log line here for a wrong class, since the base call has already written one if the clone
    // is no card at all.
    if (auto* target = dynamic_cast<KDSPAudioPhysicalIOCardComponent*> (clone))
        target->audioCardKind = audioCardKind;
}

void KDSPAudioPhysicalIOCardComponent::KresetChannelDefaults()
{
    if (KisInputCard())
        return;

    kresetSlotChannels (kgetLinkedHardware());
    // If the system component is a plain box, the getter returns null and kresetSlotChannels skips
    // it, while the hardware reset above still counts.
    kresetSlotChannels (kgetLinkedSystem());
}

juce::uint16 KDSPAudioPhysicalIOCardComponent::KgetIOBufferForPhysicalPoint (int pointIndex)
{
    return kbufferFromSlotChannels (pointIndex);
}

juce::String KDSPAudioPhysicalIOCardComponent::kgetPlacedName() const
{
    // The three named kinds are all that cardAudioKindOf can return, so the default is a fallback
    // for a kind added later without a name.
    switch (audioCardKind)
    {
        case cardAnalog: return kslotName ("Analog Audio Card");
        case cardAESEBU: return kslotName ("AES/EBU Card");
        case cardUSB:    return kslotName ("USB Card");
        default:         return kslotName ("Card");
    }
}

//==============================================================================
KDSPNetworkPhysicalIOCardComponent::KDSPNetworkPhysicalIOCardComponent() : KDSPPhysicalIOCardComponent (K_IO_NETWORK_AUDIO) {}

bool KDSPNetworkPhysicalIOCardComponent::KcheckLabel (bool propagate, KComponent* sender, KComponent* origin, const juce::String& label,
                                                      juce::String& message)
{
    // Only input points, the channels sent out to Dante, get the stricter check. Output points and
    // senders that are no points go straight to the general rule, which a label must pass in
    // either case.
    if (auto* point = dynamic_cast<KIO*> (sender); point != nullptr && point->KgetBehaviour() == K_IO_INPUT)
        if (! KModulePointLabels::KcheckDanteOutputLabel (*this, *point, label, -1, message))
            return false;

    return KDSPPhysicalIOCardComponent::KcheckLabel (propagate, sender, origin, label, message);
}

// The slot is an identifier here, not a position among the card slots. With the base formula, slot
// 31 and 64 points per card would start at channel 1920 instead of 0.
int KDSPNetworkPhysicalIOCardComponent::KgetCardChannelOffset() { return 0; }

juce::uint16 KDSPNetworkPhysicalIOCardComponent::KgetIOBufferForPhysicalPoint (int pointIndex)
{
    // The sum is made in int and cut to 16 bits, so it wraps past 65535: base 65530 and point 10
    // give 4.
    return (juce::uint16) (KgetBufferBase() + pointIndex);
}

juce::String KDSPNetworkPhysicalIOCardComponent::kgetPlacedName() const { return "Dante Card"; }

//==============================================================================
KDSPNetworkLogicPhysicalIOCardComponent::KDSPNetworkLogicPhysicalIOCardComponent() : KDSPPhysicalIOCardComponent (K_IO_NETWORK_LOGIC) {}

// Zero for the same reason as on the Dante card: the built-in slot number says nothing about how
// many channels come before.
int KDSPNetworkLogicPhysicalIOCardComponent::KgetCardChannelOffset() { return 0; }

juce::uint16 KDSPNetworkLogicPhysicalIOCardComponent::KgetIOBufferForPhysicalPoint (int pointIndex)
{
    return (juce::uint16) (KgetBufferBase() + pointIndex);
}

juce::String KDSPNetworkLogicPhysicalIOCardComponent::kgetPlacedName() const { return "Network Logic"; }

//==============================================================================
KDSPNetworkControlPhysicalIOCardComponent::KDSPNetworkControlPhysicalIOCardComponent()
    : KDSPPhysicalIOCardComponent (K_IO_NETWORK_CONTROL)
{
}

// The built-in slot number must not enter the channel count here either, so numbering starts at 0.
int KDSPNetworkControlPhysicalIOCardComponent::KgetCardChannelOffset() { return 0; }

juce::uint16 KDSPNetworkControlPhysicalIOCardComponent::KgetIOBufferForPhysicalPoint (int pointIndex)
{
    return (juce::uint16) (KgetBufferBase() + pointIndex);
}

juce::String KDSPNetworkControlPhysicalIOCardComponent::kgetPlacedName() const { return "Network Voltage"; }

//==============================================================================
KDSPLogicPhysicalIOCardComponent::KDSPLogicPhysicalIOCardComponent() : KDSPPhysicalIOCardComponent (K_IO_SYSTEM_LOGIC) {}

void KDSPLogicPhysicalIOCardComponent::KresetChannelDefaults()
{
    if (! KisInputCard())
        kresetSlotChannels (kgetLinkedHardware());
}

juce::uint16 KDSPLogicPhysicalIOCardComponent::KgetIOBufferForPhysicalPoint (int pointIndex)
{
    return kbufferFromSlotChannels (pointIndex);
}

juce::String KDSPLogicPhysicalIOCardComponent::kgetPlacedName() const { return kslotName ("GPIO Card"); }

//==============================================================================
KDSPRelayPhysicalOutputCardComponent::KDSPRelayPhysicalOutputCardComponent() : KDSPPhysicalIOCardComponent (K_IO_SYSTEM_LOGIC) {}

// Buffers step by four per slot, while KgetCardChannelOffset, not overridden for relays, steps by
// points per card. One cannot be derived from the other.
juce::uint16 KDSPRelayPhysicalOutputCardComponent::KgetIOBufferForPhysicalPoint (int pointIndex)
{
    return kbufferFromSlotBlock (pointIndex);
}

juce::String KDSPRelayPhysicalOutputCardComponent::kgetPlacedName() const { return kslotName ("Relay Card"); }

//==============================================================================
KDSPSerialPhysicalIOCardComponent::KDSPSerialPhysicalIOCardComponent() : KDSPPhysicalIOCardComponent (K_IO_NETWORK_CONTROL) {}

// One channel per slot whatever the points per card: slot 4 is channel 3. Its buffers still step
// by four, so its point 0 has buffer base + 12.
int KDSPSerialPhysicalIOCardComponent::KgetCardChannelOffset()
{
    return KgetSlot() - 1;
}

juce::uint16 KDSPSerialPhysicalIOCardComponent::KgetIOBufferForPhysicalPoint (int pointIndex)
{
    return kbufferFromSlotBlock (pointIndex);
}

juce::String KDSPSerialPhysicalIOCardComponent::kgetPlacedName() const { return "Serial"; }

//==============================================================================
KDSPControlPhysicalIOCardComponent::KDSPControlPhysicalIOCardComponent() : KDSPPhysicalIOCardComponent (K_IO_SYSTEM_CONTROL) {}

// Shares the slot-channel formula with the audio and GPIO cards, so its buffers follow from slot
// and points per card.
juce::uint16 KDSPControlPhysicalIOCardComponent::KgetIOBufferForPhysicalPoint (int pointIndex)
{
    return kbufferFromSlotChannels (pointIndex);
}

juce::String KDSPControlPhysicalIOCardComponent::kgetPlacedName() const { return kslotName ("GPIO Voltage Card"); }

//==============================================================================
KDSPTriggerActionIOCardComponent::KDSPTriggerActionIOCardComponent() : KDSPPhysicalIOCardComponent (K_IO_SYSTEM_LOGIC) {}

// The base check is left out on purpose of the result: even blank or repeated labels pass, and the
// message stays untouched.
bool KDSPTriggerActionIOCardComponent::KcheckLabel (bool, KComponent*, KComponent*, const juce::String&, juce::String&)
{
    return true;
}

// The base version must not run: this card has the same point kind as the GPIO and relay cards, so
// it would rename a system logic connector that has nothing to do with the triggers.
bool KDSPTriggerActionIOCardComponent::KlabelApplied (bool, KComponent*, KComponent*, const juce::String&)
{
    return true;
}

bool KDSPTriggerActionIOCardComponent::KreConstructIOPointsFromDefinition()
{
    const bool rebuilt = KDSPPhysicalIOCardComponent::KreConstructIOPointsFromDefinition();

    // With 48 channels, triggers 48 to 63 are reset and 0 to 47 keep their values; with 64 nothing
    // happens. The reset does not depend on the rebuild's result. While no CPU component is
    // linked, a rebuild changes no trigger.
    if (! KisInputCard() && kgetLinkedCPU() != nullptr && KgetNumInputs() < cardTriggerCount)
        kresetTriggers (KgetNumInputs());

    return rebuilt;
}

void KDSPTriggerActionIOCardComponent::KresetChannelDefaults()
{
    // Starts at 0 and runs over all 64 triggers, even if the card has fewer channels.
    if (! KisInputCard())
        kresetTriggers (0);
}

int KDSPTriggerActionIOCardComponent::KgetCardChannelOffset() { return 0; }

juce::uint16 KDSPTriggerActionIOCardComponent::KgetIOBufferForPhysicalPoint (int pointIndex)
{
    return (juce::uint16) (KgetBufferBase() + pointIndex);
}

juce::String KDSPTriggerActionIOCardComponent::kgetPlacedName() const { return "Action Trigger Module"; }

// A negative start is raised to 0, and a start of 64 or more resets nothing, as does a missing CPU
// component.
void KDSPTriggerActionIOCardComponent::kresetTriggers (int first)
{
    if (auto* cpu = kgetLinkedCPU())
        for (int channel = std::max (first, 0); channel < cardTriggerCount; ++channel)
            cpu->KresetToDefaultValues (channel);
}

bool KDSPPhysicalIOCardComponent::kexportDXFBox (juce::OutputStream& stream, const juce::Point<int>& origin, int& handleCounter)
{
    // If the box cannot be written, the label is not tried. The same handle counter goes to both
    // writers, so the label carries on from where the box left it.
    if (! kwriteDXFPlainBox (stream, origin, handleCounter, kgetDXFFill()))
        return false;

    int left = kgetDXFLeft (origin);
    // Flag 0 means an output card; input cards and cards without a definition (99) keep the plain
    // left edge. The cast drops the half unit: left 100 becomes 122, not 122.5.
    if (KgetSignalSourceFlag() == 0)
        left = static_cast<int> (left + cardOutputLabelShift);

    // The inset shrinks the text area and also shifts its top, so a box 60 wide and 40 high gets a
    // text area of 45 by 25.
    return KUtility::KwriteDXFMText (stream, handleCounter, kgetDXFLabel(), KgetWidth() - cardLabelInset, KgetHeight() - cardLabelInset,
                                     (float) (KgetFontSize() - cardLabelFontReduction), cardLabelAttachment, cardLabelColour, left,
                                     kgetDXFTop (origin) - cardLabelInset);
}

// The order of the tests matters, as the first match wins. The base class asks for its own derived
// kinds here, so a new kind needs a branch or it gets the fallback fill.
juce::uint32 KDSPPhysicalIOCardComponent::kgetDXFFill() const
{
    // Some fills carry a set top byte; the writers are given them as they are.
    constexpr juce::uint32 triggerSlotFill = 0x00c0c0ff;
    constexpr juce::uint32 analogInputFill = 0xff60a060;
    constexpr juce::uint32 analogOutputFill = 0xff8273ff;
    constexpr juce::uint32 aesEbuFill = 0xff808080;
    constexpr juce::uint32 usbFill = 0xffc0c0c0;
    constexpr juce::uint32 logicInputFill = 0xffe0a050;
    constexpr juce::uint32 logicOutputFill = 0xffd06a3e;
    constexpr juce::uint32 serialFill = 0xffe4cd05;
    constexpr juce::uint32 networkFill = 0xffc0c0ff;
    constexpr juce::uint32 otherCardFill = 0x006060ff;

    // Has to come first: the trigger card has no class test further down, so outside slot 32 it
    // would end at otherCardFill.
    if (slot == cardActionTriggerSlot)
        return triggerSlotFill;

    if (auto* audio = dynamic_cast<const KDSPAudioPhysicalIOCardComponent*> (this))
    {
        // Only analog cards show their direction in the fill; AES/EBU and USB use one fill for
        // inputs and outputs.
        switch (audio->KgetAudioCardKind())
        {
            case cardAnalog: return inputCard ? analogInputFill : analogOutputFill;
            case cardAESEBU: return aesEbuFill;
            case cardUSB:    return usbFill;
            default:         return analogInputFill;
        }
    }

    if (dynamic_cast<const KDSPLogicPhysicalIOCardComponent*> (this) != nullptr
        || dynamic_cast<const KDSPControlPhysicalIOCardComponent*> (this) != nullptr)
        return inputCard ? logicInputFill : logicOutputFill;

    // Relays share the fill of logic outputs without asking the input flag, as their ID is not in
    // the input list.
    if (dynamic_cast<const KDSPRelayPhysicalOutputCardComponent*> (this) != nullptr)
        return logicOutputFill;

    if (dynamic_cast<const KDSPSerialPhysicalIOCardComponent*> (this) != nullptr)
        return serialFill;

    if (dynamic_cast<const KDSPNetworkPhysicalIOCardComponent*> (this) != nullptr
        || dynamic_cast<const KDSPNetworkLogicPhysicalIOCardComponent*> (this) != nullptr
        || dynamic_cast<const KDSPNetworkControlPhysicalIOCardComponent*> (this) != nullptr
        || dynamic_cast<const KDSPCompilableComponent*> (this) != nullptr)
        return networkFill;

    return otherCardFill;
}

// The slot alone picks the label, not the card's class or name. A slot other than the four
// built-in ones gives its number, so slot 7 reads "S7".
juce::String KDSPPhysicalIOCardComponent::kgetDXFLabel() const
{
    switch (slot)
    {
        case cardDanteSlot:          return "Dante";
        case cardActionTriggerSlot:  return "Action Trigger";
        case cardNetworkLogicSlot:   return "Netowrk Logic";
        case cardNetworkVoltageSlot: return "Netowrk Voltage";
        default:                     return "S" + juce::String (slot);
    }
}
