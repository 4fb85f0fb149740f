/*
 * Turns a control button whose off label holds a command into a working button, a name label or a
 * name box. Initialization splits that label into a tag and numbers, picks the face to show and,
 * for commands tied to a preset slot, registers with the preset manager. From then on clicks are
 * dispatched by the command, and the manager's change calls keep the enabled state or the shown
 * name up to date. Both paths rely on the command, device and numbers read at initialization, so
 * the parsing has to come first.
 */
#include "ui/controlviews/KGUICustomButtonComponent.h"

#include "dsp/KControlDSPData.h"
#include "dsp/KDSPData.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "dsp/KParameterBlocks.h"
#include "dsp/KProcessorPresetManager.h"
#include "foundation/KDeviceLinkTable.h"
#include "foundation/KFIRCoefficientFile.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KModalDialogs.h"
#include "foundation/KOutsideImage.h"
#include "foundation/KSafeFileSave.h"
#include "pages/KControlButtonComponent.h"
#include "pages/KControlTextBoxComponent.h"
#include "proxies/KPembraDeviceProxyManager.h"
#include "services/KPembraService.h"
#include "ui/controlviews/KGUIControlTextBoxViews.h"
#include "ui/dialogs/KImageDialog.h"
#include "ui/dialogs/KSpeakerParameterDialog.h"
#include "ui/widgets/KAsyncDialog.h"

namespace
{
    constexpr int kTitleCoefficientFile = 847;
    // The list of a FIR filter block that holds its coefficients.
    constexpr int kFIRCoefficientsCode = 6;
    constexpr int kMessageRecallPreset = 498;
    constexpr int kMessageDeletePreset = 497;
    constexpr int kMessageProceed = 36;
    constexpr int kMessagePresetSaveFailed = 506;
    constexpr int kMessagePresetNotImported = 505;
    const char* const kOffText = "OFF";

    struct KTagRow
    {
        const char* tag;
        int command;
    };

    const KTagRow kTags[] = {
        { "&*link", KGUICustomButtonComponent::kLink },
        { "&*FIR", KGUICustomButtonComponent::kFIR },
        { "&*IMPORT_SPEAK", KGUICustomButtonComponent::kImportSpeaker },
        { "&*SAVE_SPEAK", KGUICustomButtonComponent::kSaveSpeaker },
        { "&*IMPORT_PRESET", KGUICustomButtonComponent::kImportPreset },
        { "&*SAVE_PRESET", KGUICustomButtonComponent::kSavePreset },
        { "&*IMPORT_DIAGRAM", KGUICustomButtonComponent::kImportDiagram },
        { "&*WIRING_DIAGRAM", KGUICustomButtonComponent::kWiringDiagram },
        { "&*STORE_PRESET", KGUICustomButtonComponent::kStorePreset },
        { "&*RECALL_PRESET", KGUICustomButtonComponent::kRecallPreset },
        { "&*DELETE_PRESET", KGUICustomButtonComponent::kDeletePreset },
        { "&*PRESET_NAME", KGUICustomButtonComponent::kPresetName },
        { "&*SPEAK_NAME", KGUICustomButtonComponent::kSpeakerName },
    };

    /** A numeric token kept in 8 bits, as the device reads it; a missing one is 0. */
    juce::uint8 numberToken (const juce::StringArray& tokens, int index)
    {
        // Higher bits are dropped: "258" gives 2 and "-1" gives 255. A token without digits reads
        // as 0, like a missing one.
        return index < tokens.size() ? (juce::uint8) (tokens[index].getIntValue() & 0xFF) : (juce::uint8) 0;
    }

    /** The commands whose enabled state follows their preset slot. */
    bool followsPresetSlot (int command)
    {
        using B = KGUICustomButtonComponent;
        // The preset name command is left out because it follows its slot only when shown as a
        // label; the caller tests that case itself.
        return command == B::kImportPreset || command == B::kWiringDiagram || command == B::kStorePreset
            || command == B::kRecallPreset || command == B::kDeletePreset;
    }
}

KGUICustomButtonComponent::KGUICustomButtonComponent (KComponent* model) : KGUIControlComponent (model) {}

KGUICustomButtonComponent::~KGUICustomButtonComponent()
{
    // The manager would otherwise keep a pointer to a destroyed view. The flag limits this to
    // views that did register.
    if (listensToPresets)
        KProcessorPresetManager::KgetInstance()->KremoveListener (this);
    commandButton.removeListener (this);
}

