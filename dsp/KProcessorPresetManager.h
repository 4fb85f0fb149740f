#pragma once

#include "dsp/KProcessorPresetListener.h"
#include "foundation/KListenerList.h"

#include <functional>
#include <memory>

/** The processor presets of the T4 line: 100 numbered slots, kept as files in the preset
    folder of the application data folder, and the device's current state, whose preset name
    and image key the device stores (the image itself is "Current.png" beside the slots). It
    stores, recalls, deletes, names and pictures slots and tells listeners when a slot
    changes. Slot indices 0 to 99 name slots; any other index names the current state.

    Nothing of the slots is cached: every call reads the files. Values reach the device
    through its DSP proxies. One shared instance; message thread. */
class KProcessorPresetManager
{
public:
    /** The shared instance, made on first use. */
    static KProcessorPresetManager* KgetInstance();

    /** Deletes the shared instance (the console does at shut-down); the next KgetInstance
        makes a new one without listeners. */
    static void KdeleteInstance();

    ~KProcessorPresetManager();

    /** Registers a listener (not owned) once; null is ignored. */
    void KaddListener (KProcessorPresetListener* listener);

    /** Unregisters a listener; a listener must do so before it is deleted. */
    void KremoveListener (KProcessorPresetListener* listener);

    /** KpresetChanged on every listener, the last registered first; a listener may remove
        itself or others while it is called. */
    void KnotifyListeners (juce::uint64 deviceID, int slotIndex);

    /** A slot's PRESET_NAME (empty when the slot file is missing; a file that does not parse
        is logged and gives empty), or the device's current preset name. */
    juce::String KgetPresetname (juce::uint64 deviceID, int slotIndex);

    /** Writes the name into an existing slot file that parses (a missing file is not made, one
        that does not parse is logged and left alone), or sends it to the device as its
        current preset name. */
    void KsetPresetname (juce::uint64 deviceID, int slotIndex, const juce::String& name);

    /** A slot's IMAGE_DATA, or for the current state the image whose key the device holds
        (KfindPresetImageByKey); empty when there is none. */
    juce::String KgetPresetImage (juce::uint64 deviceID, int slotIndex);

    /** Sets a slot's image (in an existing slot file that parses), or makes the bytes the
        current image: "Current.png" is replaced (removed for no bytes) and the device gets
        the key of their image text. Null does nothing. */
    void KsetPresetImage (juce::uint64 deviceID, int slotIndex, const juce::MemoryBlock* bytes);

    /** The image text whose key is the key: "Current.png" first, then the slots in order; a
        slot file that does not parse ends the search (logged). Empty when none matches. */
    juce::String KfindPresetImageByKey (juce::uint64 deviceID, juce::int64 key);

    /** The current image key the device holds; 0 when there is none or it is no number. */
    juce::int64 KgetCurrentImageKey (juce::uint64 deviceID);

    /** Sends the key to the device as its signed decimal text. */
    void KsetCurrentImageKey (juce::uint64 deviceID, juce::int64 key);

    /** The bytes of KgetPresetImage, owned by the caller; null when there is no image. */
    std::unique_ptr<juce::MemoryBlock> KgetPresetImageData (juce::uint64 deviceID, int slotIndex);

    /** Runs a load of many values into the device with its outputs held quiet: "1" goes to
        the device's mute before the load and "0" after it, whatever the load answered, each
        sent when the device's service record is known then (the transfer takes long enough
        for the device's proxy to be replaced meanwhile; without the record the load runs all
        the same). whileMuted, when given, runs with the load's answer before the unmute, for
        a caller that tells the user while the device is still quiet; others tell the user
        afterwards, with the device unmuted. Answers what the load answered. Blocks for the
        whole transfer. */
    static bool KloadMuted (juce::uint64 deviceID, const std::function<bool()>& load,
                            const std::function<void (bool loaded)>& whileMuted = nullptr);

    /** Sends the mute value ("1" or "0") to a device; false when the device has no service. */
    using KMuteSender = std::function<bool (juce::uint64 deviceID, const juce::String& value)>;

    /** Replaces the sender of the mute values (null restores the device service's). */
    static void KsetMuteSender (KMuteSender sender);

    /** Loads a stored slot into the device, muted while the values go out when the device's
        service record is known, and tells the user. False when the slot file is missing,
        without the processor model, or when the file does not load. Blocks for the whole
        transfer. */
    bool KrecallPreset (juce::uint64 deviceID, int slotIndex);

    /** Copies a preset file into the slot (indices outside 0 to 99 store the file "-1"),
        tells the listeners, and answers whether the slot file exists now. False, with
        nothing done, for a missing, unreadable or empty source. */
    bool KstorePreset (juce::uint64 deviceID, int slotIndex, const juce::File& source);

    /** Deletes the slot file (indices outside 0 to 99 name the file "-1") and tells the
        listeners. True. */
    bool KdeletePreset (juce::uint64 deviceID, int slotIndex);

    /** Whether the file named by the index exists in the preset folder (made when missing).
        The index is taken as it is: 150 asks for the file "150". */
    bool KisPresetStored (juce::uint64 deviceID, int slotIndex);

private:
    KProcessorPresetManager();

    KListenerList<KProcessorPresetListener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KProcessorPresetManager)
};
