#pragma once

#include "pages/KControlBaseComponent.h"

/** The wall-controller control: the key of the wall controller it stands for (CONTROLLER_ID),
    its label, the action the key performs (ACTION_TYPE), the texts and options it shows and
    the 384-byte label picture (IMAGE, IMAGE_DATA). Its XML and properties belong to the
    control-page subsystem and are not here yet. Message thread. */
class KControlBrastelControlComponent : public KControlBaseComponent
{
public:
    KControlBrastelControlComponent();
    ~KControlBrastelControlComponent() override;

    /** The control's clone, then every wall-controller field into a clone of this class;
        another class: a log line. */
    void KobjectClone (KBaseObject* clone, bool flag) override;

    /** BRASTEL_LABEL; neither marks the control modified nor tells anybody. */
    void KsetBrastelLabel (const juce::String& text) { label = text; }
    const juce::String& KgetBrastelLabel() const noexcept { return label; }

    /** IMAGE, then the control is marked modified upward. */
    void KsetImageName (const juce::String& name);

    /** OPT_STR emptied, then filled with the text's pieces between commas, a comma inside
        single quotes not splitting; an empty text leaves it empty. */
    void KsetOptionTexts (const juce::String& text);
    const juce::StringArray& KgetOptionTexts() const noexcept { return optionTexts; }

    juce::uint8 KgetControllerID() const noexcept { return controllerID; }
    void KsetControllerID (juce::uint8 id) noexcept { controllerID = id; }
    int KgetActionType() const noexcept { return actionType; }
    bool KisLabelImage() const noexcept { return labelImage; }
    bool KisAdvance() const noexcept { return advance; }
    int KgetSliderTimeout() const noexcept { return sliderTimeout; }

    /** The label picture's bytes and their count. */
    const void* KgetImageData() const noexcept { return imageData.getData(); }
    size_t KgetImageDataSize() const noexcept { return imageData.getSize(); }

    /** The fields the wall-controller view edits in place. */
    bool* KgetReverseAddress() noexcept { return &reverse; }
    int* KgetActionTypeAddress() noexcept { return &actionType; }
    juce::String* KgetToggleOnTextAddress() noexcept { return &toggleOnText; }
    juce::String* KgetToggleOffTextAddress() noexcept { return &toggleOffText; }
    juce::String* KgetImageNameAddress() noexcept { return &imageName; }
    juce::MemoryBlock* KgetImageDataAddress() noexcept { return &imageData; }

    /** Has no web form: writes nothing on a web page, with a level-2 line. */
    bool KgenerateWebFiles (juce::OutputStream* page, juce::OutputStream* script, KWebParameterPageMap& pageMap,
                            int& pageIndex, int& objectCounter) override;

private:
    juce::uint8 controllerID = 0;
    juce::String label;
    bool reverse = false;
    int actionType = 0;
    juce::String toggleOnText;
    juce::String toggleOffText;
    juce::StringArray optionTexts;
    bool advance = false;
    bool labelImage = false;
    juce::String imageName;
    juce::MemoryBlock imageData;
    int sliderTimeout = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KControlBrastelControlComponent)
};
