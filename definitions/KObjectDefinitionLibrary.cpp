/*
 * Fills and searches a store of definition records. A compiled-in document or a user file is
 * parsed and checked, kloadLibraries walks its elements, and the kind's kloadComponentDefinition
 * turns each one into a record, which kaddDefinition indexes by ID and by name hash. Removing or
 * refusing a record touches only the maps, since ownedDefinitions keeps it alive until the library
 * is cleared or destroyed.
 */
#include "definitions/KObjectDefinitionLibrary.h"

#include "definitions/KDefinitionDocumentSource.h"
#include "definitions/KDefinitionXmlNames.h"
#include "definitions/KDefinitionXmlReading.h"
#include "definitions/KObjectDefinition.h"
#include "foundation/KAppFolders.h"
#include "foundation/KLogger.h"
#include "foundation/KSystemSettings.h"
#include "foundation/KUserFiles.h"
#include "foundation/KXmlNames.h"

namespace
{
    // The framework's 64-bit string hash: h = h * 101 + code point, modulo 2^64.
    juce::uint64 nameHash (const juce::String& name)
    {
        return (juce::uint64) name.hashCode64();
    }

    constexpr int kUserDefinitionFileType = 4;
}

KObjectDefinitionLibrary::KObjectDefinitionLibrary() = default;

KObjectDefinitionLibrary::~KObjectDefinitionLibrary()
{
    // The maps hold plain pointers into ownedDefinitions; empty them before the records go.
    idMap.clear();
    nameMap.clear();
}

void KObjectDefinitionLibrary::kclearDefinitions()
{
    // The maps go first, so that a lookup made from now on finds nothing rather than a record
    // about to be deleted. ownedSet must be emptied with the vector: a later record may be
    // allocated at an old address and would otherwise be taken for one already owned, and never be
    // deleted.
    idMap.clear();
    nameMap.clear();
    ownedSet.clear();
    ownedDefinitions.clear();
}

// The set tells whether the pointer is new. Without it, a record passed twice would sit in two
// unique_ptrs and be deleted twice.
void KObjectDefinitionLibrary::ktakeOwnership (KObjectDefinition* definition)
{
    // Kinds that reload a record in place pass a record they already hold again.
    if (ownedSet.insert (definition).second)
        ownedDefinitions.emplace_back (definition);
}

void KObjectDefinitionLibrary::kaddDefinition (KObjectDefinition* definition)
{
    if (definition == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KObjectDefinitionLibrary::kaddDefinition: Null definition to add, skipping");
        return;
    }

    // Owned also when refused below: the caller handed it over and may still point at it.
    ktakeOwnership (definition);

    const int id = definition->KgetID();
    // A record still in the map counts as its own duplicate, so adding it again without removing
    // it first ends here too.
    if (idMap.contains (id))
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KObjectDefinitionLibrary::kaddDefinition: try to add in duplicate definition id="
                                                  + juce::String (id));
        return;
    }

    idMap.set (id, definition);

    const auto hash = nameHash (definition->KgetName());
    // The ID entry is already made at this point. If ID 5 holds the name "A" and a record with ID
    // 6 and the name "A" is added, KgetDefinition (6) finds the new record while
    // KgetDefinitionByName ("A") still gives the one with ID 5.
    if (nameMap.contains (hash))
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KObjectDefinitionLibrary::kaddDefinition: try to add in duplicate definition name="
                                                  + definition->KgetName());
        return;
    }

    nameMap.set (hash, definition);
}

void KObjectDefinitionLibrary::kremoveDefinition (KObjectDefinition* definition)
{
    if (definition == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KObjectDefinitionLibrary::kremoveDefinition: Null definition to remove, skipping");
        return;
    }

    // Both keys are worked out from the record's present ID and name. Change either only after
    // removing the record, or its old entries stay behind in the maps.
    idMap.remove (definition->KgetID());
    nameMap.remove (nameHash (definition->KgetName()));
}

