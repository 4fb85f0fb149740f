#pragma once

#include "pages/KControlBaseComponent.h"
#include "pages/KItemImage.h"

/** The button control: its style (BUTTON_TYPE), labels, off colour, off image
    (BUTTON_IMG_NAME, its bytes, IMG_SYS) and on image (BUTTON_ON_IMG_NAME, its bytes,
    ON_IMG_SYS), reverse flag, hold and repeat times and definition name, which it reads and
    writes as its own attributes of the control's COMPONENT element, and the registration of
    its images with a device's panel images; its inspector properties and its entry on a web
    control page. The action styles (1, 2, 3, 7, 9) send their action value even when the
    device already holds it. Message thread. */
class KControlButtonComponent : public KControlBaseComponent
{
public:
    KControlButtonComponent();
    ~KControlButtonComponent() override;

    /** Style 1, empty labels, image names and off colour, both system-image flags on, both
        reload flags and reverse off, hold time 50, repeat time 0; then the control's
        initialisation; then always-send on and the online state off. The image bytes and the
        definition name stay. */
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
        6; any other leaves 0). An action style switches always-send on; loading never
        switches it off. */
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

    /** The control's properties, then by style: 88 the style (all), 78 the on label (4, 5, 6,
        10, 11, 13), 79 the off label (all but 7, 8, 12), 80 the on image name (8, 12), 81 the
        off image name (7, 8, 12), 32 invert (all), the action value (1, 2, 3, 7, 9) as the
        choice 27 when the bound definition has value texts, else as the text 26, 82 the off
        colour (5, 6, 10, 11, 13), 176 and 177 the hold and repeat times (11, 12, 13); styles 1
        and 4 withdraw the object colour 7. Read-only unless both flags are set and the
        control is editable. False only when the control's part is. */
    bool KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag) override;

    /** The control's edits first; then the button's. A change of style between action and
        other styles resets the limits and sets the action value (the effective minimum when
        it becomes an action style, -1 when it stops being one) and the always-send flag. The
        hold time is kept at 50 or more. Labels, image names (which then wait for a reload),
        off colour ("DEFAULT" clears it) and invert always count as a change; the others only
        when the stored value changes. True when the button changed, marked modified. */
    bool KsetPropertyData (int propertyNumber, const juce::var& value) override;

    /** The button's web entry on the control's frame: opening, identity line with the
        style's object type and K_<COMP_ID>, the control's common properties, then the image
        names (7, 8, 12), the label line (action: off label and action value; toggle and
        momentary: both labels, off colour and reverse), closing; and the HTML block of its
        kind. Texts are escaped as JavaScript strings. A style outside 1 to 13 writes empty
        object-type quotes, no label line and no HTML. False when the control's part fails,
        with the opening and identity line written and the counter raised. */
    bool KgenerateWebFiles (juce::OutputStream* page, juce::OutputStream* script, KWebParameterPageMap& pageMap,
                            int& pageIndex, int& objectCounter) override;

    /** Reads the picture file of that absolute path into the off (on) image's bytes. A name
        that is empty, relative (never looked for in the working directory) or a folder gives
        "Image File Not Found:" with the name; a file above 2097152 bytes "Image File larger
        than 2M image size limit, size =" with its size; one that cannot be read "Error
        opening image file :" with the name; false, the bytes kept. */
    bool KreadButtonImageData (const juce::String& fileName, juce::String& errorText);
    bool KreadButtonOnImageData (const juce::String& fileName, juce::String& errorText);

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

    /** The styles of the definition names, as a file's element without BUTTON_TYPE takes
        them. */
    void KtakeStyleOfDefinition (const juce::String& definitionName) override;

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
    static bool kreadButtonImage (const juce::String& fileName, juce::MemoryBlock& data, juce::String& errorText);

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
