/*
 * Saves or imports the speaker parameters of a processor's outputs through one cached dialog.
 * KgetInstance makes the dialog on first use and activates it on each call, which stores the
 * device, control data and mode, clears the old rows and builds the layout of the mode. When
 * importing, Import lists a file's entries with a channel combo each, and Apply then loads that
 * file to the chosen channels. When saving, Apply writes the ticked channels to a file. The
 * control data is borrowed, so it must stay alive while the dialog uses it.
 */
#include "ui/dialogs/KSpeakerParameterDialog.h"

#include "dsp/KControlDSPData.h"
#include "dsp/KDSPData.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "dsp/KParameterBlocks.h"
#include "dsp/KProcessorPresetManager.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KModalDialogs.h"
#include "foundation/KSafeFileSave.h"
#include "pages/KControlTextBoxComponent.h"
#include "ui/controlviews/KGUIControlTextBoxViews.h"
#include "ui/controlviews/KProcessorNameBox.h"

namespace
{
    using KSpeakerTextVersions = const char* const[7];

    // English, Simplified Chinese, Traditional Chinese, German, Italian, French, Spanish.
    KSpeakerTextVersions kSpeakerImportedText = {
        "Successfully imported speaker parameters.", "扬声器参数导入成功。", "揚聲器參數匯入成功。",
        "Lautsprecherparameter erfolgreich importiert.", "Parametri degli altoparlanti importati correttamente.",
        "Paramètres des haut-parleurs importés avec succès.", "Parámetros de altavoz importados correctamente."
    };
    // Shown by kapplyImport when the load reports false.
    KSpeakerTextVersions kSpeakerImportFailedText = {
        "Failed to import speaker parameters.", "扬声器参数导入失败。", "揚聲器參數匯入失敗。",
        "Import der Lautsprecherparameter fehlgeschlagen.", "Importazione dei parametri degli altoparlanti non riuscita.",
        "Échec de l'importation des paramètres des haut-parleurs.", "Error al importar los parámetros de altavoz."
    };
    KSpeakerTextVersions kSpeakerSaveFailedText = {
        "Failed to save speaker parameters.", "扬声器参数保存失败。", "揚聲器參數儲存失敗。",
        "Speichern der Lautsprecherparameter fehlgeschlagen.", "Salvataggio dei parametri degli altoparlanti non riuscito.",
        "Échec de l'enregistrement des paramètres des haut-parleurs.", "Error al guardar los parámetros de altavoz."
    };
    KSpeakerTextVersions kSpeakerImportChooserTitle = {
        "Please select a speaker preset file", "请选择扬声器预设文件", "請選擇揚聲器預設檔案",
        "Bitte eine Lautsprecher-Voreinstellungsdatei wählen", "Selezionare un file di preset per altoparlanti",
        "Veuillez choisir un fichier de préréglage de haut-parleur", "Seleccione un archivo de preajuste de altavoz"
    };
    KSpeakerTextVersions kSpeakerSaveChooserTitle = {
        "Please select a preset file to save to.", "请选择要保存的预设文件。", "請選擇要儲存的預設檔案。",
        "Bitte die Voreinstellungsdatei zum Speichern wählen.", "Selezionare il file di preset in cui salvare.",
        "Veuillez choisir le fichier de préréglage à enregistrer.", "Seleccione el archivo de preajuste donde guardar."
    };

    // Row 0 starts at 60, below the headings that end at 50, and row 3 at 180. The step of 40
    // leaves a gap of 10 between rows 30 high.
    constexpr int rowTop (int row) noexcept { return 60 + 40 * row; }

    // The local static is built on first use. After KreleaseInstance it holds null again, so a
    // later KgetInstance makes a new dialog.
    std::unique_ptr<KSpeakerParameterDialog>& cachedSpeakerDialog()
    {
        static std::unique_ptr<KSpeakerParameterDialog> instance;
        return instance;
    }
}

//==============================================================================
KSpeakerParameterDialog::KSpeakerParameterDialog()
{
    for (auto* button : { &applyButton, &exitButton, &importButton })
    {
        button->addListener (this);
        addAndMakeVisible (button);
    }
    setSize (650, 400);
    // Matches the initial value of mode. KactivateDialog clears these headings before it builds
    // its own.
    KbuildImportLayout();
}