int KGUICustomButtonComponent::KgetCommandOfTag (const juce::String& tag)
{
    // A tag has to match whole and in the same case: "&*link" is found, "&*LINK" is not.
    for (const auto& row : kTags)
        if (tag == row.tag)
            return row.command;
    return kNoCommand;
}

KControlButtonComponent* KGUICustomButtonComponent::kgetButtonModel() const
{
    return dynamic_cast<KControlButtonComponent*> (KgetControl());
}

void KGUICustomButtonComponent::KobjectInitialize()
{
    KGUIControlComponent::KobjectInitialize();
    commandTag.clear();
    if (auto* model = kgetButtonModel())
    {
        model->KsetAlwaysOnline (true);
        kparseButtonText();
    }
}

// Reads the off label as a tag and numbers separated by "%". "&*link%1%2%3" sets number1 to 1,
// number2 to 2 and number3 to 3; "&*RECALL_PRESET%4" sets number2 to 4. A text without the "&*"
// prefix or with an unknown tag returns early and adds no child component. Needs a button model,
// which KobjectInitialize has checked before the call.
void KGUICustomButtonComponent::kparseButtonText()
{
    auto* model = kgetButtonModel();
    const auto text = model->KgetOffLabel();
    if (! text.startsWith ("&*"))
        return;
    // Two separators in a row give an empty token, so the numbers after it keep their places and
    // the empty one reads as 0.
    const auto tokens = juce::StringArray::fromTokens (text, "%", "");
    if (tokens.isEmpty())
        return;
    commandTag = tokens[0];
    onText = model->KgetOnLabel();
    offText = text;
    command = KgetCommandOfTag (commandTag);
    if (command == kNoCommand)
        return;

    deviceID = model->KgetControlDeviceID();
    if (command == kLink)
    {
        number1 = numberToken (tokens, 1);
        number2 = numberToken (tokens, 2);
        number3 = numberToken (tokens, 3);
        // The off label of a link holds the command text, so a plain caption takes its place for
        // the unlit state.
        offText = kOffText;
        commandButton.setButtonText (offText);
        commandButton.setRadioGroupId (KgetRadioGroup(), juce::dontSendNotification);
        // The first state comes from the link table: the button is lit when the table holds
        // number3 for this device, number1 and number2. Setting it without notification keeps this
        // from acting like a click.
        if (KDeviceLinkTable::KgetInstance()->KfindLink (deviceID, number1, number2) == (int) number3)
        {
            commandButton.setToggleState (true, juce::dontSendNotification);
            commandButton.setButtonText (onText);
        }
    }
    else if (command != kImportSpeaker && command != kSaveSpeaker)
    {
        // The other commands have a single number, kept in number2 and not number1; the two
        // speaker file commands take none.
        number2 = numberToken (tokens, 1);
    }

    // A preset name command has two forms: with kNameBoxNumber it shows the device's current
    // preset name in a name box, with another number the name of that slot in a label.
    if (command == kSpeakerName || (command == kPresetName && number2 == kNameBoxNumber))
    {
        kmakeNameBox (*model);
    }
    else if (command == kPresetName)
    {
        nameLabel.setText (KProcessorPresetManager::KgetInstance()->KgetPresetname (deviceID, number2), juce::dontSendNotification);
        addAndMakeVisible (nameLabel);
    }
    else
    {
        // A link already has its caption from above, lit or unlit; setting onText here would make
        // an unlit link look switched on.
        if (command != kLink)
            commandButton.setButtonText (onText);
        // Registered in this branch only, so the name label and the name box do not lead to
        // buttonClicked.
        commandButton.addListener (this);
        addAndMakeVisible (commandButton);
    }

    if (followsPresetSlot (command) || (command == kPresetName && nameBox == nullptr))
    {
        KProcessorPresetManager::KgetInstance()->KaddListener (this);
        listensToPresets = true;
        // Called by hand once to set the first state, since the manager's calls tell of later
        // changes. It compares against deviceID and number2, so both must be set by now.
        KpresetChanged (deviceID, number2);
    }
    // Nothing is stored by this button, so it never looks as if it could.
    if (command == kStorePreset)
        commandButton.setEnabled (false);
    kstyleCommandButton();
}

