#pragma once

#include "ctl/KCTLModuleComponent.h"

#include <array>

class KDSPKelvanNetlist;

/** The base of every control-logic block class, directly or through the IO, feedback and
    user-defined bases; what the control-schematic compile works on. It keeps the IO buffer
    number of each input and output point (IN_BUF_<n>, OUT_BUF_<n>, 0 = none, points beyond
    the 64th have none) and the block's place in execution order (DYNAMIC_ID), draws buffer
    numbers for control points (types 17 logic, 18 numeric, 19 byte stream) from the active
    logic allocator of the compile, starts a block's compile, writes the block's records of
    the control netlist's parameter section, and answers the default pass test.

    On its own it is a complete block with the frame's run-time defaults; block classes
    derive from it. Message thread; one compile at a time (the allocator is process-wide). */
class KCTLCompilableComponent : public KCTLModuleComponent
{
public:
    /** The most input or output points that have a buffer number. */
    static constexpr int kMaxBufferedPoints = 64;

    /** The limits of one control netlist: the writer refuses the parameter it would count
        beyond 16385 and the polled value beyond 2049 (each count is tested before it is
        raised). */
    static constexpr juce::uint32 kMaxNetlistParameters = 16384;
    static constexpr juce::uint32 kMaxPolledParameters = 2048;

    KCTLCompilableComponent();
    ~KCTLCompilableComponent() override;

    // --- root object operations ---

    /** Every buffer number 0, then the module initialisation. */
    void KobjectInitialize() override;

    /** The module clone; into another compilable block also the buffer numbers of the points
        below the larger of the two point counts (and below 64). DYNAMIC_ID is not copied. A
        target of another class: a level-1 line. */
    void KobjectClone (KBaseObject* clone, bool deep) override;

    /** The module attributes, then DYNAMIC_ID and IN_BUF_<i> / OUT_BUF_<i> for the points
        the block expects (each 0 when missing). */
    bool KloadXMLAttribute (const juce::XmlElement& element) override;

    /** The module attributes (ending with COMPILED_ID), DYNAMIC_ID, then the buffer numbers
        that are not 0. */
    bool KsaveXMLAttribute (juce::OutputStream& stream, int b, int c) override;

    /** IS_SIGNAL_SOURCE / IS_SIGNAL_OUTPUT of the module definition; false without one. */
    bool KisSignalSource() override;
    bool KisSignalOutput() override;

    /** Control point types only: the next free number of the active logic allocator, its
        reserved empty-input and empty-output numbers; the logic counter is raised to the
        number handed out. Another type: a level-1 line and 0. */
    juce::uint16 KgetNextIOBuffer (int pointType, juce::uint16& largestAudioBuffer, juce::uint16& largestLogicBuffer) override;
    juce::uint16 KgetEmptyInputIOBuffer (int pointType, juce::uint16& largestAudioBuffer, juce::uint16& largestLogicBuffer) override;
    juce::uint16 KgetEmptyOutputIOBuffer (int pointType, juce::uint16& largestAudioBuffer, juce::uint16& largestLogicBuffer) override;

    /** Nothing for control point types: numbers are not reused within a compile. Another
        type: a level-1 line. */
    void KreleaseIOBuffer (int pointType, juce::uint16 buffer) override;

    /** 1 for every block, whatever its DSP_TYPE attribute holds. */
    int KgetDSPType() override;

    /** Value updated, or the updated flag of the buffer of any input point. */
    bool KisProcessRequired (const KCTLFlagTable& updatedFlags) override;

    // --- the compile ---

    /** Starts the block's compile: counts the module and its sizes (the inputs, or the
        outputs when it has none; then the outputs, or the inputs when it has none; plus 1;
        16-bit arithmetic), resets the compile state and initialises every compilable point.
        False without a module definition or when a point fails; a point array of another
        size than expected is logged and the compile goes on. */
    bool KcompileInitialization (juce::uint16& moduleCount, juce::uint16& sizeCount);

