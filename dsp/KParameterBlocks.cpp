/*
 * Describes processor blocks as data: each block class passes a layout to the shared list block,
 * saying which lists exist and in what order they are written, searched and collected. Loading
 * sorts a block's entries by that layout; saving, applying, finding and collecting then work on
 * the same entries object. Layouts are built on first use and shared by all blocks of a class. The
 * typed getters turn channel, band or code into a lookup in those lists, so a block has to be
 * loaded before they can find anything. Meters override saving and applying to keep their readings
 * out of presets.
 */
#include "dsp/KParameterBlocks.h"

#include "dsp/KDSPData.h"

#include <initializer_list>

namespace
{
    using BlocksList = KDSPEntryLayout::KList;

    // The first flag marks a list that is kept per band; the other two stay off here, and lists
    // that need them are spelled out in their layouts.
    BlocksList blocksList (int parameterNumber) { return { parameterNumber, false, false, false }; }
    BlocksList blocksBandList (int parameterNumber) { return { parameterNumber, true, false, false }; }

    /** A layout of lists by parameter number, the same order for writing, searching and
        collecting unless changed afterwards. */
    KDSPEntryLayout blocksByParameter (KProcessorBlockType reportedType, std::initializer_list<BlocksList> lists,
                                       std::initializer_list<int> order)
    {
        // The three orders start as separate copies, so a layout can change one without touching
        // the others. An order names lists by parameter number, not by position: in the delay's {
        // 61, 0 }, 61 is the second list.
        KDSPEntryLayout layout;
        layout.filing = KDSPEntryLayout::K_FILE_BY_PARAMETER;
        layout.lists = lists;
        layout.writeOrder = layout.searchOrder = layout.collectOrder = order;
        layout.reportedType = (juce::uint32) reportedType;
        return layout;
    }

    KDSPEntryLayout blocksAnyParameter (KProcessorBlockType reportedType, bool reportsPosition)
    {
        // There is a single list, filed under kAnyParameter. The same key has to appear in the
        // list, in the orders and in the getters' lookups, or the entries would not be reached.
        KDSPEntryLayout layout;
        layout.filing = KDSPEntryLayout::K_FILE_ANY_PARAMETER;
        layout.lists = { blocksList (KDSPEntryLayout::kAnyParameter) };
        layout.writeOrder = layout.searchOrder = layout.collectOrder = { KDSPEntryLayout::kAnyParameter };
        layout.reportedType = (juce::uint32) reportedType;
        layout.reportsPosition = reportsPosition;
        return layout;
    }

    const KDSPEntryLayout& blocksGainLayout()
    {
        // Built once on the first call and kept until the program ends, so the reference stays
        // valid for each block constructed with it.
        static const auto layout = blocksAnyParameter (K_BLOCK_GAIN, true);
        return layout;
    }

    const KDSPEntryLayout& blocksMuteLayout()
    {
        static const auto layout = blocksAnyParameter (K_BLOCK_MUTE, true);
        return layout;
    }

    const KDSPEntryLayout& blocksPolarityLayout()
    {
        static const auto layout = blocksAnyParameter (K_BLOCK_POLARITY, true);
        return layout;
    }

    const KDSPEntryLayout& blocksMeterLayout()
    {
        // The lambda runs once and lets the layout be adjusted before it becomes a shared
        // constant; later changes would affect every block of the class.
        static const auto layout = []
        {
            // Emptying the collect order leaves the search order alone, so a meter's entries still
            // take part in KfindParameter.
            auto meter = blocksAnyParameter (K_BLOCK_METER, false);
            meter.collectOrder.clear(); // a meter's reading is no setting of a channel
            return meter;
        }();
        return layout;
    }

    const KDSPEntryLayout& blocksDelayLayout()
    {
        static const auto layout = []
        {
            auto delay = blocksByParameter (K_BLOCK_DELAY, { blocksList (0), blocksList (61) }, { 0, 61 });
            // Only collecting puts 61 before 0; writing and searching keep 0 before 61.
            delay.collectOrder = { 61, 0 };
            return delay;
        }();
        return layout;
    }

    // The shelves and the pass filters share their lists; which of the two types a block has
    // is known only to the set that holds it, so a search reports the low shelf and the
    // low-pass filter.
    const KDSPEntryLayout& blocksShelfLayout()
    {
        static const auto layout = []
        {
            auto shelf = blocksByParameter (K_BLOCK_LOW_SHELF, { blocksList (0), blocksList (1), blocksList (2), blocksList (61) },
                                            { 61, 2, 1, 0 });
            // Writing runs upwards with 61 last, while searching and collecting run 61, 2, 1, 0.
            shelf.writeOrder = { 0, 1, 2, 61 };
            return shelf;
        }();
        return layout;
    }

