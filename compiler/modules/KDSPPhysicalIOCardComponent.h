#pragma once

#include "compiler/modules/KDSPModuleComponent.h"
#include "model/io/KPhysicalIOBufferSource.h"

/** An IO card of a `Pembra` processor in its DSP schematic: the card module in its numbered
    slot, whose physical points stand for the card's channels (an input card has outputs, an
    output card inputs). Card modules are not compiled: they hand the fixed IO buffers of their
    channels to the IO modules linked to them, put the channel parameters of the schematic's
    system components back to their defaults when they are placed, keep slot and channel count
    in the project file and pass changed channel labels on to the device's own connectors.

    The schematic container places, replaces and removes card modules (KsetCardSlotAndPoints,
    KresetChannelDefaults), links them to its system components after loading and sets their
    buffer base before each compile; the user can neither delete nor copy them. The kinds
    below differ in their point kind, their name, the numbering of their buffers and what
    they reset.

    The linked system components are not owned and are held weakly. Made by the object
    factory; message thread only. */
class KDSPPhysicalIOCardComponent : public KDSPModuleComponent,
                                    public KPhysicalIOBufferSource
{
public:
    ~KDSPPhysicalIOCardComponent() override;

    // --- root object and component operations ---

    /** The module initialisation, then the input-card flag from the object ID. */
    void KobjectInitialize() override;

    /** The module clone, then point kind, slot, buffer base, type order, points per card, name
        override and input flag; the clone is linked to no system component. A clone of
        another class: a log line and only the module part. */
    void KobjectClone (KBaseObject* clone, bool deep) override;

    /** The module attributes, then Slot, PointsPerCard, TypeOrder (0 when missing) and
        NameOverride (empty when missing). */
    bool KloadXMLAttribute (const juce::XmlElement& element) override;

    /** The module attributes, then Slot, PointsPerCard, NameOverride (escaped) and TypeOrder. */
    bool KsaveXMLAttribute (juce::OutputStream& stream, int b, int c) override;

    /** False: a card stays in its slot. */
    bool KisRemovable() override;
    bool KisCopyable() override;

    /** A relabelled channel renames the device connector it stands for: the connector of the
        card's point kind and the opposite behaviour, numbered by the card's type order and
        the channel's place among the card's points of its type and behaviour. True. */
    bool KlabelApplied (bool propagate, KComponent* sender, KComponent* origin, const juce::String& label) override;

    /** (slot - 1) x points per card: the card's first channel among the processor's. */
    int KgetCardChannelOffset() override;

    // --- the card's own virtual operations ---

    /** Places the card: stores the slot; a new channel count becomes points per card and
        NUM_IN and rebuilds the points (an unchanged one keeps them); then the card's name. */
    virtual void KsetCardSlotAndPoints (int newSlot, int newPointsPerCard);

    /** Puts the parameters of the card's channels in the linked system components back to
        their defaults; nothing here and for input cards. */
    virtual void KresetChannelDefaults();

    /** The IO buffer of channel k; the kinds number them, this base logs and answers 65535. */
    juce::uint16 KgetIOBufferForPhysicalPoint (int pointIndex) override;

    // --- non-virtual ---

    /** The device connector's label for channel k of the card: output point k (an input card)
        or input point k (an output card) takes it and the card posts its change message.
        Nothing outside the points; nothing is sent to the device. */
    void KsetOutputPointLabel (int k, const juce::String& label);
    void KsetInputPointLabel (int k, const juce::String& label);

    /** 1 for a card whose definition is a signal source (an input card), 0 for an output
        card, 99 without a DSP module definition. */
    juce::uint32 KgetSignalSourceFlag() const;

    /** Whether the object ID is that of an input card. */
    static bool KisInputCardType (int objectID) noexcept;

    /** The schematic's hardware, system and CPU components, whose channel parameters the card
        resets and its panel shows; not owned, forgotten when they are destroyed. A component
        that holds no values (a processor's plain system or CPU box) is linked all the same. */
    void KsetLinkedComponents (KComponent* hardware, KComponent* system, KComponent* cpu);

    /** Whether the card is still linked to all three of those components, which the
        microphone-preamp panel of the card edits together. */
    bool KhasPreampParts() const;

    /** The linked components that still exist, in the order hardware, system, CPU. */
    juce::Array<KComponent*> KgetLinkedComponents() const;

    int KgetPointKind() const noexcept { return pointKind; }
    int KgetSlot() const noexcept { return slot; }
    int KgetPointsPerCard() const noexcept { return pointsPerCard; }
    int KgetTypeOrder() const noexcept { return typeOrder; }
    void KsetTypeOrder (int order) noexcept { typeOrder = order; }
    juce::uint16 KgetBufferBase() const noexcept { return bufferBase; }
    void KsetBufferBase (juce::uint16 base) noexcept { bufferBase = base; }
    const juce::String& KgetNameOverride() const noexcept { return nameOverride; }
    bool KisInputCard() const noexcept { return inputCard; }

protected:
    /** A card whose physical side has that point kind. */
    explicit KDSPPhysicalIOCardComponent (int pointKind);

    /** A plain box filled by the card's slot and kind, then the slot label in white. */
    bool kexportDXFBox (juce::OutputStream& stream, const juce::Point<int>& origin, int& handleCounter) override;

    /** The card's name once placed in its slot; here the name it has. */
    virtual juce::String kgetPlacedName() const;

    /** "<prefix> S<slot>": the name of a card that names its slot. */
    juce::String kslotName (const char* prefix) const;

    /** Channel k numbered from the card's first channel among the processor's, or within the
        slot's block of four buffers. */
    juce::uint16 kbufferFromSlotChannels (int k) const noexcept;
    juce::uint16 kbufferFromSlotBlock (int k) const noexcept;

    /** Resets the card's channels in the slot ((slot - 1) x points per card on, NUM_IN of
        them) of the component; nothing when it is null. */
    void kresetSlotChannels (KCompilableComponent* component);

    KCompilableComponent* kgetLinkedHardware() const;
    KCompilableComponent* kgetLinkedSystem() const;
    KCompilableComponent* kgetLinkedCPU() const;

private:
    juce::uint32 kgetDXFFill() const;
    juce::String kgetDXFLabel() const;

    int pointKind;
    int slot = 0;
    juce::uint16 bufferBase = 0;
    int typeOrder = 0;
    int pointsPerCard = 0;
    juce::String nameOverride;
    bool inputCard = false;
    juce::WeakReference<KComponent> linkedHardware;
    juce::WeakReference<KComponent> linkedSystem;
    juce::WeakReference<KComponent> linkedCPU;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDSPPhysicalIOCardComponent)
};