KSpeakerParameterDialog::~KSpeakerParameterDialog()
{
    for (auto* button : { &applyButton, &exitButton, &importButton })
        button->removeListener (this);
    // Takes the rows out while the dialog is still a complete component, rather than leaving that
    // to the destruction of the members.
    kclearRows();
}

KSpeakerParameterDialog* KSpeakerParameterDialog::KgetInstance (KControlDSPData* newControlData, int newMode, juce::uint64 newDeviceID)
{
    auto& instance = cachedSpeakerDialog();
    if (instance == nullptr)
    {
        instance.reset (new KSpeakerParameterDialog());
        // Registered only when a dialog is made, not on each opening.
        KregisterCachedDialogRelease (kReleaseRank, &KSpeakerParameterDialog::KreleaseInstance);
    }
    // Asking for the instance is not a plain lookup: it rebuilds the rows, so ticks and import
    // targets already chosen are lost.
    instance->KactivateDialog (newDeviceID, newControlData, newMode);
    return instance.get();
}

void KSpeakerParameterDialog::KreleaseInstance()
{
    cachedSpeakerDialog().reset();
}

void KSpeakerParameterDialog::KsetLoadBracketSender (KLoadBracketSender sender)
{
    KProcessorPresetManager::KsetMuteSender (std::move (sender));
}

void KSpeakerParameterDialog::KactivateDialog (juce::uint64 newDeviceID, KControlDSPData* newControlData, int newMode)
{
    deviceID = newDeviceID;
    controlData = newControlData;
    mode = newMode;
    // The builders only add components, so the old rows must go first or they would pile up. The
    // fields are set before this because the builders read controlData and deviceID.
    kclearRows();
    // Any value other than importMode gets the save layout, just as Apply treats it as a save.
    if (mode != importMode)
        KbuildSaveLayout();
    else
        KbuildImportLayout();
}

// Removes only what kimportFile added for a file. The headings are in shownComponents and stay, so
// another file can be listed below them.
void KSpeakerParameterDialog::kclearImportRows()
{
    for (auto* combo : importCombos)
        removeChildComponent (combo);
    for (auto* label : importRowLabels)
        removeChildComponent (label);
    importCombos.clear();
    importRowLabels.clear();
}

void KSpeakerParameterDialog::kclearRows()
{
    kclearImportRows();
    // These are plain pointers to toggles that shownComponents owns, so they are dropped before
    // their targets are deleted.
    channelToggles.clear();
    for (auto* component : shownComponents)
        removeChildComponent (component);
    shownComponents.clear();
    // Each box takes its view away before its control.
    nameBoxes.clear();
}

// The label goes to the given list, or to shownComponents when there is none. That choice decides
// which clear method deletes it, and the returned reference is valid only until then.
juce::Label& KSpeakerParameterDialog::kaddLabel (const juce::String& text, juce::Rectangle<int> bounds,
                                                 juce::Justification justification, juce::OwnedArray<juce::Label>* list)
{
    auto label = std::make_unique<juce::Label> (juce::String(), text);
    label->setFont (juce::Font ((float) kHeadingFontHeight));
    label->setColour (juce::Label::textColourId, juce::Colours::white);
    label->setJustificationType (justification);
    label->setBounds (bounds);
    addAndMakeVisible (*label);
    // Taken before the move, which leaves the unique_ptr empty.
    auto& added = *label;
    if (list != nullptr)
        list->add (std::move (label));
    else
        shownComponents.add (std::move (label));
    return added;
}

