/*
 * Fills one picture from a disk file, the application data folder, a compiled-in resource or the
 * project XML, and passes it on as XML attributes or as an entry of a device load. The name
 * decides where KloadImage looks and whether the bytes are saved with the project.
 * KloadXMLAttributes restores only what the element holds, so the bytes of a compiled-in picture
 * come back only through a later KloadImage. The loaders report failure by their result and an
 * error text, while a device load gathers warnings and carries on.
 */
#include "pages/KItemImage.h"

#include "compiler/images/KCalvoriaPanelImageConfig.h"
#include "foundation/KByteBlocks.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KMemoryBlockText.h"
#include "foundation/KResources.h"
#include "foundation/KSystemSettings.h"
#include "foundation/KTextConversions.h"
#include "model/KObjectXmlNames.h"
#include "project/KControlPanelContainer.h"

namespace
{
    constexpr int itemImageMessageEmptyImage = 84;
    constexpr int itemImageMessageNotFound = 80;
    constexpr int itemImageMessageNoName = 83;

    constexpr const char* itemImageNameAttribute = "IMAGE";
    constexpr const char* itemImageDataAttribute = "IMAGE_DATA";
    constexpr const char* itemImageSystemAttribute = "SYS";

    // The value goes between the quotes as it stands, so a caller must escape free text first. The
    // text form of the bytes needs no escaping.
    bool itemImageWriteAttribute (juce::OutputStream& stream, const char* name, const juce::String& value)
    {
        return KUtility::KwriteStringToStream (stream, juce::String (" ") + name + "=\"" + value + "\"");
    }
}

KItemImage& KItemImage::operator= (const KItemImage& other)
{
    KUtility::KcopyBytes (data, other.data);
    name = other.name;
    systemImage = other.systemImage;
    return *this;
}

// The item itself changes: the name it was chosen by is overwritten, so a caller that still needs
// that name must keep a copy.
bool KItemImage::KaddToPanelImageConfig (KCalvoriaPanelImageConfig& config, int& warningFlag, juce::String& warningText)
{
    // An item without a picture has nothing to carry into the load; renaming it would change
    // the project on every compile.
    if (name.isEmpty() && data.isEmpty())
        return true;

    if (name.isNotEmpty() && data.isEmpty())
    {
        // Only a zero flag is raised, so a value set earlier in the same load, say 2, stays as it
        // is.
        if (warningFlag == 0)
            warningFlag = 1;

        warningText << KUtility::KgetLocalizedMessageText (itemImageMessageEmptyImage) << name << "\n";
        return true;
    }

    name = config.KaddPanelImage (KgetPanelImageEntry (data));
    systemImage = true;
    return true;
}

juce::String KItemImage::KgetPanelImageEntry (const juce::MemoryBlock& bytes)
{
    // JUCE's own text form, not standard Base64: the byte count and a dot come first, so three
    // bytes start with "3.". Only the matching JUCE decoder reads it back.
    return bytes.toBase64Encoding();
}

bool KItemImage::KloadImageFile (const juce::String& path, juce::String& errorText)
{
    // A relative name would depend on the folder the console was started from.
    if (! juce::File::isAbsolutePath (path))
    {
        errorText = KUtility::KgetLocalizedMessageText (itemImageMessageNotFound) + path;
        return false;
    }

    const juce::File file (path);
    if (! file.existsAsFile())
    {
        errorText = KUtility::KgetLocalizedMessageText (itemImageMessageNotFound) + path;
        return false;
    }

    return KControlPanelContainer::KreadImageFile (file, path, data, errorText);
}

// The error text counts only when the result is false: a name found at the second or third place
// can leave the text of an earlier attempt behind.
bool KItemImage::KloadImage (juce::String& errorText)
{
    if (name.isEmpty())
    {
        errorText = KUtility::KgetLocalizedMessageText (itemImageMessageNoName);
        return false;
    }

    if (KloadImageFile (name, errorText))
        return true;

    // Without an application data folder the name would be looked for at the root.
    const auto folder = KUtility::KgetSystemSettings().appDataFolder.Kget();
    // Built before the folder is checked because the final message needs it too. For a plain name
    // such as "logo.png" the first attempt always fails as relative, and this path is the first
    // one read.
    const auto folderPath = folder + "/" + name;
    if (juce::File::isAbsolutePath (folder) && KloadImageFile (folderPath, errorText))
        return true;

    int size = 0;
    const auto resourceName = KUtility::KgetResourceNameFromFileName (name);
    if (const char* resource = KUtility::KgetNamedResource (resourceName.toRawUTF8(), size))
    {
        // Copies the bytes, so the item owns them and never points into the compiled-in data.
        data.replaceAll (resource, (size_t) size);
        return true;
    }

    errorText = KUtility::KgetLocalizedMessageText (itemImageMessageNotFound) + folderPath;
    return false;
}

bool KItemImage::KsaveXMLAttributes (juce::OutputStream& stream) const
{
    // Tests the name as it stands, not the resource name that KloadImage derives from it. A
    // picture found by a derived name is therefore still saved with its bytes.
    const bool writesBytes = ! KUtility::KhasNamedResource (name) && data.getSize() > 0;

    // Each part is either not needed, which counts as success, or must be written; the first
    // failed write skips the rest.
    return (name.isEmpty() || itemImageWriteAttribute (stream, itemImageNameAttribute, KUtility::KescapeXMLText (name)))
        && (! writesBytes || itemImageWriteAttribute (stream, itemImageDataAttribute, data.toBase64Encoding()))
        && (! systemImage || itemImageWriteAttribute (stream, itemImageSystemAttribute, KObjectXml::TRUE_TEXT));
}

void KItemImage::KloadXMLAttributes (const juce::XmlElement& element)
{
    name = element.getStringAttribute (itemImageNameAttribute);

    // A text that does not decode leaves the bytes as they were.
    KUtility::KreadMemoryBlockAttribute (element, itemImageDataAttribute, data);

    // An element without SYS clears the flag, although a new item starts with it set. This fits
    // the writer, which leaves SYS out when the flag is off.
    systemImage = element.getStringAttribute (itemImageSystemAttribute) == KObjectXml::TRUE_TEXT;
}
