/*
 * Lets a signal loop pass from one core to the other by entering the module into the sequence at
 * hop 1 and at its own hop. Sequencing marks the module ready and then assigns the buffers
 * belonging to that hop. Counting and netlist writing each keep a toggle of their own, so their
 * calls come in pairs, core 0 first, and KcompileInitialization must run before either. When the
 * netlist is written with renumbering, KreMapInterCoreIOBuffers has to have filled the audio map
 * beforehand.
 */
#include "compiler/modules/KDSPFeedbackModuleComponent.h"

#include "dsp/KIOBufferNumbering.h"
#include "foundation/KLogger.h"
#include "model/io/KCompilableIO.h"

namespace
{
    constexpr int feedbackFirstRenumberedBuffer = 4096;
    constexpr int feedbackOpeningHop = 1;
}

KDSPFeedbackModuleComponent::KDSPFeedbackModuleComponent() = default;
KDSPFeedbackModuleComponent::~KDSPFeedbackModuleComponent() = default;

bool KDSPFeedbackModuleComponent::KisLoopFree (KComponent*, int, int)
{
    // Answers at once, without looking at the arguments or asking the modules that feed the
    // inputs.
    return true;
}

bool KDSPFeedbackModuleComponent::KisSignalSource()
{
    return true;
}

void KDSPFeedbackModuleComponent::KassignIOBuffer (int hopLevel, juce::uint16& largestAudioBuffer, juce::uint16& largestLogicBuffer)
{
    // The two steps below are separate tests, not alternatives: with a hop count of 1, a single
    // call assigns both the outputs and the unconnected inputs.
    if (hopLevel != feedbackOpeningHop && hopLevel != KgetHopCount())
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KDSPFeedbackModuleComponent::KassignIOBuffer: coding logic issue. Calling assign IO buffer at wrong hop count!");
        return;
    }

    if (! KisReadyForIOBufferAssignment())
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KDSPFeedbackModuleComponent::KassignIOBuffer: Module not ready for assignment");
        return;
    }

    // Opening the loop: the outputs carry what core 0 reads out of the exchange channels.
    if (hopLevel == feedbackOpeningHop)
    {
        for (int i = 0; i < KgetNumOutputIO(); ++i)
        {
            auto* point = dynamic_cast<KCompilableIO*> (KgetOutputPoint (i));
            if (point == nullptr)
                continue;

            const int type = point->KgetPointInfo().pointType;
            point->KsetIOBuffer (point->KisConnected() ? KgetNextIOBuffer (type, largestAudioBuffer, largestLogicBuffer)
                                                       : KgetEmptyOutputIOBuffer (type, largestAudioBuffer, largestLogicBuffer));
        }
    }

    // Closing it: the connected inputs hold the buffers their sources gave them.
    if (hopLevel == KgetHopCount())
        for (int i = 0; i < KgetNumInputIO(); ++i)
            if (auto* point = dynamic_cast<KCompilableIO*> (KgetInputPoint (i)); point != nullptr && ! point->KisConnected())
                point->KsetIOBuffer (KgetEmptyInputIOBuffer (point->KgetPointInfo().pointType, largestAudioBuffer, largestLogicBuffer));
}

void KDSPFeedbackModuleComponent::KreleaseIOBuffers() {}

bool KDSPFeedbackModuleComponent::KcompileInitialization (juce::uint16& moduleCount, juce::uint16& pointWords)
{
    // Set back before the base class runs, so a compile that stopped between two halves cannot
    // make this one begin on core 1.
    firstCoreCount = true;
    firstHalfRecord = true;

    // Both results are stored before they are combined. With the calls written directly into one
    // && expression, a failure of the first would skip the second.
    const bool first = KDSPCompilableComponent::KcompileInitialization (moduleCount, pointWords);
    const bool second = KDSPCompilableComponent::KcompileInitialization (moduleCount, pointWords);
    return first && second;
}

bool KDSPFeedbackModuleComponent::KaddToCoreCounts (KDSPCoreCounts& modulesPerCore, KDSPCoreCounts& pointWordsPerCore)
{
    const size_t core = firstCoreCount ? 0 : 1;
    firstCoreCount = ! firstCoreCount;

    ++modulesPerCore[core];
    // Each call adds the full point words to its core: with 4 inputs and 4 outputs that is 4 + 1 +
    // 4 = 9 on core 0 and 9 more on core 1.
    pointWordsPerCore[core] = (juce::uint16) (pointWordsPerCore[core] + KgetNumOutputIO() + 1 + KgetNumInputIO());
    return true;
}

