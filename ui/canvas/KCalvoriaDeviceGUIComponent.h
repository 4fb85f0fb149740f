#pragma once

#include "ui/canvas/KDeviceGUIComponent.h"
#include "ui/widgets/KModalDialogResultListener.h"

class KDSPBaseDevice;
class KProjectPresetContainer;

/** The view of a device of the processor families: on top of the base, the popup offers
    copying the device's values into a project preset and removing it from the current one,
    removing its 3rd-party control entries, importing its design from a file or from a
    discovered processor, exporting it, and mapping it to a discovered device with a check of
    the option cards. The editor calls the two preset operations on every selected view.

    Dialog results reach it while it is registered as a result listener; it leaves the list
    as soon as its own result arrives. Message thread. */
class KCalvoriaDeviceGUIComponent : public KDeviceGUIComponent,
                                    public KModalDialogResultListener
{
public:
    explicit KCalvoriaDeviceGUIComponent (KComponent* model);
    ~KCalvoriaDeviceGUIComponent() override;

    bool KfillPopupMenu (juce::PopupMenu& menu) override;
    void KperformPopupAction (int actionID) override;
    void KmodalDialogResultCallback (int callbackID, int result) override;

    /** Stores the device's current values into the preset; false, logged, for a model that
        takes no part in presets. */
    virtual bool KcopyValueToPreset (int presetIndex);
    /** Removes the device from the preset; false, logged, for such a model. */
    virtual bool KremovePreset (int presetIndex);

    static constexpr int kPopupRemoveFromPreset = 50;
    static constexpr int kPopupRemoveThirdParty = 51;
    static constexpr int kPopupImportFromFile = 53;
    static constexpr int kPopupImportFromDevice = 54;
    static constexpr int kPopupExportToFile = 55;
    static constexpr int kPopupFirstPreset = 200;
    static constexpr int kPopupCreatePreset = 401;

    static constexpr int kCallbackNewPreset = 1;
    static constexpr int kCallbackDeviceSelection = 2;
    static constexpr int kCallbackImported = 3;

    static constexpr juce::uint16 kNoCurrentPreset = 1000;

    /** How many preset slots the device offers: 200 for a design type other than 0, else 70. */
    int KgetPresetLimit();

    /** The transfer file of an import from a discovered device. */
    static juce::File KgetTransferFile (juce::uint64 deviceID);

protected:
    /** The family's entries and then the base's; what the processor family's subclasses
        reach through their own overrides. */
    bool kfillFamilyPopupMenu (juce::PopupMenu& menu);
    void kperformFamilyPopupAction (int actionID);

    juce::String kgetMappingEntryText (KPhysicalDevice& device, bool offline, const KMappingOptions& options,
                                       bool& cardMatch) override;

    /** The model as a DSP device that takes part in presets; null otherwise. */
    KDSPBaseDevice* kgetPresetDevice() const;
    KProjectPresetContainer* kgetPresetContainer() const;

private:
    KMappingOptions kmappingOptions();
    void kaddPresetItems (juce::PopupMenu& menu);
    void kaddThirdPartyItem (juce::PopupMenu& menu);
    void kaddDesignItems (juce::PopupMenu& menu);
    void kcheckCardsAfterMapping (int itemID);
    void kimportFromFile();
    void kimportFromDevice();
    void kexportToFile();
    void ktransferFromDevice (int selectedIndex);

    JUCE_DECLARE_NON_COPYABLE (KCalvoriaDeviceGUIComponent)
};

/** Touch panels, site managers and mini panels: the family's behaviour unchanged. */
class KCalvoriaTouchDeviceGUIComponent : public KCalvoriaDeviceGUIComponent
{
public:
    using KCalvoriaDeviceGUIComponent::KCalvoriaDeviceGUIComponent;
};

class KCalvoriaSMDeviceGUIComponent : public KCalvoriaDeviceGUIComponent
{
public:
    using KCalvoriaDeviceGUIComponent::KCalvoriaDeviceGUIComponent;
};

class KCalvoriaMiniDeviceGUIComponent : public KCalvoriaDeviceGUIComponent
{
public:
    using KCalvoriaDeviceGUIComponent::KCalvoriaDeviceGUIComponent;
};

/** PC panels: the family's popup through its own overrides, same behaviour. */
class KCalvoriaPCDeviceGUIComponent : public KCalvoriaDeviceGUIComponent
{
public:
    using KCalvoriaDeviceGUIComponent::KCalvoriaDeviceGUIComponent;

    bool KfillPopupMenu (juce::PopupMenu& menu) override { return kfillFamilyPopupMenu (menu); }
    void KperformPopupAction (int actionID) override { kperformFamilyPopupAction (actionID); }
};

/** The family's processors: in edit mode a red dot in the top-left corner marks a device
    whose schematic holds 3rd-party control entries. */
class KCalvoriaDSPDeviceGUIComponent : public KCalvoriaDeviceGUIComponent
{
public:
    using KCalvoriaDeviceGUIComponent::KCalvoriaDeviceGUIComponent;

    void paint (juce::Graphics& g) override;

    /** Whether the paint draws the 3rd-party marker now. */
    bool KshowsThirdPartyMarker() const noexcept { return displayMode == 0 && KhasThirdPartyControlMark(); }
};

/** The base of the other family's processor view: the family's popup through its own
    overrides. */
class KPembraDeviceGUIComponent : public KCalvoriaDeviceGUIComponent
{
public:
    using KCalvoriaDeviceGUIComponent::KCalvoriaDeviceGUIComponent;

    bool KfillPopupMenu (juce::PopupMenu& menu) override { return kfillFamilyPopupMenu (menu); }
    void KperformPopupAction (int actionID) override { kperformFamilyPopupAction (actionID); }
};
