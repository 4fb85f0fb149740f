/*
 * Carries a control-logic module from compile to run time by way of two arrays that hold one
 * buffer number per input and output point. KcompileInitialization counts the module and prepares
 * its points, KscheduleAtHop places it in the sequence and has its buffers assigned, and
 * KassignDynamicIDAndBuffers then copies the numbers from the points into the arrays. The arrays
 * are saved and loaded with the module's attributes. In a pass they index the shared value and
 * flag tables through the static helpers, which ignore a number beyond the table.
 */
#include "ctl/KCTLCompilableComponent.h"

#include "ctl/KCTLValues.h"
#include "ctl/KCTLXmlNames.h"
#include "definitions/KDSPModuleDefinition.h"
#include "dsp/KUniqueLogicIOBufferID.h"
#include "foundation/KCheckedAttributes.h"
#include "foundation/KLogger.h"
#include "foundation/KTextConversions.h"
#include "model/io/KCompilableIO.h"
#include "model/io/KIOPointTypes.h"

namespace
{
    bool compilableIsControlPoint (int pointType)
    {
        // Relies on the control point types being numbered consecutively between these two; a type
        // outside the range is refused by all the buffer methods below.
        return pointType >= K_IO_CTL_LOGIC && pointType <= K_IO_CTL_BYTE_STREAM;
    }

    /** Buffer numbers are unsigned 32-bit in the file; a text that is not one keeps the low
        32 bits of its leading integer. */
    juce::uint32 compilableReadBuffer (const juce::XmlElement& element, const juce::String& name)
    {
        // For example 4294967297, which is 2 to the power 32 plus 1, is read as buffer 1.
        return (juce::uint32) KUtility::KparseLeadingInteger64 (element.getStringAttribute (name));
    }

    // Returns the number itself and not the maximum, so a caller can record and return it in one
    // step: with largest at 7 and number 5, it returns 5 and largest stays 7.
    juce::uint16 compilableRaise (juce::uint16& largest, juce::uint16 number)
    {
        largest = juce::jmax (largest, number);
        return number;
    }

    /** The logic allocator of the compile in progress; null, with a level-1 line, when the
        caller started no compile. */
    const KUniqueLogicIOBufferID* compilableActiveAllocator (const char* operation)
    {
        if (gActiveLogicIOBufferID == nullptr)
            KUtility::KwriteLogText (K_LOG_ERROR, juce::String (operation) + ": No active IO buffer allocator");

        return gActiveLogicIOBufferID;
    }

    int compilableBufferedCount (int count)
    {
        // Keeps the loops inside the buffer arrays: a negative count becomes 0, and points from
        // kMaxBufferedPoints on have no entry, so they are neither saved, loaded nor checked for
        // updates.
        return juce::jlimit (0, KCTLCompilableComponent::kMaxBufferedPoints, count);
    }
}

KCTLCompilableComponent::KCTLCompilableComponent() = default;
KCTLCompilableComponent::~KCTLCompilableComponent() = default;

//==============================================================================
void KCTLCompilableComponent::KobjectInitialize()
{
    // 0 stands for a point without a buffer; KsaveXMLAttribute leaves such entries out.
    inputBuffers.fill (0);
    outputBuffers.fill (0);
    KCTLModuleComponent::KobjectInitialize();
}

void KCTLCompilableComponent::KobjectClone (KBaseObject* clone, bool deep)
{
    KCTLModuleComponent::KobjectClone (clone, deep);
    if (clone == nullptr || clone == this)
        return;

    // The base class takes any KBaseObject, so the type is checked before the arrays are touched;
    // by then the base part has already been cloned.
    auto* target = dynamic_cast<KCTLCompilableComponent*> (clone);
    if (target == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KCTLCompilableComponent::KobjectClone: Invalid object type!");
        return;
    }

    // One loop serves both arrays, so it runs to the larger count: with 2 inputs and 5 outputs,
    // five entries of each array are copied.
    const int count = compilableBufferedCount (juce::jmax (KgetNumInputIO(), KgetNumOutputIO()));
    for (int i = 0; i < count; ++i)
    {
        target->inputBuffers[(size_t) i] = inputBuffers[(size_t) i];
        target->outputBuffers[(size_t) i] = outputBuffers[(size_t) i];
    }
}

