/*
 * Draws module boxes on a schematic canvas and turns menu picks and property edits into calls on
 * the module model or requests to listeners. Each view copies what it needs from dataModel in
 * KobtainDataFromModel, and paint and the menus work from that copy and from fresh casts of the
 * model. KfillPopupMenu hands out action IDs that KperformPopupAction decodes, so the two must
 * change together. Preset storing runs in a loop: the view sends listeners a request with a preset
 * number, and KcopyValueToPreset is the entry point that does the work for one module. The
 * control-logic and AW views reuse the sizing and painting pattern without presets.
 */
#include "ui/canvas/KGUIModuleComponents.h"

#include "compiler/modules/KAWDSPModuleComponent.h"
#include "compiler/modules/KDSP3rdPartyControlList.h"
#include "compiler/modules/KDSPIOModuleComponent.h"
#include "compiler/modules/KDSPModuleComponent.h"
#include "ctl/KCTLBinaryIOModuleComponent.h"
#include "ctl/KCTLFeedbackModuleComponent.h"
#include "ctl/KCTLIOModuleComponent.h"
#include "ctl/KCTLLogicIOModuleComponent.h"
#include "ctl/KCTLModuleComponent.h"
#include "ctl/KCTLNumericIOModuleComponent.h"
#include "definitions/KAWDSPModuleDefinition.h"
#include "definitions/KDSPModuleDefinition.h"
#include "dsp/KDSPParameterID.h"
#include "foundation/KFIRCoefficientFile.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KModalDialogs.h"
#include "foundation/KSafeFileSave.h"
#include "project/KProjectContainer.h"
#include "project/KProjectPresetContainer.h"
#include "ui/canvas/KCanvasResources.h"
#include "ui/dialogs/KConsoleNewPresetDialog.h"
#include "ui/editors/KSelectableDisplay.h"
#include "ui/widgets/KAsyncDialog.h"
#include "ui/widgets/KLookAndFeel.h"

namespace
{
    /** No preset is current. */
    constexpr juce::uint16 kNoCurrentPreset = 1000;
    // Upper bound for preset numbers, valid ones being 0 to 199. The popup range must match it:
    // kPopupFirstPreset 200 plus 199 gives kPopupLastPreset 399.
    constexpr int kNumPresetSlots = 200;

    // Writes the starting size into both the base and the minimum, with a fixed maximum of 300 by
    // 400. The six outputs are plain int references ordered base width, base height, then minimum
    // and maximum width, then minimum and maximum height, so a swapped pair at a call still
    // compiles.
    void setModuleSizeLimits (int& baseWidth, int& baseHeight, int& minWidth, int& maxWidth, int& minHeight, int& maxHeight,
                              int width, int height)
    {
        baseWidth = minWidth = width;
        baseHeight = minHeight = height;
        maxWidth = 300;
        maxHeight = 400;
    }
}

void KpaintFeedbackBar (juce::Graphics& g, int width, int height)
{
    g.setColour (juce::Colour (0xFF808080));
    g.drawLine ((float) width * 0.5f, 20.0f, (float) width * 0.5f, (float) (height - 3), 10.0f);
}

// --- DSP module view ---

KGUIDSPModuleComponent::KGUIDSPModuleComponent (KComponent* model) : KGUIModuleConnectivityComponent (model)
{
    setModuleSizeLimits (baseMinimumWidth, baseMinimumHeight, minimumWidth, maximumWidth, minimumHeight, maximumHeight, 100, 50);
}

KGUIDSPModuleComponent::~KGUIDSPModuleComponent()
{
    // The new-preset dialog runs asynchronously, so the view can be deleted while still registered
    // for its result.
    KUtility::KunregisterModalDialog (this);
}

