#pragma once

#include "definitions/KObjectDefinitionLibrary.h"

class KDefinitionLibraryManager;

/** The Pembra device definitions: the first family's devices, other makers' devices and the
    device side of each Lua driver, which is re-installed from the driver's cache file.

    Owned by the library manager, whose other libraries the definitions link into while they
    load. Loading and re-installing run on the message thread; lookups from any thread
    (KObjectDefinitionLibrary). */
class KPembraDeviceDefinitionLibrary : public KObjectDefinitionLibrary
{
public:
    /** owner: the manager the definitions resolve their links in (not owned); null for the
        process-wide manager. */
    explicit KPembraDeviceDefinitionLibrary (KDefinitionLibraryManager* owner = nullptr);
    ~KPembraDeviceDefinitionLibrary() override;

    /** The standard load of a KPembraDeviceDefinition. */
    bool kloadComponentDefinition (const juce::XmlElement* element) override;

    /** Installs the device definitions of a Lua driver cache file (XML type 15; LIBRARY /
        DRIVER_DEF / DEFINITION): a held ID is loaded again in place, a new one is added. False
        with a log line when the file is missing, not of type 15, or a definition has no ID or
        one outside the driver IDs 4000000 to 5999999 (ending the walk; those installed stay),
        and false when a definition does not load; true otherwise, also when the file holds no
        definition. */
    bool KreInstallLuaDriverDeviceXML (const juce::String& path);

    /** Loads one DEFINITION element of a Lua driver into the held Pembra device definition of
        its ID, or into a new one, and passes it to kaddDefinition (a held one leaves the
        lookups while it loads, so that they follow its new NAME). False for an element without
        ID (no log), with an ID outside the driver IDs (logged) or one that does not load
        (logged; a new definition is deleted, a held one stays held). */
    bool KreloadComponentDefinition (const juce::XmlElement* element);

private:
    KDefinitionLibraryManager* owner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KPembraDeviceDefinitionLibrary)
};