    const KDSPEntryLayout& blocksPassFilterLayout()
    {
        // These are the shelf's four lists, but here writing also follows 61, 2, 1, 0, so the two
        // layouts cannot be merged without changing the order in which presets are written.
        static const auto layout = blocksByParameter (K_BLOCK_LPF, { blocksList (0), blocksList (1), blocksList (2), blocksList (61) },
                                                      { 61, 2, 1, 0 });
        return layout;
    }

    const KDSPEntryLayout& blocksPEQLayout()
    {
        // Parameters 0 to 3 have lists per band, while 61 has one without bands. It comes last in
        // all three orders, unlike in the shelf and pass filter layouts, where searching begins
        // with it.
        static const auto layout = blocksByParameter (K_BLOCK_EQ,
                                                      { blocksList (61), blocksBandList (0), blocksBandList (1), blocksBandList (2),
                                                        blocksBandList (3) },
                                                      { 3, 2, 1, 0, 61 });
        return layout;
    }

    // Parameter 4 has a list, so its entries have a place to be filed, but none of the three
    // orders names it.
    const KDSPEntryLayout& blocksCompressorLayout()
    {
        // 4 is the gain-reduction reading: the panel shows it, presets leave it alone.
        static const auto layout = blocksByParameter (K_BLOCK_COMPRESSOR,
                                                      { blocksList (0), blocksList (1), blocksList (2), blocksList (3),
                                                        { 4, false, true, false }, blocksList (61) },
                                                      { 61, 3, 2, 1, 0 });
        return layout;
    }

    const KDSPEntryLayout& blocksMixerLayout()
    {
        static const auto layout = []
        {
            auto mixer = blocksByParameter (K_BLOCK_MIXER, { blocksList (4), blocksList (5) }, { 4, 5 });
            // Mixer entries belong to a pair of input and output, so the getter asks for a
            // crosspoint instead of a channel.
            mixer.crosspoints = true;
            return mixer;
        }();
        return layout;
    }

    const KDSPEntryLayout& blocksFIRLayout()
    {
        static const auto layout = []
        {
            auto fir = blocksByParameter (K_BLOCK_FIR, { blocksList (62), { 6, false, false, true } }, { 62, 6 });
            // Writing puts 6 before 62, the reverse of searching and collecting.
            fir.writeOrder = { 6, 62 };
            fir.collectSkipsGaps = true;
            return fir;
        }();
        return layout;
    }

    const KDSPEntryLayout& blocksDynamicEQLayout()
    {
        // Of the 13 lists, 12 appear in the orders; 11 is left out on purpose. A new parameter
        // needs both a list and a place in the orders, or it is treated like that reading. The
        // last two lists, 62 and 1, are the ones without bands.
        static const auto layout = []
        {
            // 11 is a reading of the band's gain, for the panel only.
            auto deq = blocksByParameter (K_BLOCK_DYMEQ,
                                          { blocksBandList (2), blocksBandList (15), blocksBandList (3), blocksBandList (4),
                                            blocksBandList (5), blocksBandList (7), blocksBandList (8), blocksBandList (9),
                                            blocksBandList (10), { 11, true, true, false }, blocksBandList (6), blocksList (62),
                                            blocksList (1) },
                                          { 2, 15, 3, 4, 5, 7, 8, 9, 10, 6, 62, 1 });
            deq.collectSkipsGaps = true;
            return deq;
        }();
        return layout;
    }

    const KDSPEntryLayout& blocksLimiterLayout()
    {
        static const auto layout = []
        {
            // 2 is the gain-reduction reading, as with the compressors.
            auto limiter = blocksByParameter (K_BLOCK_LIMITER,
                                              { blocksList (0), blocksList (1), { 2, false, true, false }, blocksList (61) },
                                              { 61, 1, 0 });
            // All three orders begin with 61, but writing goes on with 0, 1 and the other two with
            // 1, 0. The reading 2 is in none of them.
            limiter.writeOrder = { 61, 0, 1 };
            return limiter;
        }();
        return layout;
    }

    const KDSPEntryLayout& blocksAllPassLayout()
    {
        static const auto layout = []
        {
            auto allPass = blocksByParameter (K_BLOCK_ALLPASS, { blocksList (0), blocksList (1), blocksList (2) }, { 2, 1, 0 });
            // Writing ascends while searching and collecting descend; unlike the other filters,
            // this layout has no list for 61.
            allPass.writeOrder = { 0, 1, 2 };
            return allPass;
        }();
        return layout;
    }

