/*
 * Files a block's entries into slots as a layout prescribes, then uses the slots to save device
 * values to XML, apply XML values to a device and look entries up. The constructor turns the
 * layout into slot numbers and three visit orders, for saving, searching and collecting;
 * KloadEntries only fills the slots and can be repeated. Within a slot the position stands for the
 * channel, except in crosspoint layouts, which find entries by their address. The slots own the
 * entries, so a pointer handed out is valid only until Kclear, the next KloadEntries or
 * destruction.
 */
#include "dsp/KDSPEntryLists.h"

#include "definitions/KDefinitionXmlReading.h"
#include "dsp/KDSPData.h"
#include "dsp/KDSPXmlNames.h"
#include "foundation/KTextConversions.h"

namespace
{
    /** PARAMETER_TYPE of the channel names: the read-write flag, true when the text begins
        with 1, t, T, y or Y. */
    bool entryListsReadFlag (const juce::String& text)
    {
        // Index 0 of an empty String yields the terminating zero, so a missing attribute counts as
        // read-only. Only this one character matters: "10" is true, and "1" after a blank is
        // false.
        const auto first = text[0];
        return first == '1' || first == 't' || first == 'T' || first == 'y' || first == 'Y';
    }

    juce::var entryListsReadValue (const juce::XmlElement& child, bool bytes)
    {
        const auto text = child.getStringAttribute (KDSPXml::kValue);
        if (! bytes)
            return KUtility::KparseLeadingInteger (text);

        // Two hexadecimal digits give one byte; blanks and other characters are passed over.
        juce::MemoryBlock block;
        // The text "0A 1f" gives the two bytes 0x0A and 0x1F.
        block.loadFromHexString (text);
        return block;
    }
}

KDSPEntryLists::KDSPEntryLists (const KDSPEntryLayout& blockLayout) : layout (blockLayout)
{
    int slotCount = 0;
    // A per-band list takes one slot for each band and any other list takes one. With eight bands,
    // the lists per-band, single, per-band start at slots 0, 8 and 9 and need 17 slots in all.
    for (const auto& list : layout.lists)
    {
        firstSlot.push_back (slotCount);
        slotCount += list.perBand ? KDSPEntryLayout::kNumBands : 1;
    }
    slots.resize ((size_t) slotCount);

    // The visits store slot numbers found through firstSlot, so they can be built only after the
    // loop above. Saving goes list by list, whereas searching and collecting go band by band.
    kaddVisits (writeVisits, layout.writeOrder, false);
    kaddVisits (searchVisits, layout.searchOrder, true);
    kaddVisits (collectVisits, layout.collectOrder, true);
}

KDSPEntryLists::~KDSPEntryLists()
{
    Kclear();
}

void KDSPEntryLists::Kclear()
{
    // Empties each slot from its last entry to its first but keeps the slots themselves, because
    // the visits refer to them by number.
    for (auto& slot : slots)
        while (! slot.empty())
            slot.pop_back();
}

// The first list with the number wins. Filing and the direct lookups include lookup-only lists;
// the visits and kapplyEntry leave them out. Such a list is therefore filled and can be reached
// through KgetEntry or KfindCrosspoint, but it is not saved, searched, collected or applied.
int KDSPEntryLists::kfindList (int parameterNumber, bool includeLookupOnly) const
{
    for (size_t i = 0; i < layout.lists.size(); ++i)
        if (layout.lists[i].parameterNumber == parameterNumber && (includeLookupOnly || ! layout.lists[i].lookupOnly))
            return (int) i;
    return -1;
}

int KDSPEntryLists::kslotOf (int listIndex, int band) const
{
    // Accepts the -1 of kfindList, so the two calls can be nested without a check between them.
    if (listIndex < 0)
        return -1;

    // The band is ignored here, which is why callers may pass -1 or an unrelated aux value for a
    // list without bands.
    if (! layout.lists[(size_t) listIndex].perBand)
        return firstSlot[(size_t) listIndex];

    // For a list starting at slot 9, band 3 gives slot 12. Band 8 has to give -1, since 9 + 8
    // would reach past this list's slots.
    return band >= 0 && band < KDSPEntryLayout::kNumBands ? firstSlot[(size_t) listIndex] + band : -1;
}