void KGUICustomButtonComponent::kmakeNameBox (const KControlButtonComponent& model)
{
    // The device's current preset name, or the name of one of its output channels.
    auto* processor = KControlDSPData::KgetInstance();
    const bool preset = command == kPresetName;
    auto* names = processor == nullptr ? nullptr
                  : dynamic_cast<KParameterCtlChName*> (preset ? processor->KgetParameter (2, K_BLOCK_CURRENT_PRESET_NAME, 0)
                                                               : processor->KgetParameter (1, K_BLOCK_SPEAKER_CH_NAME, 0));
    auto* entry = names != nullptr ? names->KgetDSPData (preset ? 0 : number2, true) : nullptr;
    // Without a processor, the name block or the entry no box is made, and nameBox stays null;
    // resized tests for that.
    if (entry == nullptr)
        return;
    // One pixel stays free on each side for the frame: a control of 100 by 20 gives a box of 98 by
    // 18 at 1, 1.
    const juce::Rectangle<int> bounds (1, 1, model.KgetWidth() - 2, model.KgetHeight() - 2);
    nameBox = std::make_unique<KProcessorNameBox> (entry, deviceID, bounds,
                                                   KProcessorNameBox::KColours { model.KgetComponentColour(), model.KgetBorderColour(),
                                                                                 model.KgetTextColour() },
                                                   ! preset);
    if (auto* view = nameBox->KgetView())
        addAndMakeVisible (view);
}

void KGUICustomButtonComponent::KobtainDataFromModel()
{
    KGUIControlComponent::KobtainDataFromModel();
    kstyleCommandButton();
    // Called directly, because JUCE calls it by itself only when the size changes, and new data
    // can come without that.
    resized();
}

void KGUICustomButtonComponent::kstyleCommandButton()
{
    auto* model = kgetButtonModel();
    const auto offColour = model != nullptr ? KgetNamedColour (model->KgetOffColour(), componentColour) : componentColour;
    // The model's off colour is used for an unlit link only. A lit link and the buttons of other
    // commands take the component colour.
    commandButton.setColour (juce::TextButton::buttonColourId, command == kLink ? offColour : componentColour);
    commandButton.setColour (juce::TextButton::buttonOnColourId, componentColour);
    commandButton.setColour (juce::TextButton::textColourOffId, textColour);
    commandButton.setColour (juce::TextButton::textColourOnId, textColour);
    nameLabel.setColour (juce::Label::backgroundColourId, componentColour);
    nameLabel.setColour (juce::Label::textColourId, textColour);
    nameLabel.setColour (juce::Label::outlineColourId, borderColour);
}

void KGUICustomButtonComponent::resized()
{
    KGUIControlComponent::resized();
    const auto face = juce::Rectangle<int> (1, 1, getWidth() - 2, getHeight() - 2);
    // Each face gets the same area whether it is shown or not, so nothing here depends on the
    // command.
    commandButton.setBounds (face);
    nameLabel.setBounds (face);
    if (nameBox != nullptr && nameBox->KgetView() != nullptr)
        nameBox->KgetView()->setBounds (face);
}

void KGUICustomButtonComponent::KpresetChanged (juce::uint64 changedDevice, int presetNumber)
{
    // Changes of other devices and other slots are ignored. So are numbers from
    // kFirstUnslottedPreset up, which have no slot to follow: their buttons keep the enabled state
    // they were created with.
    if (changedDevice != deviceID || presetNumber != (int) number2 || presetNumber >= kFirstUnslottedPreset)
        return;
    auto* presets = KProcessorPresetManager::KgetInstance();
    switch (command)
    {
        case kImportPreset:
            // The opposite of the case below: a slot can be imported into only while it is empty,
            // and recalled or deleted only while it is filled. When slot 3 is deleted, its import
            // button becomes enabled and its recall button disabled.
            commandButton.setEnabled (! presets->KisPresetStored (deviceID, presetNumber));
            break;
        case kWiringDiagram:
        case kRecallPreset:
        case kDeletePreset:
            commandButton.setEnabled (presets->KisPresetStored (deviceID, presetNumber));
            break;
        case kPresetName:
            nameLabel.setText (presets->KgetPresetname (deviceID, presetNumber), juce::dontSendNotification);
            break;
        default:
            break;
    }
}

void KGUICustomButtonComponent::buttonClicked (juce::Button* button)
{
    if (button != &commandButton)
        return;
    // The store command and the two name commands have no case here and do nothing.
    switch (command)
    {
        case kLink:         kclickLink(); break;
        case kFIR:          kimportFIR(); break;
        case kImportPreset: kimportPreset(); break;
        case kSavePreset:   ksavePreset(); break;
        case kImportDiagram: kimportDiagram(); break;
        case kWiringDiagram: kshowWiringDiagram(); break;
        case kImportSpeaker: kopenSpeakerParameters (KSpeakerParameterDialog::importMode); break;
        case kSaveSpeaker:  kopenSpeakerParameters (KSpeakerParameterDialog::saveMode); break;
        case kRecallPreset: krecallPreset(); break;
        case kDeletePreset: kdeletePreset(); break;
        default: break;
    }
}