bool KObjectDefinitionLibrary::kloadStandardDefinition (std::unique_ptr<KObjectDefinition> record,
                                                        const juce::XmlElement* element,
                                                        const char* libraryClassName)
{
    jassert (record != nullptr);

    // Null is tested first because jassert does not stop a release build. A result of 0 counts as
    // a refusal, so this helper does not suit kinds whose valid records may carry ID 0. A refused
    // record is deleted with the unique_ptr on return.
    if (record == nullptr || record->KloadXML (element) == 0)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, juce::String (libraryClassName)
                                                  + "->kloadComponentDefinition: Invalid definition detected!! Skipping definition!");
        return false;
    }

    // Ownership passes to the library here, even if the record turns out to be a duplicate. That
    // case still returns true, so a duplicate does not end the document as a refused element does.
    kaddDefinition (record.release());
    return true;
}

// Only DEFINITION elements directly inside a LIBRARY directly under the root are read; other
// elements are passed over. A root without a LIBRARY therefore gives true.
bool KObjectDefinitionLibrary::kloadLibraries (const juce::XmlElement& root)
{
    for (auto* library : root.getChildIterator())
    {
        if (! KDefinitionXml::KhasTagName (library, KDefinitionXmlNames::kTagLibrary))
            continue;

        for (auto* definition : library->getChildIterator())
        {
            if (! KDefinitionXml::KhasTagName (definition, KDefinitionXmlNames::kTagDefinition))
                continue;

            // A refused definition ends the document; what loaded before it stays.
            if (! kloadComponentDefinition (definition))
                return false;
        }
    }

    return true;
}

bool KObjectDefinitionLibrary::KloadLibraryXML (const char* resourceName)
{
    const auto name = juce::String::fromUTF8 (resourceName != nullptr ? resourceName : "");
    const auto text = KUtility::KgetDefinitionDocumentText (resourceName);

    juce::String parseError;
    const auto root = KDefinitionXml::KparseDocument (text, parseError);

    if (root == nullptr)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KObjectDeifnitionLibrary->KloadLibraryXML: Cannot Parse XML from resource:"
                                                  + name + " *** Error : " + parseError);
        return false;
    }

    // Unlike in KloadLibraryConfigFile, another root is no failure here; the document counts as
    // holding no definitions.
    if (! KDefinitionXml::KhasTagName (root.get(), KDefinitionXmlNames::kTagKelvan))
    {
        KUtility::KwriteLogText (K_LOG_WARNING, "KObjectDeifnitionLibrary->KloadLibraryXML: Empty library, no definition found"
                                                    + name);
        return true;
    }

    return kloadLibraries (*root);
}

juce::File KObjectDefinitionLibrary::KgetLibraryConfigFile (const char* fileName)
{
    const auto name = juce::String::fromUTF8 (fileName != nullptr ? fileName : "");

    // An absolute name is the caller's own file; any other lives in the data folder.
    return name.startsWithChar ('/') ? juce::File (name) : KUtility::KgetAppDataFile ("ConfigXML/" + name);
}

// The checks run from outside in: the file exists, its header has the right type, its root is
// right, it holds a library. Records are added only after all of them pass, so a refusal by one of
// them leaves the maps untouched.
bool KObjectDefinitionLibrary::KloadLibraryConfigFile (const char* fileName, juce::String* whyRefused)
{
    const auto name = juce::String::fromUTF8 (fileName != nullptr ? fileName : "");
    const auto file = KgetLibraryConfigFile (fileName);
    // The result is always false, so that a refusal can be written as one return statement and
    // also stand behind the || at the end.
    const auto refuse = [whyRefused] (const juce::String& why)
    {
        if (whyRefused != nullptr)
            *whyRefused = why;
        return false;
    };

    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
    {
        KUtility::KwriteLogText (K_LOG_WARNING, "KObjectDefinitionLibrary->KloadLibraryConfigFile: Config file not found. Skipping config file : "
                                                    + name);
        return true;
    }

    const auto type = KUtility::KreadDefinitionFileXMLType (file);
    if (type != kUserDefinitionFileType)
        return refuse (type == K_XML_TYPE_FOREIGN ? juce::String ("another application wrote it")
                       : type == 0            ? juce::String ("it is no enveloped document of this console")
                                              : "it is a document of another kind, XML_TYPE " + juce::String (type));

    // The header check parsed the file already; a file changed since then is refused quietly too.
    juce::String parseError;
    const auto root = KDefinitionXml::KparseDocument (file, parseError);
    // The root is dereferenced further down, so this test must also stop a null root left by a
    // failed parse. The parser's message, when there is one, is preferred as the reason.
    if (! KDefinitionXml::KhasTagName (root.get(), KDefinitionXmlNames::kTagKelvan))
        return refuse (parseError.isNotEmpty() ? parseError : "its root is no " + juce::String (KDefinitionXmlNames::kTagKelvan) + " element");

    // A well-formed document of another kind (a project) holds no library: read as an empty
    // one, it would be written over with the library held.
    const auto otherKind = KUtility::KwhyNotOfKind (*root, KUserFileKind { "", "definition file", KDefinitionXmlNames::kTagLibrary });
    if (otherKind.isNotEmpty())
        return refuse (otherKind);

    return kloadLibraries (*root) || refuse ("a definition in it cannot be read");
}