    /** Gives the block its place in execution order (COMPILED_ID and DYNAMIC_ID, then the
        counter raised) and copies the buffer numbers of its compilable points into IN_BUF and
        OUT_BUF. True. */
    bool KassignDynamicIDAndBuffers (juce::uint16& nextDynamicID);

    /** At the block's own hop level: counts it placed, appends it to the sequence and assigns
        its buffers. Nothing at another level. */
    void KscheduleAtHop (int hopLevel, juce::Array<KCTLCompilableComponent*>& sequence, int& placedCount,
                         juce::uint16& largestAudioBuffer, juce::uint16& largestLogicBuffer);

    /** Appends the block's records to the parameter section of a control netlist: for each
        parameter of the definition (in definition order) that holds a current value, one
        record per instance its duplicate policy gives for NUM_IN channels and NUM_OUT auxes
        (each at least 1; channels first, the module level last), of its target path and its
        current value (the definition's default when none is stored) as text, " " for an
        empty text. Parameters of module type 1, 5 and 9 also count as polled. The two counts
        run over the whole netlist. False without module definition or a Pembra netlist
        (with a level-1 line), and without a line when a limit is passed or the section is
        full; records written before stay. */
    bool KwriteNetlistParam (juce::uint32& parameterCount, juce::uint32& polledCount, KDSPKelvanNetlist* netlist);

    // --- buffer numbers ---

    /** The buffer of input / output point i; 0 for i outside 0..63. */
    juce::uint32 KgetInputBuffer (int index) const noexcept;
    juce::uint32 KgetOutputBuffer (int index) const noexcept;

    /** Sets the buffer of point i (nothing for i outside 0..63); an executor and the tests
        number blocks without a compile this way. */
    void KsetInputBuffer (int index, juce::uint32 buffer) noexcept;
    void KsetOutputBuffer (int index, juce::uint32 buffer) noexcept;

protected:
    // --- what a pass of a block shares: the tables by buffer number, bounds checked ---

    /** Whether the flag of a buffer is set; false for a number outside the table. */
    static bool KisFlagSet (const KCTLFlagTable& flags, juce::uint32 buffer) noexcept;

    /** Sets the flag of a buffer to 1; nothing for a number outside the table. */
    static void KsetFlag (KCTLFlagTable& flags, juce::uint32 buffer) noexcept;

    /** The value object of a buffer; null outside the table or for an empty entry. */
    static juce::var* KgetValue (const KCTLValueTable& values, juce::uint32 buffer) noexcept;

    /** Emits a value on a buffer: replaces the variant in place and sets the buffer's present
        and updated flags. */
    static void KemitValue (const KCTLValueTable& values, KCTLFlagTable& presentFlags, KCTLFlagTable& updatedFlags,
                            juce::uint32 buffer, const juce::var& value);

    /** Appends one report: the target (kept by the block) and the value's text. */
    static void Kreport (KCTLTargetList& targets, juce::StringArray& texts, const juce::String* target, const juce::String& text);

    /** The value the current-value list holds under a parameter key, or the given zero of the
        parameter's kind when the list or the key is missing. */
    juce::var KgetStoredValue (juce::uint8 moduleType, juce::uint8 channel, juce::uint8 aux, juce::uint8 parameter,
                               const juce::var& zero) const;

    /** The target path of one of the block's parameters, with its definition name and
        module ID ("/CTL/AND____C/12/9/255/0/1"). */
    juce::String KmakeTargetPath (juce::uint8 moduleType, juce::uint8 channel, juce::uint8 aux, juce::uint8 parameter);

private:
    bool kinitialisePoints (juce::OwnedArray<KIO>& points, int expected, const char* sizeMessage);
    static bool kisControlPointType (int pointType, const char* invalidMessage);

    std::array<juce::uint32, kMaxBufferedPoints> inputBuffers {};
    std::array<juce::uint32, kMaxBufferedPoints> outputBuffers {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLCompilableComponent)
};
