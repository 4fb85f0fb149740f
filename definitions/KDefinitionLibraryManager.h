#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <map>
#include <memory>

class KCalvoriaDeviceDefinition;
class KDeviceModelDefinition;
class KGenericProtocolDefinitionLibrary;
class KLuaDeviceDriverDefinition;
class KLuaDeviceDriverDefinitionLibrary;
class KObjectDefinition;
class KObjectDefinitionLibrary;
class KPembraDeviceDefinition;
class KPembraDeviceDefinitionLibrary;

/** The manager's libraries, in construction order (destroyed in reverse). This is not the
    library kind index that callers pass to KgetDefinitionIDList. */
enum KDefinitionLibraryMember : int
{
    K_LIBRARY_IO = 0,
    K_LIBRARY_LINK,
    K_LIBRARY_DEVICE_MODEL,
    K_LIBRARY_DEVICE_PROCESSOR,
    K_LIBRARY_IO_BOARD,
    K_LIBRARY_CONTROL,
    K_LIBRARY_CONTAINER,
    K_LIBRARY_EDITOR,
    K_LIBRARY_MINI_PANEL,
    K_LIBRARY_AW_DSP,
    K_LIBRARY_DSP,
    K_LIBRARY_CTL,
    K_LIBRARY_SYSTEM_COMPONENT,
    K_LIBRARY_CALVORIA_DEVICE,
    K_LIBRARY_PEMBRA_DEVICE,
    K_LIBRARY_THIRD_PARTY_CONTROL,
    K_LIBRARY_GENERIC_CONTROL,
    K_LIBRARY_GENERIC_PROTOCOL,
    K_LIBRARY_LUA_DRIVER,
    K_NUM_DEFINITION_LIBRARIES
};

/** The one place where the system finds definitions: one library per kind, filled at
    start-up from the compiled-in documents (KDefinitionDocumentSource.h) in a fixed order,
    and lookups by ID and by name over all kinds in fixed orders.

    The process-wide instance is KgetInstance(); tests make their own. The manager owns its
    libraries and they own their records, so every pointer handed out stays valid until the
    libraries are cleared or the manager is destroyed; callers keep plain pointers and
    accept null.

    Threads: loading and every change run on the message thread; lookups also run on network
    threads. The manager takes no lock of its own (the library maps guard themselves). */
class KDefinitionLibraryManager
{
public:
    /** All libraries constructed, empty; the process-wide Lua driver registries emptied. */
    KDefinitionLibraryManager();
    ~KDefinitionLibraryManager();

    /** The process-wide manager, made on first use, destroyed at exit. */
    static KDefinitionLibraryManager& KgetInstance();

    /** Loads the compiled-in documents into their libraries in the fixed order, then the
        user file "CustomGenericProtocolConf.xml" into the generic protocol library. The first
        load that fails ends the sequence: false, and the later documents stay unloaded (the
        failing library has logged why). A user file that fails is first kept beside it as
        "CustomGenericProtocolConf.xml.refused" (numbered after the first), with one log line,
        as the next change of a custom protocol rewrites the file. */
    bool KloadAllLibraries();

    /** The definition of that ID from the first library that has it, asked in the fixed
        by-ID order (the Lua driver library is not asked); null with a warning otherwise. */
    KObjectDefinition* KgetDefinition (int id) const;

    /** The definition of that NAME (by its 64-bit hash) from the first library that has it,
        in the fixed by-name order; null with a warning otherwise. */
    KObjectDefinition* KgetDefinitionByName (const juce::String& name) const;

    /** The IDs held by the library of that kind index (0 IO, 1 link, 2 device model, 3 device
        processor, 4 IO board, 5 control, 6 container, 7 editor, 8 mini panel, 9 DSP, 10 CTL,
        11 system component, 12 Calvoria device, 13 Pembra device, 14 3rd-party control,
        15 generic control, 16 generic protocol, 17 AW DSP) in its ID-map order; empty for
        any other index. */
    juce::Array<int> KgetDefinitionIDList (int libraryKindIndex) const;

    /** The device model of that boot ID from the device model library's boot-ID map, or
        null. The device definitions ask it while they load. */
    KDeviceModelDefinition* KgetDeviceModelEntry (juce::int16 bootID) const;

