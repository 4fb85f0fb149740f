#pragma once

#include "model/modules/KCompilableLoops.h"
#include "project/KDocumentContainer.h"

#include <map>
#include <vector>

class KCTLCompilableComponent;
class KDeviceGenericParameterID;
class KDSPKelvanNetlist;

/** The project-wide control-logic schematic: the control-logic blocks and their links drawn
    in the control-schematic editor. Every project owns one; it is saved inside the project as
    the element CTL_SCHEMATIC. Besides its children it keeps the number of IO buffers the last
    control compile used (MAX_IO_BUF) and the IDs of the Lua drivers installed for it
    (INSTALLED_DRIVERS). Its compile for the project controller (block sequence, IO buffer
    numbers, device binding, the compiled document and the controller netlist's parameter
    section) and the operations that serve it are in KControlSchematicContainerCompile.cpp.

    Owns its children. Container kind 3, a document (the drawing export of a document).
    Message thread. */
class KControlSchematicContainer : public KDocumentContainer
{
public:
    /** Layout code of the control-schematic editor for the editor panel. */
    static constexpr int kControlSchematicEditorLayout = 4;

    /** Accepts COMPONENT children. */
    KControlSchematicContainer();

    /** Frees the driver list, then the document part. */
    ~KControlSchematicContainer() override;

    /** Layout code 4, then one control-schematic editor (object ID 220017) made through the
        object factory with the parent view as parent and this container (as KBaseObject*) as
        the extra argument; false when the factory makes none. */
    bool KcreateObjectEditor (KBaseObject* parentView, int& layoutCode, juce::OwnedArray<KBaseObject>& editors) override;

    /** Bit 8 (value 256). */
    bool KacceptsContainerMask (int mask) override;

    /** Control-logic blocks of a class with a block definition, the only children the
        control compile sequences. */
    bool KholdsChild (KBaseObject& child) override;

    /** The document attributes (their failure fails the read and leaves the driver list
        alone), MAX_IO_BUF (0 when missing), then the driver list anew from INSTALLED_DRIVERS:
        each blank-, tab- or line-separated token's leading number (0 without digits), in
        order; an ID written twice is read twice. */
    bool KloadXMLAttribute (const juce::XmlElement& element) override;

    /** The whole CTL_SCHEMATIC element with its children; false at the first failed write. */
    bool KsaveXML (juce::OutputStream& stream, int a, int b, int c) override;

    /** The document attributes, MAX_IO_BUF always, INSTALLED_DRIVERS (signed decimals
        separated by one blank) only when the list is not empty. */
    bool KsaveXMLAttribute (juce::OutputStream& stream, int b, int c) override;

    using KBaseContainer::KaddChild;
    /** A control-logic block gets DSP_TYPE 1 first; then the document's add (undoable, the
        page fitted to the content plus 300 to the right and 200 below, at least its minimum
        size), except that the page never shrinks. */
    void KaddChild (KBaseObject* child) override;

    /** 65534: the control schematic belongs to no device. */
    juce::uint16 KgetOwnerDeviceID() override;

    int KgetMaximumIOBuffer() const noexcept { return maximumIOBuffer; }
    const juce::Array<int>& KgetInstalledDrivers() const noexcept { return installedDrivers; }

    // --- the compile (KControlSchematicContainerCompile.cpp); message thread, one compile
    //     at a time: it installs the process-wide IO-buffer allocators ---

    /** The protocols of the IO blocks' generic identifiers, each once, in child order,
        replace the driver list. */
    void KupdateInstalledDrivers();

    /** Appends a protocol unless the list holds it / empties the list. */
    void KaddInstalledDriver (juce::uint32 protocol);
    void KclearInstalledDrivers();

    /** Each IO block's generic identifier takes the protocol the map gives for its permanent
        device ID, when it gives one. */
    void KremapGenericProtocols (const std::map<juce::uint16, juce::uint32>& protocolsByPermID);

