#include "devices/KDanteLuaDevice.h"

#include "definitions/KDefinitionLibraryManager.h"
#include "definitions/KLuaDeviceDriverDefinitionLibrary.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KTextConversions.h"
#include "model/KXmlTextAttribute.h"
#include "project/KControlPanelContainer.h"

namespace
{
    constexpr const char* DANTE_DEVICE = "DANTE_DEVICE";
    constexpr const char* LUA_MANF = "LUA_MANF";
    constexpr const char* LUA_DESC = "LUA_DESC";
    constexpr const char* LUA_AUTHOR = "LUA_AUTHOR";
    constexpr const char* LUA_CDATE = "LUA_CDATE";
    constexpr const char* LUA_SIGN = "LUA_SIGN";

    constexpr int kOfficialDriverMissingRow = 466;
    constexpr int kCustomDriverMissingRow = 467;
    constexpr int kOfficialDriverHintRow = 468;
    constexpr int kDescriptionLabel = 405;
    constexpr int kManufacturerLabel = 24;
    constexpr int kAuthorLabel = 401;
    constexpr int kCreateDateLabel = 935;
}

KDanteLuaDevice::KDanteLuaDevice (KPhysicalDevice* physicalDevice) : KPembraBaseDevice (physicalDevice) {}

KDanteLuaDevice::~KDanteLuaDevice() = default;

bool KDanteLuaDevice::KloadXMLAttribute (const juce::XmlElement& element)
{
    if (! KPembraBaseDevice::KloadXMLAttribute (element))
        return false;

    manufacturer = element.getStringAttribute (LUA_MANF);
    description = element.getStringAttribute (LUA_DESC);
    author = element.getStringAttribute (LUA_AUTHOR);
    creationDate = element.getStringAttribute (LUA_CDATE);
    signature = element.getStringAttribute (LUA_SIGN);
    return true;
}

bool KDanteLuaDevice::KsaveXMLAttribute (juce::OutputStream& stream, int b, int c)
{
    if (! (KPembraBaseDevice::KsaveXMLAttribute (stream, b, c)
           && KUtility::KwriteTextAttributeIfSet (stream, LUA_MANF, manufacturer)
           && KUtility::KwriteTextAttributeIfSet (stream, LUA_AUTHOR, author)
           && KUtility::KwriteTextAttributeIfSet (stream, LUA_CDATE, creationDate)
           && KUtility::KwriteTextAttributeIfSet (stream, LUA_DESC, description)))
        return false;

    return KgetObjectID() < kFirstCustomDriverID
        || kwriteAttribute (stream, LUA_SIGN, KUtility::KescapeXMLText (signature));
}

bool KDanteLuaDevice::KsaveXML (juce::OutputStream& stream, int a, int b, int c)
{
    return KsaveCardDeviceElement (stream, DANTE_DEVICE, a, b, c);
}

void KDanteLuaDevice::KsetObjectID (int objectID)
{
    KPembraBaseDevice::KsetObjectID (objectID);
    KreConstructIOPointsFromDefinition();

    for (int i = 0; i < KgetNumChildren(); ++i)
        if (auto* page = dynamic_cast<KControlPanelContainer*> (KgetChild (i)))
            page->KsetLuaDriverID ((juce::uint32) objectID);
}

juce::String KDanteLuaDevice::driverText (int messageRow) const
{
    const juce::String indent ("      - ");
    return KUtility::KgetLocalizedMessageText (messageRow) + juce::String (KgetObjectID()) + "\n"
         + indent + KUtility::KgetLocalizedText (kDescriptionLabel) + description + "\n"
         + indent + KUtility::KgetLocalizedText (kManufacturerLabel) + manufacturer + "\n"
         + indent + KUtility::KgetLocalizedText (kAuthorLabel) + author + "\n"
         + indent + KUtility::KgetLocalizedText (kCreateDateLabel) + creationDate;
}

bool KDanteLuaDevice::KcheckValidCustomLuaDriver (int& driverID, bool& changedID, juce::String& message)
{
    driverID = 0;
    changedID = false;
    const int objectID = KgetObjectID();

    if (objectID < kFirstDriverID || objectID >= kDriverIDEnd)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KDanteLuaDevice::KcheckValidCustomLuaDriver: Object ID not Lua device : " + juce::String (objectID));
        return false;
    }

    auto& libraries = KDefinitionLibraryManager::KgetInstance();
    if (objectID < kFirstCustomDriverID)
    {
        if (libraries.KgetLuaDeviceDriverDefinition (objectID) != nullptr)
        {
            driverID = objectID;
            return true;
        }
        message = driverText (kOfficialDriverMissingRow) + KUtility::KgetLocalizedMessageText (kOfficialDriverHintRow);
        return false;
    }

    driverID = libraries.KgetLuaDriverLibrary().KgetLuaDriverDeviceID (signature);
    if (driverID > 0)
    {
        changedID = driverID != objectID;
        return true;
    }

    message = driverText (kCustomDriverMissingRow);
    return false;
}