bool KCTLCompilableComponent::KloadXMLAttribute (const juce::XmlElement& element)
{
    if (! KCTLModuleComponent::KloadXMLAttribute (element))
        return false;

    // A missing attribute loads as 0.
    KsetDynamicID (KUtility::KreadIntAttribute<juce::uint16> (element, KCTLXml::DYNAMIC_ID, 0));

    for (int i = 0; i < compilableBufferedCount (KgetNumInputIO()); ++i)
        inputBuffers[(size_t) i] = compilableReadBuffer (element, KCTLXml::IN_BUF_PREFIX + juce::String (i));

    for (int i = 0; i < compilableBufferedCount (KgetNumOutputIO()); ++i)
        outputBuffers[(size_t) i] = compilableReadBuffer (element, KCTLXml::OUT_BUF_PREFIX + juce::String (i));

    return true;
}

bool KCTLCompilableComponent::KsaveXMLAttribute (juce::OutputStream& stream, int b, int c)
{
    if (! KCTLModuleComponent::KsaveXMLAttribute (stream, b, c)
        || ! kwriteAttribute (stream, KCTLXml::DYNAMIC_ID, juce::String (KgetDynamicID())))
        return false;

    // The attribute name carries the point's index, so leaving out zeros does not shift the
    // others: input buffers 12, 0 and 15 are written for points 0 and 2 only. The first failed
    // write ends the save with false, and what was written before it stays in the stream.
    for (int i = 0; i < compilableBufferedCount (KgetNumInputIO()); ++i)
        if (const auto buffer = inputBuffers[(size_t) i]; buffer != 0)
            if (! kwriteAttribute (stream, (KCTLXml::IN_BUF_PREFIX + juce::String (i)).toRawUTF8(), juce::String (buffer)))
                return false;

    for (int i = 0; i < compilableBufferedCount (KgetNumOutputIO()); ++i)
        if (const auto buffer = outputBuffers[(size_t) i]; buffer != 0)
            if (! kwriteAttribute (stream, (KCTLXml::OUT_BUF_PREFIX + juce::String (i)).toRawUTF8(), juce::String (buffer)))
                return false;

    return true;
}

bool KCTLCompilableComponent::KisSignalSource()
{
    // A module without a definition counts as no source, and below as no output, instead of
    // failing.
    const auto* definition = KgetDSPModuleDefinition();
    return definition != nullptr && definition->KisSignalSource();
}

bool KCTLCompilableComponent::KisSignalOutput()
{
    const auto* definition = KgetDSPModuleDefinition();
    return definition != nullptr && definition->KisSignalOutput();
}

int KCTLCompilableComponent::KgetDSPType()
{
    return 1;
}

//==============================================================================
bool KCTLCompilableComponent::kisControlPointType (int pointType, const char* invalidMessage)
{
    // The caller supplies the message so that the log names the method that refused the type.
    if (compilableIsControlPoint (pointType))
        return true;

    KUtility::KwriteLog (K_LOG_ERROR, invalidMessage);
    return false;
}

// The audio maximum is left unnamed because control points draw on the logic numbers alone. A
// refused type returns 0 and leaves the logic maximum untouched.
juce::uint16 KCTLCompilableComponent::KgetNextIOBuffer (int pointType, juce::uint16&, juce::uint16& largestLogicBuffer)
{
    if (! kisControlPointType (pointType, "KCTLCompilableComponent::KgetNextIOBuffer: Invalid point type!"))
        return 0;

    return compilableRaise (largestLogicBuffer, KUniqueLogicIOBufferID::KgetNextIOBufferID());
}

// Takes the allocator's first reserved number instead of drawing a new one as KgetNextIOBuffer
// does. Without a running compile kNoIOBufferID is returned, and it too goes through the maximum.
juce::uint16 KCTLCompilableComponent::KgetEmptyInputIOBuffer (int pointType, juce::uint16&, juce::uint16& largestLogicBuffer)
{
    if (! kisControlPointType (pointType, "KCTLCompilableComponent::KgetEmptyInputIOBuffer: Invalid point type!"))
        return 0;

    const auto* allocator = compilableActiveAllocator ("KCTLCompilableComponent::KgetEmptyInputIOBuffer");
    return compilableRaise (largestLogicBuffer, allocator != nullptr ? allocator->KgetFirstReservedIOBufferID() : kNoIOBufferID);
}

