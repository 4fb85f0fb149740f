/*
 * Holds the style, labels, pictures and timing of a button, and moves them between XML, the
 * inspector, the clone and the web page. The type number, 1 to 13 for a known style, decides
 * through small helper functions which fields are shown, saved and written for the web, so a new
 * style must be entered in each helper that applies to it. Picture names and picture bytes are
 * separate: the inspector changes a name and raises a reload flag, and a later call of the
 * matching load method fetches the bytes and clears the flag. The web output builds on the base
 * class, which writes the middle of the script entry that this class opens and closes.
 */
#include "pages/KControlButtonComponent.h"

#include "foundation/KCheckedAttributes.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KMemoryBlockText.h"
#include "foundation/KSystemSettings.h"
#include "foundation/KResources.h"
#include "foundation/KScriptText.h"
#include "foundation/KTextConversions.h"
#include "model/KObjectPropertyList.h"
#include "model/KObjectXmlNames.h"
#include "pages/KPageXmlNames.h"
#include "project/KControlPanelContainer.h"

#include <algorithm>
#include <initializer_list>

namespace
{
    // Default and lower limit at once: the inspector raises a smaller value to it, and saving
    // leaves out a time that does not exceed it.
    constexpr juce::int32 buttonDefaultHoldTime = 50;
    constexpr juce::int32 buttonNoType = 0;

    constexpr int buttonFirstType = 1;
    constexpr int buttonLastType = 13;

    // The action styles carry an action value to send. The remaining styles up to 13 are toggle or
    // momentary buttons, which have an on and an off state instead.
    bool buttonIsAction (juce::int32 type) { return type == 1 || type == 2 || type == 3 || type == 7 || type == 9; }
    // Has to be tested before the type is used as an index into buttonWebForms, since a type read
    // from a file can be any number.
    bool buttonIsStyle (juce::int32 type) { return type >= buttonFirstType && type <= buttonLastType; }
    // Style 7 shows a single picture, so it appears here but not among the styles with an on
    // picture.
    bool buttonShowsOffImage (juce::int32 type) { return type == 7 || type == 8 || type == 12; }
    bool buttonShowsOnImage (juce::int32 type) { return type == 8 || type == 12; }

    /** The type that an element without BUTTON_TYPE takes from its definition name. */
    juce::int32 buttonTypeOfDefinition (const juce::String& name)
    {
        // Names are compared exactly, including the different spellings of colour in rows 2 and 5.
        // Styles 7 to 13 have no row and can only come from an explicit type number.
        static const struct { const char* name; juce::int32 type; } types[] = {
            { "ActionButton", 1 }, { "ActionColourButton", 2 }, { "ActionRoundButton", 3 },
            { "ToggleButton", 4 }, { "ToggleColorButton", 5 }, { "ToggleRoundButton", 6 },
        };

        for (const auto& row : types)
            if (name == row.name)
                return row.type;

        return buttonNoType;
    }

    /** An image's bytes travel in the element only when the name does not already name a
        picture compiled into the program. */
    bool buttonWritesImageBytes (const KItemImage& image)
    {
        return ! KUtility::KhasNamedResource (image.name) && image.data.getSize() > 0;
    }
}

KControlButtonComponent::KControlButtonComponent() = default;
KControlButtonComponent::~KControlButtonComponent() = default;

void KControlButtonComponent::KtakeStyleOfDefinition (const juce::String& definitionName)
{
    // An unknown name leaves the present type in place instead of setting it to 0.
    if (const auto type = buttonTypeOfDefinition (definitionName); type != buttonNoType)
        buttonType = type;
}

void KControlButtonComponent::KobjectInitialize()
{
    buttonType = 1;
    offLabel = {};
    onLabel = {};
    offImage.name = {};
    onImage.name = {};
    offColour = {};
    offImage.systemImage = true;
    onImage.systemImage = true;
    offImageToReload = false;
    onImageToReload = false;
    reverse = false;
    minimumHoldTime = buttonDefaultHoldTime;
    repeatTime = 0;

    KControlBaseComponent::KobjectInitialize();
    // Comes after the base class's defaults so that they cannot overwrite it. Loading relies on
    // this start value, because it only ever switches the flag on.
    KsetAlwaysSend (true);
    kclearOnlineState();
}