// Builds a row for each output: caption, name box and tick box. Without control data there are no
// outputs, and only the headings and buttons appear.
void KSpeakerParameterDialog::KbuildSaveLayout()
{
    const int channels = controlData != nullptr ? controlData->KgetOutNum() : 0;
    for (int k = 0; k < channels; ++k)
        kaddLabel ("Ch " + juce::String (k + 1) + ":", { 20, rowTop (k), 60, 30 }, juce::Justification::centredLeft);
    kaddLabel ("Name", { 90, 20, 250, 30 }, juce::Justification::centred);

    for (int k = 0; k < channels; ++k)
        kaddNameBox (k, rowTop (k));

    kaddLabel ("Save Channel", { 350, 20, 110, 30 }, juce::Justification::centred);
    for (int k = 0; k < channels; ++k)
    {
        auto* toggle = shownComponents.add (std::make_unique<juce::ToggleButton>());
        toggle->setBounds (395, rowTop (k), 25, 30);
        addAndMakeVisible (toggle);
        // The cast holds because the component was made as a ToggleButton just above; the owning
        // array only returns it as a Component. Toggles are added in channel order, so index k is
        // channel k, which kapplySave relies on.
        channelToggles.add (static_cast<juce::ToggleButton*> (toggle));
    }

    applyButton.setBounds (510, 80, 100, 30);
    exitButton.setBounds (510, 130, 100, 30);
    // The three buttons are members that both layouts share, so each layout has to set this
    // visibility for itself.
    importButton.setVisible (false);
}

// Looks up the channel's name entry through configuration, outputs and name parameter. If a step
// yields null, the row simply has no name box, while its caption and toggle remain. As a result,
// an index in nameBoxes need not equal the channel number.
void KSpeakerParameterDialog::kaddNameBox (int channel, int y)
{
    const auto* configuration = controlData != nullptr ? controlData->KgetConfiguration() : nullptr;
    // The cast also gives null when the block's parameter is of another type.
    auto* names = configuration != nullptr && configuration->outputs != nullptr
                      ? dynamic_cast<KParameterCtlChName*> (configuration->outputs->KgetParameter (K_BLOCK_SPEAKER_CH_NAME, 0))
                      : nullptr;
    auto* entry = names != nullptr ? names->KgetDSPData ((juce::uint8) channel, true) : nullptr;
    if (entry == nullptr)
        return;

    // The box shows the channel's name as the device reports it.
    auto* box = nameBoxes.add (std::make_unique<KProcessorNameBox> (entry, deviceID, juce::Rectangle<int> (90, y, 250, 30),
                                                                   KProcessorNameBox::KColours { "TransparentBlack", "Grey", "White" },
                                                                   false));
    if (auto* view = box->KgetView())
        addAndMakeVisible (view);
}

// Places only the headings and buttons; the rows follow once kimportFile has a file to list.
void KSpeakerParameterDialog::KbuildImportLayout()
{
    kaddLabel ("Index", { 20, 20, 50, 30 }, juce::Justification::centred);
    kaddLabel ("Name", { 80, 20, 250, 30 }, juce::Justification::centred);
    kaddLabel ("Import To", { 340, 20, 90, 30 }, juce::Justification::centred);
    importButton.setVisible (true);
    importButton.setBounds (470, 70, 100, 30);
    applyButton.setBounds (470, 120, 100, 30);
    exitButton.setBounds (470, 170, 100, 30);
}

juce::Array<int> KSpeakerParameterDialog::KgetImportTargets() const
{
    juce::Array<int> targets;
    // The combos are in entry order, so the position names the file entry and the value its
    // channel. Rows set to Channel 2, nothing and Channel 1 give { 2, 0, 1 }.
    for (auto* combo : importCombos)
        targets.add (juce::jmax (0, combo->getSelectedId()));
    return targets;
}

