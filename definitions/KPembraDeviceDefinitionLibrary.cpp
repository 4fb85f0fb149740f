#include "definitions/KPembraDeviceDefinitionLibrary.h"

#include "definitions/KDefinitionDocumentSource.h"
#include "definitions/KDefinitionXmlNames.h"
#include "definitions/KDefinitionXmlReading.h"
#include "definitions/KLuaDeviceDriverDefinitionLibrary.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "foundation/KLogger.h"
#include "foundation/KPathTexts.h"

namespace
{
    constexpr const char* kInvalidDefinition = "KPembraDeviceDefinitionLibrary->kloadComponentDefinition: Invalid definition detected!! Skipping definition!";
}

KPembraDeviceDefinitionLibrary::KPembraDeviceDefinitionLibrary (KDefinitionLibraryManager* ownerManager)
    : owner (ownerManager)
{
}

KPembraDeviceDefinitionLibrary::~KPembraDeviceDefinitionLibrary() = default;

bool KPembraDeviceDefinitionLibrary::kloadComponentDefinition (const juce::XmlElement* element)
{
    return kloadStandardDefinition (std::make_unique<KPembraDeviceDefinition> (owner), element, "KPembraDeviceDefinitionLibrary");
}

bool KPembraDeviceDefinitionLibrary::KreInstallLuaDriverDeviceXML (const juce::String& path)
{
    using namespace KDefinitionXmlNames;

    // Messages name the file only; a stored path may carry either separator.
    const auto fileName = KUtility::KgetFileNameFromPathText (path);
    const auto file = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();

    if (path.isEmpty() || ! file.existsAsFile())
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KPembraDeviceDefinitionLibrary->KreInstallLuaDriverDeviceXML: Driver file not found. Skipping config file : "
                                                  + fileName);
        return false;
    }

    const auto root = KUtility::KparseLuaDriverFile (file);
    if (root == nullptr)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KPembraDeviceDefinitionLibrary->KinstallLuaDriverDeviceXML: invalid XML Type detected in file:"
                                                  + fileName);
        return false;
    }

    bool result = true;
    KUtility::KforEachDriverFileDefinition (*root, [this, &result, &fileName] (const juce::XmlElement& element)
    {
        // Only driver IDs: any other would reload a device of this library in place. A bad ID
        // ends the walk; the definitions installed before it stay.
        const int id = KDefinitionXml::KgetIntegerAttribute (element, kAttributeID, 0);
        if (! KLuaDeviceDriverDefinitionLibrary::KisLuaDriverID (id))
        {
            KUtility::KwriteLogText (K_LOG_ERROR, "KPembraDeviceDefinitionLibrary->KreInstallLuaDriverDeviceXML: Cannot obtain proper protocol ID for file : "
                                                      + fileName);
            result = false;
            return false;
        }

        if (auto* held = KgetDefinition (id))
        {
            if (held->KloadXML (&element) == 0)
                result = false;
            return true;
        }

        auto definition = std::make_unique<KPembraDeviceDefinition> (owner);
        if (definition->KloadXML (&element) == 0)
        {
            KUtility::KwriteLog (K_LOG_ERROR, kInvalidDefinition);
            result = false;
            return true;
        }

        kaddDefinition (definition.release());
        return true;
    });

    return result;
}

bool KPembraDeviceDefinitionLibrary::KreloadComponentDefinition (const juce::XmlElement* element)
{
    if (element == nullptr)
        return false;

    const int id = KDefinitionXml::KgetIntegerAttribute (*element, KDefinitionXmlNames::kAttributeID, 0);
    if (id == 0)
        return false;

    // Only driver IDs: any other would reload a device of this library in place.
    if (! KLuaDeviceDriverDefinitionLibrary::KisLuaDriverID (id))
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KPembraDeviceDefinitionLibrary::KreloadComponentDefinition: Cannot obtain proper protocol ID : "
                                                  + juce::String (id));
        return false;
    }

    auto* held = dynamic_cast<KPembraDeviceDefinition*> (KgetDefinition (id));
    std::unique_ptr<KPembraDeviceDefinition> created;
    auto* target = held;
    if (target == nullptr)
    {
        created = std::make_unique<KPembraDeviceDefinition> (owner);
        target = created.get();
    }

    // A held definition leaves the lookups while it loads and is handed to kaddDefinition
    // again afterwards, so that the lookups follow its new texts instead of refusing it as a
    // duplicate; after a failed load it is handed back all the same and stays held.
    if (held != nullptr)
        kremoveDefinition (held);

    const bool loaded = target->KloadXML (element) != 0;

    if (held != nullptr)
        kaddDefinition (held);

    if (! loaded)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KPembraDeviceDefinitionLibrary::KreloadComponentDefinition: Invalid definition detected!! Skipping definition!");
        return false;
    }

    if (created != nullptr)
        kaddDefinition (created.release());

    return true;
}
