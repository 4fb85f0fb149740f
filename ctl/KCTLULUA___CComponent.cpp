/*
 * Keeps the latest value of each input of a script block, the script's text and the outcome of a
 * run, but runs no script itself. KinitializeProcessControl sizes the arrays and names from the
 * user's counts, so it has to come before a pass can store anything. KprocessControlModule then
 * walks the input points and copies updated values into inputs, from where the getters hand out
 * copies. An outcome set by KsetScriptOutcome waits until a pass stores an input, and is then
 * reported and cleared.
 */
#include "ctl/KCTLULUA___CComponent.h"

#include "ctl/KCTLValues.h"
#include "model/io/KConnectivityComponent.h"
#include "model/io/KIOPointTypes.h"

namespace
{
    constexpr juce::uint8 scriptConfigurationType = 0;

    /** A user count as the value arrays take it: the points are built for counts of 0 and
        more, and a block holds at most kMaxPoints of them, whatever a file says. */
    int scriptUsableCount (int count)
    {
        // A count of -3 gives 0, which keeps the later casts to size_t from turning it into a huge
        // size.
        return juce::jlimit (0, KConnectivityComponent::kMaxPoints, count);
    }

    template <typename Element>
    Element scriptElementOr (const std::vector<Element>& elements, int index, Element fallback)
    {
        return juce::isPositiveAndBelow (index, (int) elements.size()) ? elements[(size_t) index] : fallback;
    }
}

void KCTLULUA___CComponent::Values::Kbuild (int logicCount, int numericCount, int binaryCount)
{
    // One byte per logic value: the pass binds a plain reference to each element, which a
    // std::vector of bool does not offer.
    logic.assign ((size_t) logicCount, 0);
    numeric.assign ((size_t) numericCount, 0.0);
    binary.assign ((size_t) binaryCount, juce::MemoryBlock());

    // Numbered on across the kinds, in point order.
    names.clear();
    // The array's own size supplies the number: two logic, one numeric and one binary point give
    // 1_Logic, 2_Logic, 3_Numeric and 4_Binary.
    for (int i = 0; i < logicCount; ++i)
        names.add (juce::String (names.size() + 1) + "_Logic");
    for (int i = 0; i < numericCount; ++i)
        names.add (juce::String (names.size() + 1) + "_Numeric");
    for (int i = 0; i < binaryCount; ++i)
        names.add (juce::String (names.size() + 1) + "_Binary");
}

void KCTLULUA___CComponent::Values::Kclear()
{
    logic.clear();
    numeric.clear();
    binary.clear();
    names.clear();
}

KCTLULUA___CComponent::KCTLULUA___CComponent() = default;

KCTLULUA___CComponent::~KCTLULUA___CComponent()
{
    KCTLULUA___CComponent::KreleaseProcessControl();
}

juce::String KCTLULUA___CComponent::KunescapeScript (const juce::String& text)
{
    return text.replace ("\\r", "\r");
}

void KCTLULUA___CComponent::KinitializeProcessControl()
{
    const juce::ScopedLock sl (KgetProcessLock());
    // Takes the same lock again, which juce::CriticalSection allows on one thread; holding it
    // throughout keeps the getters on other threads from seeing the cleared state in between.
    KreleaseProcessControl();

    inputs.Kbuild (scriptUsableCount (KgetUserInputCount (K_IO_CTL_LOGIC)), scriptUsableCount (KgetUserInputCount (K_IO_CTL_NUMERIC)),
                   scriptUsableCount (KgetUserInputCount (K_IO_CTL_BYTE_STREAM)));
    outputs.Kbuild (scriptUsableCount (KgetUserOutputCount (K_IO_CTL_LOGIC)), scriptUsableCount (KgetUserOutputCount (K_IO_CTL_NUMERIC)),
                    scriptUsableCount (KgetUserOutputCount (K_IO_CTL_BYTE_STREAM)));

    scriptErrorPath = KmakeTargetPath (KCTLValue::kReportModuleType, KCTLValue::kModuleChannel, 0, kScriptErrorParameter);
    debugLogPath = KmakeTargetPath (KCTLValue::kReportModuleType, KCTLValue::kModuleChannel, 0, kDebugLogParameter);

    script = KunescapeScript (KgetStoredValue (scriptConfigurationType, KCTLValue::kModuleChannel, 0, kScriptParameter, juce::String())
                                  .toString());
    scriptError = false;
    debugLog.clear();

    KsetValueUpdated (true);
}

void KCTLULUA___CComponent::KreleaseProcessControl()
{
    const juce::ScopedLock sl (KgetProcessLock());
    inputs.Kclear();
    outputs.Kclear();
    script.clear();
    debugLog.clear();
    scriptError = false;
}