void KDSPFeedbackModuleComponent::KsequenceAtHopCount (int hop, juce::Array<KDSPCompilableComponent*>& sequence, juce::uint32& sequenced,
                                                       juce::uint16& nextAudioBuffer, juce::uint16& nextLogicBuffer)
{
    // A hop that is not the module's is passed over silently here, whereas KassignIOBuffer logs it
    // as an error.
    if (hop != feedbackOpeningHop && hop != KgetHopCount())
        return;

    ++sequenced;
    // Must come before KassignIOBuffer, which assigns nothing to a module that is not marked
    // ready.
    KsetReadyForIOBufferAssignment (true);
    sequence.add (this);
    KassignIOBuffer (hop, nextAudioBuffer, nextLogicBuffer);
}

juce::uint16 KDSPFeedbackModuleComponent::KwriteNetlistData (KDSPKelvanNetlist* netlist, bool renumber, const KIOBufferRemap& audioMap,
                                                             const KIOBufferRemap&, bool& noBufferNumberWritten)
{
    if (netlist == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KDSPFeedbackModuleComponent::KwriteNetlistData: null netlist parameter");
        return 0;
    }

    const bool readingCore = firstHalfRecord;
    const juce::uint32 core = readingCore ? 0 : 1;
    firstHalfRecord = ! firstHalfRecord;

    const auto word = [netlist, core] (int value) { netlist->KwriteBinaryDataArray (core, (juce::uint16) value); };
    const auto bufferWord = [&] (const KCompilableIO& point)
    {
        const auto buffer = point.KgetIOBuffer();
        // The flag is raised here but not cleared, so the caller has to start it at false. The
        // word is still written, which keeps the record's length.
        if (buffer == kNoIOBufferID)
            noBufferNumberWritten = true;

        if (renumber && buffer >= feedbackFirstRenumberedBuffer)
        {
            // With renumber set, a buffer 4100 that the map sends to 12 is written as 12, and
            // buffer 300 is written as it stands. The logic map is not consulted for any point.
            const auto found = audioMap.find (buffer);
            word (found != audioMap.end() ? found->second : 0);
            return;
        }

        word (buffer);
    };

    // The module has as many outputs as inputs.
    word (kHalfRecordType);
    word (KgetNumInputIO());
    word (KgetNumInputIO());
    word (0);

    for (int k = 0; k < KgetNumInputs(); ++k)
    {
        if (readingCore)
        {
            auto* output = dynamic_cast<KCompilableIO*> (KgetOutputPoint (k));
            if (output == nullptr)
            {
                KUtility::KwriteLog (K_LOG_ERROR, "KDSPFeedbackModuleComponent::KwriteNetlistData: null output point. logic error!");
                continue;
            }

            // Each pair names the source first, then the destination. For k = 2, core 0 gets 130
            // and output 2's buffer, and core 1 gets input 2's buffer and 130.
            word (kFirstExchangeChannel + k);
            bufferWord (*output);
        }
        else
        {
            auto* input = dynamic_cast<KCompilableIO*> (KgetInputPoint (k));
            if (input == nullptr)
            {
                KUtility::KwriteLog (K_LOG_ERROR, "KDSPFeedbackModuleComponent::KwriteNetlistData: null input point. logic error!");
                continue;
            }

            bufferWord (*input);
            word (kFirstExchangeChannel + k);
        }
    }

    // Four leading words and two per channel make an even count, so whether a pad is needed
    // depends on where the record began. With 3 channels it is 4 + 6 = 10 words, or 20 bytes.
    if (netlist->KgetNetlistPos (core) % 4 != 0)
        word (0);

    return netlist->KgetNetlistPos (core);
}

void KDSPFeedbackModuleComponent::KreMapInterCoreIOBuffers (KIOBufferRemap& audioMap, juce::uint16& nextAudioBuffer, KIOBufferRemap&,
                                                           juce::uint16&)
{
    for (int i = 0; i < KgetNumOutputIO(); ++i)
    {
        auto* point = dynamic_cast<KCompilableIO*> (KgetOutputPoint (i));
        if (point == nullptr || ! point->KisConnected())
            continue;

        // A buffer already in the map keeps its number, and the counter moves on only for a new
        // one. Starting at 20, outputs on buffers 4096, 4097 and 4096 give 4096 the number 20 and
        // 4097 the number 21, leaving 22 as the next.
        if (audioMap.find (point->KgetIOBuffer()) == audioMap.end())
            audioMap[point->KgetIOBuffer()] = nextAudioBuffer++;
    }
}

void KDSPFeedbackModuleComponent::KreMapOutputIOBuffers (KIOBufferRemap&, juce::uint16&, KIOBufferRemap&, juce::uint16&) {}