// Looks the limit up by bandCount - 1: 1 gives 128, 3 gives 384, and 10 to 12 share 4096. The
// range test guards the array index, and kreloadFIRCoefficients takes the 0 for other counts as a
// refusal.
int KGUIDSPModuleComponent::KgetMaxFIRCoefficients (int bandCount) noexcept
{
    static constexpr int table[] = { 128, 256, 384, 512, 640, 768, 1024, 2048, 3072, 4096, 4096, 4096 };
    return bandCount >= 1 && bandCount <= 12 ? table[bandCount - 1] : 0;
}

// Null both without a model and with a model of another type, so callers test the result before
// using it.
KDSPModuleComponent* KGUIDSPModuleComponent::kgetDSPModel() const
{
    return dynamic_cast<KDSPModuleComponent*> (dataModel);
}

bool KGUIDSPModuleComponent::kisSingleSelection() const
{
    auto* display = dynamic_cast<KSelectableDisplay*> (getParentComponent());
    return display != nullptr && display->KgetSelectedComponents().size() == 1;
}

KProjectPresetContainer* KGUIDSPModuleComponent::kgetPresetContainer() const
{
    return kgetProjectPresetContainer();
}

void KGUIDSPModuleComponent::KobjectInitialize()
{
    // Reset on each initialisation, so a subclass that picks its own fill has to set the flag
    // after calling this method.
    ownBackground = false;
    KGUIModuleConnectivityComponent::KobjectInitialize();
    ksetLabelColour (juce::Colour (0xFFFFFFFF));
    borderColour = juce::Colour (0xFF000000);
    KsetBackgroundColour (gColourModuleFill, false, gradientColour);
}

void KGUIDSPModuleComponent::KobtainDataFromModel()
{
    KGUIModuleConnectivityComponent::KobtainDataFromModel();
    // A model that is not a DSP module leaves dspType as it was. The value decides the number of
    // preset slots and whether the third-party item appears in the menu.
    if (auto* module = kgetDSPModel())
        dspType = module->KgetDSPType();
}

void KGUIDSPModuleComponent::paint (juce::Graphics& g)
{
    // The fill is chosen anew at each paint, so a change of the module's valid flag shows at the
    // next repaint. It has to be set before the base paint is called.
    if (! ownBackground)
        if (auto* module = kgetDSPModel())
            backgroundColour = module->KisValid() ? gColourModuleFill : gColourModuleFillInvalid;

    // Calls KGUIConnectivityComponent directly, so a paint in the immediate base
    // KGUIModuleConnectivityComponent would not run here.
    KGUIConnectivityComponent::paint (g);

    if (displayMode == 0 && thirdPartyControlMark)
    {
        // A white ring around a red disc, both centred on (6, 6). They come after the base paint
        // to lie on top of the box.
        g.setColour (juce::Colour (0xFFFFFFFF));
        g.drawEllipse (2.0f, 2.0f, 8.0f, 8.0f, 1.0f);
        g.setColour (juce::Colour (0xFFFF0000));
        g.fillEllipse (3.0f, 3.0f, 6.0f, 6.0f);
    }
}

// Lists the named slots of the project and ticks those the module holds values for. The ID carries
// the zero-based slot while the label counts from one: slot 4 gets ID 204 and reads "(5) - " plus
// its name. Without a preset container, or for a module without preset support, the menu gets no
// preset entries.
void KGUIDSPModuleComponent::kaddPresetItems (juce::PopupMenu& menu, KDSPModuleComponent& module)
{
    auto* presets = kgetPresetContainer();
    if (presets == nullptr || ! module.KsupportsPresets())
        return;

    const auto names = presets->KgetPresetNameTable();
    juce::PopupMenu submenu;
    bool anyFree = false;
    for (int i = 0; i < kgetPresetSlotCount(); ++i)
    {
        if (names[i].isEmpty())
        {
            anyFree = true;
            continue;
        }
        submenu.addItem (kPopupFirstPreset + i, "(" + juce::String (i + 1) + ") - " + names[i], true,
                         module.KhasPreset ((juce::uint16) i));
    }
    // A new preset needs an unnamed slot, so the entry is left out when all slots of this DSP type
    // are taken.
    if (anyFree)
    {
        submenu.addSeparator();
        submenu.addItem (kPopupNewPreset, KUtility::KgetLocalizedText (299));
    }
    menu.addSubMenu (KUtility::KgetLocalizedText (241), submenu, true);

    const auto current = presets->KgetLastOfflinePreset();
    // The marker for no current preset lies outside the slot range, so it is ruled out before
    // KhasPreset is asked. The item then stays visible but disabled.
    menu.addItem (kPopupRemoveFromPreset, KUtility::KgetLocalizedText (242),
                  current != kNoCurrentPreset && module.KhasPreset (current));
}