KObjectDefinition* KObjectDefinitionLibrary::KgetDefinition (int id) const
{
    // The JUCE map returns a default value for a missing key, null for a pointer, and adds no
    // entry as std::map would. The lookup by name relies on the same behaviour.
    return idMap[id];
}

KObjectDefinition* KObjectDefinitionLibrary::KgetDefinitionByName (const juce::String& name) const
{
    return nameMap[nameHash (name)];
}

bool KObjectDefinitionLibrary::KhasDefinitionName (const juce::String& name) const
{
    return nameMap.contains (nameHash (name));
}

bool KObjectDefinitionLibrary::KremoveDefinitionByID (int id)
{
    auto* definition = KgetDefinition (id);
    if (definition == nullptr)
        return false;

    // Goes through the virtual method, so a kind that overrides removal sees this one as well.
    kremoveDefinition (definition);
    return true;
}

// The name is checked before anything changes. With ID 5 named "A" and ID 6 named "B", replacing 5
// by a record named "B" is refused, while one named "A" passes because its holder is the record
// being replaced. The new record enters under its own ID, so the caller must have given it the ID
// passed here.
bool KObjectDefinitionLibrary::KreplaceDefinition (int id, KObjectDefinition* definition)
{
    jassert (definition != nullptr); // a replacement needs a definition; null only removes

    if (definition != nullptr)
    {
        if (auto* holder = KgetDefinitionByName (definition->KgetName()))
            if (holder->KgetID() != id)
                return false;
    }

    // Must come before the add, which would otherwise refuse the new record as a duplicate of the
    // held one.
    if (auto* held = KgetDefinition (id))
        kremoveDefinition (held);

    kaddDefinition (definition);
    return true;
}

KObjectDefinition* KObjectDefinitionLibrary::KfindDefinition (const std::function<bool (const KObjectDefinition&)>& test) const
{
    // The JUCE iterator takes no lock of its own. Without this one, a change on the message thread
    // could alter a chain during the walk.
    const juce::ScopedLock guard (idMap.getLock());

    for (IDMap::Iterator i (idMap); i.next();)
        if (auto* definition = i.getValue(); definition != nullptr && test (*definition))
            return definition;

    return nullptr;
}

juce::Array<int> KObjectDefinitionLibrary::KgetDefinitionIDList() const
{
    juce::Array<int> ids;
    const juce::ScopedLock guard (idMap.getLock());

    for (IDMap::Iterator i (idMap); i.next();)
    {
        if (auto* definition = i.getValue())
        {
            ids.add (definition->KgetID());
        }
        else
        {
            KUtility::KwriteLog (K_LOG_ERROR, "KObjectDeifnitionLibrary->KgetDefinitionIDList: Detected Null definition in hashmap");
            // Keeps one item per map entry, so that positions still agree with the description
            // list.
            ids.add (0);
        }
    }

    return ids;
}

// Item i belongs to item i of KgetDefinitionIDList as long as the map does not change between the
// two calls: both walk it in the same order and both add an item for a null entry.
juce::StringArray KObjectDefinitionLibrary::KgetDefinitionDescriptionList() const
{
    juce::StringArray descriptions;
    const juce::ScopedLock guard (idMap.getLock());

    for (IDMap::Iterator i (idMap); i.next();)
    {
        if (auto* definition = i.getValue())
        {
            descriptions.add (definition->KgetDescription());
        }
        else
        {
            KUtility::KwriteLog (K_LOG_ERROR, "KObjectDeifnitionLibrary->KgetDefinitionDescriptionList: Detected Null definition in hashmap");
            descriptions.add ({});
        }
    }

    return descriptions;
}
