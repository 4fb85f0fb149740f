/*
 * Manages the names, pictures and files of processor presets, with two sources behind one set of
 * methods. For a slot index, names and pictures are attributes on the root of the slot file, which
 * is shared by all devices. For other indices they belong to the device's current state: the name
 * and an image key sit in its stores, and the picture is searched for by that key. Recalling loads
 * a slot file between a mute and an unmute command, and storing or deleting tells the listeners.
 */
#include "dsp/KProcessorPresetManager.h"

#include "dsp/KControlDSPData.h"
#include "dsp/KDSPData.h"
#include "dsp/KDSPXmlNames.h"
#include "dsp/KParameterBlocks.h"
#include "dsp/KPresetFiles.h"
#include "foundation/KCheckedAttributes.h"
#include "foundation/KLogger.h"
#include "foundation/KModalDialogs.h"
#include "foundation/KSafeFileSave.h"
#include "proxies/KPembraDeviceProxyManager.h"
#include "services/KPembraService.h"

namespace
{
    constexpr const char* kPresetManagerMuteTarget = "/Dev/Mute";

    std::unique_ptr<KProcessorPresetManager>& presetManagerInstance()
    {
        static std::unique_ptr<KProcessorPresetManager> instance;
        return instance;
    }

    /** The first read-write entry of one of the device's two stores (17 preset name, 18 image
        key), or null. */
    KDSPData* presetManagerStoreEntry (int blockType)
    {
        // The cast gives null both for a block that is absent and for one of another class, so the
        // callers need only one check.
        auto* store = dynamic_cast<KParameterCtlChName*> (KControlDSPData::KgetInstance()->KgetParameter (2, blockType, 0));
        return store != nullptr ? store->KgetDSPData (0, true) : nullptr;
    }

    juce::String presetManagerStoreText (juce::uint64 deviceID, int blockType)
    {
        auto* entry = presetManagerStoreEntry (blockType);
        return entry != nullptr ? entry->KgetDeviceValueText (deviceID) : juce::String();
    }

    /** Stores keep their texts as bytes. */
    void presetManagerSetStoreText (juce::uint64 deviceID, int blockType, const juce::String& text)
    {
        // The byte count leaves out the terminating zero, so "Hall" is stored as 4 bytes. Counting
        // characters instead would cut texts with characters beyond ASCII, which take more than
        // one byte each.
        if (auto* entry = presetManagerStoreEntry (blockType))
            entry->KsetDeviceValue (deviceID, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
    }

    void presetManagerLogParseFailure (const char* operation, const juce::File& file, const juce::String& parseError)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, juce::String ("KProcessorPresetManager::") + operation
                                                  + ": Cannot Parse XML from resource:" + file.getFileName()
                                                  + " *** Error : " + parseError);
    }

    /** The root of a slot file; null when the file is missing (exists false) or does not
        parse (exists true; logged under the operation's name when asked). */
    std::unique_ptr<juce::XmlElement> presetManagerParseSlot (const char* operation, int slotIndex, bool logParseFailure,
                                                              bool& exists)
    {
        // A null root alone cannot tell a missing file from a damaged one. The exists flag makes
        // the difference, and KfindPresetImageByKey depends on it.
        const auto file = KPresetFiles::KgetSlotFile (slotIndex);
        exists = file.existsAsFile();
        if (! exists)
            return {};

        juce::String parseError;
        auto root = KPresetFiles::KparsePresetFile (file, parseError);
        if (root == nullptr && logParseFailure)
            presetManagerLogParseFailure (operation, file, parseError);
        return root;
    }

    /** A text attribute of a slot file's root: empty when the file is missing or has none,
        and for a file that does not parse (then logged). */
    juce::String presetManagerReadSlot (const char* operation, int slotIndex, const char* attribute)
    {
        bool exists = false;
        const auto root = presetManagerParseSlot (operation, slotIndex, true, exists);
        return root != nullptr ? root->getStringAttribute (attribute) : juce::String();
    }

    /** Sets a text attribute of a slot file's root and writes the file back; a missing file is
        not made and one that does not parse is left alone. */
    void presetManagerUpdateSlot (const char* operation, int slotIndex, const char* attribute, const juce::String& value,
                                  bool logParseFailure)
    {
        bool exists = false;
        // The whole document is parsed and written back with one attribute changed, so the rest of
        // the preset's content is carried over.
        const auto root = presetManagerParseSlot (operation, slotIndex, logParseFailure, exists);
        if (root == nullptr)
            return;

        root->setAttribute (attribute, value);
        const auto file = KPresetFiles::KgetSlotFile (slotIndex);
        if (! KPresetFiles::KwritePresetDocument (*root, file))
            KUtility::KwriteLogText (K_LOG_ERROR, juce::String ("KProcessorPresetManager::") + operation
                                                      + ": Error writing preset file:" + file.getFileName());
    }

    // One sender serves the whole program. While it is empty, presetManagerMute sends through the
    // device proxy instead.
    KProcessorPresetManager::KMuteSender& presetManagerMuteSender()
    {
        static KProcessorPresetManager::KMuteSender sender;
        return sender;
    }

    bool presetManagerMute (juce::uint64 deviceID, const juce::String& value)
    {
        // A sender that has been set replaces the device path completely, and its answer is
        // returned even when it is false.
        if (const auto& sender = presetManagerMuteSender())
            return sender (deviceID, value);
        // A device that the proxy manager does not know gives false without any command being
        // sent.
        auto* device = KPembraDeviceProxyManager::KgetInstance()->KgetDeviceID (deviceID);
        return device != nullptr && KPembraService::KgetInstance().KsendTCPCommand (device, kPresetManagerMuteTarget, value);
    }
}

