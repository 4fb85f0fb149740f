/*
 * Builds the popup menu of a device tile on the canvas and carries out the chosen entry, for
 * Calvoria and Pembra devices alike. Filling the menu also stores the IDs that later actions look
 * up, so an action relies on the menu filled before it. Preset writes go out as requests to the
 * listeners, while design import and export work on the DSP device directly through files. Dialogs
 * that need an answer are launched asynchronously, and their result comes back through one
 * callback, which continues the action. The processor variant at the end adds a marker when
 * painting.
 */
#include "ui/canvas/KCalvoriaDeviceGUIComponent.h"

#include "devices/KCalvoriaDevice.h"
#include "devices/KDSPBaseDevice.h"
#include "devices/KPembraDevice.h"
#include "discovery/KCalvoriaPhysicalDevice.h"
#include "discovery/KDeviceID.h"
#include "discovery/KPembraPhysicalDevice.h"
#include "discovery/KPhysicalDeviceManager.h"
#include "foundation/KAppFolders.h"
#include "foundation/KHashes.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KModalDialogs.h"
#include "foundation/KNetworkAddress.h"
#include "foundation/KSafeFileSave.h"
#include "project/KProjectContainer.h"
#include "project/KProjectPresetContainer.h"
#include "ui/dialogs/KAsyncUserSelectionDialog.h"
#include "ui/dialogs/KConsoleNewPresetDialog.h"
#include "ui/setup/KDeviceCardConfigWarningDialog.h"
#include "ui/widgets/KAsyncDialog.h"

namespace
{
    // Keys for KgetLocalizedText. The message constants below go to KgetLocalizedMessageText
    // instead, so a number from one group must not be passed to the other function.
    constexpr int textCopyToPreset = 311;
    constexpr int textCreatePreset = 299;
    constexpr int textRemoveFromPreset = 242;
    constexpr int textRemoveThirdParty = 505;
    constexpr int textItems = 506;
    constexpr int textImportFromFile = 248;
    constexpr int textImportFromDevice = 249;
    constexpr int textExportToFile = 250;
    constexpr int textCardWarning = 675;
    constexpr int textCardWarningTitle = 700;
    constexpr int textNewPresetPrompt = 309;
    constexpr int textNewPresetTitle = 307;
    constexpr int textDeviceTitle = 546;

    constexpr int messageSaveTitle = 135;
    constexpr int messageSaveFailed = 136;
    constexpr int messageSaved = 137;
    constexpr int messageImportConfirm = 138;
    constexpr int messageImportTitle = 139;
    constexpr int messageImported = 141;
    constexpr int messageNoSignature = 142;
    constexpr int messageNotOnline = 284;
    constexpr int messageLoadedFromDevice = 285;
    constexpr int messageNoAccess = 395;

    // Shared by import and export, so that a file saved under this pattern is offered again when
    // importing.
    const char* const designPattern = "*.sxml";

    /** The cards of the discovered device agree with the design's, by the same rule and the
        same fields as the warning that a mismatch opens, so the two never disagree. */
    bool cardsMatchDesign (KComponent& design, KPhysicalDevice& discovered)
    {
        // The screen is built only to ask it for its comparison; it is never shown from here.
        KDeviceCardConfigWarningScreen screen;
        screen.KsetDevices (&design, &discovered);
        // A section that the screen would not show counts as matching. In a shown card section,
        // one differing slot is enough to report a mismatch.
        if (screen.KisCardSectionShown())
            for (int slot = 0; slot < screen.KgetSlotCount(); ++slot)
                if (! screen.KrowMatches (slot))
                    return false;
        // The Dante row is addressed by the index kMaxSlots.
        return ! screen.KisDanteSectionShown() || screen.KrowMatches (KDeviceCardConfigWarningScreen::kMaxSlots);
    }
}

KCalvoriaDeviceGUIComponent::KCalvoriaDeviceGUIComponent (KComponent* model) : KDeviceGUIComponent (model) {}

KCalvoriaDeviceGUIComponent::~KCalvoriaDeviceGUIComponent() = default;

// Gives the data model as a DSP device, or null when there is no project device, when it is not a
// DSP device, or when the model has another type. The menu uses this test to decide whether the
// preset and design entries appear at all.
KDSPBaseDevice* KCalvoriaDeviceGUIComponent::kgetPresetDevice() const
{
    auto* device = kgetProjectDevice();
    if (device == nullptr || ! device->KisDSPDevice())
        return nullptr;
    return dynamic_cast<KDSPBaseDevice*> (dataModel);
}