bool KDSPEntryLists::khasBands() const
{
    for (const auto& list : layout.lists)
        if (list.perBand)
            return true;
    return false;
}

// Take the order 1, 2, 5, where only 1 and 2 are per band. List by list gives 1 in bands 0 to 7,
// then 2 in bands 0 to 7, then 5. Band by band gives 1 and 2 in band 0, 1 and 2 in band 1 and so
// on, then 5. Lists without bands come last in both cases, wherever the order names them.
void KDSPEntryLists::kaddVisits (std::vector<KVisit>& visits, const std::vector<int>& order, bool bandByBand) const
{
    const auto visit = [this, &visits] (int parameterNumber, bool perBand, int band)
    {
        // Numbers without a list are passed over. The perBand test lets the same order be walked
        // once for each kind of list without visiting one twice. Since list and band are valid
        // here, a visit's slot is never -1, and the loops over the visits index slots without
        // checking.
        const int listIndex = kfindList (parameterNumber, false);
        if (listIndex >= 0 && layout.lists[(size_t) listIndex].perBand == perBand)
            visits.push_back ({ kslotOf (listIndex, band), parameterNumber, perBand ? band : -1 });
    };

    if (bandByBand)
    {
        for (int band = 0; band < KDSPEntryLayout::kNumBands; ++band)
            for (const int number : order)
                visit (number, true, band);
    }
    else
    {
        for (const int number : order)
        {
            const int listIndex = kfindList (number, false);
            if (listIndex >= 0 && layout.lists[(size_t) listIndex].perBand)
                for (int band = 0; band < KDSPEntryLayout::kNumBands; ++band)
                    visit (number, true, band);
        }
    }

    for (const int number : order)
        visit (number, false, -1);
}

void KDSPEntryLists::KloadEntries (const juce::XmlElement& block)
{
    // Frees the earlier entries, so pointers obtained before this call must no longer be used.
    Kclear();
    const bool bands = khasBands();

    for (const auto* child : block.getChildIterator())
    {
        if (! KDefinitionXml::KhasTagName (child, KDSPXml::kDSPControl))
            continue;

        auto entry = std::make_unique<KDSPData>();
        entry->KloadXML (child);

        // An entry whose slot stays -1 is not filed and is freed at the end of its pass through
        // the loop.
        int slot = -1;
        switch (layout.filing)
        {
            case KDSPEntryLayout::K_FILE_ANY_PARAMETER:
                slot = kslotOf (kfindList (KDSPEntryLayout::kAnyParameter, true), -1);
                break;
            case KDSPEntryLayout::K_FILE_BY_READ_WRITE:
                slot = kslotOf (kfindList (entry->KisReadWrite() ? KDSPEntryLayout::kReadWriteList
                                                                  : KDSPEntryLayout::kReadOnlyList, true), -1);
                break;
            // The entry's aux address is its band: aux 2 under a per-band list goes to that list's
            // third slot. In a layout without bands the aux value has no influence on the filing.
            case KDSPEntryLayout::K_FILE_BY_PARAMETER:
                // The equalisers take no entry of a band they do not have, not even for their
                // band-independent lists.
                if (! bands || entry->KgetAddressAux() < KDSPEntryLayout::kNumBands)
                    slot = kslotOf (kfindList (entry->KgetAddressParameter(), true), entry->KgetAddressAux());
                break;
        }

        // Appending keeps the document order, and this order decides the channel: outside
        // crosspoint layouts the third entry filed in a slot answers for channel 2, whatever
        // channel the entry itself carries.
        if (slot >= 0)
            slots[(size_t) slot].push_back (std::move (entry));
    }
}

