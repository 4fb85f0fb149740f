#pragma once

#include "definitions/KObjectDefinitionLibrary.h"

class KDefinitionLibraryManager;
class KUniqueName;

/** The Lua device drivers, installed from driver files (the local driver cache, one file
    "Lua_<ID>.xml" per driver in "LuaDriverCache" of the application data folder) and from the
    maker's official driver list. Drivers users make (IDs from 4500000) are also found by their
    signature, through a map from the 64-bit hash of the signature text to the driver ID that
    holds at most one signature per driver.

    Two process-wide registries follow the NAME and the DESC of every driver in the library,
    so that new drivers get a name and a description that are free; they are emptied with the
    library. The process-wide driver-ID mark (initially 4500000, only growing) numbers new
    custom drivers.

    A driver file may only install driver IDs (4000000 to 5999999): any other ID would replace
    a definition of another kind, which the device library also holds under that number.

    Owned by the library manager; message thread. */
class KLuaDeviceDriverDefinitionLibrary : public KObjectDefinitionLibrary
{
public:
    static constexpr int kFirstDriverID = 4000000;
    static constexpr int kLastDriverID = 5999999;
    static constexpr int kFirstCustomDriverID = 4500000;
    static constexpr const char* kDriverCacheFolderName = "LuaDriverCache";

    /** owner: the manager the definitions resolve their IO boards in (not owned); null for
        the process-wide manager. */
    explicit KLuaDeviceDriverDefinitionLibrary (KDefinitionLibraryManager* owner = nullptr);

    /** Empties the two driver registries along with the definitions. */
    ~KLuaDeviceDriverDefinitionLibrary() override;

    /** The standard load of a KLuaDeviceDriverDefinition. */
    bool kloadComponentDefinition (const juce::XmlElement* element) override;

    /** Clears the definitions, then both registries; the signature map keeps its entries,
        which then lead to no driver. */
    void kclearDefinitions() override;

    /** Adds as the base does; a definition the library took registers its NAME and DESC, and
        a custom driver with a signature its signature. */
    void kaddDefinition (KObjectDefinition* definition) override;

    /** Forgets a custom driver's signature, the NAME and the DESC, then removes as the base
        does. */
    void kremoveDefinition (KObjectDefinition* definition) override;

    /** Installs every LIBRARY / DRIVER_DEF / DEFINITION of a driver file (XML type 15): a held
        ID is loaded again in place, a new one added. False with a log line for a missing file
        or another type; a definition without a driver ID is logged and skipped, one that does
        not load is skipped; either makes the result false. */
    bool KinstallLuaDriverXML (const juce::String& path);

    /** Loads one DEFINITION element into the held driver of its ID, or into a new one that is
        then added. False without a log line for no ID; with one for an ID outside the driver
        IDs or an element that does not load. */
    bool KreloadComponentDefinition (const juce::XmlElement* element);

    /** Maps the signature to a custom driver ID, replacing the driver's earlier signature;
        false for an ID below 4500000. */
    bool KregisterSignature (int driverID, const juce::String& signature);

    /** The custom driver of that signature when the library holds it and it is not
        withdrawn; 0 otherwise. */
    int KgetLuaDriverDeviceID (const juce::String& signature) const;

    /** The text when the registry does not hold it, else the first of the registry's variants
        of it that is free. */
    static juce::String KgetUniqueDriverName (const juce::String& name);
    static juce::String KgetUniqueDriverDescription (const juce::String& description);
    static bool KhasDriverName (const juce::String& name);
    static bool KhasDriverDescription (const juce::String& description);

    /** The process-wide registries (message thread). */
    static KUniqueName& KgetDriverNameRegistry();
    static KUniqueName& KgetDriverDescriptionRegistry();

    /** The application data folder + "/LuaDriverCache/"; empty without a data folder. */
    static juce::String KgetDriverCacheFolder();
    /** "Lua_" + ID + ".xml". */
    static juce::String KgetDriverFileName (int driverID);
    /** The cache folder + the file name; empty without a data folder. */
    static juce::String KgetDriverCacheFilePath (int driverID);

    /** Whether the ID is one of a driver users make (4500000 and above). */
    static bool KisCustomLuaDriverID (int driverID) noexcept;

    /** Whether the ID may be installed from a driver file (4000000 to 5999999). */
    static bool KisLuaDriverID (int driverID) noexcept;

    /** Raises the driver-ID mark to the ID when the ID is higher; returns the mark. */
    static int KraiseLuaDriverIDHighWater (int driverID) noexcept;
    static int KgetLuaDriverIDHighWater() noexcept;

    /** Puts the driver-ID mark back to 4500000 and empties both registries. Only for tests,
        which must leave the process as they found it. */
    static void KresetProcessWideStateForTests() noexcept;

private:
    using Base = KObjectDefinitionLibrary;
    using SignatureMap = juce::HashMap<juce::int64, int, juce::DefaultHashFunctions, juce::CriticalSection>;

    /** Loads an element into a held definition in place: out of the maps and registries,
        loaded, then added again, so that a changed NAME, DESC or signature is followed. False
        when the load fails (the definition then stays out of the maps). */
    bool kreloadHeldDefinition (KObjectDefinition& held, const juce::XmlElement& element);

    KDefinitionLibraryManager* owner;
    SignatureMap signatures;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KLuaDeviceDriverDefinitionLibrary)
};