KProjectPresetContainer* KCalvoriaDeviceGUIComponent::kgetPresetContainer() const
{
    return kgetProjectPresetContainer();
}

int KCalvoriaDeviceGUIComponent::KgetPresetLimit()
{
    // A device whose DSP type is 0 stops at 70 presets, and so does a missing device; every other
    // type may use the whole container.
    auto* device = kgetProjectDevice();
    return device != nullptr && device->KgetDSPDeviceType() != 0 ? KProjectPresetContainer::kNumPresets : 70;
}

juce::File KCalvoriaDeviceGUIComponent::KgetTransferFile (juce::uint64 deviceID)
{
    // The device ID is part of the name, so transfers from different devices use different files.
    // ID 42, for example, gives temp_42_Schematic.xml.
    return KUtility::KgetAppDataFile ("temp_" + juce::String ((juce::int64) deviceID) + "_Schematic.xml");
}

KDeviceGUIComponent::KMappingOptions KCalvoriaDeviceGUIComponent::kmappingOptions()
{
    // Both the mapping submenu and the mapping action take their options from here, which keeps
    // the listing and the later choice under the same settings. Without a project device the list
    // of model names stays empty.
    KMappingOptions options;
    if (auto* device = kgetProjectDevice())
        options.modelNames.add (device->KgetModelName());
    options.keepCardFlags = true;
    return options;
}

// --- popup ---

bool KCalvoriaDeviceGUIComponent::KfillPopupMenu (juce::PopupMenu& menu)
{
    return kfillFamilyPopupMenu (menu);
}

void KCalvoriaDeviceGUIComponent::KperformPopupAction (int actionID)
{
    kperformFamilyPopupAction (actionID);
}

bool KCalvoriaDeviceGUIComponent::kfillFamilyPopupMenu (juce::PopupMenu& menu)
{
    // In display mode 1, or without a project device, only the entries of the base class appear.
    if (displayMode != 1 && kgetProjectDevice() != nullptr)
    {
        // The three helpers below use the project device or the preset device without a null check
        // of their own, so they may be called only behind this test.
        if (kgetPresetDevice() != nullptr)
        {
            kaddPresetItems (menu);
            kaddThirdPartyItem (menu);
            kaddDesignItems (menu);
        }
        kaddMappingSubmenu (menu, kmappingOptions());
    }
    return KDeviceGUIComponent::KfillPopupMenu (menu);
}

void KCalvoriaDeviceGUIComponent::kaddPresetItems (juce::PopupMenu& menu)
{
    menu.addSeparator();
    auto* presets = kgetPresetContainer();
    if (presets == nullptr)
        return;

    auto* dsp = kgetPresetDevice();
    const int limit = KgetPresetLimit();
    const auto names = presets->KgetPresetNameTable();
    juce::PopupMenu presetMenu;
    bool freeSlot = false;
    // The loop ends at the preset limit or at the end of the name table, whichever comes first, so
    // free slots beyond the device's limit do not count.
    for (int slot = 0; slot < limit && slot < names.size(); ++slot)
    {
        // An empty name marks a free slot. It gets no entry of its own but makes the create entry
        // available.
        if (names[slot].isEmpty())
        {
            freeSlot = true;
            continue;
        }
        // The label counts from one, the item ID from zero: slot 4 shows as "(5) - name" with the
        // ID kPopupFirstPreset + 4. The tick marks presets that already exist on this device, and
        // the entry stays selectable so that they can be written again.
        presetMenu.addItem (kPopupFirstPreset + slot, "(" + juce::String (slot + 1) + ") - " + names[slot], true,
                            dsp->KisPresetExist ((juce::uint16) slot));
    }
    if (freeSlot)
    {
        presetMenu.addSeparator();
        presetMenu.addItem (kPopupCreatePreset, KUtility::KgetLocalizedText (textCreatePreset));
    }
    menu.addSubMenu (KUtility::KgetLocalizedText (textCopyToPreset), presetMenu, true);

    // Removing applies to the last offline preset. The entry is greyed out when there is none or
    // when this device has nothing in it; the sentinel is tested first so that it is never looked
    // up as a preset.
    const auto current = presets->KgetLastOfflinePreset();
    menu.addItem (kPopupRemoveFromPreset, KUtility::KgetLocalizedText (textRemoveFromPreset),
                  current != kNoCurrentPreset && dsp->KisPresetExist (current));
}

