#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

class KDSPData;
class KDSPParameterID;

/** How a kind of block sorts its DSP_CONTROL entries into lists and in which orders it
    writes, applies, searches and collects them. Lists are named by the parameter number (the
    entry's address parameter byte) of the entries they take. */
struct KDSPEntryLayout
{
    /** The number of bands of the equalisers, and of band lists per parameter number. */
    static constexpr int kNumBands = 8;

    /** The list number of the one list that takes every entry. */
    static constexpr int kAnyParameter = -1;

    /** The list numbers of the channel names, chosen by the entry's read-write flag. */
    static constexpr int kReadOnlyList = 0;
    static constexpr int kReadWriteList = 1;

    enum KFiling : int
    {
        K_FILE_ANY_PARAMETER, ///< one list; PARAMETER_TYPE neither written nor read
        K_FILE_BY_PARAMETER,  ///< by parameter number; PARAMETER_TYPE is that number
        K_FILE_BY_READ_WRITE  ///< by the read-write flag; PARAMETER_TYPE is that flag
    };

    struct KList
    {
        int parameterNumber = kAnyParameter;
        bool perBand = false;    ///< one list per band, the band being the entry's aux byte
        bool lookupOnly = false; ///< handed out by the accessors only: never written, applied, searched or collected
        bool bytes = false;      ///< values are blocks of bytes, hexadecimal text in preset elements
    };

    KFiling filing = K_FILE_BY_PARAMETER;
    std::vector<KList> lists;

    // Visiting orders by list number. Per-band lists are written number by number (bands 0 to
    // 7 each) but searched and collected band by band; they precede the single lists.
    std::vector<int> writeOrder;
    std::vector<int> searchOrder;
    std::vector<int> collectOrder;

    juce::uint32 reportedType = 0;
    bool reportsPosition = true;   ///< false: a search answers true without outputs
    bool crosspoints = false;      ///< entries are mixer crosspoints: address channel = input, aux = output
    bool collectSkipsGaps = false; ///< collecting passes over a list without the channel instead of stopping
};

/** The owned entry lists of one block, filled and used as its layout says. The entry at
    position n of a list is the entry of channel n; mixer crosspoints are found by input and
    output instead. */
class KDSPEntryLists
{
public:
    explicit KDSPEntryLists (const KDSPEntryLayout& layout);
    ~KDSPEntryLists();

    /** Deletes every entry. */
    void Kclear();

    /** Clears the lists, then files every DSP_CONTROL child of the block element; an entry that
        fits no list is deleted. */
    void KloadEntries (const juce::XmlElement& block);

    /** Adds a DSP_CONTROL child per entry, with the device's value, to the FUNCTION element:
        all entries for channel -1, else the entry of that channel of each list (false at the
        first list without one). Crosspoints are always written whole. */
    bool KsaveEntries (juce::uint64 deviceID, juce::XmlElement& function, int channel) const;

    /** Sends the value of every DSP_CONTROL child to its entry; children that name no list,
        band, channel or entry are skipped. True. */
    bool KapplyEntries (juce::uint64 deviceID, const juce::XmlElement& function, int channel) const;

    /** The first entry in search order that addresses the identifier's parameter, or null. */
    const KDSPData* KfindEntry (const KDSPParameterID* identifier) const;

    /** Appends the channel's entries in collect order; returns how many. */
    int KcollectChannel (juce::uint8 channel, juce::Array<KDSPData*>& list) const;

    /** The entry at a position of the list of that number (and band, for per-band lists);
        null when there is no such list or position. */
    KDSPData* KgetEntry (int parameterNumber, int band, juce::uint8 position) const;

    /** The first crosspoint of the list of that number with that input and output, or null. */
    KDSPData* KfindCrosspoint (int parameterNumber, juce::uint8 input, juce::uint8 output) const;

    const KDSPEntryLayout& KgetLayout() const noexcept { return layout; }

private:
    using KEntryList = std::vector<std::unique_ptr<KDSPData>>;

    /** A list to visit: its slot, its number and the band it stands for (-1 for a single
        list). */
    struct KVisit
    {
        int slot;
        int parameterNumber;
        int band;
    };

    int kfindList (int parameterNumber, bool includeLookupOnly) const;
    int kslotOf (int listIndex, int band) const;
    bool khasBands() const;
    void kaddVisits (std::vector<KVisit>& visits, const std::vector<int>& order, bool bandByBand) const;
    KDSPData* kfindCrosspointInSlot (int slot, juce::uint8 input, juce::uint8 output) const;
    void kwriteEntry (juce::uint64 deviceID, juce::XmlElement& function, KDSPData& entry, const KVisit& visit) const;
    void kapplyEntry (juce::uint64 deviceID, const juce::XmlElement& child, int channel) const;

    const KDSPEntryLayout& layout;
    std::vector<int> firstSlot; // per list of the layout
    std::vector<KEntryList> slots;
    std::vector<KVisit> writeVisits, searchVisits, collectVisits;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDSPEntryLists)
};
