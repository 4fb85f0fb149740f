#pragma once

#include "pages/KControlBaseComponent.h"

/** The wall-controller control: the key of the wall controller it stands for (CONTROLLER_ID),
    its label, the action the key performs (ACTION_TYPE), the texts and options it shows and
    the 384-byte label picture (IMAGE, IMAGE_DATA). A generic-protocol item shows its own
    option texts for its values. Message thread. */
class KControlBrastelControlComponent : public KControlBaseComponent
{
public:
    KControlBrastelControlComponent();
    ~KControlBrastelControlComponent() override;

    /** The control's clone, then every wall-controller field into a clone of this class;
        another class: a log line. */
    void KobjectClone (KBaseObject* clone, bool flag) override;

    /** Every wall-controller field to its default, then the control's defaults. */
    void KobjectInitialize() override;

    /** The control's attributes, then the item's; an action item (ACTION_TYPE 2) sends its
        value on every press. */
    bool KloadXMLAttribute (const juce::XmlElement& element) override;

    /** The control's attributes, then each item attribute that differs from its default; an
        option holding a comma is written between single quotes so that it reads back as one
        option. */
    bool KsaveXMLAttribute (juce::OutputStream& stream, int b, int c) override;

    /** The control's properties without 95, then the item type (178) and advance mode (183)
        of a bound item and the properties of its action type. */
    bool KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag) override;

    /** The control's, then the label (33, 1 to 10 characters), Invert (32), the action value
        (26, 27), the item type (178; a selection list of at most 64 steps), the ON and OFF
        texts (78, 79), advance mode (183) and the slider time-out (179, 99 the default). */
    bool KsetPropertyData (int propertyNumber, const juce::var& value) override;

    /** For a generic-protocol item the options, else the control's. */
    const juce::StringArray& KgetValueTexts() const override;

    /** For a generic-protocol item the option of the value in range, else the control's. */
    juce::String KgetControlValueText (juce::int32 raw) const override;

    /** For a generic-protocol item with the value within MIN..MAX, the option at
        (value - MIN) / STEP when there is one; else (and for a STEP of 0 or less) the
        control's text. */
    juce::String KgetDSPValueText (juce::int32 raw) const override;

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
    /** LABEL_IMAGE, ADVANCE; neither marks the control modified nor tells anybody. */
    void KsetLabelImage (bool flag) noexcept { labelImage = flag; }
    bool KisAdvance() const noexcept { return advance; }
    void KsetAdvance (bool flag) noexcept { advance = flag; }
    int KgetSliderTimeout() const noexcept { return sliderTimeout; }

    /** The label picture's bytes and their count. */
    const void* KgetImageData() const noexcept { return imageData.getData(); }
    size_t KgetImageDataSize() const noexcept { return imageData.getSize(); }

    /** The fields the wall-controller view edits in place. */
    juce::uint8* KgetReverseAddress() noexcept { return &reverse; }
    int* KgetActionTypeAddress() noexcept { return &actionType; }
    juce::String* KgetToggleOnTextAddress() noexcept { return &toggleOnText; }
    juce::String* KgetToggleOffTextAddress() noexcept { return &toggleOffText; }
    juce::String* KgetImageNameAddress() noexcept { return &imageName; }
    juce::MemoryBlock* KgetImageDataAddress() noexcept { return &imageData; }

    /** Has no web form: writes nothing on a web page, with a level-2 line. */
    bool KgenerateWebFiles (juce::OutputStream* page, juce::OutputStream* script, KWebParameterPageMap& pageMap,
                            int& pageIndex, int& objectCounter) override;

private:
    /** Whether the effective range fits a selection list of at most 64 steps. */
    bool ktakesSelectionList() const;

    juce::uint8 controllerID = 0;
    juce::String label;
    juce::uint8 reverse = 0;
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