void KCalvoriaDeviceGUIComponent::kaddThirdPartyItem (juce::PopupMenu& menu)
{
    // Offered only for a KCalvoriaDevice of DSP type 0; other devices get neither the separator
    // nor the entry.
    auto* device = dynamic_cast<KCalvoriaDevice*> (dataModel);
    if (device == nullptr || device->KgetDSPDeviceType() != 0)
        return;

    auto* dsp = kgetPresetDevice();
    menu.addSeparator();
    // With controls present the label carries their number, such as "... - (3 ...)". With none the
    // entry stays visible but disabled.
    if (dsp->KhasThirdPartyControls())
        menu.addItem (kPopupRemoveThirdParty, KUtility::KgetLocalizedText (textRemoveThirdParty) + " - ("
                                                  + juce::String (dsp->KgetThirdPartyControlCount()) + " "
                                                  + KUtility::KgetLocalizedText (textItems) + ")");
    else
        menu.addItem (kPopupRemoveThirdParty, KUtility::KgetLocalizedText (textRemoveThirdParty), false);
}

void KCalvoriaDeviceGUIComponent::kaddDesignItems (juce::PopupMenu& menu)
{
    auto* device = kgetProjectDevice();
    menu.addSeparator();

    // The import entries follow the export flag and the export entry the import flag, as the
    // definitions have always been read; every definition sets both alike.
    const bool importEntries = device->KcanExportDesign();
    const bool exportEntry = device->KcanImportDesign();
    if (importEntries)
    {
        menu.addItem (kPopupImportFromFile, KUtility::KgetLocalizedText (textImportFromFile));
        // The list is a member because the import reads it again after the menu and the selection
        // dialog have closed. It is emptied first so that IDs from an earlier menu do not remain.
        importDeviceIDs.clearQuick();
        // When the manager returns false the entry is left out; when it returns true with an empty
        // list the entry is shown greyed out.
        if (KPhysicalDeviceManager::KgetInstance()->KgetDeviceIDsOfModel (device->KgetModelName(), importDeviceIDs))
            menu.addItem (kPopupImportFromDevice, KUtility::KgetLocalizedText (textImportFromDevice), ! importDeviceIDs.isEmpty());
    }
    if (exportEntry)
        menu.addItem (kPopupExportToFile, KUtility::KgetLocalizedText (textExportToFile));
    if (importEntries || exportEntry)
        menu.addSeparator();
}

juce::String KCalvoriaDeviceGUIComponent::kgetMappingEntryText (KPhysicalDevice& device, bool offline,
                                                                const KMappingOptions& options, bool& cardMatch)
{
    // Cards are compared only when both sides are Pembra devices. Every other pair, and a Pembra
    // pair whose cards agree, takes the text of the base class.
    if (dynamic_cast<KPembraPhysicalDevice*> (&device) != nullptr && dynamic_cast<KPembraDevice*> (dataModel) != nullptr
        && ! cardsMatchDesign (*dataModel, device))
    {
        // Tells the caller about the mismatch, apart from the warning that the text itself
        // carries.
        cardMatch = false;
        return device.KgetDeviceName() + " <" + kgetMACText (device) + "> " + (offline ? "[OFF] " : "")
             + KUtility::KgetLocalizedText (textCardWarning);
    }
    return KDeviceGUIComponent::kgetMappingEntryText (device, offline, options, cardMatch);
}