    const KDSPEntryLayout& blocksTextLayout()
    {
        static const auto layout = []
        {
            KDSPEntryLayout text;
            // Entries are sorted by whether they can be changed, so the list keys are
            // kReadOnlyList and kReadWriteList instead of parameter numbers.
            text.filing = KDSPEntryLayout::K_FILE_BY_READ_WRITE;
            text.lists = { { KDSPEntryLayout::kReadOnlyList, false, false, true },
                           { KDSPEntryLayout::kReadWriteList, false, false, true } };
            // Only what the device lets the console change goes into presets.
            text.writeOrder = { KDSPEntryLayout::kReadWriteList };
            // Both lists are covered here, so a read-only text can be found and collected although
            // it is not written to presets.
            text.searchOrder = text.collectOrder = { KDSPEntryLayout::kReadOnlyList, KDSPEntryLayout::kReadWriteList };
            text.reportedType = K_BLOCK_SPEAKER_CH_NAME;
            text.reportsPosition = false;
            return text;
        }();
        return layout;
    }
}

KParameterListBlock::KParameterListBlock (const KDSPEntryLayout& layout) : entries (layout) {}
KParameterListBlock::~KParameterListBlock() = default;

int KParameterListBlock::KgetChannelDSPData (juce::uint8 channel, juce::Array<KDSPData*>& list)
{
    return entries.KcollectChannel (channel, list);
}

bool KParameterListBlock::KloadXML (const juce::XmlElement& block)
{
    // The base reads index and factory flag first; the answer is true whatever the element holds,
    // so it does not tell whether any entry was found.
    KParameterBase::KloadXML (block);
    entries.KloadEntries (block);
    return true;
}

bool KParameterListBlock::KsaveValuesXML (juce::uint64 deviceID, juce::XmlElement& function, int channel)
{
    // The attributes go onto the element before the entries are tried, so they remain there even
    // when the entries answer false, as for a channel that a list lacks.
    KParameterBase::KsaveValuesXML (deviceID, function, channel);
    return entries.KsaveEntries (deviceID, function, channel);
}

bool KParameterListBlock::KapplyValuesXML (juce::uint64 deviceID, const juce::XmlElement& function, int channel)
{
    // The base version is not called, because it applies nothing and would only answer false.
    return entries.KapplyEntries (deviceID, function, channel);
}

bool KParameterListBlock::KfindParameter (const KDSPParameterID* identifier, juce::uint32& blockType, juce::uint8& blockIndex,
                                          juce::uint8& channel)
{
    const auto* entry = entries.KfindEntry (identifier);
    if (entry == nullptr)
        return false;

    const auto& layout = entries.KgetLayout();
    // Where reportsPosition is off, as for meters and texts, a match still answers true but leaves
    // the three outputs as they were. Callers therefore cannot take true alone as a sign that the
    // outputs were filled.
    if (layout.reportsPosition)
    {
        blockType = layout.reportedType;
        blockIndex = KgetIndex();
        // The channel comes from the matching entry, while type and index describe the whole
        // block.
        channel = entry->KgetChannel();
    }
    return true;
}

KParameterGain::KParameterGain() : KParameterListBlock (blocksGainLayout()) {}
KDSPData* KParameterGain::KgetDSPData (juce::uint8 channel) const
{
    // The -1 means that the list has no bands; with a single list, the channel alone selects the
    // entry.
    return entries.KgetEntry (KDSPEntryLayout::kAnyParameter, -1, channel);
}

KParameterMute::KParameterMute() : KParameterListBlock (blocksMuteLayout()) {}
KDSPData* KParameterMute::KgetDSPData (juce::uint8 channel) const
{
    return entries.KgetEntry (KDSPEntryLayout::kAnyParameter, -1, channel);
}

KParameterPolarity::KParameterPolarity() : KParameterListBlock (blocksPolarityLayout()) {}
KDSPData* KParameterPolarity::KgetDSPData (juce::uint8 channel) const
{
    return entries.KgetEntry (KDSPEntryLayout::kAnyParameter, -1, channel);
}

KParameterDelay::KParameterDelay() : KParameterListBlock (blocksDelayLayout()) {}
KDSPData* KParameterDelay::KgetDSPData (juce::uint8 channel, int code) const
{
    // The code is the parameter number of a list; this layout has lists for 0 and 61.
    return entries.KgetEntry (code, -1, channel);
}

