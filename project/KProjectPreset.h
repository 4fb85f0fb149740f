#pragma once

#include "model/KComponent.h"

/** One named project preset: number n recalls preset slot n of every DSP module of the
    project, with the no-mute flag that the devices' preset images carry. Numbers 0 to 199
    are ordinary presets; 200 is the fixed "Last Power Off Value" entry and 1000 means none.

    Owned by the preset container. Its element PROJECT_PRESET carries ID, NAME and NOMUTE
    only when the number is not 200. Message thread. */
class KProjectPreset : public KComponent
{
public:
    /** The number meaning "no preset", also the number of a new preset. */
    static constexpr juce::uint16 kNoPreset = 1000;

    /** The fixed "Last Power Off Value" entry, written without its own attributes. */
    static constexpr juce::uint16 kLastPowerOffPreset = 200;

    KProjectPreset();
    ~KProjectPreset() override;

    /** Empty name, number 1000, no-mute on; then the component's initialisation. */
    void KobjectInitialize() override;

    /** The component's clone, then name, number and no-mute flag (a clone that is no
        KProjectPreset: a log line, nothing more copied). */
    void KobjectClone (KBaseObject* clone, bool flag) override;

    bool KloadXML (const juce::XmlElement& element) override;

    /** The component's attributes (their failure fails the read), then NAME (empty when
        missing), ID (200 when missing, low 16 bits of the number) and NOMUTE (true only for
        "TRUE", so a missing one reads false). */
    bool KloadXMLAttribute (const juce::XmlElement& element) override;

    /** The whole PROJECT_PRESET element; false at the first failed write. */
    bool KsaveXML (juce::OutputStream& stream, int a, int b, int c) override;

    /** The component's attributes, then ID, NAME (escaped) and NOMUTE unless the number is
        200. */
    bool KsaveXMLAttribute (juce::OutputStream& stream, int b, int c) override;

    const juce::String& KgetPresetNameText() const noexcept { return name; }
    juce::uint16 KgetPresetNumber() const noexcept { return presetNumber; }
    bool KgetPresetNoMute() const noexcept { return noMute; }

    /** Store the value only: the container keeps its lists in step and tells its listeners. */
    void KsetPresetNameText (const juce::String& newName) { name = newName; }
    void KsetPresetNumber (juce::uint16 number) noexcept { presetNumber = number; }
    void KsetPresetNoMute (bool flag) noexcept { noMute = flag; }

private:
    juce::String name;
    juce::uint16 presetNumber = kNoPreset;
    bool noMute = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KProjectPreset)
};
