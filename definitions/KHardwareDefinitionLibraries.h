#pragma once

#include "definitions/KObjectDefinitionLibrary.h"

class KDeviceModelDefinition;

/** The libraries of the hardware kinds that the device definitions link to while they load:
    device models (with a boot-ID map), device processors and IO boards. The manager loads
    them before any device document. Owned by the library manager; loaded on the message
    thread, looked up from any thread (KObjectDefinitionLibrary). */

/** The device models; records of class KDeviceModelDefinition, also found by boot ID. */
class KDeviceModelDefinitionLibrary : public KObjectDefinitionLibrary
{
public:
    KDeviceModelDefinitionLibrary();
    ~KDeviceModelDefinitionLibrary() override;

    /** Empties the boot-ID map, then the base's maps and records. */
    void kclearDefinitions() override;

    /** The standard load, then the model enters the boot-ID map unless its boot ID is there
        already (logged; the first model of a boot ID wins, the later one stays reachable by
        ID and name). */
    bool kloadComponentDefinition (const juce::XmlElement* element) override;

    /** The model of that boot ID, or null. */
    KDeviceModelDefinition* KgetDefinitionByBootID (juce::int16 bootID) const;

private:
    // Keyed by the boot ID taken as a signed 16-bit value; points into the base's records.
    juce::HashMap<int, KDeviceModelDefinition*, juce::DefaultHashFunctions, juce::CriticalSection> bootMap;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDeviceModelDefinitionLibrary)
};

/** The device processors; records of class KDeviceProcessorDefinition. */
class KDeviceProcessorDefinitionLibrary : public KObjectDefinitionLibrary
{
public:
    KDeviceProcessorDefinitionLibrary();
    ~KDeviceProcessorDefinitionLibrary() override;

    bool kloadComponentDefinition (const juce::XmlElement* element) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDeviceProcessorDefinitionLibrary)
};

/** The IO boards; records of class KIOBoardDefinition. */
class KIOBoardDefinitionLibrary : public KObjectDefinitionLibrary
{
public:
    KIOBoardDefinitionLibrary();
    ~KIOBoardDefinitionLibrary() override;

    bool kloadComponentDefinition (const juce::XmlElement* element) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KIOBoardDefinitionLibrary)
};
