#pragma once

#include "pages/KControlBaseComponent.h"
#include "project/KProjectPresetContainerListener.h"

/** The button that stands for one project preset (PRESET_ID, 1000 none) and shows its name
    (PRESET_NAME), kept up to date by the project's preset container while the button lies in
    a project. Its vendor parameter is shown in the inspector as one device, module, channel
    and aux rather than as a control list. Message thread. */
class KControlPresetButtonComponent : public KControlBaseComponent,
                                      public KProjectPresetContainerListener
{
public:
    KControlPresetButtonComponent() = default;

    /** Leaves the preset container it joined, so that it is never told after its end. */
    ~KControlPresetButtonComponent() override;

    /** No name, ID 1000, the control's defaults, always sending, offline, 80 by 40; then it
        joins the listeners of its project's preset container when it lies in a project. */
    void KobjectInitialize() override;

    /** The control's clone, then name and ID into a preset-button clone; another class: a
        log line. */
    void KobjectClone (KBaseObject* clone, bool flag) override;

    /** The control's attributes, then PRESET_NAME (empty) and the low 16 bits of PRESET_ID
        (1000). */
    bool KloadXMLAttribute (const juce::XmlElement& element) override;

    /** The control's attributes, then PRESET_NAME (escaped) when not empty and PRESET_ID. */
    bool KsaveXMLAttribute (juce::OutputStream& stream, int b, int c) override;

    /** The control's properties without the range properties 23 to 25. */
    bool KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag) override;

    /** The entry with its identity line, the control's common properties, the device list of
        a button addressing every device, the preset ID and name; then its HTML block. False
        when the common part fails or the button has no parameter. */
    bool KgenerateWebFiles (juce::OutputStream* page, juce::OutputStream* script, KWebParameterPageMap& pageMap,
                            int& pageIndex, int& objectCounter) override;

    /** The name of the preset from the container (empty from anything else); the view is told. */
    void KpresetsChanged (KComponent* presetContainer) override;

    const juce::String& KgetPresetName() const noexcept { return presetName; }
    juce::uint16 KgetPresetID() const noexcept { return presetID; }
    void KsetPresetID (juce::uint16 id) noexcept { presetID = id; }
    void KsetPresetName (const juce::String& name) { presetName = name; }

    static constexpr juce::uint16 kNoPreset = 1000;

private:
    juce::String presetName;
    juce::uint16 presetID = kNoPreset;
    juce::WeakReference<KComponent> joinedContainer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KControlPresetButtonComponent)
};

/** The button that updates a preset from the devices; its behaviour lies in its view. */
class KControlPresetUpdateComponent : public KControlBaseComponent
{
public:
    KControlPresetUpdateComponent() = default;

    /** Has no web form: writes nothing on a web page, with a level-2 line. */
    bool KgenerateWebFiles (juce::OutputStream* page, juce::OutputStream* script, KWebParameterPageMap& pageMap,
                            int& pageIndex, int& objectCounter) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KControlPresetUpdateComponent)
};