void KCTLULUA___CComponent::KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable&, KCTLFlagTable& updatedFlags,
                                                   juce::uint32, KCTLTargetList& targets, juce::StringArray& texts)
{
    const juce::ScopedLock sl (KgetProcessLock());
    bool any = false;
    int point = 0;
    const juce::var none;

    // The value of the next input point when its buffer was updated; null otherwise. Points
    // beyond the 64th have no buffer.
    const auto nextUpdated = [&]() -> const juce::var*
    {
        // Counts on with every call, updated or not, and across the three loops, so these must run
        // logic, numeric, binary and ask once per element. With two logic inputs the first numeric
        // one is point 2.
        const int index = point++;
        const auto buffer = KgetInputBuffer (index);
        if (index >= kMaxBufferedPoints || ! KisFlagSet (updatedFlags, buffer))
            return nullptr;

        const auto* value = KgetValue (values, buffer);
        // An updated buffer without a value reaches the loops as a void var instead of being
        // skipped.
        return value != nullptr ? value : &none;
    };

    for (auto& logic : inputs.logic)
        if (const auto* value = nextUpdated())
        {
            any = true;
            logic = KCTLValue::KtoLogic (*value) ? 1 : 0;
        }

    for (auto& numeric : inputs.numeric)
        if (const auto* value = nextUpdated())
        {
            any = true;
            numeric = KCTLValue::KtoNumber (*value);
        }

    // An updated byte-stream input without bytes is not taken and does not count.
    for (auto& binary : inputs.binary)
        if (const auto* value = nextUpdated())
        {
            // Converted into a block of its own, so that a failed conversion leaves the kept bytes
            // as they were.
            juce::MemoryBlock bytes;
            if (KCTLValue::KtoBytes (*value, bytes))
            {
                any = true;
                binary = std::move (bytes);
            }
        }

    // A pass that stored nothing leaves the flag and the log pending for a later one.
    if (any)
    {
        if (scriptError)
        {
            scriptError = false;
            Kreport (targets, texts, &scriptErrorPath, KCTLValue::KlogicText (false));
        }

        if (debugLog.isNotEmpty())
        {
            Kreport (targets, texts, &debugLogPath, debugLog);
            debugLog.clear();
        }
    }

    KsetValueUpdated (false);
}

void KCTLULUA___CComponent::KparameterUpdated (juce::uint8 channel, juce::uint8, juce::uint8 parameter, const juce::String& value)
{
    if (channel != KCTLValue::kModuleChannel || parameter != kScriptParameter)
        return;

    const juce::ScopedLock sl (KgetProcessLock());
    // An error flag or log that is still pending stays in place when the script changes.
    script = KunescapeScript (value);
    KsetValueUpdated (true);
}

void KCTLULUA___CComponent::KsetScriptOutcome (bool error, const juce::String& log)
{
    const juce::ScopedLock sl (KgetProcessLock());
    // Replaces rather than appends: a second outcome before the next report drops the first log,
    // and false with an empty log withdraws what was pending.
    scriptError = error;
    debugLog = log;
}

juce::String KCTLULUA___CComponent::KgetScript() const
{
    const juce::ScopedLock sl (KgetProcessLock());
    return script;
}

bool KCTLULUA___CComponent::KisScriptError() const
{
    const juce::ScopedLock sl (KgetProcessLock());
    return scriptError;
}

juce::String KCTLULUA___CComponent::KgetDebugLog() const
{
    const juce::ScopedLock sl (KgetProcessLock());
    return debugLog;
}

juce::StringArray KCTLULUA___CComponent::KgetInputNames() const
{
    const juce::ScopedLock sl (KgetProcessLock());
    return inputs.names;
}

juce::StringArray KCTLULUA___CComponent::KgetOutputNames() const
{
    const juce::ScopedLock sl (KgetProcessLock());
    return outputs.names;
}

bool KCTLULUA___CComponent::KgetLogicInput (int index) const
{
    const juce::ScopedLock sl (KgetProcessLock());
    // The type is given because the literal 0 is an int and would clash with the element type in
    // deduction.
    return scriptElementOr<juce::uint8> (inputs.logic, index, 0) != 0;
}

double KCTLULUA___CComponent::KgetNumericInput (int index) const
{
    const juce::ScopedLock sl (KgetProcessLock());
    return scriptElementOr (inputs.numeric, index, 0.0);
}

juce::MemoryBlock KCTLULUA___CComponent::KgetBinaryInput (int index) const
{
    const juce::ScopedLock sl (KgetProcessLock());
    // The copy is complete before the lock is released, since the return value is built before sl
    // is destroyed.
    return scriptElementOr (inputs.binary, index, juce::MemoryBlock());
}
