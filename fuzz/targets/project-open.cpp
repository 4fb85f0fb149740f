// A project file the user opens: the input is written to a file and opened as File > Open
// opens one. Its header must name a system document; the project is then loaded into a fresh
// project and its Lua-driver devices refreshed. A file the reader refuses opens nothing; a
// project that opens holds no more devices than its PROJECT element names.

#include "definitions/KDefinitionLibraryManager.h"
#include "foundation/KOutsideXml.h"
#include "foundation/KSystemSettings.h"
#include "foundation/KXmlEnvelope.h"
#include "model/KObjectFactory.h"
#include "project/KProjectContainer.h"
#include "startup/KCoreObjectRegistration.h"

#include <cstdint>
#include <cstdlib>

namespace
{
constexpr int kOpenProjectObjectID = 130001;

// A broken promise is a finding: abort, so that libFuzzer keeps the input.
void kexpectProjectOpen (bool condition)
{
    if (! condition)
        std::abort();
}

// What the console has around an open: this thread as the message thread, the core's classes,
// the definition libraries and an application data folder of its own, removed at exit.
struct KProjectOpenWorld
{
    KProjectOpenWorld()
    {
        juce::MessageManager::getInstance();
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("project-open-fuzz", {});
        folder.createDirectory();
        KUtility::KgetSystemSettings().appDataFolder = folder.getFullPathName();
        KObjectFactory::KregisterCoreObjects();
        kexpectProjectOpen (KDefinitionLibraryManager::KgetInstance().KloadAllLibraries());
        file = folder.getChildFile ("Fuzz.pjxml");
    }

    ~KProjectOpenWorld()
    {
        KDefinitionLibraryManager::KgetInstance().KclearAllLibraries();
        KObjectFactory::KresetRegistrations();
        folder.deleteRecursively();
        juce::MessageManager::deleteInstance();
    }

    juce::File folder, file;
};

KProjectOpenWorld& kprojectOpenWorld()
{
    static KProjectOpenWorld world;
    return world;
}

int kcountProjectElements (const juce::File& file)
{
    if (const auto root = KUtility::KparseOutsideXMLFile (file))
        for (auto* project : root->getChildIterator())
            if (project->getTagName().equalsIgnoreCase ("PROJECT"))
                return project->getNumChildElements();
    return 0;
}
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* input, std::size_t inputSize)
{
    // The sample site is 58 KB; larger inputs only slow the search.
    if (inputSize > 262144)
        return 0;

    auto& world = kprojectOpenWorld();
    kexpectProjectOpen (world.file.replaceWithData (input, inputSize));

    juce::String application, version;
    int edition = 0;
    if (KUtility::KreadXMLFileHeader (world.file, application, version, edition) != K_XML_TYPE_SYSTEM)
        return 0;

    auto project = KObjectFactory::KcreateObjectAs<KProjectContainer> (kOpenProjectObjectID, nullptr, nullptr);
    kexpectProjectOpen (project != nullptr);
    juce::String message;
    if (! project->KloadProjectXML (world.file, message))
        return 0;

    bool changed = false;
    project->KrefreshLuaDriverDevices (changed, message);
    kexpectProjectOpen (project->KgetNumChildren() <= kcountProjectElements (world.file));
    return 0;
}