KParameterHLShelf::KParameterHLShelf() : KParameterListBlock (blocksShelfLayout()) {}
KDSPData* KParameterHLShelf::KgetDSPData (juce::uint8 channel, int code) const
{
    // Serves low and high shelves alike, with code 0, 1, 2 or 61.
    return entries.KgetEntry (code, -1, channel);
}

KParameterPEQ::KParameterPEQ() : KParameterListBlock (blocksPEQLayout()) {}
KDSPData* KParameterPEQ::KgetDSPData (juce::uint8 channel, juce::uint8 band, int code) const
{
    // Bands count from 0, so kNumBands itself is already out of range and gives null without a
    // lookup.
    return band < KDSPEntryLayout::kNumBands ? entries.KgetEntry (code, band, channel) : nullptr;
}

KParameterHLPF::KParameterHLPF() : KParameterListBlock (blocksPassFilterLayout()) {}
KDSPData* KParameterHLPF::KgetDSPData (juce::uint8 channel, int code) const
{
    return entries.KgetEntry (code, -1, channel);
}

KParameterComperssor::KParameterComperssor() : KParameterListBlock (blocksCompressorLayout()) {}
KDSPData* KParameterComperssor::KgetDSPData (juce::uint8 channel, int code) const
{
    // Code 4 has a list as well, so the gain-reduction reading is asked for in the same way as the
    // settings.
    return entries.KgetEntry (code, -1, channel);
}

KParameterMeter::KParameterMeter() : KParameterListBlock (blocksMeterLayout()) {}
KDSPData* KParameterMeter::KgetDSPData (juce::uint8 position) const
{
    return entries.KgetEntry (KDSPEntryLayout::kAnyParameter, -1, position);
}

// A meter's readings are no settings: nothing to keep in presets or to send back.
bool KParameterMeter::KsaveValuesXML (juce::uint64 deviceID, juce::XmlElement& function, int channel)
{
    // Skips the list block's version and calls the base directly: the element receives its index
    // and factory flag but no entry values, and the answer is true for any channel.
    return KParameterBase::KsaveValuesXML (deviceID, function, channel);
}

bool KParameterMeter::KapplyValuesXML (juce::uint64 deviceID, const juce::XmlElement& function, int channel)
{
    // The base answers false and sends nothing, so for a meter false is the normal result and not
    // a failure.
    return KParameterBase::KapplyValuesXML (deviceID, function, channel);
}

KParameterMixer::KParameterMixer() : KParameterListBlock (blocksMixerLayout()) {}
KDSPData* KParameterMixer::KgetDSPData (juce::uint8 input, juce::uint8 output, int code) const
{
    // The lookup goes by the input and output that an entry belongs to, with code 4 or 5 choosing
    // the list.
    return entries.KfindCrosspoint (code, input, output);
}

KParameterFIR::KParameterFIR() : KParameterListBlock (blocksFIRLayout()) {}
KDSPData* KParameterFIR::KgetDSPData (juce::uint8 channel, int code) const
{
    return entries.KgetEntry (code, -1, channel);
}

KParameterDymeq::KParameterDymeq() : KParameterListBlock (blocksDynamicEQLayout()) {}
KDSPData* KParameterDymeq::KgetDSPData (juce::uint8 channel, juce::uint8 band, int code) const
{
    // The band is checked first, as in the equaliser, and an index past the last band gives null.
    return band < KDSPEntryLayout::kNumBands ? entries.KgetEntry (code, band, channel) : nullptr;
}

KParameterLimiter::KParameterLimiter() : KParameterListBlock (blocksLimiterLayout()) {}
KDSPData* KParameterLimiter::KgetDSPData (juce::uint8 channel, int code) const
{
    // Code 2 selects the reading, which has a list although no order names it.
    return entries.KgetEntry (code, -1, channel);
}

KParameterAllPassSecond::KParameterAllPassSecond() : KParameterListBlock (blocksAllPassLayout()) {}
KDSPData* KParameterAllPassSecond::KgetDSPData (juce::uint8 channel, int code) const
{
    return entries.KgetEntry (code, -1, channel);
}

KParameterCtlChName::KParameterCtlChName() : KParameterListBlock (blocksTextLayout()) {}
KDSPData* KParameterCtlChName::KgetDSPData (juce::uint8 channel, bool readWrite) const
{
    // The flag picks the list, since this layout is keyed by access and not by parameter number;
    // the same channel can thus have one entry in each list.
    return entries.KgetEntry (readWrite ? KDSPEntryLayout::kReadWriteList : KDSPEntryLayout::kReadOnlyList, -1, channel);
}