    /** Appends the protocol of each IO block's generic identifier unless the list holds it. */
    void KcollectGenericProtocols (juce::Array<juce::uint32>& protocols) const;

    /** Every block rebuilds its current values from its definition, taking the values of the
        given device where it has them; true. */
    bool KreGenerateCurrentValueList (juce::uint64 devicePhysicalID);

    /** Orders the blocks for execution and numbers their IO buffers with the installed
        allocators: every block's compile start (its count and point sizes into the
        counters), hop counts from the sources and unconnected blocks on (a block that is
        only a signal output runs last; a feedback block, source and output, keeps its own),
        then hop level by hop level the sequence and the buffers; the logic counter ends at
        the largest number handed out. A block that never reaches a hop level (a loop that
        runs through no feedback block) fails it: "Invalid Sequence!", the allocators
        cleared, result 2 and a report line for each loop (KCompilableLoops), or row 71 +
        "CTL0002" when no loop is the cause. */
    bool kpreCompileSchematic (juce::Array<KCTLCompilableComponent*>& sequence, juce::uint16& blockCount, juce::uint16& pointTotal,
                               juce::uint16& audioCounter, juce::uint16& logicCounter, int& result, juce::String& report);

    /** The ordering alone, with allocators of its own; what it computes is not kept. */
    bool KpreCompileCheck (int& result, juce::String& report);

    /** The loops of blocks that feed each other through no feedback block, which keep the
        ordering from placing every block (KCompilableLoops::KfindLoops over the blocks);
        empty without one. */
    std::vector<KCompilableLoops::KLoop> KfindFeedbackLoops() const;

    /** Where the user finds a loop of the control schematic: the name of the project
        controller that runs it (interface row 720). */
    static juce::String KgetFeedbackLoopPlace();

    /** Compiles the schematic for the project controller and saves the compiled document at
        the path: the ordering (allocators of the controller family from number 0), the IO
        blocks bound to their devices through the maps (device IDs by permanent ID, no device
        for one the map lacks; generic device records by permanent ID), each block's
        COMPILED_ID and DYNAMIC_ID = its place in the sequence and its buffer numbers,
        MAX_IO_BUF, the driver list, then KsaveControlSchematicXML. md5Text is the saved file's MD5 text, empty on failure.
        False with result 2 at the first failure (the ordering's report line; a failed save
        only logs). */
    bool KcompileControlSchematic (const juce::String& path, const std::map<juce::uint16, juce::uint64>& deviceIDsByPermID,
                                   const std::map<juce::uint16, const KDeviceGenericParameterID*>& recordsByPermID,
                                   juce::String& md5Text, int& result, juce::String& report);

    /** Saves the schematic as a schematic document (XML type 1) through a temporary file of
        its own beside the target, which is replaced in one step or not at all. On success the
        container is unmodified and md5Text holds the file's MD5 text; otherwise md5Text is
        empty and the failed step is logged. The path form refuses a path that is not
        absolute. */
    bool KsaveControlSchematicXML (const juce::File& target, juce::String& md5Text, bool option);
    bool KsaveControlSchematicXML (const juce::String& path, juce::String& md5Text);

    /** Appends every block's records to the parameter section of the controller's netlist,
        in child order, with the running counts (the caller starts them at 0). The first
        block that fails fails it with result 2 and a report line: the parameter or the
        polled-value count against its limit (16384, 2048) when it is beyond it, else
        "SCH0006". */
    bool KgenerateNetlistParam (juce::uint32& parameterCount, juce::uint32& meterCount, KDSPKelvanNetlist* netlist,
                                int& result, juce::String& report);

private:
    /** The children that are control-logic blocks, in child order. */
    juce::Array<KCTLCompilableComponent*> kgetBlocks() const;

    int maximumIOBuffer = 0;
    juce::Array<int> installedDrivers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KControlSchematicContainer)
};