// Builds the menu from the model's state at the moment of opening. The result is true even when
// nothing is added, as in display mode 1 or without a DSP module.
bool KGUIDSPModuleComponent::KfillPopupMenu (juce::PopupMenu& menu)
{
    auto* module = kgetDSPModel();
    if (displayMode == 1 || module == nullptr)
        return true;

    menu.addSeparator();
    kaddPresetItems (menu, *module);

    if (dspType == 0)
    {
        menu.addSeparator();
        const auto* list = module->KgetThirdPartyControlList();
        // A missing list counts as zero entries, which shows the item disabled and without a
        // count.
        const int entries = list != nullptr ? list->KgetNumberOfConfig() : 0;
        if (entries >= 1)
            menu.addItem (kPopupRemoveThirdParty, KUtility::KgetLocalizedText (505) + " - (" + juce::String (entries) + " "
                                                      + KUtility::KgetLocalizedText (506) + ")");
        else
            menu.addItem (kPopupRemoveThirdParty, KUtility::KgetLocalizedText (505), false);
    }

    // The parameter actions below work on this view's model alone, so they are disabled unless
    // exactly one view is selected.
    const bool single = kisSingleSelection();
    menu.addSeparator();
    menu.addItem (kPopupCopyParameters, KUtility::KgetLocalizedText (243), single);
    menu.addItem (kPopupPasteParameters, KUtility::KgetLocalizedText (244), single && module->KisParamCopyBufferCompatible());
    menu.addItem (kPopupResetParameters, KUtility::KgetLocalizedText (245), single);

    if (module->KsupportsExportConfig())
    {
        menu.addSeparator();
        menu.addItem (kPopupExportParameters, KUtility::KgetLocalizedText (737), single);
        menu.addItem (kPopupImportParameters, KUtility::KgetLocalizedText (738), single);
    }

    if (editable)
    {
        menu.addSeparator();
        // KisCopyable and KisDeletable are virtual: a subclass disables an item by overriding
        // them, without rebuilding the menu.
        menu.addItem (kPopupCopy, KUtility::KgetLocalizedText (87), KisCopyable());
        menu.addItem (kPopupDelete, KUtility::KgetLocalizedText (89), KisDeletable());
        menu.addSeparator();
        KaddSharedPopupItem (menu, kPopupMoveToTop);
        KaddSharedPopupItem (menu, kPopupMoveToBack);
    }
    return true;
}

