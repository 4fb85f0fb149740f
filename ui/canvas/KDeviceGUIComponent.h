#pragma once

#include "ui/canvas/KGUIConnectivityComponent.h"

#include <vector>

class KBaseDevice;
class KPhysicalDevice;

/** The view of a project device on the system canvas, and the base of every family's device
    view: below the IO area the device's mapping state (a "Mac : " line for a device mapped by
    identity, a "Control IP : " line for one reached by a control IP address), a grey
    half-transparent body while a device that needs a mapping has none, the shared edit items
    of the popup, and the "Map Physical Device ..." submenu that the families fill with the
    discovered devices of their model.

    The arrays that the popup fills are read by the action that follows it, by index, so an
    action always refers to the menu that was shown. The model belongs to its container; the
    view owns nothing but its arrays. Message thread. */
class KDeviceGUIComponent : public KGUICardConnectivityComponent
{
public:
    explicit KDeviceGUIComponent (KComponent* model);
    ~KDeviceGUIComponent() override;

    void KobjectInitialize() override;
    /** Copy, Delete, Move to Top and Move to Back; nothing in live mode or when the display
        is not editable. True in every case. */
    bool KfillPopupMenu (juce::PopupMenu& menu) override;
    void KperformPopupAction (int actionID) override;
    void KobtainDataFromModel() override;
    void paint (juce::Graphics& g) override;

    static constexpr int kPopupNoDevice = 1000;
    static constexpr int kPopupMapFirst = 1000001;
    static constexpr int kPopupAssociateFirst = 2000001;

    /** One text line of the mapping state, as the paint draws it. */
    struct KMappingLine
    {
        juce::String text;
        juce::Colour colour;
        int top = 0;
    };

    /** The lines the paint draws now, bottom line first; none while a move or resize is in
        progress or when the model is no project device. */
    std::vector<KMappingLine> KgetMappingLines();

    /** Whether the paint greys the body now: mapping shown, the device needs a mapping by
        identity and has none, and no move or resize in progress. */
    bool KisBodyGreyed();

    bool KgetShowMapping() const noexcept { return showMapping; }
    void KsetShowMapping (bool show);

    /** The fields the family views share with their popup actions. */
    const juce::Array<juce::int64>& KgetListedDeviceIDs() const noexcept { return listedDeviceIDs; }
    const juce::Array<bool>& KgetCardMatchFlags() const noexcept { return cardMatchFlags; }
    const juce::Array<juce::int64>& KgetImportDeviceIDs() const noexcept { return importDeviceIDs; }
    const juce::Array<KBaseDevice*>& KgetAssociatedDSPDevices() const noexcept { return associatedDSPDevices; }
    int KgetExtraHeight() const noexcept { return componentExtraHeight; }

    static constexpr juce::uint32 kGreyedBody = 0xFFA0A0A0;
    static constexpr float kGreyedBodyAlpha = 0.6f;
    static constexpr juce::uint32 kMappedText = 0xFF808080;
    static constexpr juce::uint32 kUnmappedText = 0xFFA52A2A;

protected:
    /** The model as a project device; null for any other model. */
    KBaseDevice* kgetProjectDevice() const;

public:
    /** How a family fills and reads the mapping submenu. */
    struct KMappingOptions
    {
        /** The model names whose discovered devices are offered. */
        juce::StringArray modelNames;
        /** The family keeps one card-match flag per listed ID (false for a device gone). */
        bool keepCardFlags = false;
        /** Ticking and unmapping compare the stored mapped ID alone, without asking whether
            the mapped device is present. */
        bool compareStoredIDOnly = false;
        /** "[OFF] " in front of the text instead of " [OFF]" after it. */
        bool offlineMarkFirst = false;
    };

protected:
    /** Appends the "Map Physical Device ..." submenu and a separator: the discovered devices
        of the model names, each ticked when it is the mapped one, or the disabled "No Device
        Available." when there is none. Only for a project device that needs a mapping by
        identity, and never in live mode; false when nothing was added. */
    bool kaddMappingSubmenu (juce::PopupMenu& menu, const KMappingOptions& options);

    /** The entries of the listed device IDs (the card-match flags refilled when the family
        keeps them), or the disabled "No Device Available." when found is false or none is
        listed. */
    juce::PopupMenu kbuildMappingEntries (KBaseDevice& device, bool found, const KMappingOptions& options);

    /** The entry text of a discovered device: its name and MAC, " [OFF]" when offline;
        families with a card check replace it and clear the card-match flag. */
    virtual juce::String kgetMappingEntryText (KPhysicalDevice& device, bool offline, const KMappingOptions& options,
                                               bool& cardMatch);

    /** Carries out item 1000001 + k: unmaps when the device is mapped to listed ID k, else
        maps to it. An index outside the listed IDs (and the card-match flags, when the family
        keeps them) writes the family's log line with the item and changes nothing. False
        when nothing was done. */
    bool kperformMapping (int itemID, const KMappingOptions& options, const juce::String& unableLogLine);

    /** Recomputes the minimum-height extra: the extra height, plus one text line when the
        device shows both mapping lines. */
    void kupdateMappingExtraHeight();

    /** The MAC of a discovered device's identity record as the entries show it; empty
        without one. */
    static juce::String kgetMACText (const KPhysicalDevice& device);

    /** Whether the device counts as mapped for ticking and unmapping. */
    static bool kisMappedTo (KBaseDevice& device, juce::int64 id, bool compareStoredIDOnly);

    bool showMapping = false;
    juce::Array<KBaseDevice*> associatedDSPDevices; // not owned
    juce::Array<juce::int64> listedDeviceIDs;
    juce::Array<bool> cardMatchFlags;
    juce::Array<juce::int64> importDeviceIDs;
    int componentExtraHeight = 0;

private:
    JUCE_DECLARE_NON_COPYABLE (KDeviceGUIComponent)
};