KProcessorPresetManager::KProcessorPresetManager() = default;
KProcessorPresetManager::~KProcessorPresetManager() = default;

KProcessorPresetManager* KProcessorPresetManager::KgetInstance()
{
    auto& instance = presetManagerInstance();
    if (instance == nullptr)
        instance.reset (new KProcessorPresetManager());
    return instance.get();
}

// The next KgetInstance makes a new manager without the listeners registered before, and pointers
// to the old one are no longer valid.
void KProcessorPresetManager::KdeleteInstance()
{
    presetManagerInstance().reset();
}

void KProcessorPresetManager::KaddListener (KProcessorPresetListener* listener)
{
    listeners.Kadd (listener);
}

void KProcessorPresetManager::KremoveListener (KProcessorPresetListener* listener)
{
    listeners.Kremove (listener);
}

void KProcessorPresetManager::KnotifyListeners (juce::uint64 deviceID, int slotIndex)
{
    listeners.Kcall ([deviceID, slotIndex] (KProcessorPresetListener& l) { l.KpresetChanged (deviceID, slotIndex); });
}

juce::String KProcessorPresetManager::KgetPresetname (juce::uint64 deviceID, int slotIndex)
{
    if (KPresetFiles::KisSlot (slotIndex))
    {
        // A name is shown in lists and menus: it is cut as every one-line text from a file is.
        bool exists = false;
        // Only names from slot files go through the one-line reading; the current name comes back
        // as the device's store holds it.
        const auto root = presetManagerParseSlot ("KgetPresetname", slotIndex, true, exists);
        return root != nullptr ? KUtility::KreadLineTextAttribute (*root, KDSPXml::kPresetName) : juce::String();
    }
    return presetManagerStoreText (deviceID, K_BLOCK_CURRENT_PRESET_NAME);
}

void KProcessorPresetManager::KsetPresetname (juce::uint64 deviceID, int slotIndex, const juce::String& name)
{
    if (KPresetFiles::KisSlot (slotIndex))
        presetManagerUpdateSlot ("KsetPresetname", slotIndex, KDSPXml::kPresetName, name, true);
    else
        presetManagerSetStoreText (deviceID, K_BLOCK_CURRENT_PRESET_NAME, name);
}