// Decodes the IDs given out by KfillPopupMenu. The preset range is tested first, so ID 269 becomes
// preset 69, while kPopupNewPreset, 401, lies beyond the range and reaches the switch. Storing
// goes out as a listener request instead of a direct KcopyValueToPreset call, because it concerns
// the whole selection and not just this view.
void KGUIDSPModuleComponent::KperformPopupAction (int actionID)
{
    if (actionID >= kPopupFirstPreset && actionID <= kPopupLastPreset)
    {
        const int preset = actionID - kPopupFirstPreset;
        kcallListeners ([preset] (KGUIComponentListener& l) { l.KguiCopyValueToPresetRequestHandler (preset); });
        return;
    }

    switch (actionID)
    {
        case kPopupNewPreset: kopenNewPresetDialog(); return;
        case kPopupRemoveFromPreset:
            if (kgetDSPModel() != nullptr)
                krequestRemoveCurrentPreset();
            return;
        case kPopupRemoveThirdParty:
            if (auto* module = kgetDSPModel())
                module->KremoveThirdPartyControl (KDSP3rdPartyControlList::kAllConfigs);
            return;
        case kPopupCopyParameters: kcopyParameters(); return;
        case kPopupPasteParameters: kpasteParameters(); return;
        case kPopupResetParameters:
            if (auto* module = kgetDSPModel())
                module->KimportDefaultCurrentValues();
            return;
        case kPopupExportParameters: kexportParameters(); return;
        case kPopupImportParameters: kimportParameters(); return;
        default: break;
    }

    // The base class sees an ID only after the shared edit actions have declined it.
    if (! KperformSharedPopupAction (actionID))
        KGUIModuleConnectivityComponent::KperformPopupAction (actionID);
}

void KGUIDSPModuleComponent::kopenNewPresetDialog()
{
    auto* presets = kgetPresetContainer();
    if (kgetDSPModel() == nullptr || presets == nullptr)
        return;

    // Registering precedes the launch so that the view is already listening when the result comes.
    // The dialog is a shared instance and is given its container and slot count before it is
    // shown; the outcome arrives later in KmodalDialogResultCallback.
    KUtility::KregisterModalDialog (this);
    auto* dialog = KConsoleNewPresetDialog::KgetInstance();
    dialog->KactivateDialog (presets, kgetPresetSlotCount(), KUtility::KgetLocalizedText (309));
    KUtility::KlaunchAsyncDialog (dialog, KUtility::KgetLocalizedText (307), true, true, kNewPresetCallbackID);
}

void KGUIDSPModuleComponent::KmodalDialogResultCallback (int callbackID, int result)
{
    // Done before any test, so the view leaves the list whatever the callback ID or result. A
    // result outside the slot range, such as -1, then ends here without a request.
    KUtility::KunregisterModalDialog (this);
    if (callbackID == kNewPresetCallbackID && result >= 0 && result < kNumPresetSlots)
        kcallListeners ([result] (KGUIComponentListener& l) { l.KguiCopyValueToPresetRequestHandler (result); });
}

void KGUIDSPModuleComponent::kcopyParameters()
{
    auto* module = kgetDSPModel();
    // The tests run left to right: the module must exist before its definition is read, and
    // copying is tried only with a KDSPModuleDefinition. Failure at any of the three shows the
    // same warning.
    if (module == nullptr || dynamic_cast<KDSPModuleDefinition*> (module->KgetDefinition()) == nullptr
        || ! module->KcopyParametersToCopyBuffer())
        KUtility::KshowWarningOkCancelBox (KUtility::KgetLocalizedMessageText (161));
}

void KGUIDSPModuleComponent::kpasteParameters()
{
    auto* module = kgetDSPModel();
    // Compatibility is checked again although the menu already did, so the paste does not depend
    // on the menu's earlier answer.
    if (module == nullptr || ! module->KisParamCopyBufferCompatible() || ! module->KpasteParamCopyBuffer())
        KUtility::KshowWarningOkCancelBox (KUtility::KgetLocalizedMessageText (162));
}

void KGUIDSPModuleComponent::kexportParameters()
{
    auto* module = kgetDSPModel();
    if (module == nullptr)
        return;

    const auto file = KUtility::KbrowseForFileToSave (KUtility::KgetLocalizedMessageText (288), "*.dspxml");
    // An empty file means the user cancelled, which ends the export without a message.
    if (file == juce::File())
        return;

    // The model writes beside the target and replaces it only once the write succeeded, so
    // a failed export keeps the file that was there.
    juce::String error;
    // Created ahead of the export so that it spans the attempt; it is consulted only when the
    // export fails, to build the message from the error text.
    const KSaveFailureRecord record;
    if (! module->KexportCurrentValueToFile (file, error))
        KUtility::KshowWarningOkCancelBox (record.KexplainFailure (error));
    else
        KUtility::KshowInformationBox (KUtility::KgetLocalizedMessageText (289) + file.getFileName());
}

