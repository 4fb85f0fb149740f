#include "ui/processorpanel/KProcessorControlPanelT4.h"

#include "dsp/KControlDSPData.h"
#include "dsp/KProcessorPresetManager.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KModalDialogs.h"
#include "foundation/KSafeFileSave.h"
#include "ui/dialogs/KSpeakerParameterDialog.h"
#include "ui/widgets/KAsyncDialog.h"

// The preset page's own buttons: speaker parameters, and processor presets read from and
// written to "*.spz" files.

namespace
{
    constexpr const char* kPresetFilePattern = "*.spz";
    constexpr const char* kImportChooserTitle = "Please select a preset file";
    constexpr const char* kSaveChooserTitle = "Please select a preset file to save to.";
    constexpr const char* kSpeakerDialogTitle = "Import Speaker Parameters";
    constexpr const char* kImportedText = "Successfully imported preset parameters.";
    /** Row of the dialog messages: the preset could not be imported (the path follows). */
    constexpr int kImportFailedMessage = 505;
    constexpr int kSaveFailedMessage = 506;
    /** The preset goes to the device's current parameters, not to a stored slot. */
    constexpr int kCurrentParameters = -1;
}

bool KProcessorControlPanelT4::kpresetButtonClicked (juce::Button* button)
{
    // Other pages may keep buttons of their own in the same slots.
    if (pageType != kPresetPageType || button == nullptr)
        return false;

    if (button == KgetSingleButton (kImportSpeakerParametersSlot))
        kimportSpeakerParameters();
    else if (button == KgetSingleButton (kImportPresetSlot))
        kimportPreset();
    else if (button == KgetSingleButton (kSavePresetSlot))
        ksavePreset();
    else
        return false;
    return true;
}

void KProcessorControlPanelT4::kimportSpeakerParameters()
{
    auto* dialog = KSpeakerParameterDialog::KgetInstance (controlData, KSpeakerParameterDialog::importMode, deviceID);
    KUtility::KlaunchAsyncDialog (dialog, kSpeakerDialogTitle, true, true, 0);
}

void KProcessorControlPanelT4::kimportPreset()
{
    const auto file = KUtility::KbrowseForFileToOpen (kImportChooserTitle, kPresetFilePattern);
    if (file == juce::File() || controlData == nullptr)
        return;

    // The device is unmuted before the user is told, whatever the load did.
    const bool loaded = KProcessorPresetManager::KloadMuted (
        deviceID, [this, &file] { return controlData->KloadPresetXML (deviceID, file, kCurrentParameters); });

    if (loaded)
    {
        KUtility::KshowInformationBox (kImportedText);
        return;
    }
    KUtility::KwriteLogText (K_LOG_ERROR, "KProcessorControlPanelT4->buttonClicked: Cannot import preset file "
                                              + file.getFullPathName() + ". Operation aborted!");
    KUtility::KshowWarningOkCancelBox (KUtility::KgetLocalizedMessageText (kImportFailedMessage) + file.getFullPathName());
}

void KProcessorControlPanelT4::ksavePreset()
{
    const auto file = KUtility::KbrowseForFileToSave (kSaveChooserTitle, kPresetFilePattern);
    if (file == juce::File() || controlData == nullptr)
        return;
    const KSaveFailureRecord record;
    if (controlData->KsavePresetXML (deviceID, file, kCurrentParameters))
        return;

    // The engineer must not leave believing the preset is on disk.
    KUtility::KwriteLogText (K_LOG_ERROR, "KProcessorControlPanelT4->buttonClicked: Cannot save preset file "
                                              + file.getFullPathName() + ". Operation aborted!");
    KUtility::KshowWarningOkCancelBox (record.KexplainFailure (KUtility::KgetLocalizedMessageText (kSaveFailedMessage) + file.getFullPathName()));
}
