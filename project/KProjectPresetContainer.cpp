/*
 * Keeps the project's presets as children and derives two views from them: a table indexed by
 * preset number, and paired name and ID lists for choice boxes. KaddChild and KremoveChild
 * maintain the table, while KrebuildPresetLists refills the lists as a whole. Adding, removing and
 * renaming therefore follow one order: change the preset, rebuild the lists, then notify, so that
 * a listener reads the new state. Loading rebuilds without notifying. Lookups by number or name
 * walk the children, not the table.
 */
#include "project/KProjectPresetContainer.h"

#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "project/KProjectPreset.h"
#include "project/KProjectXmlNames.h"
#include "project/KProjectXmlForms.h"

namespace
{
    constexpr int presetListPresetObjectID = 78101;
    constexpr int presetListContainerMask = 1 << 2;
    constexpr int presetListTextLastPowerOff = 696;
    constexpr int presetListTextInvalidPreset = 652;

    /** Presets in child order. */
    template <typename Function>
    void presetListForEach (const KBaseContainer& container, Function&& function)
    {
        // Children of other classes are passed over. The callback returns true to go on and false
        // to end the walk, which the searches below use to settle on the first match.
        for (int i = 0; i < container.KgetNumChildren(); ++i)
            if (auto* preset = dynamic_cast<KProjectPreset*> (container.KgetChild (i)))
                if (! function (*preset))
                    return;
    }
}

KProjectPresetContainer::KProjectPresetContainer()
    : lastOnline (KProjectPreset::kNoPreset), lastOffline (KProjectPreset::kNoPreset)
{
    KsetAcceptedChildTags ({ KProjectXml::PROJECT_PRESET });
    KsetContainerSize (0, 0);
    KrebuildPresetLists();
}

KProjectPresetContainer::~KProjectPresetContainer() = default;

//==============================================================================
bool KProjectPresetContainer::KacceptsContainerMask (int mask)
{
    // One shared bit is enough: mask 6 (binary 110) is accepted, mask 3 (binary 011) is not.
    return (mask & presetListContainerMask) != 0;
}

void KProjectPresetContainer::KaddChild (KBaseObject* child)
{
    // The child joins before the checks, so a preset that fails them is still a child and merely
    // has no table entry.
    KNamedContainer::KaddChild (child);

    auto* preset = dynamic_cast<KProjectPreset*> (child);
    if (preset == nullptr)
        return;

    // The bound keeps the index inside the table, whose last slot is 199. A later preset with the
    // same number takes over the slot.
    if (preset->KgetPresetNumber() < kNumPresets && preset->KgetPresetNameText().isNotEmpty())
        nameTable[preset->KgetPresetNumber()] = preset;
    else
        KUtility::KwriteLog (K_LOG_ERROR, "KProjectPresetContainer::KaddChild: Invalid preset ID or name");
}

void KProjectPresetContainer::KremoveChild (KBaseObject* child)
{
    if (auto* preset = dynamic_cast<KProjectPreset*> (child))
    {
        if (preset->KgetPresetNumber() >= kNumPresets)
        {
            KUtility::KwriteLog (K_LOG_ERROR, "KProjectPresetContainer::KremoveChild: Invalid preset ID");
            return;
        }

        // The base removal deletes the preset, so its pointers must leave the table before that.
        kforgetTableEntries (preset);
    }

    KNamedContainer::KremoveChild (child);
}

void KProjectPresetContainer::kforgetTableEntries (const KProjectPreset* preset)
{
    // Every entry, not only the one of its present number: the table must never keep a
    // preset that is about to be deleted.
    for (auto& entry : nameTable)
        if (entry == preset)
            entry = nullptr;
}

//==============================================================================
bool KProjectPresetContainer::KloadXML (const juce::XmlElement& element)
{
    if (! KNamedContainer::KloadXML (element))
        return false;

    // KaddChild updates the table but not the choice lists, so these have to be refilled once the
    // children are in.
    KrebuildPresetLists();
    return true;
}