void KGUIDSPModuleComponent::kimportParameters()
{
    auto* module = kgetDSPModel();
    if (module == nullptr)
        return;

    const auto file = KUtility::KbrowseForFileToOpen (KUtility::KgetLocalizedMessageText (288), "*.dspxml");
    if (file == juce::File())
        return;

    // The listener call below can delete this view or give it another model. The weak reference
    // notices the first, and the comparison with the earlier module pointer the second.
    const juce::WeakReference<KGUIComponent> self (this);
    kcallListeners ([this] (KGUIComponentListener& l) { l.KguiComponentActionRequestHandler (this); });
    // The order matters: self is tested first because calling kgetDSPModel on a deleted view would
    // be invalid. If the view or its model has changed, the import is dropped silently.
    if (self == nullptr || kgetDSPModel() != module)
        return;

    juce::String error;
    if (! module->KimportCurrentValueFromXML (file, error))
        KUtility::KshowWarningOkCancelBox (error);
    else
        KUtility::KshowInformationBox (KUtility::KgetLocalizedMessageText (290));
}

// Stores the module's current values under the given preset number. False means that there is no
// DSP module or that the module refused; in both cases the project is not marked as modified.
bool KGUIDSPModuleComponent::KcopyValueToPreset (juce::uint16 presetNumber)
{
    auto* module = kgetDSPModel();
    if (module == nullptr)
    {
        KUtility::KwriteLog (K_LOG_DEBUG, "KGUIDSPModuleComponent->KcopyValueToPreset: Invalid data model");
        return false;
    }
    if (! module->KsetCurrentValueToPreset (presetNumber))
        return false;
    // The preset lives in the module, which is saved with the project: without the mark a
    // stored preset would be lost when the project is closed.
    if (module->KsupportsPresets() && presetNumber < kNumPresetSlots)
        module->KsetModifiedAndNotifyParent (true);
    return true;
}

bool KGUIDSPModuleComponent::KremovePreset (juce::uint16 presetNumber)
{
    auto* module = kgetDSPModel();
    if (module == nullptr)
    {
        KUtility::KwriteLog (K_LOG_DEBUG, "KGUIDSPModuleComponent->KremovePreset: Invalid data model");
        return false;
    }
    // A preset the module does not hold, or a number of 200 and above, still counts as success but
    // neither deletes anything nor marks the project as modified.
    if (presetNumber < kNumPresetSlots && module->KhasPreset (presetNumber))
    {
        module->KdeletePreset (presetNumber);
        module->KsetModifiedAndNotifyParent (true);
    }
    return true;
}

// Listeners answer through the open reference. It starts as false, so without an answer nothing
// happens. If the editor is open, the view sends the same request as a double click, which asks
// for the editor again with the new size.
void KGUIDSPModuleComponent::kreopenParameterEditor()
{
    bool open = false;
    kcallListeners ([this, &open] (KGUIComponentListener& l) { l.KguiComponentStateQueryHandler (this, open); });
    if (open)
        kcallListeners ([this] (KGUIComponentListener& l) { l.KguiComponentDoubleClickRequestHandler (this); });
}

