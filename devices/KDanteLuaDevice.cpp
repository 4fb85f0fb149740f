/*
 * Ties a Dante device to the Lua driver whose ID is its own object ID. Loading fills five driver
 * texts from the project; saving refreshes four of them from the installed driver before writing
 * them. The driver check uses the loaded signature to find a custom driver and the other texts to
 * tell the user which driver is missing, so it has to run after the attributes are read. A change
 * of ID goes on to the control pages, and the IO points are rebuilt from the definition's counts.
 */
#include "devices/KDanteLuaDevice.h"

#include "definitions/KDefinitionLibraryManager.h"
#include "definitions/KDefinitionXmlReading.h"
#include "definitions/KLuaDeviceDriverDefinition.h"
#include "definitions/KLuaDeviceDriverDefinitionLibrary.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "foundation/KCheckedAttributes.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KTextConversions.h"
#include "project/KControlPanelContainer.h"

namespace
{
    // Load and save share these attribute names, so a renamed one no longer finds its text in
    // projects already saved.
    constexpr const char* kLuaManufacturer = "LUA_MANF";
    constexpr const char* kLuaDescription = "LUA_DESC";
    constexpr const char* kLuaAuthor = "LUA_AUTHOR";
    constexpr const char* kLuaCreationDate = "LUA_CDATE";
    constexpr const char* kLuaSignature = "LUA_SIGN";

    // Rows of the dialog-message and interface text tables of the driver check.
    constexpr int kLuaMessageOfficialMissing = 466;
    constexpr int kLuaMessageCustomUnknown = 467;
    constexpr int kLuaMessageHowToInstall = 468;
    constexpr int kLuaTextDescription = 405;
    constexpr int kLuaTextManufacturer = 24;
    constexpr int kLuaTextAuthor = 401;
    constexpr int kLuaTextCreateDate = 935;

    bool luaWriteAttribute (juce::OutputStream& stream, const char* name, const juce::String& value)
    {
        return KDefinitionXml::KwriteAttribute (stream, name, value);
    }
}

KDanteLuaDevice::KDanteLuaDevice (KPhysicalDevice* physicalDevice) : KDanteDevice (physicalDevice) {}

KDanteLuaDevice::~KDanteLuaDevice() = default;

// The ID range is tested before the library is asked. The result is also null when the library's
// entry is not a Lua driver definition, so callers must test it.
KLuaDeviceDriverDefinition* KDanteLuaDevice::kgetDriver() const
{
    const auto id = KgetObjectID();
    if (! KLuaDeviceDriverDefinitionLibrary::KisLuaDriverID (id))
        return nullptr;

    auto& library = KDefinitionLibraryManager::KgetInstance().KgetLuaDriverLibrary();
    return dynamic_cast<KLuaDeviceDriverDefinition*> (library.KgetDefinition (id));
}

//==============================================================================
bool KDanteLuaDevice::KloadXMLAttribute (const juce::XmlElement& element)
{
    if (! KDanteDevice::KloadXMLAttribute (element))
        return false;

    manufacturer = element.getStringAttribute (kLuaManufacturer);
    description = KUtility::KreadLineTextAttribute (element, kLuaDescription);
    author = KUtility::KreadLineTextAttribute (element, kLuaAuthor);
    creationDate = element.getStringAttribute (kLuaCreationDate);
    signature = element.getStringAttribute (kLuaSignature);
    return true;
}