void KCalvoriaDeviceGUIComponent::kperformFamilyPopupAction (int actionID)
{
    // Preset IDs are tested before the open-ended mapping range below, so an ID that falls in both
    // is treated as a preset.
    if (actionID >= kPopupFirstPreset && actionID < kPopupFirstPreset + KProjectPresetContainer::kNumPresets)
    {
        // Reverses the offset added when the menu was filled: kPopupFirstPreset + 4 becomes index
        // 4. The write itself is left to the listeners.
        const auto index = (int) (juce::uint16) (actionID - kPopupFirstPreset);
        kcallListeners ([index] (KGUIComponentListener& l) { l.KguiCopyValueToPresetRequestHandler (index); });
        return;
    }
    // Everything above kPopupNoDevice counts as a mapping entry and returns here. A new action
    // handled in the switch below therefore needs an ID no higher than kPopupNoDevice, or its case
    // is never reached.
    if (actionID > kPopupNoDevice)
    {
        // The card check follows only a mapping that succeeded.
        if (kperformMapping (actionID, kmappingOptions(), "KCalvoriaDeviceGUIComponent->KperformPopupAction Unable to map device : "))
            kcheckCardsAfterMapping (actionID);
        return;
    }

    switch (actionID)
    {
        case kPopupCreatePreset:
        {
            auto* presets = kgetPresetContainer();
            if (dynamic_cast<KDSPBaseDevice*> (dataModel) == nullptr || presets == nullptr)
                return;
            // Registered before the launch and unregistered in KmodalDialogResultCallback, which
            // continues the action once the dialog has an answer. Each launch that expects a
            // result needs this pair.
            KUtility::KregisterModalDialog (this);
            auto* dialog = KConsoleNewPresetDialog::KgetInstance();
            dialog->KactivateDialog (presets, KgetPresetLimit(), KUtility::KgetLocalizedText (textNewPresetPrompt));
            KUtility::KlaunchAsyncDialog (dialog, KUtility::KgetLocalizedText (textNewPresetTitle), true, true, kCallbackNewPreset);
            return;
        }
        case kPopupNoDevice:
            KUtility::KwriteLogText (K_LOG_DEBUG, "KCalvoriaDeviceGUIComponent->KperformPopupAction ID pressed : " + juce::String (actionID));
            return;
        case kPopupRemoveFromPreset:
            if (dynamic_cast<KDSPBaseDevice*> (dataModel) != nullptr)
                krequestRemoveCurrentPreset();
            return;
        case kPopupRemoveThirdParty:
            if (dynamic_cast<KDSPBaseDevice*> (dataModel) != nullptr)
                if (auto* device = kgetProjectDevice())
                    dataModel->KremoveDeviceThirdPartyControl (-1, device->KgetDeviceComponentID(), 0);
            return;
        // This ID ends here without effect; without the case it would fall through to the base
        // class.
        case 52:
            return;
        case kPopupImportFromFile:
            kimportFromFile();
            return;
        case kPopupImportFromDevice:
            kimportFromDevice();
            return;
        case kPopupExportToFile:
            kexportToFile();
            return;
        default:
            KDeviceGUIComponent::KperformPopupAction (actionID);
    }
}

void KCalvoriaDeviceGUIComponent::kcheckCardsAfterMapping (int itemID)
{
    // Turns the item ID back into the row of the mapping list: kPopupMapFirst + 2 gives row 2,
    // which indexes both the match flags and the listed device IDs. Both must still describe the
    // menu the item was chosen from.
    const int k = itemID - kPopupMapFirst;
    if (cardMatchFlags[k] || dynamic_cast<KPembraDevice*> (dataModel) == nullptr)
        return;

    auto* discovered = dynamic_cast<KPembraPhysicalDevice*> (
        KPhysicalDeviceManager::KgetInstance()->KgetPhysicalDevice ((juce::uint64) listedDeviceIDs[k]));
    // The device may have disappeared since the menu was filled; then there is nothing left to
    // compare.
    if (discovered == nullptr)
        return;

    auto* dialog = KDeviceCardConfigWarningDialog::KgetInstance();
    // The screen receives the two devices before the launch, so that the dialog opens on this pair
    // and not on an earlier one.
    KDeviceCardConfigWarningDialog::KgetScreen()->KsetDevices (dataModel, discovered);
    KUtility::KlaunchAsyncDialog (dialog, KUtility::KgetLocalizedText (textCardWarningTitle), true, true, 0);
}

// --- design transfer ---