void KControlButtonComponent::KobjectClone (KBaseObject* clone, bool flag)
{
    KControlBaseComponent::KobjectClone (clone, flag);

    auto* target = dynamic_cast<KControlButtonComponent*> (clone);
    if (target == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KControlButtonComponent::KobjectClone: Invalid object type!");
        return;
    }

    target->buttonType = buttonType;
    target->offLabel = offLabel;
    target->onLabel = onLabel;
    // The whole picture record is copied, so the clone gets the name, the bytes and the system
    // flag together and needs no reload of its own.
    target->offImage = offImage;
    target->onImage = onImage;
    target->offColour = offColour;
    target->offImageToReload = offImageToReload;
    target->onImageToReload = onImageToReload;
    target->reverse = reverse;
    target->minimumHoldTime = minimumHoldTime;
    target->repeatTime = repeatTime;
}

bool KControlButtonComponent::KloadXMLAttribute (const juce::XmlElement& element)
{
    if (! KControlBaseComponent::KloadXMLAttribute (element))
        return false;

    offLabel = KUtility::KreadLineTextAttribute (element, KPageXml::BUTTON_TEXT);
    onLabel = KUtility::KreadLineTextAttribute (element, KPageXml::BUTTON_ON_TEXT);
    offImage.name = element.getStringAttribute (KPageXml::BUTTON_IMG_NAME);
    onImage.name = element.getStringAttribute (KPageXml::BUTTON_ON_IMG_NAME);
    offColour = element.getStringAttribute (KPageXml::BUTTON_OFF_COLOR);

    // An absent or bad text leaves the block alone.
    KUtility::KreadMemoryBlockAttribute (element, KPageXml::BUTTON_IMG_DATA, offImage.data);
    KUtility::KreadMemoryBlockAttribute (element, KPageXml::BUTTON_ON_IMG_DATA, onImage.data);

    offImage.systemImage = kreadBoolAttribute (element, KPageXml::IMG_SYS);
    onImage.systemImage = kreadBoolAttribute (element, KPageXml::ON_IMG_SYS);

    // Only when both labels are missing does NAME fill them, so NAME="Mute" alone gives Mute for
    // both states. If one label is present, the other stays empty.
    if (offLabel.isEmpty() && onLabel.isEmpty())
    {
        offLabel = KUtility::KreadLineTextAttribute (element, KObjectXml::NAME);
        onLabel = offLabel;
    }

    reverse = kreadBoolAttribute (element, KPageXml::REVERSE);
    minimumHoldTime = kreadLeadingInteger (element, KPageXml::BUTTON_MIN_HOLD_TIME, buttonDefaultHoldTime);
    repeatTime = kreadLeadingInteger (element, KPageXml::BUTTON_REPEAT_TIME, 0);
    // The number is taken as it stands, without a check against 1 to 13; 0 means that the element
    // gave no type.
    buttonType = kreadLeadingInteger (element, KPageXml::BUTTON_TYPE, buttonNoType);
    definitionName = element.getStringAttribute (KObjectXml::DEF_NAME);

    // An explicit type wins over the definition name. Without one, the name ToggleButton gives 4,
    // and a name not in the table leaves 0.
    if (buttonType == buttonNoType && definitionName.isNotEmpty())
        buttonType = buttonTypeOfDefinition (definitionName);

    // Only switched on: a toggle made by the factory keeps the flag its initialisation set.
    if (buttonIsAction (buttonType))
        KsetAlwaysSend (true);

    return true;
}