bool KDanteLuaDevice::KsaveXMLAttribute (juce::OutputStream& stream, int b, int c)
{
    if (! KDanteDevice::KsaveXMLAttribute (stream, b, c))
        return false;

    auto* driver = kgetDriver();
    if (driver == nullptr)
        return true;

    // The file carries the driver as installed now, so the next opening compares with it.
    manufacturer = driver->KgetManufacturer();
    author = driver->KgetAuthor();
    creationDate = driver->KgetCreationDate();
    description = driver->KgetName();

    const std::pair<const char*, const juce::String*> texts[] = {
        { kLuaManufacturer, &manufacturer }, { kLuaAuthor, &author }, { kLuaCreationDate, &creationDate }, { kLuaDescription, &description }
    };

    // An empty text writes no attribute and reads back as empty. The first refused write ends the
    // save with false.
    for (const auto& [name, value] : texts)
        if (value->isNotEmpty() && ! luaWriteAttribute (stream, name, *value))
            return false;

    // Escaped like the others: a signature with a quote or an ampersand would otherwise make
    // the whole project unreadable.
    return ! KLuaDeviceDriverDefinitionLibrary::KisCustomLuaDriverID (KgetObjectID())
        || luaWriteAttribute (stream, kLuaSignature, driver->KgetSignature());
}

void KDanteLuaDevice::KsetObjectID (int objectID)
{
    KDanteDevice::KsetObjectID (objectID);

    // The pages hold the driver ID themselves, so they are told after the device has taken it;
    // children of other kinds are skipped.
    for (int i = 0; i < KgetNumChildren(); ++i)
        if (auto* page = dynamic_cast<KControlPanelContainer*> (KgetChild (i)))
            page->KsetLuaDriverID ((juce::uint32) objectID);
}

bool KDanteLuaDevice::KreConstructIOPointsFromDefinition()
{
    // A configurable master card gets the definition's analogue and network counts before the base
    // class rebuilds the points. Without a definition or such a card, only the base rebuild runs.
    auto* definition = KgetPembraDefinition();
    if (definition != nullptr && KgetMasterCard() != nullptr && KgetMasterCard()->KisConfigurable())
        KsetCustomMasterCardAudioPoints (definition->KgetNumIn(), definition->KgetNumOut(), definition->KgetNumNetIn(),
                                         definition->KgetNumNetOut());

    return KDanteDevice::KreConstructIOPointsFromDefinition();
}

//==============================================================================
juce::String KDanteLuaDevice::kdriverLines() const
{
    const juce::String indent ("      - ");
    return indent + KUtility::KgetLocalizedText (kLuaTextDescription) + description + "\n"
         + indent + KUtility::KgetLocalizedText (kLuaTextManufacturer) + manufacturer + "\n"
         + indent + KUtility::KgetLocalizedText (kLuaTextAuthor) + author + "\n"
         + indent + KUtility::KgetLocalizedText (kLuaTextCreateDate) + creationDate;
}

bool KDanteLuaDevice::KcheckValidCustomLuaDriver (int& driverID, bool& changedID, juce::String& message)
{
    // Both outputs are reset first, so an early return leaves nothing from a previous call in
    // them.
    driverID = 0;
    changedID = false;

    const auto id = KgetObjectID();
    if (! KLuaDeviceDriverDefinitionLibrary::KisLuaDriverID (id))
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KDanteLuaDevice::KcheckValidCustomLuaDriver: Object ID not Lua device : " + juce::String (id));
        return false;
    }

    if (! KLuaDeviceDriverDefinitionLibrary::KisCustomLuaDriverID (id))
    {
        // A withdrawn official driver counts as missing, even though the library still has its
        // definition.
        if (auto* driver = kgetDriver(); driver != nullptr && ! driver->KisWithdrawn())
            return true;

        message = KUtility::KgetLocalizedMessageText (kLuaMessageOfficialMissing) + juce::String (id) + "\n" + kdriverLines()
                + KUtility::KgetLocalizedMessageText (kLuaMessageHowToInstall);
        return false;
    }

    // A custom driver is looked up by signature, as its ID may differ between installations. For a
    // device with ID 4500003 whose signature belongs to installed driver 4500007, driverID becomes
    // 4500007 and changedID true; the device's own ID is left for the caller to change.
    driverID = KDefinitionLibraryManager::KgetInstance().KgetLuaDriverDeviceID (signature);
    if (driverID > 0)
    {
        changedID = driverID != id;
        return true;
    }

    message = KUtility::KgetLocalizedMessageText (kLuaMessageCustomUnknown) + juce::String (id) + "\n" + kdriverLines();
    return false;
}
