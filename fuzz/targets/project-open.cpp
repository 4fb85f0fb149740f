// A project file the user opens: the input is written to a file and opened as File > Open
// opens one. Its header must name a system document; the project is then loaded into a fresh
// project and its Lua-driver devices refreshed. A file the reader refuses opens nothing; a
// project that opens holds no more devices than its PROJECT element names, and saves (as File
// > Save does, every question answered Ok) into a file that opens again and saves to the same
// bytes: the save wrote nothing the reader refuses and every object the second open read back
// is the one the first save wrote, and the second open tells of nothing it did not keep. A
// project that opens without a word saves: the one reason of a refused save that the open
// tells is a loop of modules that no save can compile, and a project whose open names one
// never saves.

#include "definitions/KDefinitionLibraryManager.h"
#include "foundation/KModalDialogs.h"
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

// The user who answers Ok to the questions a save asks (a device that reports a warning).
struct KProjectOpenAnswerOk : public KDialogHandler
{
    KDialogAnswer KshowDialog (const KDialogRequest&) override { return { 0, {} }; }
};

// What the console has around an open: this thread as the message thread, the core's classes,
// the definition libraries and an application data folder of its own, removed at exit.
struct KProjectOpenWorld
{
    KProjectOpenWorld()
    {
        juce::MessageManager::getInstance();
        KUtility::KsetDialogHandler (&answerOk);
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("project-open-fuzz", {});
        folder.createDirectory();
        KUtility::KgetSystemSettings().appDataFolder = folder.getFullPathName();
        KObjectFactory::KregisterCoreObjects();
        kexpectProjectOpen (KDefinitionLibraryManager::KgetInstance().KloadAllLibraries());
        file = folder.getChildFile ("Fuzz.pjxml");
        saved = folder.getChildFile ("Saved.pjxml");
        savedAgain = folder.getChildFile ("SavedAgain.pjxml");
    }

    ~KProjectOpenWorld()
    {
        KUtility::KsetDialogHandler (nullptr);
        KDefinitionLibraryManager::KgetInstance().KclearAllLibraries();
        KObjectFactory::KresetRegistrations();
        folder.deleteRecursively();
        juce::MessageManager::deleteInstance();
    }

    KProjectOpenAnswerOk answerOk;
    juce::File folder, file, saved, savedAgain;
};

KProjectOpenWorld& kprojectOpenWorld()
{
    static KProjectOpenWorld world;
    return world;
}

// Opens the file into a fresh project as the console does; null when the header test, the
// load or the refresh of the Lua-driver devices refuses it.
std::unique_ptr<KProjectContainer> kopenProject (const juce::File& file)
{
    juce::String application, version;
    int edition = 0;
    if (KUtility::KreadXMLFileHeader (file, application, version, edition) != K_XML_TYPE_SYSTEM)
        return nullptr;

    auto project = KObjectFactory::KcreateObjectAs<KProjectContainer> (kOpenProjectObjectID, nullptr, nullptr);
    kexpectProjectOpen (project != nullptr);
    juce::String message;
    if (! project->KloadProjectXML (file, message))
        return nullptr;

    bool changed = false;
    if (! project->KrefreshLuaDriverDevices (changed, message))
        return nullptr;
    return project;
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

    const auto project = kopenProject (world.file);
    if (project == nullptr)
        return 0;

    kexpectProjectOpen (project->KgetNumChildren() <= kcountProjectElements (world.file));

    // A project whose checks refuse the save writes nothing, so loses nothing; but a user
    // cannot mend what the open did not name.
    const bool loopsNamed = ! project->KgetNotKeptByLoad().feedbackLoops.isEmpty();
    const bool saved = project->KsaveProjectXML (world.saved);
    kexpectProjectOpen (saved != loopsNamed);
    if (! saved)
        return 0;

    const auto reopened = kopenProject (world.saved);
    kexpectProjectOpen (reopened != nullptr);
    // What the console wrote itself, it reads whole: the open tells of nothing not kept.
    kexpectProjectOpen (reopened->KgetNotKeptByLoad().KisEmpty());
    kexpectProjectOpen (reopened->KsaveProjectXML (world.savedAgain));

    juce::MemoryBlock first, second;
    kexpectProjectOpen (world.saved.loadFileAsData (first) && world.savedAgain.loadFileAsData (second));
    kexpectProjectOpen (first == second);
    return 0;
}