// Takes the second reserved number where empty inputs take the first, which keeps what is emitted
// on an empty output away from the empty inputs.
juce::uint16 KCTLCompilableComponent::KgetEmptyOutputIOBuffer (int pointType, juce::uint16&, juce::uint16& largestLogicBuffer)
{
    if (! kisControlPointType (pointType, "KCTLCompilableComponent::KgetEmptyOutputIOBuffer: Invalid point type!"))
        return 0;

    const auto* allocator = compilableActiveAllocator ("KCTLCompilableComponent::KgetEmptyOutputIOBuffer");
    return compilableRaise (largestLogicBuffer, allocator != nullptr ? allocator->KgetSecondReservedIOBufferID() : kNoIOBufferID);
}

// Only checks the type; the number is not handed back to the allocator.
void KCTLCompilableComponent::KreleaseIOBuffer (int pointType, juce::uint16)
{
    kisControlPointType (pointType, "KCTLCompilableComponent::KreleaseIOBuffer: Invalid point type!");
}

//==============================================================================
bool KCTLCompilableComponent::kinitialisePoints (juce::OwnedArray<KIO>& points, int expected, const char* sizeMessage)
{
    if (expected <= 0)
        return true;

    // A wrong size is logged but does not stop the compile; the points that are there are still
    // initialised. Only a point that fails its own initialisation gives false, and the points
    // after it are then left alone.
    if (points.size() != expected)
        KUtility::KwriteLog (K_LOG_ERROR, sizeMessage);

    for (auto* point : points)
        if (auto* compilable = dynamic_cast<KCompilableIO*> (point))
            if (! compilable->KcompileInitialization())
                return false;

    return true;
}

// Without a definition both counts stay as they were. If a point fails later, the module has
// already been added to them, so a caller must drop the totals of a failed compile.
bool KCTLCompilableComponent::KcompileInitialization (juce::uint16& moduleCount, juce::uint16& sizeCount)
{
    if (KgetDSPModuleDefinition() == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KCTLCompilableComponent::KcompileInitialization: Connot obtain module definition!");
        return false;
    }

    ++moduleCount;

    const int inputs = KgetNumInputIO();
    const int outputs = KgetNumOutputIO();
    // A side without points is counted with the size of the other side, plus one for the module: 2
    // inputs and 3 outputs add 6, no inputs and 3 outputs add 3 + 3 + 1 = 7, and no points at all
    // add 1.
    sizeCount = (juce::uint16) (sizeCount + (inputs != 0 ? inputs : outputs));
    sizeCount = (juce::uint16) (sizeCount + (outputs != 0 ? outputs : inputs) + 1);

    KresetCompileState();

    return kinitialisePoints (kgetInputArray(), inputs, "KCTLCompilableComponent::KcompileInitialization: Input point array size invalid")
        && kinitialisePoints (kgetOutputArray(), outputs, "KCTLCompilableComponent::KcompileInitialization: Output point array size invalid");
}

// Must run after the points have their buffers, since it copies whatever they hold at that moment.
// Calling it on the modules in execution order is what makes the numbers follow that order.
bool KCTLCompilableComponent::KassignDynamicIDAndBuffers (juce::uint16& nextDynamicID)
{
    // The compiled number and the place in execution order are the same number.
    KsetCompiledID (nextDynamicID);
    KsetDynamicID (nextDynamicID);
    ++nextDynamicID;

    // The run time reads these copies and not the points, so a later change to a point's buffer
    // needs another call. An entry whose point is no KCompilableIO keeps its former number.
    for (int i = 0; i < compilableBufferedCount (KgetNumInputIO()); ++i)
        if (auto* point = dynamic_cast<KCompilableIO*> (KgetInputPoint (i)))
            inputBuffers[(size_t) i] = point->KgetIOBuffer();

    for (int i = 0; i < compilableBufferedCount (KgetNumOutputIO()); ++i)
        if (auto* point = dynamic_cast<KCompilableIO*> (KgetOutputPoint (i)))
            outputBuffers[(size_t) i] = point->KgetIOBuffer();

    return true;
}

// Meant to be called on each module once per hop level: only the level equal to the module's hop
// count has an effect, so modules join the sequence level by level and each is placed once while
// its hop count stays the same.
void KCTLCompilableComponent::KscheduleAtHop (int hopLevel, juce::Array<KCTLCompilableComponent*>& sequence, int& placedCount,
                                              juce::uint16& largestAudioBuffer, juce::uint16& largestLogicBuffer)
{
    if (KgetHopCount() != hopLevel)
        return;

    ++placedCount;
    KsetReadyForIOBufferAssignment (true);
    sequence.add (this);
    KassignIOBuffer (hopLevel, largestAudioBuffer, largestLogicBuffer);
}