/** Analog, AES/EBU and USB audio cards (65512-65515, 65526, 65527; point kind 4). */
class KDSPAudioPhysicalIOCardComponent : public KDSPPhysicalIOCardComponent
{
public:
    KDSPAudioPhysicalIOCardComponent();

    /** The card initialisation, then the audio card kind from the object ID. */
    void KobjectInitialize() override;

    /** The card clone, then the audio card kind. */
    void KobjectClone (KBaseObject* clone, bool deep) override;

    /** An output card resets its channels on the hardware and then the system component. */
    void KresetChannelDefaults() override;

    /** Numbered from the card's first channel. */
    juce::uint16 KgetIOBufferForPhysicalPoint (int pointIndex) override;

    /** 0 analog, 1 AES/EBU, 2 USB. */
    int KgetAudioCardKind() const noexcept { return audioCardKind; }

protected:
    juce::String kgetPlacedName() const override;

private:
    int audioCardKind = 0;
};

/** Dante cards (65524, 65525; point kind 2): channels numbered from the buffer base. */
class KDSPNetworkPhysicalIOCardComponent : public KDSPPhysicalIOCardComponent
{
public:
    KDSPNetworkPhysicalIOCardComponent();

    /** A Dante output channel (an input point) needs a label of its own, not blank and not
        shown by another channel of the card; then the general rule. */
    bool KcheckLabel (bool propagate, KComponent* sender, KComponent* origin, const juce::String& label, juce::String& message) override;

