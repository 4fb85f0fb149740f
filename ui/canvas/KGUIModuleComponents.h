#pragma once

#include "ui/canvas/KGUIConnectivityComponent.h"
#include "ui/widgets/KModalDialogResultListener.h"

class KDSPModuleComponent;
class KProjectPresetContainer;

/** The view of a module of a processor's DSP schematic: inputs left, outputs right, the name
    in a bar, filled by the module's valid flag, with a 3rd-party-control dot and the DSP module
    menu (module values into a project preset or a new one, removal from the current preset,
    3rd-party configuration, parameter copy, paste, reset, export and import of "*.dspxml"
    files, and the shared edit items). It also reloads FIR coefficients from a text file and
    asks the editor to reopen the parameter editor when the module's size changes. Message
    thread only. */
class KGUIDSPModuleComponent : public KGUIModuleConnectivityComponent,
                               public KModalDialogResultListener
{
public:
    explicit KGUIDSPModuleComponent (KComponent* model);
    /** Leaves the dialog-result list (the base listener does it too, before the view is gone). */
    ~KGUIDSPModuleComponent() override;

    void KobjectInitialize() override;
    bool KsetPropertyData (int propertyNumber, const juce::var& value) override;
    bool KfillPopupMenu (juce::PopupMenu& menu) override;
    void KperformPopupAction (int actionID) override;
    void KobtainDataFromModel() override;

    /** Whether the menu's Delete and Copy are enabled. */
    virtual bool KisDeletable() { return true; }
    virtual bool KisCopyable() { return true; }

    /** The display's per-module preset actions: the module's current values into preset n,
        and preset n removed from the module. False, with a debug log line, without a DSP
        module model. */
    bool KcopyValueToPreset (juce::uint16 presetNumber);
    bool KremovePreset (juce::uint16 presetNumber);

    /** The new-preset dialog ended: the view leaves the result list, and a preset it created
        (callback ID 1, result 0 to 199) receives the selected modules' values. */
    void KmodalDialogResultCallback (int callbackID, int result) override;

    int KgetDSPType() const noexcept { return dspType; }

    void paint (juce::Graphics& g) override;

    /** Popup action IDs of the DSP module menu. */
    static constexpr int kPopupFirstPreset = 200;
    static constexpr int kPopupLastPreset = 399;
    static constexpr int kPopupNewPreset = 401;
    static constexpr int kPopupRemoveFromPreset = 80;
    static constexpr int kPopupRemoveThirdParty = 81;
    static constexpr int kPopupCopyParameters = 82;
    static constexpr int kPopupPasteParameters = 83;
    static constexpr int kPopupResetParameters = 84;
    static constexpr int kPopupExportParameters = 85;
    static constexpr int kPopupImportParameters = 86;

    /** Property numbers the views handle. */
    static constexpr int kPropertyNumInputs = 10;
    static constexpr int kPropertyNumOutputs = 11;
    static constexpr int kPropertyNumBands = 12;
    static constexpr int kPropertyLoadCoefficients = 181;

    /** The new-preset dialog's callback ID. */
    static constexpr int kNewPresetCallbackID = 1;
    /** The parameter key of a FIR module's coefficient block. */
    static constexpr juce::uint32 kCoefficientKey = 0xFF0006;
    /** The greatest number of FIR coefficients for a band count of 1 to 12; 0 outside. */
    static int KgetMaxFIRCoefficients (int bandCount) noexcept;

protected:
    KDSPModuleComponent* kgetDSPModel() const;
    /** Whether the view's display holds exactly one selected view. */
    bool kisSingleSelection() const;
    /** The project's preset container, or null. */
    KProjectPresetContainer* kgetPresetContainer() const;
    int kgetPresetSlotCount() const noexcept { return dspType == 0 ? 70 : 200; }

    /** When set, paint leaves the background colour as a subclass chose it. */
    bool ownBackground = false;
    int dspType = 0;

private:
    void kaddPresetItems (juce::PopupMenu& menu, KDSPModuleComponent& module);
    void kopenNewPresetDialog();
    void kcopyParameters();
    void kpasteParameters();
    void kexportParameters();
    void kimportParameters();
    void kreloadFIRCoefficients();
    /** Asks for the parameter editor again after a size change the model accepted. */
    void kreopenParameterEditor();

    JUCE_DECLARE_NON_COPYABLE (KGUIDSPModuleComponent)
};

/** The view of an audio, control, logic or network IO module: the band of active physical
    points and its caption; not copyable nor deletable from its menu. */
class KGUIDSPIOModuleComponent : public KGUIDSPModuleComponent
{
public:
    using KGUIDSPModuleComponent::KGUIDSPModuleComponent;

    void KobtainDataFromModel() override;
    bool KisDeletable() override { return false; }
    bool KisCopyable() override { return false; }
    void paint (juce::Graphics& g) override;

private:
    int activeInputs = 0;
    int activeOutputs = 0;
};

/** The view of a DSP feedback module: a vertical grey bar down its middle. */
class KGUIDSPFeedbackModuleComponent : public KGUIDSPModuleComponent
{
public:
    using KGUIDSPModuleComponent::KGUIDSPModuleComponent;

    void paint (juce::Graphics& g) override;
};

/** The view of a control-logic module: filled by its kind, with Copy and Delete. */
class KGUICTLModuleComponent : public KGUIModuleConnectivityComponent
{
public:
    explicit KGUICTLModuleComponent (KComponent* model);

    void KobjectInitialize() override;
    bool KsetPropertyData (int propertyNumber, const juce::var& value) override;
    bool KfillPopupMenu (juce::PopupMenu& menu) override;
    void KperformPopupAction (int actionID) override;

    virtual bool KisDeletable() { return true; }
    virtual bool KisCopyable() { return true; }

    void paint (juce::Graphics& g) override;

    JUCE_DECLARE_NON_COPYABLE (KGUICTLModuleComponent)
};

/** The view of a control-logic IO module: its kind and the bound parameter's description;
    deletable but not copyable. */
class KGUICTLIOModuleComponent : public KGUICTLModuleComponent
{
public:
    explicit KGUICTLIOModuleComponent (KComponent* model);

    bool KisCopyable() override { return false; }
    void paint (juce::Graphics& g) override;
};

/** The view of a control-logic feedback module: a vertical grey bar down its middle. */
class KGUICTLFeedbackModuleComponent : public KGUICTLModuleComponent
{
public:
    using KGUICTLModuleComponent::KGUICTLModuleComponent;

    void paint (juce::Graphics& g) override;
};

/** The view of an AW DSP module: a named box without points or menu, captioned with the
    module's description and channel count. */
class KGUIAWDSPModuleComponent : public KGUINamedComponent
{
public:
    explicit KGUIAWDSPModuleComponent (KComponent* model);

    void KobjectInitialize() override;
    void KobtainDataFromModel() override;
    void paint (juce::Graphics& g) override;

    const juce::String& KgetCaption() const noexcept { return caption; }
    int KgetChannelCount() const noexcept { return channelCount; }

private:
    juce::String caption;
    int channelCount = 1;

    JUCE_DECLARE_NON_COPYABLE (KGUIAWDSPModuleComponent)
};

/** Draws the vertical bar of the feedback module views. */
void KpaintFeedbackBar (juce::Graphics& g, int width, int height);