//==============================================================================
bool KCTLCompilableComponent::KisProcessRequired (const KCTLFlagTable& updatedFlags)
{
    // Asks for a pass even when no input was written, for example after a parameter set that
    // marked the value updated. The mark is only read here, not cleared.
    if (KisValueUpdated())
        return true;

    // Only the updated flags count; whether the other inputs have a value is left for the block to
    // test in its pass.
    for (int i = 0; i < compilableBufferedCount (KgetNumInputIO()); ++i)
        if (KisFlagSet (updatedFlags, inputBuffers[(size_t) i]))
            return true;

    return false;
}

juce::uint32 KCTLCompilableComponent::KgetInputBuffer (int index) const noexcept
{
    // An index out of range gives 0, the same as a point without a buffer. The table helpers give
    // 0 no special treatment and look up entry 0.
    return juce::isPositiveAndBelow (index, kMaxBufferedPoints) ? inputBuffers[(size_t) index] : 0;
}

juce::uint32 KCTLCompilableComponent::KgetOutputBuffer (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, kMaxBufferedPoints) ? outputBuffers[(size_t) index] : 0;
}

void KCTLCompilableComponent::KsetInputBuffer (int index, juce::uint32 buffer) noexcept
{
    // An index out of range is dropped without a log line.
    if (juce::isPositiveAndBelow (index, kMaxBufferedPoints))
        inputBuffers[(size_t) index] = buffer;
}

void KCTLCompilableComponent::KsetOutputBuffer (int index, juce::uint32 buffer) noexcept
{
    if (juce::isPositiveAndBelow (index, kMaxBufferedPoints))
        outputBuffers[(size_t) index] = buffer;
}

//==============================================================================
bool KCTLCompilableComponent::KisFlagSet (const KCTLFlagTable& flags, juce::uint32 buffer) noexcept
{
    // A number from a file may lie anywhere in 32 bits; beyond the table there is no flag.
    return buffer < (juce::uint32) flags.size() && flags.getUnchecked ((int) buffer) != 0;
}

void KCTLCompilableComponent::KsetFlag (KCTLFlagTable& flags, juce::uint32 buffer) noexcept
{
    // The table is not enlarged; a number beyond it sets nothing.
    if (buffer < (juce::uint32) flags.size())
        flags.getReference ((int) buffer) = 1;
}

juce::var* KCTLCompilableComponent::KgetValue (const KCTLValueTable& values, juce::uint32 buffer) noexcept
{
    // Null means either a number beyond the table or a slot without an object. The object stays
    // the table's, and it can be written through the pointer although the table is const, which
    // KemitValue uses.
    return buffer < (juce::uint32) values.size() ? values.getUnchecked ((int) buffer) : nullptr;
}

void KCTLCompilableComponent::KemitValue (const KCTLValueTable& values, KCTLFlagTable& presentFlags, KCTLFlagTable& updatedFlags,
                                          juce::uint32 buffer, const juce::var& value)
{
    // Assigns into the object already in the slot and never creates one. The flags below are set
    // even when the slot is empty, so a reader can find a buffer present and still get null from
    // KgetValue.
    if (auto* slot = KgetValue (values, buffer))
        *slot = value;

    KsetFlag (presentFlags, buffer);
    KsetFlag (updatedFlags, buffer);
}

void KCTLCompilableComponent::Kreport (KCTLTargetList& targets, juce::StringArray& texts, const juce::String* target,
                                       const juce::String& text)
{
    // The two lists run in parallel, entry i of one belonging to entry i of the other, so both are
    // extended on every call, even for a null target.
    targets.add (target);
    texts.add (text);
}

// The zero is used only when the key has no entry. A stored value comes back in whatever kind it
// was stored, not converted to the kind of the zero, so callers check for that.
juce::var KCTLCompilableComponent::KgetStoredValue (juce::uint8 moduleType, juce::uint8 channel, juce::uint8 aux, juce::uint8 parameter,
                                                    const juce::var& zero) const
{
    juce::var value;
    return KgetCurrentValueByKeyBytes (moduleType, channel, aux, parameter, value) ? value : zero;
}

juce::String KCTLCompilableComponent::KmakeTargetPath (juce::uint8 moduleType, juce::uint8 channel, juce::uint8 aux, juce::uint8 parameter)
{
    // The path carries the definition name and component ID of this moment; a block that keeps it
    // must build it again if either changes.
    return KCTLValue::KmakeTargetPath (KgetModuleDefinitionName(), KgetComponentID(), moduleType, channel, aux, parameter);
}
