#pragma once

#include "devices/KPanelPageDevice.h"

/** A wall controller: a card-based device whose children are its wall pages
    (BRASTEL_PANEL). Element BRASTEL_DEVICE. It keeps two passwords (empty or four digits,
    never logged), a logo name and image, and the Lua drivers its pages use. Its push hands
    "BrastelDevice.xml" and the generic protocols its pages use to the wall controller as one
    panel configuration (remote command 19). Message thread. */
class KBrastelDevice : public KPanelPageDevice
{
public:
    static constexpr int kPasswordProperty = 69;
    static constexpr int kControlPasswordProperty = 70;

    static constexpr int kPageObjectID = 130023;
    static constexpr int kPageEditorObjectID = 220018;

    explicit KBrastelDevice (KPhysicalDevice* physicalDevice = nullptr);
    ~KBrastelDevice() override;

    // --- component operations ---

    /** Empties passwords and logo, the base initialisation, then the size 200 by 800. */
    void KobjectInitialize() override;

    /** The card device's clone; passwords and logo copied to a wall controller (not the
        drivers); a target of another class: a log line. */
    void KobjectClone (KBaseObject* clone, bool deep) override;

    /** The base attributes, then PASSWORD, CTRL_PASSWORD, LOGO (missing: empty), LOGO_DATA
        (the memory block's base-64 text; missing or unreadable: empty) and
        INSTALLED_DRIVERS (as written, duplicates kept). */
    bool KloadXMLAttribute (const juce::XmlElement& element) override;

    /** The BRASTEL_DEVICE element around what the card part writes; false at the first
        failed write. */
    bool KsaveXML (juce::OutputStream& stream, int a, int b, int c) override;

    /** The base attributes, then each when set: PASSWORD, CTRL_PASSWORD, LOGO, LOGO_DATA,
        INSTALLED_DRIVERS. False at the first failed write. */
    bool KsaveXMLAttribute (juce::OutputStream& stream, int b, int c) override;

    /** The base rows, then 69 and 70 (texts), locked unless both flags are set and the
        device is editable. */
    bool KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag) override;

    /** The card rows first; 69 and 70 take a text that is empty or four digits and mark the
        device modified; another text is refused with the warning box and the old value
        stays (false). Other IDs: false. */
    bool KsetPropertyData (int propertyNumber, const juce::var& value) override;

    /** The editor (220018) of the first child, which must be a wall page (layout 0). */
    bool KcreateObjectEditor (KBaseObject* parentView, int& layoutCode, juce::OwnedArray<KBaseObject>& editors) override;

    /** A wall page read from the document the definition's CHILD names, added to the
        device; null (logged) otherwise. */
    KBaseObject* KcreateDefaultChild() override;

    // --- the per-device file ---

    /** The file envelope (type 13) around the device element; false, with the failed step
        logged, when the file cannot be written whole (the target is then untouched). */
    bool KsaveBrastelDeviceXML (const juce::File& target);

    // --- logo ---

    /** The logo name; marks the device modified. */
    void KsetLogo (const juce::String& logoName);

    /** The logo image bytes (not marked modified: the caller sets the name with it). */
    void KsetLogoData (const juce::MemoryBlock& data);

    // --- compile and push ---

    /** Not mapped to a wall controller: result 1, true. Otherwise the target's name, the
        pages remapped (a failure releases a held configuration and answers false), the
        drivers rebuilt and online taken from the wall controller. */
    bool KcompileDevice (const KDeviceIDTable& deviceIDs, const KDeviceIDTable& dspDeviceIDs, const KDSPTypeTable& dspTypes,
                         const KProtocolDescriptionTable& protocols, bool& mapped, juce::String& mappedDeviceName, bool& online,
                         juce::uint32& loadMode, juce::String& message, juce::uint32& resultCode) override;

    /** The page step of the compile: every wall page remapped; false at the first that fails,
        or (with the not-mapped line) when the device is no wall controller. */
    bool KcompileWallPages (const KDeviceIDTable& deviceIDs, const KDeviceIDTable& dspDeviceIDs, const KDSPTypeTable& dspTypes,
                            const KProtocolDescriptionTable& protocols, const juce::String& deviceName, KPhysicalDevice* physicalDevice,
                            juce::uint32& resultCode, juce::String& message);

    /** Command 19 (configuration, driver text, name) to a wall controller; the device goes
        offline when accepted. */
    bool KsendPanelConfigToDevice (const juce::String& deviceName, KPhysicalDevice* physicalDevice, KCalvoriaPanelConfig* config,
                                   juce::Array<KPhysicalDevice*>& monitoredDevices, const juce::String& driverText,
                                   juce::String& message);

    // --- fields ---

    const juce::String& KgetPassword() const noexcept { return password; }
    const juce::String& KgetControlPassword() const noexcept { return controlPassword; }
    const juce::String& KgetLogo() const noexcept { return logo; }
    const juce::MemoryBlock& KgetLogoData() const noexcept { return logoData; }

protected:
    juce::Array<KControlPanelContainer*> kgetPages() const override;
    bool kisEditablePage (KBaseObject* child) const override;
    void kdescribeDeviceFile (KPanelDeviceLoad::KPanelPushRequest& request) override;

    /** A wall controller pushed without a mapping holds no configuration afterwards. */
    void kpushedUnmapped() override;

    bool ksendPanelConfig (KPhysicalDevice* physicalDevice, KCalvoriaPanelConfig* config, juce::Array<KPhysicalDevice*>& monitoredDevices,
                           const juce::String& driverText, juce::String& message) override;

private:
    juce::String password, controlPassword, logo;
    juce::MemoryBlock logoData;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KBrastelDevice)
};

/** The wall-panel I/O panel: a wall controller in every respect but its object ID. */
class KJovFennaDevice : public KBrastelDevice
{
public:
    explicit KJovFennaDevice (KPhysicalDevice* physicalDevice = nullptr);
    ~KJovFennaDevice() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KJovFennaDevice)
};