// The model gets the first say. A change it accepts to the inputs, outputs or bands also refreshes
// an open parameter editor. Only when the model declines, or is absent, does the view handle
// kPropertyLoadCoefficients itself; any other number returns false.
bool KGUIDSPModuleComponent::KsetPropertyData (int propertyNumber, const juce::var& value)
{
    if (dataModel != nullptr && dataModel->KsetPropertyData (propertyNumber, value))
    {
        if (propertyNumber == kPropertyNumInputs || propertyNumber == kPropertyNumOutputs || propertyNumber == kPropertyNumBands)
            kreopenParameterEditor();
        return true;
    }
    if (propertyNumber != kPropertyLoadCoefficients)
        return false;

    // True is returned whatever comes of the load, so a cancelled or failed one also counts as
    // handled. The user learns of a failure from the message boxes inside.
    kreloadFIRCoefficients();
    return true;
}

// Replaces a FIR module's coefficients from a file in steps that can each stop it: limit,
// confirmation, file choice, import, store. The module is written only in the last step, so an
// earlier stop leaves its coefficients as they were.
void KGUIDSPModuleComponent::kreloadFIRCoefficients()
{
    auto* module = kgetDSPModel();
    if (module == nullptr)
        return;

    // A band count without a known maximum is refused before anything is asked or written.
    const int maximum = KgetMaxFIRCoefficients (module->KgetBandCount());
    if (maximum == 0)
    {
        KUtility::KshowWarningOkCancelBox (KUtility::KgetLocalizedMessageText (407));
        return;
    }

    // The prompt names the limit for the module's band count, 384 for three bands for example,
    // before a file is chosen.
    if (! KUtility::KshowOkCancelBox (KUtility::KgetLocalizedMessageText (405) + juce::String (maximum)
                                      + KUtility::KgetLocalizedMessageText (406)))
        return;

    const auto file = KUtility::KbrowseForFileToOpen (KUtility::KgetLocalizedText (847), "*");
    if (file == juce::File())
        return;

    juce::MemoryBlock coefficients;
    juce::String error;
    // The same limit goes to the importer, which reports a failure through error and leaves
    // nothing to store.
    if (! KUtility::KimportFIRCoefficientFile (file, coefficients, maximum, error))
    {
        KUtility::KshowWarningOkCancelBox (error);
        return;
    }

    // A coefficient takes 4 bytes in the block, so 1536 bytes are reported as 384.
    const auto taps = (int) (coefficients.getSize() / 4);
    // The value list must exist before the block is stored under kCoefficientKey. A missing list
    // and a refused store give the same message as an unknown band count.
    if (module->KgetCurrentValueList() == nullptr || ! module->KsetCurrentValue (kCoefficientKey, juce::var (coefficients)))
    {
        KUtility::KshowWarningOkCancelBox (KUtility::KgetLocalizedMessageText (407));
        return;
    }
    KUtility::KshowInformationBox (KUtility::KgetLocalizedMessageText (408) + juce::String (taps));
}

// --- DSP IO module view ---

void KGUIDSPIOModuleComponent::KobtainDataFromModel()
{
    if (auto* module = dynamic_cast<KDSPIOModuleComponent*> (dataModel))
    {
        activeInputs = module->KgetNumOfActivePhysicalInputs();
        activeOutputs = module->KgetNumOfActivePhysicalOutputs();
        // The active points are set before the base reads its own data from the model. The two
        // counts are also kept for the caption in paint.
        KsetActivePoints (activeInputs, activeOutputs);
    }
    KGUIDSPModuleComponent::KobtainDataFromModel();
}

void KGUIDSPIOModuleComponent::paint (juce::Graphics& g)
{
    KGUIDSPModuleComponent::paint (g);
    // The caption is left out while the view is dragged and for DSP types other than 0. The type
    // comes from the base class's KobtainDataFromModel.
    if (dragging || dspType != 0)
        return;

    g.setFont (juce::Font (gFontHeight11));
    // One active direction is enough for the green caption: 0 inputs and 2 outputs give text 441,
    // and only 0 and 0 give text 240.
    const bool none = activeInputs <= 0 && activeOutputs <= 0;
    g.setColour (none ? gColourDSPIOModuleMark : juce::Colour (0xFF00FF00));
    g.drawText (KUtility::KgetLocalizedText (none ? 240 : 441), 3, 20, getWidth() - 6, 15, juce::Justification::centred, true);
}