bool KProjectPresetContainer::KloadXMLAttribute (const juce::XmlElement& element)
{
    if (! KNamedContainer::KloadXMLAttribute (element))
        return false;

    // A missing number reads as 200, while the constructor starts with 1000; KgetPresetName gives
    // the same text for both.
    lastOnline = KProjectXml::KgetUInt16Attribute (element, KProjectXml::LAST_ONLINE, KProjectPreset::kLastPowerOffPreset);
    lastOffline = KProjectXml::KgetUInt16Attribute (element, KProjectXml::LAST_OFFLINE, KProjectPreset::kLastPowerOffPreset);
    return true;
}

bool KProjectPresetContainer::KsaveXML (juce::OutputStream& stream, int a, int b, int c)
{
    return KProjectXml::KwriteElement (stream, KProjectXml::PROJECT_PRESET_LIST,
                                       [&] { return KNamedContainer::KsaveXML (stream, a, b, c); });
}

bool KProjectPresetContainer::KsaveXMLAttribute (juce::OutputStream& stream, int b, int c)
{
    return KNamedContainer::KsaveXMLAttribute (stream, b, c)
        && kwriteAttribute (stream, KProjectXml::LAST_ONLINE, juce::String (lastOnline))
        && kwriteAttribute (stream, KProjectXml::LAST_OFFLINE, juce::String (lastOffline));
}

//==============================================================================
bool KProjectPresetContainer::KaddProjectPresetData (juce::uint16 number, const juce::String& name, bool noMute)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    // 200 is refused as well: it is the fixed entry's number, shares its list ID and could
    // never be removed again.
    if (number >= kNumPresets)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KProjectPresetContainer::KaddProjectPresetData: Invalid preset ID:" + juce::String (number));
        return false;
    }

    if (name.isEmpty())
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KProjectPresetContainer::KaddProjectPresetData: Preset name cannot be empty string.");
        return false;
    }

    bool duplicate = false;
    presetListForEach (*this, [&] (const KProjectPreset& preset)
    {
        // The flag is overwritten for each preset, so the walk must stop at the first hit. When 5
        // is added while 5 and 6 exist, a further step to 6 could clear the flag again.
        duplicate = preset.KgetPresetNumber() == number || preset.KgetPresetNameText() == name;
        return ! duplicate;
    });

    if (duplicate)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KProjectPresetContainer::KaddProjectPresetData: Duplicate ID or name");
        return false;
    }

    auto preset = KObjectFactory::KcreateObjectAs<KProjectPreset> (presetListPresetObjectID, this, nullptr);
    if (preset == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KProjectPresetContainer::KaddProjectPresetData: Error creating preset.");
        return false;
    }

    // Number and name must be set before KaddChild, which reads both to choose the table slot; a
    // preset still numbered 1000 would get none.
    preset->KsetPresetNumber (number);
    preset->KsetPresetNameText (name);
    preset->KsetPresetNoMute (noMute);
    KaddChild (std::move (preset));
    KrebuildPresetLists();
    KnotifyPresetListeners();
    return true;
}

bool KProjectPresetContainer::KremoveProjectPresetData (juce::uint16 number)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    auto* preset = KgetProjectPresetByID (number);
    if (preset == nullptr)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KProjectPresetContainer::KremoveProjectPresetData: Cannot locate preset:" + juce::String (number));
        return false;
    }

    KremoveChild (preset);
    KrebuildPresetLists();
    KnotifyPresetListeners();
    return true;
}

bool KProjectPresetContainer::KmodifyProjectPresetName (juce::uint16 number, const juce::String& newName)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    auto* preset = KgetProjectPresetByID (number);
    if (preset == nullptr)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KProjectPresetContainer::KmodifyProjectPresetName: Cannot locate preset:" + juce::String (number));
        return false;
    }

    // The table holds pointers and so follows the new name by itself; presetNames holds copies and
    // needs the rebuild.
    preset->KsetPresetNameText (newName);
    KrebuildPresetLists();
    KnotifyPresetListeners();
    return true;
}