void KDSPEntryLists::kwriteEntry (juce::uint64 deviceID, juce::XmlElement& function, KDSPData& entry, const KVisit& visit) const
{
    auto* child = function.createNewChildElement (KDSPXml::kDSPControl);

    // A crosspoint is written with its input and output address, the pair by which kapplyEntry
    // finds it again.
    if (layout.crosspoints)
    {
        child->setAttribute (KDSPXml::kEntryChannel, (int) entry.KgetAddressChannel());
        child->setAttribute (KDSPXml::kAux, (int) entry.KgetAddressAux());
    }
    else
    {
        // A list without bands gets no aux attribute. kapplyEntry then reads band 0, which passes
        // its range check and is ignored by kslotOf.
        if (visit.band >= 0)
            child->setAttribute (KDSPXml::kAux, visit.band);
        child->setAttribute (KDSPXml::kEntryChannel, (int) entry.KgetChannel());
    }

    // With K_FILE_ANY_PARAMETER there is a single list to choose, so the element needs no number.
    if (layout.filing != KDSPEntryLayout::K_FILE_ANY_PARAMETER)
        child->setAttribute (KDSPXml::kParameterType, visit.parameterNumber);

    entry.KwriteDeviceValue (deviceID, child);
}

bool KDSPEntryLists::KsaveEntries (juce::uint64 deviceID, juce::XmlElement& function, int channel) const
{
    // A negative channel saves every visited entry. A crosspoint layout does so for any channel,
    // because a position in its slots is not a channel.
    if (channel < 0 || layout.crosspoints)
    {
        for (const auto& visit : writeVisits)
            for (const auto& entry : slots[(size_t) visit.slot])
                kwriteEntry (deviceID, function, *entry, visit);
        return true;
    }

    // Only the low eight bits count, so channel 256 means position 0.
    const auto position = (size_t) (channel & 0xff);
    for (const auto& visit : writeVisits)
    {
        const auto& slot = slots[(size_t) visit.slot];
        // Elements written for earlier visits stay in the function when this returns false, so the
        // caller has to treat the function as incomplete.
        if (position >= slot.size())
            return false;
        kwriteEntry (deviceID, function, *slot[position], visit);
    }
    return true;
}

bool KDSPEntryLists::KapplyEntries (juce::uint64 deviceID, const juce::XmlElement& function, int channel) const
{
    // Values are set in document order, each changed one followed by the pause in KsetDeviceValue.
    // An element that leads to no entry is passed over and does not alter the result.
    for (const auto* child : function.getChildIterator())
        if (KDefinitionXml::KhasTagName (child, KDSPXml::kDSPControl))
            kapplyEntry (deviceID, *child, channel);
    return true;
}

// Finds the one entry an element stands for, by list, then slot, then position or crosspoint, and
// sets its value. With a channel of 0 or more, the channel in the element is ignored, so settings
// saved from channel 3 can be applied to channel 5.
void KDSPEntryLists::kapplyEntry (juce::uint64 deviceID, const juce::XmlElement& child, int channel) const
{
    // The mixer always takes the crosspoint the element names.
    if (channel < 0 || layout.crosspoints)
        channel = KDefinitionXml::KgetIntegerAttribute (child, KDSPXml::kEntryChannel, -1);
    // For an equaliser this is the band; in a crosspoint layout the same attribute is the output.
    const int band = KDefinitionXml::KgetIntegerAttribute (child, KDSPXml::kAux, 0);

    int listIndex = -1;
    switch (layout.filing)
    {
        case KDSPEntryLayout::K_FILE_ANY_PARAMETER:
            listIndex = kfindList (KDSPEntryLayout::kAnyParameter, false);
            break;
        case KDSPEntryLayout::K_FILE_BY_READ_WRITE:
            listIndex = kfindList (entryListsReadFlag (child.getStringAttribute (KDSPXml::kParameterType))
                                       ? KDSPEntryLayout::kReadWriteList : KDSPEntryLayout::kReadOnlyList, false);
            break;
        case KDSPEntryLayout::K_FILE_BY_PARAMETER:
            if (child.hasAttribute (KDSPXml::kParameterType))
                listIndex = kfindList (KDefinitionXml::KgetIntegerAttribute (child, KDSPXml::kParameterType, 0), false);
            else if (kfindList (0, false) >= 0)
                listIndex = kfindList (0, false); // an element without a number sets the block's first setting
            break;
    }

    if (listIndex < 0)
        return;

    // A band outside 0 to 7 names no list of an equaliser (a negative one included).
    if (khasBands() && (band < 0 || band >= KDSPEntryLayout::kNumBands))
        return;

    // Layouts without bands skip the range check above, so a crosspoint output may be greater than
    // 7.
    const int slot = kslotOf (listIndex, band);
    if (slot < 0)
        return;

    KDSPData* entry = nullptr;
    if (layout.crosspoints)
    {
        entry = kfindCrosspointInSlot (slot, (juce::uint8) (channel & 0xff), (juce::uint8) (band & 0xff));
    }
    else
    {
        // An element that names no channel arrives here as -1 and becomes position 255, which
        // finds nothing in a slot of fewer than 256 entries.
        const auto position = (size_t) (channel & 0xff);
        if (position < slots[(size_t) slot].size())
            entry = slots[(size_t) slot][position].get();
    }

    // The list's bytes flag decides the kind of value sent. It has to agree with the parameter,
    // because KsetDeviceValue compares the kind as well and would take a number and a byte block
    // as different.
    if (entry != nullptr)
        entry->KsetDeviceValue (deviceID, entryListsReadValue (child, layout.lists[(size_t) listIndex].bytes));
}