bool KControlButtonComponent::KsaveXMLAttribute (juce::OutputStream& stream, int b, int c)
{
    if (! KControlBaseComponent::KsaveXMLAttribute (stream, b, c))
        return false;

    // With a c other than 0 the element also gets NAME, taken from the on label, and DEF_NAME.
    const bool chain = c != 0;
    // In these three helpers an attribute that is not wanted counts as success, so the && chain
    // below stops only at a write that fails. This one also does the XML escaping for its callers.
    const auto text = [&stream] (bool condition, const char* name, const juce::String& value)
    {
        return ! condition || kwriteAttribute (stream, name, KUtility::KescapeXMLText (value));
    };
    const auto flag = [&stream] (bool condition, const char* name)
    {
        return ! condition || kwriteAttribute (stream, name, KObjectXml::TRUE_TEXT);
    };
    // The conditions passed in leave out what the loader would fill in by itself: type 0, a hold
    // time of 50 or less and a repeat time of 0.
    const auto number = [&stream] (bool condition, const char* name, juce::int32 value)
    {
        return ! condition || kwriteAttribute (stream, name, juce::String (value));
    };

    // DEF_NAME is escaped as well: a definition name read back from a file may hold any text,
    // and it must not break the element.
    return text (offLabel.isNotEmpty(), KPageXml::BUTTON_TEXT, offLabel)
        && text (onLabel.isNotEmpty(), KPageXml::BUTTON_ON_TEXT, onLabel)
        && text (offColour.isNotEmpty(), KPageXml::BUTTON_OFF_COLOR, offColour)
        && text (buttonShowsOffImage (buttonType) && offImage.name.isNotEmpty(), KPageXml::BUTTON_IMG_NAME, offImage.name)
        && text (buttonShowsOnImage (buttonType) && onImage.name.isNotEmpty(), KPageXml::BUTTON_ON_IMG_NAME, onImage.name)
        && text (buttonShowsOffImage (buttonType) && buttonWritesImageBytes (offImage), KPageXml::BUTTON_IMG_DATA, offImage.data.toBase64Encoding())
        && text (buttonShowsOnImage (buttonType) && buttonWritesImageBytes (onImage), KPageXml::BUTTON_ON_IMG_DATA, onImage.data.toBase64Encoding())
        && flag (buttonShowsOffImage (buttonType) && offImage.systemImage, KPageXml::IMG_SYS)
        && flag (buttonShowsOnImage (buttonType) && onImage.systemImage, KPageXml::ON_IMG_SYS)
        && number (buttonType != buttonNoType, KPageXml::BUTTON_TYPE, buttonType)
        && text (chain && onLabel.isNotEmpty(), KObjectXml::NAME, onLabel)
        && flag (reverse, KPageXml::REVERSE)
        && number (minimumHoldTime > buttonDefaultHoldTime, KPageXml::BUTTON_MIN_HOLD_TIME, minimumHoldTime)
        && number (repeatTime > 0, KPageXml::BUTTON_REPEAT_TIME, repeatTime)
        && text (chain && definitionName.isNotEmpty(), KObjectXml::DEF_NAME, definitionName);
}

bool KControlButtonComponent::KsavePanelImages (KCalvoriaPanelImageConfig& config, int& warningFlag, juce::String& warningText)
{
    // Both pictures are handed over whatever the style. The result is true in any case; what the
    // two calls have to report travels through the warning parameters.
    offImage.KaddToPanelImageConfig (config, warningFlag, warningText);
    onImage.KaddToPanelImageConfig (config, warningFlag, warningText);
    return true;
}

bool KControlButtonComponent::KreadButtonImageData (const juce::String& fileName, juce::String& errorText)
{
    // Fills only the bytes of the off picture. Its name and its reload flag are not touched,
    // unlike with KloadButtonImageFile, which starts from the stored name and clears the flag.
    return kreadButtonImage (fileName, offImage.data, errorText);
}

bool KControlButtonComponent::KreadButtonOnImageData (const juce::String& fileName, juce::String& errorText)
{
    return kreadButtonImage (fileName, onImage.data, errorText);
}

bool KControlButtonComponent::kreadButtonImage (const juce::String& fileName, juce::MemoryBlock& data, juce::String& errorText)
{
    constexpr int imageNotFoundMessage = 80;

    // A relative name would depend on the working directory the console was started from.
    if (! juce::File::isAbsolutePath (fileName))
    {
        errorText = KUtility::KgetLocalizedMessageText (imageNotFoundMessage) + fileName;
        return false;
    }

    return KControlPanelContainer::KreadImageFile (juce::File (fileName), fileName, data, errorText);
}

bool KControlButtonComponent::KloadButtonImageFile (juce::String& errorText)
{
    return kloadButtonImage (offImage, offImageToReload, errorText);
}

bool KControlButtonComponent::KloadButtonOnImageFile (juce::String& errorText)
{
    return kloadButtonImage (onImage, onImageToReload, errorText);
}