// Changes only what the button shows and leaves the link table alone; the sibling that was clicked
// writes the table.
void KGUICustomButtonComponent::KswitchLinkOff()
{
    commandButton.setToggleState (false, juce::dontSendNotification);
    commandButton.setButtonText (kOffText);
}

void KGUICustomButtonComponent::kclickLink()
{
    // The state is flipped by hand, since a JUCE button does not toggle on a click unless told to.
    const bool on = ! commandButton.getToggleState();
    commandButton.setToggleState (on, juce::dontSendNotification);
    commandButton.setButtonText (on ? onText : juce::String (kOffText));
    auto* links = KDeviceLinkTable::KgetInstance();
    // Switching off removes this link and leaves the siblings as they are, so a group may have no
    // lit button.
    if (! on)
    {
        links->KremoveLink (deviceID, number1, number2);
        return;
    }
    // JUCE's radio group covers buttons with the same parent, but each command button sits in a
    // view of its own. The views beside this one are therefore searched for links of the same
    // group and switched off here.
    if (auto* parent = getParentComponent())
    {
        // Watches whether this view still exists while the siblings change; the loop and the test
        // after it stop before a member of a deleted view is read.
        juce::Component::SafePointer<KGUICustomButtonComponent> self (this);
        for (int i = 0; i < parent->getNumChildComponents() && self != nullptr; ++i)
        {
            auto* sibling = dynamic_cast<KGUICustomButtonComponent*> (parent->getChildComponent (i));
            if (sibling != nullptr && sibling != this && sibling->command == kLink && sibling->KgetRadioGroup() == KgetRadioGroup())
                sibling->KswitchLinkOff();
        }
        if (self == nullptr)
            return;
    }
    // The argument order differs from KfindLink and KremoveLink, where number2 follows number1:
    // for "&*link%1%2%3" this call passes 1, 3, 2.
    links->KsetLink (deviceID, number1, number3, number2);
}

void KGUICustomButtonComponent::kimportFIR()
{
    const auto file = KUtility::KbrowseForFileToOpen (KUtility::KgetLocalizedText (kTitleCoefficientFile), "*");
    // An empty file means that the user cancelled, which ends the command without a message.
    if (file == juce::File())
        return;
    juce::MemoryBlock coefficients;
    juce::String message;
    // The import limits the number of coefficients and fills in the message that is shown when it
    // fails.
    if (! KUtility::KimportFIRCoefficientFile (file, coefficients, kMaximumFIRCoefficients, message))
    {
        KUtility::KshowWarningOkCancelBox (message);
        return;
    }

    // The coefficients go to the filter's coefficient block on the device; a processor
    // without that filter, or a device not found, takes nothing.
    auto* processor = KControlDSPData::KgetInstance();
    auto* filters = processor != nullptr ? dynamic_cast<KParameterFIR*> (processor->KgetParameter (1, K_BLOCK_FIR, 0)) : nullptr;
    auto* entry = filters != nullptr ? filters->KgetDSPData (number2, kFIRCoefficientsCode) : nullptr;
    auto* device = KPembraDeviceProxyManager::KgetInstance()->KgetDeviceService (deviceID);
    if (entry == nullptr || device == nullptr)
        return;
    // The entry serves to name the target: its identifier for this device supplies the module,
    // channel and parameter parts of the path, and the coefficients then go out as one block in a
    // single command.
    const auto identifier = entry->KcreateParameterIDForDevice (deviceID);
    const auto target = KDSPKelvanParameterID::KgenerateTargetPath (KDSPKelvanParameterID::kProcessorTargetBlock,
                                                                    identifier->KgetModuleDefinitionName(), identifier->KgetModuleID(),
                                                                    identifier->KgetModuleType(), identifier->KgetChannel(),
                                                                    identifier->KgetAux(), identifier->KgetParameterNumber());
    KPembraService::KgetInstance().KsendSetStringCommand (device, target, coefficients);
}