void KSpeakerParameterDialog::kimportFile()
{
    // The old list goes before the chooser opens, so it is gone even if the user cancels.
    kclearImportRows();
    nameBoxes.clear();

    // The chooser starts in the settings' browse folder and moves it to the chosen file's.
    const auto file = KUtility::KbrowseForFileToOpen (KUtility::KgetFixedText (kSpeakerImportChooserTitle), "*.spa");
    // After a cancel importFilePath still holds the earlier path, but no combos are left, so
    // kapplyImport returns at once.
    if (file == juce::File())
        return;
    // Kept because kapplyImport passes the file to the control data again when the user presses
    // Apply.
    importFilePath = file.getFullPathName();

    if (controlData == nullptr)
        return;
    juce::Array<int> channels;
    juce::StringArray names;
    const int count = controlData->KloadSpeakParameterIO (file, channels, names);
    const int outputs = controlData->KgetOutNum();
    // The returned count sets the number of rows. A StringArray gives an empty string for an index
    // past its end, so an entry without a name still gets its row.
    for (int k = 0; k < count; ++k)
    {
        const int y = rowTop (k);
        kaddLabel (juce::String (k + 1), { 20, y, 50, 30 }, juce::Justification::centred, &importRowLabels);
        kaddLabel (names[k], { 80, y, 250, 30 }, juce::Justification::centredLeft, &importRowLabels);
        auto* combo = importCombos.add (std::make_unique<juce::ComboBox>());
        // Ids start at 1 because a ComboBox uses 0 for no selection. Nothing is preselected, so an
        // untouched row reports target 0.
        for (int channel = 1; channel <= outputs; ++channel)
            combo->addItem ("Channel " + juce::String (channel), channel);
        combo->setJustificationType (juce::Justification::centredLeft);
        combo->setBounds (340, y, 90, 25);
        addAndMakeVisible (combo);
    }
}

void KSpeakerParameterDialog::kapplyImport()
{
    // No combos means that no file has been listed since the last activation, or that it had no
    // entries.
    if (importCombos.isEmpty())
        return;
    const auto targets = KgetImportTargets();
    if (controlData == nullptr)
        return;

    // The user is told how the import went while the device is still muted; the unmute
    // follows the box, whatever the load did.
    const juce::File file (importFilePath);
    // The load lambda refers to the locals file and targets, so it has to run before this method
    // returns.
    KProcessorPresetManager::KloadMuted (
        deviceID, [this, &file, &targets] { return controlData->KloadSpeakParameter (deviceID, file, targets); },
        [] (bool loaded)
        {
            if (loaded)
                KUtility::KshowInformationBox (KUtility::KgetFixedText (kSpeakerImportedText));
            else
                KUtility::KshowWarningOkCancelBox (KUtility::KgetFixedText (kSpeakerImportFailedText));
        });
}

void KSpeakerParameterDialog::kapplySave()
{
    juce::Array<int> channels;
    // Collects channel numbers counted from 0: ticks on Ch 1 and Ch 3 give { 0, 2 }. Import
    // targets count from 1 instead, so the two lists must not be mixed.
    for (int k = 0; k < channelToggles.size(); ++k)
        if (channelToggles.getUnchecked (k)->getToggleState())
            channels.add (k);

    const auto file = KUtility::KbrowseForFileToSave (KUtility::KgetFixedText (kSpeakerSaveChooserTitle), "*.spa");
    // A cancelled chooser yields an empty File, and the save ends without a message.
    if (file == juce::File() || controlData == nullptr)
        return;

    // Said aloud: otherwise the engineer believes the file was written.
    const KSaveFailureRecord record;
    // The failure record is made before the save starts, so it is already there while the file is
    // written. A successful save shows no message.
    if (! controlData->KsaveSpeakParameter (deviceID, channels, file))
        KUtility::KshowWarningOkCancelBox (record.KexplainFailure (KUtility::KgetFixedText (kSpeakerSaveFailedText)));
}

void KSpeakerParameterDialog::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour ((juce::uint8) 80, (juce::uint8) 80, (juce::uint8) 80));
    g.setColour (juce::Colour ((juce::uint8) 85, (juce::uint8) 85, (juce::uint8) 85));
    // The one-pixel border is drawn after the fill, which would otherwise cover it.
    g.drawRect (getLocalBounds(), 1);
}

// Apply follows the mode the dialog was last activated with. Neither Import nor Apply closes the
// dialog, so the same rows can be applied again; Exit closes it with result 0.
void KSpeakerParameterDialog::buttonClicked (juce::Button* button)
{
    if (button == &importButton && mode == importMode)
        kimportFile();
    else if (button == &applyButton)
        mode == importMode ? kapplyImport() : kapplySave();
    else if (button == &exitButton)
        KcloseWithResult (0);
}
