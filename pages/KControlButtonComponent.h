#pragma once

#include "pages/KControlBaseComponent.h"
#include "pages/KItemImage.h"

/** The button control: its style (BUTTON_TYPE), labels, off colour, off image
    (BUTTON_IMG_NAME, its bytes, IMG_SYS) and on image (BUTTON_ON_IMG_NAME, its bytes,
    ON_IMG_SYS), reverse flag, hold and repeat times and definition name, which it reads and
    writes as its own attributes of the control's COMPONENT element, and the registration of
    its images with a device's panel images. Its properties, web entries and
    the always-send flag of the action styles belong to the control-page subsystem and are not
    here yet. Message thread. */
class KControlButtonComponent : public KControlBaseComponent
{
public:
    KControlButtonComponent();
    ~KControlButtonComponent() override;

    /** Style 1, empty labels, image names and off colour, both system-image flags on, both
        reload flags and reverse off, hold time 50, repeat time 0; then the control's
        initialisation. The image bytes and the definition name stay. */
    void KobjectInitialize() override;

    /** The control's clone, then into a clone that is a button every field but the
        definition name; another class: a log line. */
    void KobjectClone (KBaseObject* clone, bool flag) override;

    /** The control's attributes, then the labels, image names and off colour (empty when
        absent), the image bytes (a block is left as it was when its attribute is absent),
        IMG_SYS, ON_IMG_SYS and REVERSE ("TRUE" exactly), BUTTON_MIN_HOLD_TIME (50 when
        absent), BUTTON_REPEAT_TIME and BUTTON_TYPE (0 when absent) and DEF_NAME. Elements of
        earlier files with neither label carry one label in NAME, taken for both. A button
        without type takes it from its definition name ("ActionButton" 1, "ActionColourButton"
        2, "ActionRoundButton" 3, "ToggleButton" 4, "ToggleColorButton" 5, "ToggleRoundButton"
        6; any other leaves 0). */
    bool KloadXMLAttribute (const juce::XmlElement& element) override;

    /** The control's attributes, then each of the button's under its condition: the labels
        and off colour when not empty; the image names for the styles that show them (off
        image 7, 8, 12; on image 8, 12); an image's bytes, in the framework's memory-block
        text form, when its style shows it, its name is no compiled-in resource and it has
        bytes; IMG_SYS / ON_IMG_SYS under the same styles when set; BUTTON_TYPE when not 0;
        NAME (the on label) with the chain flag; REVERSE when set; the hold time above 50,
        the repeat time above 0; DEF_NAME with the chain flag. Free texts are escaped. False
        at the first failed write. */
    bool KsaveXMLAttribute (juce::OutputStream& stream, int b, int c) override;

    /** The off image, then the on image, each as KItemImage::KaddToPanelImageConfig says;
        always true. */
    bool KsavePanelImages (KCalvoriaPanelImageConfig& config, int& warningFlag, juce::String& warningText);

    const KItemImage& KgetOffImage() const noexcept { return offImage; }
    KItemImage& KgetOffImage() noexcept { return offImage; }
    const KItemImage& KgetOnImage() const noexcept { return onImage; }
    KItemImage& KgetOnImage() noexcept { return onImage; }

    /** The style, 1 to 13 (1 after construction; 0 when a loaded element gave none). */
    juce::int32 KgetButtonType() const noexcept { return buttonType; }
    void KsetButtonType (juce::int32 type) noexcept { buttonType = type; }

    const juce::String& KgetOffLabel() const noexcept { return offLabel; }
    void KsetOffLabel (const juce::String& text) { offLabel = text; }
    const juce::String& KgetOnLabel() const noexcept { return onLabel; }
    void KsetOnLabel (const juce::String& text) { onLabel = text; }

    /** A colour name or code; empty for the default. */
    const juce::String& KgetOffColour() const noexcept { return offColour; }
    void KsetOffColour (const juce::String& text) { offColour = text; }

    bool KisReverse() const noexcept { return reverse; }
    void KsetReverse (bool flag) noexcept { reverse = flag; }

    /** Milliseconds: the shortest time a momentary button stays on (50 after construction),
        and how long a held one stays on before it repeats (0, no repeat). */
    juce::int32 KgetMinimumHoldTime() const noexcept { return minimumHoldTime; }
    void KsetMinimumHoldTime (juce::int32 milliseconds) noexcept { minimumHoldTime = milliseconds; }
    juce::int32 KgetRepeatTime() const noexcept { return repeatTime; }
    void KsetRepeatTime (juce::int32 milliseconds) noexcept { repeatTime = milliseconds; }

    /** The name of the definition the button was made from; not cloned. */
    const juce::String& KgetDefinitionName() const noexcept { return definitionName; }
    void KsetDefinitionName (const juce::String& name) { definitionName = name; }

    /** Loads the off (on) image's bytes by its name: the file of that name in the
        application data folder, else the name as a path when it is absolute (a relative name
        is never looked for in the working directory), else the image compiled into the
        program under the name's resource name. Files above 2097152 bytes are not taken. On
        success the image no longer waits for a load; true. An empty name gives the localised
        "No image name specified. Please retry.", nothing found "Image File Not Found:" with
        the application data folder's path; false, the bytes kept. */
    bool KloadButtonImageFile (juce::String& errorText);
    bool KloadButtonOnImageFile (juce::String& errorText);

    /** Set when an image name changes, so that the image is read again; not saved. */
    bool KisOffImageToReload() const noexcept { return offImageToReload; }
    void KsetOffImageToReload (bool flag) noexcept { offImageToReload = flag; }
    bool KisOnImageToReload() const noexcept { return onImageToReload; }
    void KsetOnImageToReload (bool flag) noexcept { onImageToReload = flag; }

private:
    static bool kloadButtonImage (KItemImage& image, bool& toReload, juce::String& errorText);

    juce::int32 buttonType = 1;
    juce::String offLabel;
    juce::String onLabel;
    KItemImage offImage;
    KItemImage onImage;
    juce::String offColour;
    bool offImageToReload = false;
    bool onImageToReload = false;
    bool reverse = false;
    juce::int32 minimumHoldTime = 50;
    juce::int32 repeatTime = 0;
    juce::String definitionName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KControlButtonComponent)
};