    int KgetCardChannelOffset() override;
    juce::uint16 KgetIOBufferForPhysicalPoint (int pointIndex) override;

protected:
    juce::String kgetPlacedName() const override;
};

/** Network logic cards (65510, 65511; point kind 3). */
class KDSPNetworkLogicPhysicalIOCardComponent : public KDSPPhysicalIOCardComponent
{
public:
    KDSPNetworkLogicPhysicalIOCardComponent();

    int KgetCardChannelOffset() override;
    juce::uint16 KgetIOBufferForPhysicalPoint (int pointIndex) override;

protected:
    juce::String kgetPlacedName() const override;
};

/** Network control cards (65508, 65509; point kind 7). */
class KDSPNetworkControlPhysicalIOCardComponent : public KDSPPhysicalIOCardComponent
{
public:
    KDSPNetworkControlPhysicalIOCardComponent();

    int KgetCardChannelOffset() override;
    juce::uint16 KgetIOBufferForPhysicalPoint (int pointIndex) override;

protected:
    juce::String kgetPlacedName() const override;
};

/** Logic (GPIO) cards (65522, 65523; point kind 5). */
class KDSPLogicPhysicalIOCardComponent : public KDSPPhysicalIOCardComponent
{
public:
    KDSPLogicPhysicalIOCardComponent();

    /** An output card resets its channels on the hardware component. */
    void KresetChannelDefaults() override;

    juce::uint16 KgetIOBufferForPhysicalPoint (int pointIndex) override;

protected:
    juce::String kgetPlacedName() const override;
};

/** Relay output cards (65505; point kind 5): four buffers per slot. */
class KDSPRelayPhysicalOutputCardComponent : public KDSPPhysicalIOCardComponent
{
public:
    KDSPRelayPhysicalOutputCardComponent();

    juce::uint16 KgetIOBufferForPhysicalPoint (int pointIndex) override;

protected:
    juce::String kgetPlacedName() const override;
};

/** Serial cards (65506, 65507; point kind 7): four buffers per slot, one channel per slot. */
class KDSPSerialPhysicalIOCardComponent : public KDSPPhysicalIOCardComponent
{
public:
    KDSPSerialPhysicalIOCardComponent();

    int KgetCardChannelOffset() override;
    juce::uint16 KgetIOBufferForPhysicalPoint (int pointIndex) override;

protected:
    juce::String kgetPlacedName() const override;
};

/** Control-voltage input cards (65521; point kind 8). */
class KDSPControlPhysicalIOCardComponent : public KDSPPhysicalIOCardComponent
{
public:
    KDSPControlPhysicalIOCardComponent();

    juce::uint16 KgetIOBufferForPhysicalPoint (int pointIndex) override;

protected:
    juce::String kgetPlacedName() const override;
};

/** The logic trigger output card (65520; point kind 5): the 64 action triggers of the CPU
    component, numbered from the buffer base. Its labels are its own: it accepts any label
    and tells the device nothing. */
class KDSPTriggerActionIOCardComponent : public KDSPPhysicalIOCardComponent
{
public:
    KDSPTriggerActionIOCardComponent();

    bool KcheckLabel (bool propagate, KComponent* sender, KComponent* origin, const juce::String& label, juce::String& message) override;
    bool KlabelApplied (bool propagate, KComponent* sender, KComponent* origin, const juce::String& label) override;

    /** The rebuild; then an output card with fewer than 64 channels puts the CPU component's
        triggers from its channel count up to 63 back to their defaults, as they no longer
        have a channel. */
    bool KreConstructIOPointsFromDefinition() override;

    /** An output card resets all 64 triggers of the CPU component. */
    void KresetChannelDefaults() override;

    int KgetCardChannelOffset() override;
    juce::uint16 KgetIOBufferForPhysicalPoint (int pointIndex) override;

protected:
    juce::String kgetPlacedName() const override;

private:
    void kresetTriggers (int first);
};
