#pragma once

#include "compiler/modules/KDSPCompilableComponent.h"

/** An input or output module of a processor's DSP schematic: it carries the signals between
    the processor's physical channels and the rest of the schematic, and its module record
    pairs each signal with its channel. The `Pembra` modules have a physical point per channel
    on the card side and a local point on the DSP side; the `Calvoria` ones only the local
    points, standing for the device's own connectors.

    The schematic container tells each module how many of the device's physical inputs or
    outputs are in use (not saved): a signal-source module takes the outputs count, any other
    the inputs count. The drawing marks the channels in use. The user can neither delete nor
    copy an IO module. Made by the object factory with its point kind; message thread only. */
class KDSPIOModuleComponent : public KDSPCompilableComponent
{
public:
    /** Colour of the labels of the channels in use in a drawing (ARGB), and of the band that
        marks them (0xRRGGBB). */
    static constexpr juce::uint32 kActiveLabelColour = 0xff00ee33;
    static constexpr juce::uint32 kActiveBandColour = 0x6f6f6f;

    ~KDSPIOModuleComponent() override;

    // --- root object and component operations ---

    /** No channel in use; then the compilable initialisation. */
    void KobjectInitialize() override;

    /** The compilable clone, then both counts in use. A clone of another class: a log line
        and only the compilable part. */
    void KobjectClone (KBaseObject* clone, bool deep) override;

    /** The compilable properties; a `Calvoria` module (DSP_TYPE 0) withdraws its input and
        output counts (10, 11), which follow the device. */
    bool KgetPropertyData (KObjectPropertyList& list, bool allowed1, bool allowed2) override;

    /** With channels in use, the caption "Active Physical IO" at the top and a grey band over
        the rows of the channels in use; the labels of those channels are drawn in the active
        colour, the others in the points' plain colour. */
    bool KexportDXFColoured (juce::OutputStream& stream, juce::Point<int>& origin, const juce::Point<int>& size,
                             int& handleCounter, juce::uint32 colour) override;

    /** False: the device's connectors stay in the schematic. */
    bool KisRemovable() override;
    bool KisCopyable() override;

    /** On a network (Dante) module, the label of a Dante output channel (an input point) must
        not be blank nor shown by another audio input; then the general rule. */
    bool KcheckLabel (bool propagate, KComponent* sender, KComponent* origin, const juce::String& label, juce::String& message) override;

    /** A relabelled point of a module without physical points renames the device connector
        it stands for: of the module's point kind, the opposite behaviour and the point's
        number. A `Pembra` module leaves that to its cards. True. */
    bool KlabelApplied (bool propagate, KComponent* sender, KComponent* origin, const juce::String& label) override;

    int KgetNumOfActivePhysicalInputs() override;
    int KgetNumOfActivePhysicalOutputs() override;

    // --- non-virtual ---

    /** Store the count and post the module's change message. */
    void KsetNumOfActivePhysicalOutputs (int count);
    void KsetNumOfActivePhysicalInputs (int count);

    void KgetNumOfActivePhysicalIO (int& inputs, int& outputs) const noexcept;
    int KgetPointKind() const noexcept { return pointKind; }

    /** The device connector's label for point k: output point k or input point k takes it
        and the module posts its change message. Nothing outside the points; nothing is sent
        to the device. */
    void KsetOutputPointLabel (int k, const juce::String& label);
    void KsetInputPointLabel (int k, const juce::String& label);

    /** 1 for a signal-source module, 0 for another, 99 without a DSP module definition. */
    juce::uint32 KgetSignalSourceFlag() const;

protected:
    explicit KDSPIOModuleComponent (int pointKind);

private:
    bool khasPhysicalPoints() const;
    void kcolourActiveLabels();

    const int pointKind;
    int activeInputs = 0;
    int activeOutputs = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDSPIOModuleComponent)
};

/** Audio input and output modules of both families (3, 4, 116, 117; point kind 4). */
class KDSPAudioIOModuleComponent : public KDSPIOModuleComponent
{
public:
    KDSPAudioIOModuleComponent();
};

/** Network (Dante) input and output modules (63, 64; point kind 2). */
class KDSPNetworkIOModuleComponent : public KDSPIOModuleComponent
{
public:
    KDSPNetworkIOModuleComponent();
};

/** Logic input and output modules and the `Pembra` action trigger (73, 74, 118, 119, 121;
    point kind 5). */
class KDSPLogicIOModuleComponent : public KDSPIOModuleComponent
{
public:
    KDSPLogicIOModuleComponent();
};

/** `Pembra` control input and output modules (122, 123; point kind 8). */
class KDSPControlIOModuleComponent : public KDSPIOModuleComponent
{
public:
    KDSPControlIOModuleComponent();
};