juce::String KProcessorPresetManager::KgetPresetImage (juce::uint64 deviceID, int slotIndex)
{
    if (KPresetFiles::KisSlot (slotIndex))
        return presetManagerReadSlot ("KgetPresetImage", slotIndex, KDSPXml::kImageData);
    // The device holds only the key of its current picture, so the picture itself has to be found
    // among the local files.
    return KfindPresetImageByKey (deviceID, KgetCurrentImageKey (deviceID));
}

// A null pointer changes nothing, while an empty block is a real value: it stands for having no
// picture.
void KProcessorPresetManager::KsetPresetImage (juce::uint64 deviceID, int slotIndex, const juce::MemoryBlock* bytes)
{
    if (bytes == nullptr)
        return;

    // Both paths need this text: a slot stores it as it is, and the current state stores only the
    // key computed from it.
    const auto imageText = KPresetFiles::KgetImageText (*bytes);
    if (KPresetFiles::KisSlot (slotIndex))
    {
        // A slot file that does not parse is left alone here without a log entry, unlike in
        // KsetPresetname.
        presetManagerUpdateSlot ("KsetPresetImage", slotIndex, KDSPXml::kImageData, imageText, false);
        return;
    }

    // The picture is replaced only by a whole one; no picture removes it.
    const auto current = KPresetFiles::KgetCurrentImageFile();
    if (bytes->getSize() == 0)
    {
        if (current.exists())
            current.deleteFile();
    }
    else if (! KUtility::KwriteBufferToFile (bytes->getData(), bytes->getSize(), KPresetFiles::KgetPresetFolder().getFullPathName(),
                                             current.getFileName()))
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KProcessorPresetManager::KsetPresetImage: Error writing preset file:"
                                                  + current.getFileName());
    }
    // The key is computed from the encoded text and not from the raw bytes. KfindPresetImageByKey
    // encodes the file's bytes in the same way before comparing, so a change of encoding on one
    // side would stop the keys from matching.
    KsetCurrentImageKey (deviceID, KPresetFiles::KgetImageKey (imageText));
}

juce::String KProcessorPresetManager::KfindPresetImageByKey (juce::uint64, juce::int64 key)
{
    // The current picture is tried first, which spares parsing the slot files when it matches. Its
    // key is computed afresh from the bytes, so a file left from another picture is not taken for
    // the wanted one.
    const auto current = KPresetFiles::KgetCurrentImageFile();
    if (current.existsAsFile() && current.getSize() > 0)
    {
        juce::MemoryBlock bytes;
        if (current.loadFileAsData (bytes))
            if (const auto text = KPresetFiles::KgetImageText (bytes); KPresetFiles::KgetImageKey (text) == key)
                return text;
    }

    // Slots are tried in rising order, so the lowest one wins when several hold the same picture.
    for (int slot = 0; slot < KPresetFiles::kNumSlots; ++slot)
    {
        bool exists = false;
        const auto root = presetManagerParseSlot ("KgetPresetImage", slot, true, exists);
        if (! exists)
            continue;
        // A missing slot is stepped over above, but one that exists and does not parse ends the
        // search with an empty text.
        if (root == nullptr)
            return {};

        const auto text = root->getStringAttribute (KDSPXml::kImageData);
        if (KPresetFiles::KgetImageKey (text) == key)
            return text;
    }
    return {};
}

juce::int64 KProcessorPresetManager::KgetCurrentImageKey (juce::uint64 deviceID)
{
    // A store text that is not a plain decimal number in range is read as key 0.
    return KPresetFiles::KparseKeyText (presetManagerStoreText (deviceID, K_BLOCK_CURRENT_IMAGE_KEY));
}

void KProcessorPresetManager::KsetCurrentImageKey (juce::uint64 deviceID, juce::int64 key)
{
    presetManagerSetStoreText (deviceID, K_BLOCK_CURRENT_IMAGE_KEY, KPresetFiles::KgetKeyText (key));
}