    /** The device definition for the model name a device reports, as the proxy managers and
        the discovered-device manager both take it: a KPembraDeviceDefinition named by the
        model (as KgetDefinitionByName finds it) or whose PHYSICAL_MODEL is the model; else,
        for the second family's models, a KPembraDeviceDefinition read from that family's
        own definition of the model (named by it, or whose PHYSICAL_MODEL is it), made once
        and kept until the libraries are cleared. Null when no definition knows the model.
        Any thread. */
    const KPembraDeviceDefinition* KresolveReportedModel (const juce::String& model);

    /** Clears every library, in member order, and the records KresolveReportedModel made.
        Pointers handed out become invalid. */
    void KclearAllLibraries();

    /** One library, for the kinds' own operations that the manager forwards. The member
        must be below K_NUM_DEFINITION_LIBRARIES. */
    KObjectDefinitionLibrary& KgetLibrary (KDefinitionLibraryMember member) const;

    KGenericProtocolDefinitionLibrary& KgetGenericProtocolLibrary() const;
    KLuaDeviceDriverDefinitionLibrary& KgetLuaDriverLibrary() const;
    KPembraDeviceDefinitionLibrary& KgetPembraDeviceLibrary() const;

    //==============================================================================
    // Generic protocols: the protocol library's operations (KGenericProtocolDefinitionLibrary).

    /** Rewrites "CustomGenericProtocolConf.xml" with the custom protocols. */
    bool KupdateCustomGenericProtocolXML();
    /** Removes the protocol of that ID; false when there is none. */
    bool KremoveDefinitionByID (int id);
    /** Puts the protocol in place of the one of that ID (KObjectDefinitionLibrary). */
    bool KreplaceDefinition (int id, KObjectDefinition* definition);
    /** Whether a protocol has that NAME (by its 64-bit hash). */
    bool KhasDefinitionName (const juce::String& name) const;
    /** The DESC of every protocol, in ID-map order. */
    juce::StringArray KgetDefinitionDescriptionList() const;
    /** One step of the protocol name registry towards a free name. */
    juce::String KgetUniqueName (const juce::String& name) const;
    /** Whether the protocol name registry holds the name (letter case ignored). */
    bool KhasName (const juce::String& name) const;

    //==============================================================================
    // Lua drivers.

    /** Installs the official driver list "LuaOfficalDriver.xml" of the application data
        folder: every LUA_DRIVER_LIST sets the list version of the settings, and each of its
        DEFINITION elements is reloaded into the Lua driver library and the Pembra device
        library. A missing file is no failure (true, with a log line); one without a root
        element gives false. */
    bool KloadLuaOfficalDriverListFromFile();

    /** Installs the cache file of every driver ID (0 and IDs without a cache path are
        skipped) into the Lua driver library and, when that succeeds, into the Pembra device
        library, raising the driver-ID mark to each ID. Each failing ID adds a line to
        errorText and makes the result false; the others are still installed. */
    bool KloadLuaDriverDefinitionCache (const juce::Array<int>& driverIDs, juce::String& errorText);

    /** The Lua driver of that ID; null with a warning when the Lua driver library holds no
        driver of that ID. Reads no file. */
    KLuaDeviceDriverDefinition* KgetLuaDeviceDriverDefinition (int id) const;

    /** The IDs of the drivers that are not withdrawn, ascending. */
    void KgetLuaDriverDefinitionList (juce::Array<int>& driverIDs) const;

    /** The custom driver of that signature, or 0 (KLuaDeviceDriverDefinitionLibrary). */
    int KgetLuaDriverDeviceID (const juce::String& signature) const;

    /** Marks the driver (when held) and its device definition (when there is one) withdrawn.
        True when both exist. */
    bool KwithdrawLuaDriver (int id);

private:
    const KCalvoriaDeviceDefinition* kfindFamilyDefinition (const juce::String& model, KObjectDefinition* named) const;
    const KPembraDeviceDefinition* kreadFamilyRecord (const KCalvoriaDeviceDefinition& family);

    std::array<std::unique_ptr<KObjectDefinitionLibrary>, K_NUM_DEFINITION_LIBRARIES> libraries;

    // Device records read from the second family's definitions, by the definition's ID; the
    // proxies keep plain pointers to them, so they live as long as the libraries' records.
    juce::CriticalSection familyRecordLock;
    std::map<int, std::unique_ptr<KPembraDeviceDefinition>> familyRecords;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDefinitionLibraryManager)
};
