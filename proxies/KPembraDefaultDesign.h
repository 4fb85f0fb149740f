#pragma once

#include "compiler/images/KDSPKelvanSchematic.h"
#include "compiler/images/KDSPPembraNetlist.h"

#include <memory>

class KPembraDeviceDefinition;
class KPembraDeviceID;

/** The design a fixed-design unit of the Pembra family runs when nobody loaded a project into
    it: its model's netlist and schematic, compiled into the program as named resources, with
    the hashes and sizes the unit reports while it runs them.

    Owned by the unit's proxy; built once the definition is known, then only read. Not
    thread-safe: the proxy builds it before any command reads it. The images themselves are
    shared by every unit built from the same resources and core count (a netlist holds more
    than a megabyte, and a site has hundreds of units of a few models); they never change
    once built. */
class KPembraDefaultDesign
{
public:
    KPembraDefaultDesign();

    /** Rebuilds both images from the two resources: the netlist set up for the device and
        the definition's DSP core count (1 without a processor), the schematic a copy of the
        document. False, with the images left empty, when a resource is missing or the
        netlist does not load. */
    bool Kbuild (juce::uint64 deviceID, const KPembraDeviceDefinition* definition, const char* netlistResource,
                 const char* schematicResource);

    /** Clears the unit's design and loads this one: "Run" of "/Dev/NetlistInit", the blank
        hashes and sizes, the netlist, the schematic document when asked (the unit then keeps
        its body as well), and the hashes and sizes of this design. False at the first step
        the unit refuses. */
    bool KsendTo (KPembraDeviceID& record, bool withSchematicBody) const;

    /** Whether the unit's netlist, by size and hash, is this design's. */
    bool KisRunBy (juce::uint32 size, const juce::String& hash) const;

    const KDSPPembraNetlist& KgetNetlist() const noexcept { return images->netlist; }
    const KDSPKelvanSchematic& KgetSchematic() const noexcept { return images->schematic; }
    const juce::String& KgetNetlistHash() const noexcept { return images->netlistHash; }
    const juce::String& KgetSchematicHash() const noexcept { return images->schematicHash; }
    juce::uint32 KgetNetlistSize() const noexcept { return images->netlistSize; }
    juce::uint32 KgetSchematicSize() const noexcept { return images->schematicSize; }

private:
    struct Images
    {
        KDSPPembraNetlist netlist;
        KDSPKelvanSchematic schematic;
        juce::String netlistHash;
        juce::String schematicHash;
        juce::uint32 netlistSize = 0;
        juce::uint32 schematicSize = 0;
    };

    /** Both images built from the resources; null when a resource is missing or the netlist
        does not load. */
    static std::shared_ptr<const Images> kbuildImages (juce::uint64 deviceID, int cores, const char* netlistResource,
                                                       const char* schematicResource);

    std::shared_ptr<const Images> images;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KPembraDefaultDesign)
};