void KGUICustomButtonComponent::kimportPreset()
{
    const auto file = KUtility::KbrowseForFileToOpen ("Please select a preset file", "*.spz");
    if (file == juce::File())
        return;
    // A slot number sends the file to the manager, to be stored in that slot of the device, and
    // ends here without a message. Higher numbers go on below, where the processor loads the
    // file's values.
    if (number2 < kFirstUnslottedPreset)
    {
        KProcessorPresetManager::KgetInstance()->KstorePreset (deviceID, number2, file);
        return;
    }
    auto* processor = KControlDSPData::KgetInstance();
    if (processor == nullptr)
        return;
    // The device's outputs stay quiet while the values go in; the user is told once it is
    // unmuted again, whatever the load did.
    const bool loaded = KProcessorPresetManager::KloadMuted (
        deviceID, [processor, &file, this] { return processor->KloadPresetXML (deviceID, file, number2); });
    if (loaded)
        KUtility::KshowInformationBox ("Successfully imported preset parameters.");
    else
        KUtility::KshowWarningOkCancelBox (KUtility::KgetLocalizedMessageText (kMessagePresetNotImported) + file.getFullPathName());
}

void KGUICustomButtonComponent::ksavePreset()
{
    const auto file = KUtility::KbrowseForFileToSave ("Please select a preset file to save to.", "*.spz");
    if (file == juce::File())
        return;
    auto* processor = KControlDSPData::KgetInstance();
    // Created ahead of the save, because it is asked afterwards to explain what went wrong during
    // it.
    const KSaveFailureRecord record;
    if (processor == nullptr || processor->KsavePresetXML (deviceID, file, -1))
        return;

    // The engineer must not leave believing the preset is on disk.
    KUtility::KwriteLogText (K_LOG_ERROR, "KGUICustomButtonComponent->ksavePreset: Cannot save preset file " + file.getFullPathName()
                                              + ". Operation aborted!");
    // Shown after the log entry is written, so the failure is on record before the box opens.
    KUtility::KshowWarningOkCancelBox (record.KexplainFailure (KUtility::KgetLocalizedMessageText (kMessagePresetSaveFailed)
                                                               + file.getFullPathName()));
}

void KGUICustomButtonComponent::kimportDiagram()
{
    // Only a picture is kept in the preset: any other file the user picked stays out of it.
    const auto file = KUtility::KbrowseForFileToOpen ("Please select a file.", "*.png");
    juce::MemoryBlock bytes;
    // A cancelled dialog gives an empty file, which does not exist as a file either, so this one
    // test covers both cases. A file that cannot be read as a picture also ends here, without a
    // message.
    if (! file.existsAsFile() || ! KUtility::KreadOutsideImageFileBytes (file, bytes))
        return;
    KProcessorPresetManager::KgetInstance()->KsetPresetImage (deviceID, number2, &bytes);
}

// Serves both speaker commands: the mode goes to the dialog and also picks the window title.
// Without a processor no window opens.
void KGUICustomButtonComponent::kopenSpeakerParameters (int mode)
{
    auto* processor = KControlDSPData::KgetInstance();
    if (processor == nullptr)
        return;
    auto* dialog = KSpeakerParameterDialog::KgetInstance (processor, mode, deviceID);
    const bool importing = mode == KSpeakerParameterDialog::importMode;
    KUtility::KlaunchAsyncDialog (dialog, importing ? "Import Speaker Parameters" : "Save Speaker Parameters", true, true, 0);
}

void KGUICustomButtonComponent::kshowWiringDiagram()
{
    // Without a stored picture the window says that there is none.
    auto* dialog = KImageDialog::KgetInstance (KProcessorPresetManager::KgetInstance()->KgetPresetImageData (deviceID, number2));
    KUtility::KlaunchAsyncDialog (dialog, "Wiring Diagram", true, true, KImageDialog::kCallbackID);
}

void KGUICustomButtonComponent::krecallPreset()
{
    auto* presets = KProcessorPresetManager::KgetInstance();
    // The preset's name is put in quotes between the two texts, so the user sees which preset is
    // about to be recalled; the slot number itself is not shown.
    const auto question = KUtility::KgetLocalizedMessageText (kMessageRecallPreset) + " \""
                        + presets->KgetPresetname (deviceID, number2) + "\"" + KUtility::KgetLocalizedMessageText (kMessageProceed);
    if (KUtility::KshowOkCancelBox (question))
        presets->KrecallPreset (deviceID, number2);
}

void KGUICustomButtonComponent::kdeletePreset()
{
    const auto question = KUtility::KgetLocalizedMessageText (kMessageDeletePreset) + KUtility::KgetLocalizedMessageText (kMessageProceed);
    // The button's own state is not touched here; disabling it once the slot is empty is left to
    // KpresetChanged.
    if (KUtility::KshowOkCancelBox (question))
        KProcessorPresetManager::KgetInstance()->KdeletePreset (deviceID, number2);
}