const KDSPData* KDSPEntryLists::KfindEntry (const KDSPParameterID* identifier) const
{
    // A linear search over band 0 of the per-band lists, then band 1 and so on, with the other
    // lists last. The first match wins, and since the device is not compared, an identifier from
    // any device will do.
    for (const auto& visit : searchVisits)
        for (const auto& entry : slots[(size_t) visit.slot])
            if (entry->KisSameParameter (identifier))
                return entry.get();
    return nullptr;
}

// Appends to the caller's array without clearing it; the result counts only the entries added by
// this call.
int KDSPEntryLists::KcollectChannel (juce::uint8 channel, juce::Array<KDSPData*>& list) const
{
    int appended = 0;
    for (const auto& visit : collectVisits)
    {
        KDSPData* entry = nullptr;
        if (layout.crosspoints)
        {
            // Takes only the first entry with this input, so each visited list adds at most one
            // crosspoint, whatever its output.
            for (const auto& candidate : slots[(size_t) visit.slot])
                if (candidate->KgetAddressChannel() == channel)
                {
                    entry = candidate.get();
                    break;
                }
        }
        else if (channel < slots[(size_t) visit.slot].size())
        {
            entry = slots[(size_t) visit.slot][channel].get();
        }
        else if (! layout.collectSkipsGaps)
        {
            // Leaves the loop over the visits, so what was collected so far is the result. For
            // channel 3 and slots of 4, 2 and 4 entries this gives one entry; with
            // collectSkipsGaps the short slot is passed over and the result is two.
            break;
        }

        if (entry != nullptr)
        {
            list.add (entry);
            ++appended;
        }
    }
    return appended;
}

KDSPData* KDSPEntryLists::KgetEntry (int parameterNumber, int band, juce::uint8 position) const
{
    // Lookup-only lists are included. An unknown number, or a band outside the range of a per-band
    // list, gives -1 and so null.
    const int slot = kslotOf (kfindList (parameterNumber, true), band);
    if (slot < 0 || position >= slots[(size_t) slot].size())
        return nullptr;
    return slots[(size_t) slot][position].get();
}

KDSPData* KDSPEntryLists::KfindCrosspoint (int parameterNumber, juce::uint8 input, juce::uint8 output) const
{
    // Passing band -1 means that a per-band list yields no slot, and the result is then null.
    const int slot = kslotOf (kfindList (parameterNumber, true), -1);
    return slot >= 0 ? kfindCrosspointInSlot (slot, input, output) : nullptr;
}

KDSPData* KDSPEntryLists::kfindCrosspointInSlot (int slot, juce::uint8 input, juce::uint8 output) const
{
    // Compares both halves of the address, since many entries can share an input or an output. If
    // a pair occurs twice, the entry filed first is returned.
    for (const auto& entry : slots[(size_t) slot])
        if (entry->KgetAddressChannel() == input && entry->KgetAddressAux() == output)
            return entry.get();
    return nullptr;
}
