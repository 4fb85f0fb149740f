#include "definitions/KPembraDeviceDefinitionLibrary.h"

#include "definitions/KDefinitionDocumentSource.h"
#include "definitions/KDefinitionXmlNames.h"
#include "definitions/KDefinitionXmlReading.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "foundation/KLogger.h"
#include "foundation/KPathTexts.h"

namespace
{
    constexpr int kLuaDriverFileType = 15;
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

    juce::String parseError;
    std::unique_ptr<juce::XmlElement> root;
    if (KUtility::KreadDefinitionFileXMLType (file) == kLuaDriverFileType)
        root = KDefinitionXml::KparseDocument (file, parseError);

    // The header check parsed the file; one changed since then is refused the same way.
    if (root == nullptr)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KPembraDeviceDefinitionLibrary->KinstallLuaDriverDeviceXML: invalid XML Type detected in file:"
                                                  + fileName);
        return false;
    }

    bool result = true;
    for (auto* library : root->getChildIterator())
    {
        if (! KDefinitionXml::KhasTagName (library, kTagLibrary))
            continue;

        for (auto* driver : library->getChildIterator())
        {
            if (! KDefinitionXml::KhasTagName (driver, kTagDriverDefinition))
                continue;

            for (auto* element : driver->getChildIterator())
            {
                if (! KDefinitionXml::KhasTagName (element, kTagDefinition))
                    continue;

                const int id = KDefinitionXml::KgetIntegerAttribute (*element, kAttributeID, 0);
                if (id == 0)
                {
                    KUtility::KwriteLogText (K_LOG_ERROR, "KPembraDeviceDefinitionLibrary->KreInstallLuaDriverDeviceXML: Cannot obtain proper protocol ID for file : "
                                                              + fileName);
                    return false;
                }

                if (auto* held = KgetDefinition (id))
                {
                    if (held->KloadXML (element) == 0)
                        result = false;
                    continue;
                }

                auto definition = std::make_unique<KPembraDeviceDefinition> (owner);
                if (definition->KloadXML (element) == 0)
                {
                    KUtility::KwriteLog (K_LOG_ERROR, kInvalidDefinition);
                    result = false;
                    continue;
                }

                kaddDefinition (definition.release());
            }
        }
    }

    return result;
}

bool KPembraDeviceDefinitionLibrary::KreloadComponentDefinition (const juce::XmlElement* element)
{
    if (element == nullptr)
        return false;

    const int id = KDefinitionXml::KgetIntegerAttribute (*element, KDefinitionXmlNames::kAttributeID, 0);
    if (id == 0)
        return false;

    auto* held = dynamic_cast<KPembraDeviceDefinition*> (KgetDefinition (id));
    std::unique_ptr<KPembraDeviceDefinition> created;
    auto* target = held;
    if (target == nullptr)
    {
        created = std::make_unique<KPembraDeviceDefinition> (owner);
        target = created.get();
    }

    if (target->KloadXML (element) == 0)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KPembraDeviceDefinitionLibrary::KreloadComponentDefinition: Invalid definition detected!! Skipping definition!");
        return false;
    }

    // A definition reloaded in place is held under its ID already; adding it again would
    // only log a duplicate.
    if (created != nullptr)
        kaddDefinition (created.release());

    return true;
}
