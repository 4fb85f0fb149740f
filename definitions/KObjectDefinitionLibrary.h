#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

class KObjectDefinition;

/** All definition records of one kind, with lookups by ID and by name.

    Two hash maps (the framework's, 101 slots, doubling past 1.5 items per slot, new entries at
    the head of their chain) index the records: one by ID, one by the 64-bit hash of NAME.
    Names are compared only through that hash.

    Ownership: the library owns every record ever handed to kaddDefinition, also one refused
    as a duplicate and one taken out by kremoveDefinition, and deletes them only in
    kclearDefinitions or its destructor; so a pointer from a lookup stays valid until then.

    Threads: filled and changed on the message thread; lookups also run on network threads.
    Each map guards itself with a lock, so a lookup never sees a map half-changed. */
class KObjectDefinitionLibrary
{
public:
    KObjectDefinitionLibrary();
    virtual ~KObjectDefinitionLibrary();

    /** Empties both maps and deletes every record the library owns. */
    virtual void kclearDefinitions();

    /** Takes the record into the maps and into the library's ownership (a record already
        owned stays owned once). Null: log, nothing else. An ID already held: log, the record
        enters neither map and the held one stays. A NAME whose hash is already held: log,
        the record is found by ID only. */
    virtual void kaddDefinition (KObjectDefinition* definition);

    /** Takes every ID-map entry of the record's ID and the name-map entry of its NAME's hash
        (whichever record that points to) out of the maps. The record stays owned and valid
        until kclearDefinitions. Null: log, nothing else. */
    virtual void kremoveDefinition (KObjectDefinition* definition);

    /** Creates the kind's record from one DEFINITION element and adds it; false (with a log
        line) when the record refuses the element. */
    virtual bool kloadComponentDefinition (const juce::XmlElement* element) = 0;

    /** Loads the compiled-in document of that resource name (KDefinitionDocumentSource.h).
        False with a log line when it does not parse or a definition in it is refused (the
        definitions before stay); true with a warning when its root is not KELVAN. */
    bool KloadLibraryXML (const char* resourceName);

    /** Loads a definition user file: a name beginning with "/" is a path, any other name is
        looked up in "ConfigXML" of the application data folder. A missing file is a success
        with a warning; a file whose header is not of XML type 4, and one that holds no
        LIBRARY (a document of another kind), gives false without a log line; otherwise as
        KloadLibraryXML. whyRefused, when given, gets the reason of a false result. */
    bool KloadLibraryConfigFile (const char* fileName, juce::String* whyRefused = nullptr);

    /** The file a user file name stands for, as KloadLibraryConfigFile finds it; a null file
        without an application data folder. */
    static juce::File KgetLibraryConfigFile (const char* fileName);

    /** The record of that ID, or null. */
    KObjectDefinition* KgetDefinition (int id) const;

    /** The record whose NAME has the same 64-bit hash, or null. */
    KObjectDefinition* KgetDefinitionByName (const juce::String& name) const;

    /** Whether the name map holds the text's hash. */
    bool KhasDefinitionName (const juce::String& name) const;

    /** Passes the record of that ID to kremoveDefinition; false when there is none. */
    bool KremoveDefinitionByID (int id);

    /** Puts the definition in place of the one held under the ID. False, changing nothing
        and leaving the definition with the caller, when its NAME is held by a record of
        another ID; otherwise the held record (if any) is removed, the definition is added
        (the library owns it from then on) and the result is true. */
    bool KreplaceDefinition (int id, KObjectDefinition* definition);

    /** The IDs of all records in ID-map order (slots ascending, each chain from its head). */
    juce::Array<int> KgetDefinitionIDList() const;

    /** The first record, in ID-map order, for which the test holds, or null. The map is locked
        once for the whole walk (not once per record), so that threads that look up reported
        models at the same time do not queue on its lock record by record. The test must not
        call back into this library. */
    KObjectDefinition* KfindDefinition (const std::function<bool (const KObjectDefinition&)>& test) const;

    /** The DESC of all records, in the same order. */
    juce::StringArray KgetDefinitionDescriptionList() const;

protected:
    /** The load of every kind that adds nothing to it: the record reads the element; on 0 it
        is deleted and "<libraryClassName>->kloadComponentDefinition: Invalid definition
        detected!! Skipping definition!" is logged (false); otherwise it is added (true). */
    bool kloadStandardDefinition (std::unique_ptr<KObjectDefinition> record,
                                  const juce::XmlElement* element,
                                  const char* libraryClassName);

private:
    using IDMap = juce::HashMap<int, KObjectDefinition*, juce::DefaultHashFunctions, juce::CriticalSection>;
    using NameMap = juce::HashMap<juce::uint64, KObjectDefinition*, juce::DefaultHashFunctions, juce::CriticalSection>;

    bool kloadLibraries (const juce::XmlElement& root);
    void ktakeOwnership (KObjectDefinition* definition);

    IDMap idMap;
    NameMap nameMap;

    // Every record the library owns: those in the maps, those removed from them and those
    // refused as duplicates. Callers may hold pointers to any of them until the next clear.
    std::vector<std::unique_ptr<KObjectDefinition>> ownedDefinitions;
    std::unordered_set<const KObjectDefinition*> ownedSet;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KObjectDefinitionLibrary)
};