// The caller owns the result. Null means that there was no image text; a text that cannot be
// decoded gives an empty block, because KdecodeImageText empties it on failure.
std::unique_ptr<juce::MemoryBlock> KProcessorPresetManager::KgetPresetImageData (juce::uint64 deviceID, int slotIndex)
{
    const auto text = KgetPresetImage (deviceID, slotIndex);
    if (text.isEmpty())
        return {};

    auto bytes = std::make_unique<juce::MemoryBlock>();
    KPresetFiles::KdecodeImageText (text, *bytes);
    return bytes;
}

// Runs the load and then whileMuted between the two mute commands, so work that must not be heard
// belongs in one of them. Both whileMuted and the unmute also follow a failed load, so a failure
// does not skip the unmute command.
bool KProcessorPresetManager::KloadMuted (juce::uint64 deviceID, const std::function<bool()>& load,
                                          const std::function<void (bool loaded)>& whileMuted)
{
    presetManagerMute (deviceID, "1");
    // The null test guards the call, since calling an empty std::function throws. Without a load
    // function the result counts as not loaded.
    const bool loaded = load != nullptr && load();
    if (whileMuted != nullptr)
        whileMuted (loaded);
    presetManagerMute (deviceID, "0");
    return loaded;
}

// Setting an empty sender brings back sending through the device proxy.
void KProcessorPresetManager::KsetMuteSender (KMuteSender sender)
{
    presetManagerMuteSender() = std::move (sender);
}

// The file and the configuration are checked before KloadMuted, so a recall that cannot start does
// not interrupt the sound.
bool KProcessorPresetManager::KrecallPreset (juce::uint64 deviceID, int slotIndex)
{
    const auto file = KPresetFiles::KgetSlotFile (slotIndex);
    if (! file.existsAsFile())
        return false;

    auto* data = KControlDSPData::KgetInstance();
    if (data->KgetConfiguration() == nullptr)
        return false;

    // Capturing by reference is sound because KloadMuted calls the function before it returns and
    // does not keep it.
    if (! KloadMuted (deviceID, [&] { return data->KloadPresetXML (deviceID, file, -1); }))
        return false;

    // The unmute command has already been sent at this point, so the message does not prolong the
    // mute.
    KUtility::KshowInformationBox ("The preset call was successful.");
    return true;
}

bool KProcessorPresetManager::KstorePreset (juce::uint64 deviceID, int slotIndex, const juce::File& source)
{
    // An empty source is refused before anything is touched, so it cannot replace a stored preset.
    if (! source.existsAsFile() || source.getSize() <= 0)
        return false;

    // Index 250 becomes -1, so the preset goes to Presets/-1 and the listeners hear -1, the index
    // for the current state.
    const int index = KPresetFiles::KnormaliseIndex (slotIndex);
    const auto slotFile = KPresetFiles::KgetSlotFile (index);
    KPresetFiles::KgetPresetFolder().createDirectory();

    // The slot is replaced only by a complete copy; a failed copy is no success even when an
    // older preset still fills the slot.
    const bool copied = KUtility::KcopyFileSafely (source, slotFile);
    if (! copied)
        KUtility::KwriteLogText (K_LOG_ERROR, "KProcessorPresetManager::KstorePreset: Error copying preset file:" + source.getFileName());

    // Listeners are called after the copy, so they find the slot in its final state, and they are
    // called after a failed copy too.
    KnotifyListeners (deviceID, index);
    return copied && slotFile.existsAsFile();
}

bool KProcessorPresetManager::KdeletePreset (juce::uint64 deviceID, int slotIndex)
{
    // The index is normalised as in KstorePreset, so both work on the same file for a given index.
    const int index = KPresetFiles::KnormaliseIndex (slotIndex);
    const auto slotFile = KPresetFiles::KgetSlotFile (index);
    if (slotFile.exists())
        slotFile.deleteFile();

    KnotifyListeners (deviceID, index);
    // True also when there was no file to delete.
    return true;
}

// Makes sure the preset folder exists as a side effect. The index is used as given, so a preset
// stored under -1 is found by asking for -1.
bool KProcessorPresetManager::KisPresetStored (juce::uint64, int slotIndex)
{
    KPresetFiles::KgetPresetFolder().createDirectory();
    return KPresetFiles::KgetSlotFile (slotIndex).existsAsFile();
}