// Looks for the picture in three places and takes the first that works: the application data
// folder, the name itself if it is an absolute path, and the pictures compiled into the program. A
// file in the folder therefore takes precedence over a built-in picture of the same name.
bool KControlButtonComponent::kloadButtonImage (KItemImage& image, bool& toReload, juce::String& errorText)
{
    constexpr int noImageNameMessage = 83;
    constexpr int imageNotFoundMessage = 80;

    if (image.name.isEmpty())
    {
        errorText = KUtility::KgetLocalizedMessageText (noImageNameMessage);
        return false;
    }

    // Without an application data folder the name would be looked for at the file system's
    // root; the reader's own refusals (a folder, a file too large) only move on to the next
    // place.
    const auto folder = KUtility::KgetSystemSettings().appDataFolder.Kget();
    const auto folderPath = folder + "/" + image.name;
    // Collects the reasons of the single attempts, which are not passed on: the caller gets one
    // message, naming the path in the application data folder.
    juce::String readError;
    bool loaded = juce::File::isAbsolutePath (folder)
                  && KControlPanelContainer::KreadImageFile (juce::File (folderPath), folderPath, image.data, readError);

    // A relative name is not tried by itself, as it would be resolved against the working
    // directory.
    if (! loaded && juce::File::isAbsolutePath (image.name))
        loaded = KControlPanelContainer::KreadImageFile (juce::File (image.name), image.name, image.data, readError);

    if (! loaded)
    {
        int size = 0;
        const auto resourceName = KUtility::KgetResourceNameFromFileName (image.name);
        if (const char* resource = KUtility::KgetNamedResource (resourceName.toRawUTF8(), size))
        {
            // Copies the resource into the block and replaces what was there, so the picture owns
            // its bytes like one read from a file.
            image.data.replaceAll (resource, (size_t) size);
            loaded = true;
        }
    }

    if (! loaded)
    {
        errorText = KUtility::KgetLocalizedMessageText (imageNotFoundMessage) + folderPath;
        return false;
    }

    // Cleared only after success. The early returns above leave the flag as it was, so a picture
    // that is still waiting is not taken for loaded.
    toReload = false;
    return true;
}

//==============================================================================
namespace
{
    // Inspector property numbers of the button.
    constexpr int buttonPropertyObjectColour = 7;
    // The two action value numbers lead to the same handler, ksetActionValueProperty, which is
    // given the number to tell them apart.
    constexpr int buttonPropertyActionValueText = 26;
    constexpr int buttonPropertyActionValueChoice = 27;
    constexpr int buttonPropertyInvert = 32;
    constexpr int buttonPropertyOnLabel = 78;
    constexpr int buttonPropertyOffLabel = 79;
    constexpr int buttonPropertyOnImageName = 80;
    constexpr int buttonPropertyOffImageName = 81;
    constexpr int buttonPropertyOffColour = 82;
    constexpr int buttonPropertyType = 88;
    constexpr int buttonPropertyHoldTime = 176;
    constexpr int buttonPropertyRepeatTime = 177;

    bool buttonIsOneOf (juce::int32 type, std::initializer_list<juce::int32> types)
    {
        return std::find (types.begin(), types.end(), type) != types.end();
    }

    // The toggle and momentary styles without pictures. Styles 8 and 12 show their on state by a
    // second picture instead.
    bool buttonHasOnLabel (juce::int32 type) { return buttonIsOneOf (type, { 4, 5, 6, 10, 11, 13 }); }
    // The same styles as for the on label except 4, the plain toggle button.
    bool buttonHasOffColour (juce::int32 type) { return buttonIsOneOf (type, { 5, 6, 10, 11, 13 }); }
    bool buttonIsMomentary (juce::int32 type) { return buttonIsOneOf (type, { 11, 12, 13 }); }

    /** The web object type and HTML kind of each style, 1 to 13. */
    struct ButtonWebForm
    {
        const char* objectType;
        const char* htmlKind;
    };

    // The row is the type minus 1, so the order must follow the type numbers and there must be a
    // row for each type up to buttonLastType. Type 11 takes row 10: a momentary button shares the
    // object type of the toggle button of its shape and differs in the HTML kind.
    constexpr ButtonWebForm buttonWebForms[] = {
        { "ActionButton", "Action Button" },           { "ActionColorButton", "Action Button" },
        { "ActionRoundButton", "Action Button" },      { "ToggleButton", "Toggle Button" },
        { "ToggleColorButton", "Toggle Button" },      { "ToggleRoundButton", "Toggle Button" },
        { "ActionImageButton", "Action Button" },      { "ToggleImageButton", "Toggle Button" },
        { "ActionSimpleButton", "Action Button" },     { "ToggleSimpleButton", "Toggle Button" },
        { "ToggleRoundButton", "Momentary Button" },   { "ToggleImageButton", "Momentary Button" },
        { "ToggleSimpleButton", "Momentary Button" },
    };

