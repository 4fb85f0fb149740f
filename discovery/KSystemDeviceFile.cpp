/*
 * Fills the one system-device record held in the system settings and writes it back to disk.
 * Loading applies the stored XML, or the built-in default when there is no file, and then lays the
 * built-in model name and the caller's addresses and application version over it. Saving takes the
 * record from the settings and not from a parameter, so a load must have put one there first.
 */
#include "discovery/KSystemDeviceFile.h"

#include "discovery/KCalvoriaDeviceID.h"
#include "foundation/KAppFolders.h"
#include "foundation/KNetworkAddress.h"
#include "foundation/KResources.h"
#include "foundation/KSafeFileSave.h"
#include "foundation/KSettingsFile.h"
#include "foundation/KSystemSettings.h"
#include "foundation/KTextConversions.h"
#include "foundation/KUserFiles.h"
#include "foundation/KXmlNames.h"

namespace
{

    juce::File systemDeviceFile()
    {
        return KUtility::KgetAppDataFile (KXmlNames::kSystemDeviceFileName);
    }

    // Null when the resource is missing, empty or does not parse, so callers test the result
    // before walking it.
    std::unique_ptr<juce::XmlElement> parseCompiledInDefault()
    {
        int size = 0;
        const char* data = KUtility::KgetNamedResource (KXmlNames::kSystemDeviceResource, size);
        if (data == nullptr || size <= 0)
            return nullptr;

        // The resource ends with a zero byte; the text stops there or at its size.
        const auto length = (int) ::strnlen (data, (size_t) size);
        return juce::XmlDocument::parse (juce::String::fromUTF8 (data, length));
    }

    // Only direct children are visited, in document order, and the tag's case does not matter.
    // With several matching elements the visitor runs for each, so values set by a later one
    // replace those of an earlier one.
    template <typename Visitor>
    void forEachDeviceElement (const juce::XmlElement& root, Visitor&& visit)
    {
        for (auto* child : root.getChildIterator())
            if (child->getTagName().equalsIgnoreCase (KXmlNames::kDevice))
                visit (*child);
    }

    // A file that gives nothing is saved over at once: what the user had goes aside first.
    constexpr KUserFileKind kSystemDeviceFileKind { "KUtility::KloadSystemDeviceXML", "system device file", KXmlNames::kDevice,
                                                    "a new system device is saved in its place" };

    // Empty when there is no default to parse or its last device element has no model name; the
    // loader then leaves the record's name alone.
    juce::String compiledInModelName()
    {
        juce::String modelName;
        if (const auto root = parseCompiledInDefault())
            forEachDeviceElement (*root, [&modelName] (const juce::XmlElement& device) {
                modelName = device.getStringAttribute (KXmlNames::kModelName);
            });
        return modelName;
    }
}

namespace KUtility
{
    void KloadSystemDeviceXML (std::unique_ptr<KCalvoriaDeviceID> identity, const juce::String& macText,
                               const juce::String& ipText, const juce::StringArray& localIPAddresses)
    {
        jassert (identity != nullptr); // the start-up hands over a new record
        // The assertion is gone in release builds, so this test keeps a null from replacing the
        // record already held; nothing is changed or saved then.
        if (identity == nullptr)
            return;

        auto& settings = KgetSystemSettings();
        // The record moves into the settings before it is filled, because KsaveSystemDeviceXML
        // looks for it there and may run in the middle of this load.
        settings.systemDeviceID = std::move (identity);
        settings.localIPAddresses = localIPAddresses;
        auto& device = *settings.systemDeviceID;

        const auto file = systemDeviceFile();

        if (file.exists())
        {
            // A file that yields nothing leaves the record as the caller made it. The built-in
            // default is not loaded in its place; only its model name is used, below.
            if (const auto root = KreadUserFile (file, kSystemDeviceFileKind))
                forEachDeviceElement (*root, [&device] (const juce::XmlElement& element) { device.KloadXML (element); });

            // The model of the system device is always the compiled-in one, whatever was stored.
            const auto modelName = compiledInModelName();
            if (modelName.isNotEmpty() && modelName != device.KgetModelName())
            {
                // This save comes before the addresses, device ID and version are set further
                // down, so the file written here holds those as they were after the XML was read.
                device.KsetModelName (modelName);
                KsaveSystemDeviceXML();
            }
        }
        else if (const auto root = parseCompiledInDefault())
        {
            forEachDeviceElement (*root, [&device] (const juce::XmlElement& element) { device.KloadXML (element); });
        }

        // Set on every load, after the XML, so that an address from an earlier run gives way to
        // the current one.
        KIPv4Bytes ip {};
        KconvertIPTextToBytes (ipText, ip.data());
        device.KsetIPAddress (ip);

        // Without a MAC text the record keeps the MAC and device ID it has. With one, both are
        // made from the same bytes, so they cannot disagree.
        if (macText.isNotEmpty())
        {
            KMACBytes mac {};
            KconvertMACTextToBytes (macText, mac.data());
            device.KsetMAC (mac);
            device.KsetDeviceID (KconvertMACBytesToInt64 (mac.data()));
        }

        device.KsetVersion (settings.appVersion);
        settings.lastUsedIP = ipText;
        settings.lastUsedMAC = macText;
        KsaveSystemSettings();
    }

    void KinitializeSystemDevice (std::unique_ptr<KCalvoriaDeviceID> identity, const juce::String& macText,
                                  const juce::String& ipText, const juce::StringArray& localIPAddresses)
    {
        KloadSystemDeviceXML (std::move (identity), macText, ipText, localIPAddresses);
    }

    bool KsaveSystemDeviceXML()
    {
        auto* device = KgetSystemSettings().systemDeviceID.get();
        jassert (device != nullptr); // the system device is made at start-up, before any save
        if (device == nullptr)
            return false;

        // Without a data folder the file would land at the root of the file system.
        const auto target = systemDeviceFile();
        if (target == juce::File())
            return false;

        const auto result = KsaveEnvelopedXMLFile (target, KXmlNames::kSystemDeviceFileName, K_XML_TYPE_SYSTEM,
                                                   [device] (juce::OutputStream& out) {
                                                       // The start tag is left open so that the attributes
                                                       // can be written into it, and the ">" closes it
                                                       // afterwards. The first failed write skips the rest
                                                       // and makes the whole callback false.
                                                       return KwriteStringToStream (out, "\n<DEVICE")
                                                              && device->KsaveSystemDeviceXMLAttribute (out)
                                                              && KwriteStringToStream (out, ">")
                                                              && KwriteStringToStream (out, "\n</DEVICE>\n");
                                                   });
        return result == K_SAVE_OK;
    }
}