void KGUIDSPFeedbackModuleComponent::paint (juce::Graphics& g)
{
    KGUIDSPModuleComponent::paint (g);
    KpaintFeedbackBar (g, getWidth(), getHeight());
}

// --- control-logic module views ---

KGUICTLModuleComponent::KGUICTLModuleComponent (KComponent* model) : KGUIModuleConnectivityComponent (model)
{
    setModuleSizeLimits (baseMinimumWidth, baseMinimumHeight, minimumWidth, maximumWidth, minimumHeight, maximumHeight, 100, 50);
}

void KGUICTLModuleComponent::KobjectInitialize()
{
    KGUIModuleConnectivityComponent::KobjectInitialize();
    ksetLabelColour (juce::Colour (0xFFFFFFFF));
    borderColour = juce::Colour (0xFF000000);
    // A starting fill only; paint picks the colour again from the kind of the model.
    KsetBackgroundColour (gColourCTLModuleFill, false, gradientColour);
}

// Unlike the DSP view, this one handles no property itself: without a model, or when the model
// declines, the result is false.
bool KGUICTLModuleComponent::KsetPropertyData (int propertyNumber, const juce::var& value)
{
    if (dataModel == nullptr || ! dataModel->KsetPropertyData (propertyNumber, value))
        return false;

    if (propertyNumber == KGUIDSPModuleComponent::kPropertyNumInputs || propertyNumber == KGUIDSPModuleComponent::kPropertyNumOutputs
        || propertyNumber == KGUIDSPModuleComponent::kPropertyNumBands)
    {
        // The same query and request as kreopenParameterEditor, which is private to the DSP view
        // and so cannot be called here.
        bool open = false;
        kcallListeners ([this, &open] (KGUIComponentListener& l) { l.KguiComponentStateQueryHandler (this, open); });
        if (open)
            kcallListeners ([this] (KGUIComponentListener& l) { l.KguiComponentDoubleClickRequestHandler (this); });
    }
    return true;
}

// Returns true also for a view that is not editable, with the menu left as it came. The IO view
// overrides only KisCopyable, so there Copy is disabled while Delete stays available.
bool KGUICTLModuleComponent::KfillPopupMenu (juce::PopupMenu& menu)
{
    if (editable)
    {
        menu.addSeparator();
        menu.addItem (kPopupCopy, KUtility::KgetLocalizedText (87), KisCopyable());
        menu.addItem (kPopupDelete, KUtility::KgetLocalizedText (89), KisDeletable());
    }
    return true;
}

void KGUICTLModuleComponent::KperformPopupAction (int actionID)
{
    if (actionID == kPopupDelete || actionID == kPopupCopy)
        KperformSharedPopupAction (actionID);
    else
        KGUIModuleConnectivityComponent::KperformPopupAction (actionID);
}

void KGUICTLModuleComponent::paint (juce::Graphics& g)
{
    // The general KCTLModuleComponent test comes last, since placed first it would also catch
    // models of derived kinds that have a colour of their own. A model of none of these kinds
    // keeps the previous colour.
    if (dynamic_cast<KCTLIOModuleComponent*> (dataModel) != nullptr)
        backgroundColour = gColourCTLIOModuleFill;
    else if (dynamic_cast<KCTLFeedbackModuleComponent*> (dataModel) != nullptr)
        backgroundColour = gColourCTLFeedbackModuleFill;
    else if (dynamic_cast<KCTLModuleComponent*> (dataModel) != nullptr)
        backgroundColour = gColourCTLModuleFill;
    KGUIConnectivityComponent::paint (g);
}

