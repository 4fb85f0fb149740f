#pragma once

#include "project/KNamedContainer.h"
#include "foundation/KListenerList.h"
#include "project/KProjectPresetContainerListener.h"

#include <array>

class KProjectPreset;

/** The project's list of named presets (KProjectPreset children), the presets last recalled
    online and offline, and the two parallel lists that choice boxes show: names, and list IDs
    that are the preset number plus 1 (the fixed first entry "Last Power Off Value" is 201).

    A name table keeps, for each number 0 to 199, the preset that holds it. Presets are added
    only through KaddProjectPresetData, which refuses numbers of 200 and more: such a preset
    could never be removed again. Presets of 200 and more read from a file stay, without a
    table entry, and cannot be removed.

    Owns its presets; listeners are not owned and are told of every add, remove and rename,
    the last registered first. Element PROJECT_PRESET_LIST. Message thread. */
class KProjectPresetContainer : public KNamedContainer
{
public:
    /** Numbers 0 to kNumPresets - 1 are ordinary presets. */
    static constexpr int kNumPresets = 200;

    /** List ID of the fixed first entry of the choice lists. */
    static constexpr int kLastPowerOffListID = 201;

    /** Accepts PROJECT_PRESET children, page size 0 by 0, both last-recalled numbers 1000,
        choice lists with the fixed entry only. */
    KProjectPresetContainer();
    ~KProjectPresetContainer() override;

    // --- container side ---

    /** Bit 2 (value 4). */
    bool KacceptsContainerMask (int mask) override;

    using KBaseContainer::KaddChild;
    /** The named container's add; then a preset numbered below 200 with a name takes its
        table entry, any other preset is logged and stays without one. */
    void KaddChild (KBaseObject* child) override;

    /** A preset numbered 200 or more is logged and kept; otherwise its table entry is cleared
        and the named container removes (and deletes) it. */
    void KremoveChild (KBaseObject* child) override;

    // --- model-object side ---

    /** Attributes and children as the sizable component reads them, then the choice lists
        are rebuilt after a successful read. Listeners are not told. */
    bool KloadXML (const juce::XmlElement& element) override;

    /** The named component's attributes, then LAST_ONLINE and LAST_OFFLINE (200 when
        missing). */
    bool KloadXMLAttribute (const juce::XmlElement& element) override;

    /** The whole PROJECT_PRESET_LIST element with its presets; false at the first failed
        write. */
    bool KsaveXML (juce::OutputStream& stream, int a, int b, int c) override;

    /** The named component's attributes, then LAST_ONLINE and LAST_OFFLINE. */
    bool KsaveXMLAttribute (juce::OutputStream& stream, int b, int c) override;

    // --- presets ---

    /** Makes a preset through the object factory and adds it. Refused, with a log line and
        false: a number of 200 or more, an empty name, a number or name that a preset already
        has, a factory failure. On success the lists are rebuilt and the listeners told. */
    bool KaddProjectPresetData (juce::uint16 number, const juce::String& name, bool noMute);

    /** Removes the first preset with the number (KremoveChild, which keeps one of 200 or
        more), rebuilds the lists and tells the listeners; false, logged, when none has it. */
    bool KremoveProjectPresetData (juce::uint16 number);

    /** Renames the first preset with the number (an empty or repeated name is accepted),
        rebuilds the lists and tells the listeners; false, logged, when none has it. */
    bool KmodifyProjectPresetName (juce::uint16 number, const juce::String& newName);

    /** The first preset, in child order, with the number; null when none. */
    KProjectPreset* KgetProjectPresetByID (juce::uint16 number) const;

    /** "Last Power Off Value" for 200 and 1000; else the name of the first preset with the
        number, or "Invalid Preset" with a log line when none has it. In the current
        language. */
    juce::String KgetPresetName (juce::uint16 number) const;

    /** 1000 for the current language's "Last Power Off Value"; else the number of the first
        preset with exactly that name; 1000 when none. */
    juce::uint16 KgetPresetIDByName (const juce::String& name) const;

    const juce::StringArray& KgetPresetNameList() const noexcept { return presetNames; }
    const juce::Array<int>& KgetPresetIDList() const noexcept { return presetListIDs; }

    /** Names by number, 200 entries; empty where no preset holds the number. */
    juce::StringArray KgetPresetNameTable() const;

    /** Stored without marking anything modified (an online recall changes no file). */
    void KsetLastOnlinePreset (juce::uint16 number) noexcept { lastOnline = number; }
    juce::uint16 KgetLastOnlinePreset() const noexcept { return lastOnline; }

    /** A different number is stored and marks the container modified, and its parent when
        the container's mark changed. */
    void KsetLastOfflinePreset (juce::uint16 number);
    juce::uint16 KgetLastOfflinePreset() const noexcept { return lastOffline; }

    /** Empties and refills the choice lists from the children in child order. */
    void KrebuildPresetLists();

    // --- listeners ---

    /** Appends the listener unless it is null or already registered. */
    void KaddPresetContainerListener (KProjectPresetContainerListener* listener);

    /** Removes its first occurrence. */
    void KremovePresetContainerListener (KProjectPresetContainerListener* listener);

    /** KpresetsChanged on every listener, the last registered first; one removed before its
        turn is skipped. */
    void KnotifyPresetListeners();

private:
    void kforgetTableEntries (const KProjectPreset* preset);

    std::array<const KProjectPreset*, kNumPresets> nameTable {};
    juce::uint16 lastOnline;
    juce::uint16 lastOffline;
    juce::StringArray presetNames;
    juce::Array<int> presetListIDs;
    KListenerList<KProjectPresetContainerListener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KProjectPresetContainer)
};