KProjectPreset* KProjectPresetContainer::KgetProjectPresetByID (juce::uint16 number) const
{
    KProjectPreset* found = nullptr;
    // Walking the children also finds presets that have no table entry, such as those numbered 200
    // or more.
    presetListForEach (*this, [&] (KProjectPreset& preset)
    {
        if (preset.KgetPresetNumber() == number)
            found = &preset;
        return found == nullptr;
    });
    return found;
}

juce::String KProjectPresetContainer::KgetPresetName (juce::uint16 number) const
{
    // Both numbers are answered before the search, so they cause no log line, and a child numbered
    // 200 does not change the text.
    if (number == KProjectPreset::kLastPowerOffPreset || number == KProjectPreset::kNoPreset)
        return KUtility::KgetLocalizedText (presetListTextLastPowerOff);

    if (auto* preset = KgetProjectPresetByID (number))
        return preset->KgetPresetNameText();

    KUtility::KwriteLogText (K_LOG_ERROR, "KProjectPresetContainer::KgetPresetName: Cannot locate preset:" + juce::String (number));
    return KUtility::KgetLocalizedText (presetListTextInvalidPreset);
}

juce::uint16 KProjectPresetContainer::KgetPresetIDByName (const juce::String& name) const
{
    // This test comes first, so a preset bearing the same text is not reached. The result 1000
    // stands for the fixed entry and for an unknown name alike; KgetPresetName turns it back into
    // the fixed entry's text.
    if (name == KUtility::KgetLocalizedText (presetListTextLastPowerOff))
        return KProjectPreset::kNoPreset;

    juce::uint16 number = KProjectPreset::kNoPreset;
    presetListForEach (*this, [&] (const KProjectPreset& preset)
    {
        if (preset.KgetPresetNameText() != name)
            return true;

        number = preset.KgetPresetNumber();
        return false;
    });
    return number;
}

juce::StringArray KProjectPresetContainer::KgetPresetNameTable() const
{
    juce::StringArray names;
    // Empty slots yield empty strings, which keeps position and number equal: with only preset 2
    // in the table, entries 0 and 1 are empty and its name is at 2.
    for (const auto* preset : nameTable)
        names.add (preset != nullptr ? preset->KgetPresetNameText() : juce::String());
    return names;
}

void KProjectPresetContainer::KsetLastOfflinePreset (juce::uint16 number)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (number == lastOffline)
        return;

    lastOffline = number;
    // KsetModified returns true when the mark changed, so a container that is already marked does
    // not mark its parent again.
    if (KsetModified (true))
        if (auto* parent = dynamic_cast<KComponent*> (KgetParent()))
            parent->KsetModified (true);
}

void KProjectPresetContainer::KrebuildPresetLists()
{
    presetNames.clearQuick();
    presetListIDs.clearQuick();

    // The text is copied in the language of this moment, so a language change shows after the next
    // rebuild. Each name added here is paired with an ID, which keeps equal positions on the same
    // entry.
    presetNames.add (KUtility::KgetLocalizedText (presetListTextLastPowerOff));
    presetListIDs.add (kLastPowerOffListID);

    presetListForEach (*this, [this] (const KProjectPreset& preset)
    {
        presetNames.add (preset.KgetPresetNameText());
        // The shift by 1 keeps preset 0 off ID 0, which a JUCE combo box reserves for no
        // selection. Presets 0 to 199 get IDs 1 to 200, leaving 201 to the fixed entry.
        presetListIDs.add ((int) preset.KgetPresetNumber() + 1);
        return true;
    });
}

//==============================================================================
void KProjectPresetContainer::KaddPresetContainerListener (KProjectPresetContainerListener* listener)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    listeners.Kadd (listener);
}

void KProjectPresetContainer::KremovePresetContainerListener (KProjectPresetContainerListener* listener)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    listeners.Kremove (listener);
}

void KProjectPresetContainer::KnotifyPresetListeners()
{
    listeners.Kcall ([this] (KProjectPresetContainerListener& listener) { listener.KpresetsChanged (this); });
}