void KCalvoriaDeviceGUIComponent::kimportFromFile()
{
    auto* device = kgetProjectDevice();
    auto* dsp = dynamic_cast<KDSPBaseDevice*> (dataModel);
    if (device == nullptr || dsp == nullptr)
        return;
    // Confirmation, file choice and signature check all come before the first change, so backing
    // out at any of them leaves the design untouched.
    if (! KUtility::KshowYesNoBox (KUtility::KgetLocalizedMessageText (messageImportConfirm)))
        return;

    const auto file = KUtility::KbrowseForFileToOpen (KUtility::KgetLocalizedMessageText (messageImportTitle), designPattern);
    // An empty file means that nothing was chosen.
    if (file == juce::File())
        return;

    // Only devices of fixed architecture require the file to pass the hash check. When it fails,
    // the message distinguishes a file that exists but does not verify from one that cannot be
    // found.
    if (device->KisFixedArchitecture() && ! KUtility::KverifyFileHash (file))
    {
        KUtility::KshowWarningOkCancelBox (KUtility::KgetLocalizedMessageText (file.existsAsFile() ? messageNoSignature : messageNoAccess));
        return;
    }

    // Listeners are notified ahead of the load, so they hear of it even when the load then fails.
    kcallListeners ([this] (KGUIComponentListener& l) { l.KguiComponentContentChangeHandler (this); });
    juce::String error;
    if (dsp->KloadDeviceSchematicXML (file.getFullPathName(), error))
        KUtility::KshowInformationBox (KUtility::KgetLocalizedMessageText (messageImported));
    else
        KUtility::KshowWarningOkCancelBox (error);
}

void KCalvoriaDeviceGUIComponent::kexportToFile()
{
    auto* dsp = dynamic_cast<KDSPBaseDevice*> (dataModel);
    if (dsp == nullptr)
        return;

    const auto file = KUtility::KbrowseForFileToSave (KUtility::KgetLocalizedMessageText (messageSaveTitle), designPattern);
    if (file == juce::File())
        return;

    // Created before the save begins and consulted only if it fails; keep it ahead of the save
    // call.
    const KSaveFailureRecord record;
    if (dsp->KsaveDeviceSchematicXML (file.getFullPathName()))
        KUtility::KshowInformationBox (KUtility::KgetLocalizedMessageText (messageSaved));
    else
        KUtility::KshowWarningOkCancelBox (record.KexplainFailure (KUtility::KgetLocalizedMessageText (messageSaveFailed)));
}

void KCalvoriaDeviceGUIComponent::kimportFromDevice()
{
    auto* manager = KPhysicalDeviceManager::KgetInstance();
    juce::StringArray entries;
    // Each ID yields exactly one row, even when its device is gone, because the selected row is
    // later used as an index into importDeviceIDs. If the second of three devices were skipped,
    // choosing the third would pick the second ID.
    for (const auto id : importDeviceIDs)
    {
        if (auto* discovered = manager->KgetPhysicalDevice ((juce::uint64) id))
            entries.add (discovered->KgetDeviceName() + " <" + kgetMACText (*discovered) + ">");
        else
            entries.add ("Unknown device.");
    }

    auto* dialog = KAsyncUserSelectionDialog::KgetInstance();
    dialog->KactivateDialog (KUtility::KgetLocalizedText (textImportFromDevice), entries);
    KUtility::KregisterModalDialog (this);
    KUtility::KlaunchAsyncDialog (dialog, KUtility::KgetLocalizedText (textDeviceTitle), true, false, kCallbackDeviceSelection);
}

void KCalvoriaDeviceGUIComponent::KmodalDialogResultCallback (int callbackID, int result)
{
    // Results of other dialogs leave before the unregistering below, so they do not end a
    // registration that belongs to one of these three.
    if (callbackID != kCallbackNewPreset && callbackID != kCallbackDeviceSelection && callbackID != kCallbackImported)
        return;

    KUtility::KunregisterModalDialog (this);
    switch (callbackID)
    {
        case kCallbackNewPreset:
            // The result is the chosen slot. Values from 0 up to kNumPresets - 1 take the same
            // listener request as a preset picked in the menu; anything else, such as a negative
            // result, is dropped.
            if (juce::isPositiveAndBelow (result, KProjectPresetContainer::kNumPresets))
                kcallListeners ([result] (KGUIComponentListener& l) { l.KguiCopyValueToPresetRequestHandler (result); });
            return;
        case kCallbackDeviceSelection:
            // The result only tells whether to go on; the row itself is read from the dialog.
            if (result >= 0)
                ktransferFromDevice (KAsyncUserSelectionDialog::KgetInstance()->KgetSelectedIndex());
            return;
        default:
            KUtility::KshowInformationBox (KUtility::KgetLocalizedMessageText (messageImported));
    }
}

