#include "pages/KControlButtonComponent.h"

#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KSystemSettings.h"
#include "foundation/KResources.h"
#include "foundation/KTextConversions.h"
#include "model/KObjectXmlNames.h"
#include "pages/KPageXmlNames.h"
#include "project/KControlPanelContainer.h"

namespace
{
    constexpr juce::int32 buttonDefaultHoldTime = 50;
    constexpr juce::int32 buttonNoType = 0;

    bool buttonShowsOffImage (juce::int32 type) { return type == 7 || type == 8 || type == 12; }
    bool buttonShowsOnImage (juce::int32 type) { return type == 8 || type == 12; }

    /** The type that an element without BUTTON_TYPE takes from its definition name. */
    juce::int32 buttonTypeOfDefinition (const juce::String& name)
    {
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

    offLabel = element.getStringAttribute (KPageXml::BUTTON_TEXT);
    onLabel = element.getStringAttribute (KPageXml::BUTTON_ON_TEXT);
    offImage.name = element.getStringAttribute (KPageXml::BUTTON_IMG_NAME);
    onImage.name = element.getStringAttribute (KPageXml::BUTTON_ON_IMG_NAME);
    offColour = element.getStringAttribute (KPageXml::BUTTON_OFF_COLOR);

    // A text without the block form's full stop (an absent attribute) leaves the block alone.
    offImage.data.fromBase64Encoding (element.getStringAttribute (KPageXml::BUTTON_IMG_DATA));
    onImage.data.fromBase64Encoding (element.getStringAttribute (KPageXml::BUTTON_ON_IMG_DATA));

    offImage.systemImage = kreadBoolAttribute (element, KPageXml::IMG_SYS);
    onImage.systemImage = kreadBoolAttribute (element, KPageXml::ON_IMG_SYS);

    if (offLabel.isEmpty() && onLabel.isEmpty())
    {
        offLabel = element.getStringAttribute (KObjectXml::NAME);
        onLabel = offLabel;
    }

    reverse = kreadBoolAttribute (element, KPageXml::REVERSE);
    minimumHoldTime = kreadLeadingInteger (element, KPageXml::BUTTON_MIN_HOLD_TIME, buttonDefaultHoldTime);
    repeatTime = kreadLeadingInteger (element, KPageXml::BUTTON_REPEAT_TIME, 0);
    buttonType = kreadLeadingInteger (element, KPageXml::BUTTON_TYPE, buttonNoType);
    definitionName = element.getStringAttribute (KObjectXml::DEF_NAME);

    if (buttonType == buttonNoType && definitionName.isNotEmpty())
        buttonType = buttonTypeOfDefinition (definitionName);

    return true;
}

bool KControlButtonComponent::KsaveXMLAttribute (juce::OutputStream& stream, int b, int c)
{
    if (! KControlBaseComponent::KsaveXMLAttribute (stream, b, c))
        return false;

    const bool chain = c != 0;
    const auto text = [&stream] (bool condition, const char* name, const juce::String& value)
    {
        return ! condition || kwriteAttribute (stream, name, KUtility::KescapeXMLText (value));
    };
    const auto flag = [&stream] (bool condition, const char* name)
    {
        return ! condition || kwriteAttribute (stream, name, KObjectXml::TRUE_TEXT);
    };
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
    offImage.KaddToPanelImageConfig (config, warningFlag, warningText);
    onImage.KaddToPanelImageConfig (config, warningFlag, warningText);
    return true;
}

bool KControlButtonComponent::KloadButtonImageFile (juce::String& errorText)
{
    return kloadButtonImage (offImage, offImageToReload, errorText);
}

bool KControlButtonComponent::KloadButtonOnImageFile (juce::String& errorText)
{
    return kloadButtonImage (onImage, onImageToReload, errorText);
}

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
    const auto& folder = KUtility::KgetSystemSettings().appDataFolder;
    const auto folderPath = folder + "/" + image.name;
    juce::String readError;
    bool loaded = juce::File::isAbsolutePath (folder)
                  && KControlPanelContainer::KreadImageFile (juce::File (folderPath), folderPath, image.data, readError);

    if (! loaded && juce::File::isAbsolutePath (image.name))
        loaded = KControlPanelContainer::KreadImageFile (juce::File (image.name), image.name, image.data, readError);

    if (! loaded)
    {
        int size = 0;
        const auto resourceName = KUtility::KgetResourceNameFromFileName (image.name);
        if (const char* resource = KUtility::KgetNamedResource (resourceName.toRawUTF8(), size))
        {
            image.data.replaceAll (resource, (size_t) size);
            loaded = true;
        }
    }

    if (! loaded)
    {
        errorText = KUtility::KgetLocalizedMessageText (imageNotFoundMessage) + folderPath;
        return false;
    }

    toReload = false;
    return true;
}