    juce::String buttonScriptText (const juce::String& text)
    {
        return "\"" + KUtility::KescapeJavaScriptText (text) + "\"";
    }

    /** A label on the page's one line, as a string literal. */
    juce::String buttonScriptLabel (const juce::String& text)
    {
        // Line breaks become spaces before the escaping, so that it meets none of them and the
        // label stays on one line.
        return buttonScriptText (KUtility::KreplaceNewLinesWithSpaces (text));
    }
}

bool KControlButtonComponent::KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag)
{
    if (! KControlBaseComponent::KgetPropertyData (list, editFlag, editableFlag))
        return false;

    // Besides the two flags the button itself must be editable; otherwise its properties are
    // listed read-only.
    const bool readOnly = ! (editFlag && editableFlag && KisEditable());
    const auto type = buttonType;

    list.KsetProperty (buttonPropertyType, readOnly, type);

    if (buttonHasOnLabel (type))
        list.KsetProperty (buttonPropertyOnLabel, readOnly, onLabel);

    // Picture styles are shown by an image name in place of this label; the label itself stays
    // stored and returns when the style changes back.
    if (! buttonShowsOffImage (type))
        list.KsetProperty (buttonPropertyOffLabel, readOnly, offLabel);

    if (buttonShowsOnImage (type))
        list.KsetProperty (buttonPropertyOnImageName, readOnly, onImage.name);

    if (buttonShowsOffImage (type))
        list.KsetProperty (buttonPropertyOffImageName, readOnly, offImage.name);

    list.KsetProperty (buttonPropertyInvert, readOnly, reverse);

    if (buttonIsAction (type))
        kofferActionValue (list, readOnly);

    if (buttonHasOffColour (type))
        list.KsetProperty (buttonPropertyOffColour, readOnly, offColour);

    // Styles 1 and 4 do not offer the object colour, so the entry that the base class may have
    // added is taken out again.
    if (type == 1 || type == 4)
        list.KresetProperty (buttonPropertyObjectColour);

    // Hold and repeat times are listed only for styles 11 to 13, though the fields exist and are
    // saved for the other styles too.
    if (buttonIsMomentary (type))
    {
        list.KsetProperty (buttonPropertyHoldTime, readOnly, minimumHoldTime);
        list.KsetProperty (buttonPropertyRepeatTime, readOnly, repeatTime);
    }

    return true;
}

bool KControlButtonComponent::KsetPropertyData (int propertyNumber, const juce::var& value)
{
    if (KControlBaseComponent::KsetPropertyData (propertyNumber, value))
        return true;

    switch (propertyNumber)
    {
        case buttonPropertyType:
        {
            const int newType = (int) value;
            // Choosing the present style again must not run the steps below, which would release
            // the limits of an action button.
            if (newType == buttonType)
                return false;

            const bool wasAction = buttonIsAction (buttonType);
            const bool becomesAction = buttonIsAction (newType);

            if (becomesAction)
            {
                // The action value starts where the control's range starts, taken before the
                // limits are released.
                if (! wasAction)
                    KsetActionValue (KgetEffectiveMinimum());

                // Runs also when one action style replaces another; the action value set earlier
                // is kept in that case.
                kresetLimits();
            }
            else if (wasAction)
            {
                // A toggle or momentary button sends no fixed value, so the one left from the
                // action style is removed.
                KsetActionValue (kUnsetValue);
            }

            buttonType = newType;
            // Follows the new style in both directions, whereas loading only switches the flag on.
            KsetAlwaysSend (becomesAction);
            return kreportPropertyChange();
        }

        case buttonPropertyOnLabel:
            onLabel = value.toString();
            return kreportPropertyChange();

        case buttonPropertyOffLabel:
            offLabel = value.toString();
            return kreportPropertyChange();

        case buttonPropertyOnImageName:
            onImage.name = value.toString();
            // The old bytes remain in memory until KloadButtonOnImageFile succeeds; the flag
            // records that name and bytes do not match yet.
            onImageToReload = true;
            return kreportPropertyChange();

        case buttonPropertyOffImageName:
            offImage.name = value.toString();
            offImageToReload = true;
            return kreportPropertyChange();

        case buttonPropertyOffColour:
            // The default colour is stored as an empty text, which saving then leaves out of the
            // element.
            offColour = value.toString() == "DEFAULT" ? juce::String() : value.toString();
            return kreportPropertyChange();

        case buttonPropertyInvert:
            reverse = (bool) value;
            return kreportPropertyChange();

        case buttonPropertyHoldTime:
        {
            const int newTime = (int) value;
            if (newTime == minimumHoldTime)
                return false;

            // Raises the time to the lower limit: an entry of 30 is stored as 50, while 80 stays
            // 80.
            minimumHoldTime = juce::jmax (newTime, buttonDefaultHoldTime);
            return kreportPropertyChange();
        }

        case buttonPropertyRepeatTime:
        {
            const int newTime = (int) value;
            if (newTime == repeatTime)
                return false;

            repeatTime = newTime;
            return kreportPropertyChange();
        }

        case buttonPropertyActionValueText:
        case buttonPropertyActionValueChoice:
            return ksetActionValueProperty (propertyNumber, value);

        default:
            return false;
    }
}