KGUICTLIOModuleComponent::KGUICTLIOModuleComponent (KComponent* model) : KGUICTLModuleComponent (model)
{
    // Twice the height of the plain control-logic view. The description starts at y 30, so 100
    // leaves it 70 where 50 would leave 20.
    setModuleSizeLimits (baseMinimumWidth, baseMinimumHeight, minimumWidth, maximumWidth, minimumHeight, maximumHeight, 120, 100);
}

void KGUICTLIOModuleComponent::paint (juce::Graphics& g)
{
    KGUICTLModuleComponent::paint (g);
    const int w = getWidth();
    const int h = getHeight();

    // Holds the number of the localized text for the kind; 0 means no kind matched and draws no
    // kind line.
    int kindRow = 0;
    if (dynamic_cast<KCTLLogicIOModuleComponent*> (dataModel) != nullptr)
        kindRow = 331;
    else if (dynamic_cast<KCTLNumericIOModuleComponent*> (dataModel) != nullptr)
        kindRow = 133;
    else if (dynamic_cast<KCTLBinaryIOModuleComponent*> (dataModel) != nullptr)
        kindRow = 137;

    g.setColour (juce::Colour (0xFFFFFFFF));
    g.setFont (juce::Font (gFontHeight15));
    if (kindRow != 0)
        g.drawFittedText (KUtility::KgetLocalizedText (kindRow), 0, 20, w, 15, juce::Justification::centred, 1, 0.0f);

    g.setColour (juce::Colour (0xFFD3D3D3));
    g.setFont (juce::Font (gFontHeight12));
    if (auto* module = dynamic_cast<KCTLModuleComponent*> (dataModel))
    {
        const auto* identifier = module->KgetParameterID();
        // A module with no parameter bound has a null identifier and gets an empty description.
        g.drawFittedText (identifier != nullptr ? identifier->KgetDescription() : juce::String(), 0, 30, w, h - 30,
                          juce::Justification::centred, 3, 0.0f);
    }
}

void KGUICTLFeedbackModuleComponent::paint (juce::Graphics& g)
{
    // The base paint comes first, because it fills the box and would otherwise cover the bar.
    KGUICTLModuleComponent::paint (g);
    KpaintFeedbackBar (g, getWidth(), getHeight());
}

// --- AW module view ---

KGUIAWDSPModuleComponent::KGUIAWDSPModuleComponent (KComponent* model) : KGUINamedComponent (model)
{
    setModuleSizeLimits (baseMinimumWidth, baseMinimumHeight, minimumWidth, maximumWidth, minimumHeight, maximumHeight, 100, 50);
}

void KGUIAWDSPModuleComponent::KobjectInitialize()
{
    KGUINamedComponent::KobjectInitialize();
    borderColour = juce::Colour (0xFF000000);
    KsetBackgroundColour (gColourModuleFill, false, gradientColour);
}

void KGUIAWDSPModuleComponent::KobtainDataFromModel()
{
    KGUINamedComponent::KobtainDataFromModel();
    if (auto* module = dynamic_cast<KAWDSPModuleComponent*> (dataModel))
    {
        auto* definition = dynamic_cast<KAWDSPModuleDefinition*> (module->KgetDefinition());
        // Cleared when the definition is missing or of another type, so that an earlier
        // description does not linger.
        caption = definition != nullptr ? definition->KgetDescription() : juce::String();
        // At least 1, so a module reporting 0 channels is shown with one.
        channelCount = juce::jmax (module->KgetNumChannels(), 1);
    }
}

void KGUIAWDSPModuleComponent::paint (juce::Graphics& g)
{
    KGUINamedComponent::paint (g);
    g.setColour (juce::Colour (0xFFFFFFFF));
    g.setFont (juce::Font (gFontHeight12));
    // The text area starts 15 below the top and is that much shorter, and holds up to five lines
    // for the description and the channel line.
    g.drawFittedText (caption + "\nChannel: " + juce::String (channelCount), 0, 15, getWidth(), getHeight() - 15,
                      juce::Justification::centred, 5, 0.0f);
}