void KCalvoriaDeviceGUIComponent::ktransferFromDevice (int selectedIndex)
{
    auto* dsp = dynamic_cast<KDSPBaseDevice*> (dataModel);
    // The data model and the selection are checked again because the dialog ran asynchronously
    // after the menu action had returned.
    if (dsp == nullptr || ! juce::isPositiveAndBelow (selectedIndex, importDeviceIDs.size()))
        return;
    const auto id = (juce::uint64) importDeviceIDs.getUnchecked (selectedIndex);
    // An ID of zero is treated as no device and is not looked up.
    auto* discovered = id != 0 ? KPhysicalDeviceManager::KgetInstance()->KgetPhysicalDevice (id) : nullptr;
    if (discovered == nullptr)
        return;

    // The two DSP types are tried separately, and whichever cast succeeds supplies the export call
    // below. A device that is neither gets the same message as one that is offline.
    auto* calvoria = dynamic_cast<KCalvoriaDSPPhysicalDevice*> (discovered);
    auto* pembra = dynamic_cast<KPembraDSPPhysicalDevice*> (discovered);
    if (! discovered->KisDeviceOnline() || (calvoria == nullptr && pembra == nullptr))
    {
        KUtility::KshowWarningOkCancelBox (KUtility::KgetLocalizedMessageText (messageNotOnline));
        return;
    }

    // The transfer file never outlives this call, whatever the transfer or the import gives.
    const auto file = KgetTransferFile (id);
    // Removes a leftover from an earlier transfer, so that a file found after the export comes
    // from this one and old content is not imported.
    file.deleteFile();
    const KSaveFailureRecord record;
    const bool saved = calvoria != nullptr ? calvoria->KexportDeviceSchamaticAndPresetToFile (file.getFullPathName())
                                           : pembra->KexportDeviceSchamaticAndPresetToFile (file.getFullPathName());
    if (! saved)
    {
        KUtility::KshowInformationBox (record.KexplainFailure (KUtility::KgetLocalizedMessageText (messageSaveFailed)));
    }
    else
    {
        // Sent only once the transfer has succeeded, and before the design is replaced. A failed
        // transfer leaves the design alone and the listeners uninformed.
        kcallListeners ([this] (KGUIComponentListener& l) { l.KguiComponentContentChangeHandler (this); });
        juce::String error;
        if (file.existsAsFile() && dsp->KloadDeviceSchematicXML (file.getFullPathName(), error))
            KUtility::KshowInformationBox (KUtility::KgetLocalizedMessageText (messageLoadedFromDevice));
        else
            KUtility::KshowWarningOkCancelBox (error);
    }
    file.deleteFile();
}

// --- presets ---

bool KCalvoriaDeviceGUIComponent::KcopyValueToPreset (int presetIndex)
{
    // Does the actual write for this device. False means that the device refused or that the model
    // is not a DSP device; only the latter is logged here.
    if (auto* dsp = kgetPresetDevice())
        return dsp->KsetCurrentValueToPreset ((juce::uint16) presetIndex);
    KUtility::KwriteLogText (K_LOG_DEBUG, "KCalvoriaDeviceGUIComponent::KcopyValueToPreset: Invalid data model");
    return false;
}

bool KCalvoriaDeviceGUIComponent::KremovePreset (int presetIndex)
{
    if (auto* dsp = kgetPresetDevice())
        return dsp->KremovePreset ((juce::uint16) presetIndex);
    KUtility::KwriteLogText (K_LOG_DEBUG, "KCalvoriaDeviceGUIComponent::KremovePreset: Invalid data model");
    return false;
}

// --- processors ---

void KCalvoriaDSPDeviceGUIComponent::paint (juce::Graphics& g)
{
    // The tile is painted first so that the marker lies on top of it.
    KCalvoriaDeviceGUIComponent::paint (g);
    if (! KshowsThirdPartyMarker())
        return;

    g.setColour (juce::Colours::white);
    // Ring and disc share the centre (6, 6). The disc is 6 wide inside a ring 8 wide, which leaves
    // a white rim around the red.
    g.drawEllipse (2.0f, 2.0f, 8.0f, 8.0f, 1.0f);
    g.setColour (juce::Colour (0xFFFF0000));
    g.fillEllipse (3.0f, 3.0f, 6.0f, 6.0f);
}