// The order of writing makes the entry complete: its opening with type and name, the shared
// properties from the base class, the button's own properties with the closing brace, and last the
// HTML elements on the page.
bool KControlButtonComponent::KgenerateWebFiles (juce::OutputStream* page, juce::OutputStream* script, KWebParameterPageMap& pageMap,
                                                 int& pageIndex, int& objectCounter)
{
    // Taken before the base class gets the counter by reference, so the entry keeps its own
    // number: with a counter of 4 this is G_objectList[4], and the next object gets 5.
    const int index = objectCounter++;
    const bool isStyle = buttonIsStyle (buttonType);
    // Null for a type outside 1 to 13. Such a button still gets its script entry, with an empty
    // object type, but no HTML elements.
    const auto* form = isStyle ? &buttonWebForms[buttonType - buttonFirstType] : nullptr;
    // Links the two outputs: the script entry carries this name and the HTML ids are built from
    // it, so component 12 gives K_12 and the element K_12_Obj.
    const auto objectName = "K_" + juce::String (KgetComponentID());

    if (script != nullptr)
        KUtility::KwriteStringToStream (*script, "G_objectList[" + juce::String (index) + "] =\n{\n"
                                                     + "objType:\"" + (form != nullptr ? form->objectType : "") + "\", "
                                                     + "objName:\"" + objectName + "\", \n");

    if (! KControlBaseComponent::KgenerateWebFiles (page, script, pageMap, pageIndex, objectCounter))
        return false;

    juce::String properties;
    if (buttonShowsOffImage (buttonType))
    {
        // Begins with a comma because the base class ends its last property without one. The parts
        // below do the same, so whichever of them is written, the list stays well formed.
        properties << ",\nimage:" << buttonScriptText (offImage.name);
        if (buttonShowsOnImage (buttonType))
            properties << ", onImage:" << buttonScriptText (onImage.name);
    }

    // An action button needs one label and the value to send; the other styles need both labels,
    // the off colour and the inversion to show their two states.
    if (isStyle && buttonIsAction (buttonType))
        properties << ",\nobjLabel:" << buttonScriptLabel (offLabel) << ", actionValue:" << juce::String (KgetActionValue()) << "\n";
    else if (isStyle)
        properties << ",\nobjLabel:" << buttonScriptLabel (offLabel) << ", objOnLabel:" << buttonScriptLabel (onLabel)
                   << ", objOffColor:" << buttonScriptText (offColour) << ", reverse:" << (reverse ? "true" : "false") << "\n";

    properties << "\n};\n";
    KUtility::KwriteStringToStream (*script, properties);

    if (form != nullptr)
    {
        const juce::String indent ("   ");
        // The elements are written empty, so the page itself holds no label text; each inner one
        // has its own id ending, by which it can be found.
        KUtility::KwriteStringToStream (*page, indent + "<!-- " + form->htmlKind + " -->\n"
            + indent + "<div class=\"KButtonObject\" id=\"" + objectName + "_Obj\" >\n"
            + indent + "<div class=\"KButtonOffMask\" id=\"" + objectName + "_OffMask\"></div>\n"
            + indent + "<div class=\"KButtonName\" id=\"" + objectName + "_Name\"></div>\n"
            + indent + "<div class=\"KButtonAction\" id=\"" + objectName + "_Action\"></div>\n"
            + indent + "<div class=\"KControlOff\" id=\"" + objectName + "_Off\"></div>\n"
            + indent + "</div>\n");
    }

    return true;
}
