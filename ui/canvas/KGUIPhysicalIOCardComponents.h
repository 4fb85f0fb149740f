#pragma once

#include "ui/canvas/KGUIIO.h"
#include "ui/canvas/KGUIModuleComponents.h"

/** The view of a processor's hardware IO card on its DSP schematic: a DSP module view
    coloured by the card's kind, with the card's name (or slot) in large white letters and a
    tooltip naming what the card is for. Neither copyable nor deletable from its menu. A model
    that is no physical IO card gets neither name nor tooltip. Message thread only. */
class KGUIDSPPhysicalIOCardComponent : public KGUIDSPModuleComponent
{
public:
    explicit KGUIDSPPhysicalIOCardComponent (KComponent* model);

    void KobjectInitialize() override;
    bool KisDeletable() override { return false; }
    bool KisCopyable() override { return false; }

    void paint (juce::Graphics& g) override;
    void resized() override;

    const juce::Label& KgetNameLabel() const noexcept { return nameLabel; }
    /** The fill the card gets for its model's kind. */
    juce::Colour KgetCardColour() const;

private:
    juce::Label nameLabel;

    JUCE_DECLARE_NON_COPYABLE (KGUIDSPPhysicalIOCardComponent)
};

/** A channel of a hardware card: a small box with the kind's letters that carries at most
    one link, in either direction, and never links straight to another card's channel. */
class KGUIDSPPhysicalIO : public KGUIIO,
                          public juce::SettableTooltipClient
{
public:
    KGUIDSPPhysicalIO (KComponent* model, const juce::String& tooltip, const juce::String& letters);

    bool KisLinkableWith (const KPointIdentity& other) override;
    bool KisDifferentComponent (KBaseObject* a, KBaseObject* b) override;
    void paint (juce::Graphics& g) override;

    /** The colour the point is drawn in for its state. */
    juce::Colour KgetStateColour() const;

private:
    juce::String letters;
};

class KGUIDSPPhysicalAudioIO : public KGUIDSPPhysicalIO
{
public:
    explicit KGUIDSPPhysicalAudioIO (KComponent* model);
};

class KGUIDSPPhysicalLogicIO : public KGUIDSPPhysicalIO
{
public:
    explicit KGUIDSPPhysicalLogicIO (KComponent* model);
};

class KGUIDSPPhysicalControlIO : public KGUIDSPPhysicalIO
{
public:
    explicit KGUIDSPPhysicalControlIO (KComponent* model);
};
