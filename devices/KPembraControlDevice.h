#pragma once

#include "devices/KPanelPageDevice.h"

/** The control part of a processor of the first family, a control processor or a Tapview
    touch panel: a card-based device whose children are its control pages (PEMBRA_PANEL).
    Element PEMBRA_CONTROL_DEVICE. It keeps three passwords (any text, never logged), an
    access time-out, a screen-menu switch, the Lua drivers its pages use and the DSP devices
    its pages address with the netlist hash each runs (two lists in step). A processor keeps
    one embedded and points its pages' control-logic parameters at itself. Its push hands
    "PembraControlDevice.xml" and the generic protocols its pages use to the device as one
    panel configuration (remote command 19). Message thread. */
class KPembraControlDevice : public KPanelPageDevice
{
public:
    static constexpr int kPasswordProperty = 69;
    static constexpr int kLoadPasswordProperty = 173;
    static constexpr int kAccessPasswordProperty = 174;
    static constexpr int kAccessTimeoutProperty = 175;
    static constexpr int kScreenMenuProperty = 200;

    static constexpr int kPageObjectID = 130020;
    static constexpr int kPageEditorObjectID = 220011;

    explicit KPembraControlDevice (KPhysicalDevice* physicalDevice = nullptr);
    ~KPembraControlDevice() override;

    // --- component operations ---

    /** Empties the passwords, time-out -1, screen menu on, then the base initialisation; the
        three lists stay. */
    void KobjectInitialize() override;

    /** The card device's clone; passwords, time-out and screen menu copied to a control
        device (not the lists); a target of another class: a log line. */
    void KobjectClone (KBaseObject* clone, bool deep) override;

    /** The base attributes, then the passwords (missing: empty), ACCESS_TIMEOUT (missing:
        -1), SCREEN_MENU (on exactly for "TRUE"), INSTALLED_DRIVERS, DSP_DEVICES and one
        DSP_HASH_<i> per device (missing: empty). */
    bool KloadXMLAttribute (const juce::XmlElement& element) override;

    /** The PEMBRA_CONTROL_DEVICE element around what the card part writes (attributes,
        points, pages); false at the first failed write. */
    bool KsaveXML (juce::OutputStream& stream, int a, int b, int c) override;

    /** The base attributes, then each under its condition: the passwords when set, the
        time-out when not -1, SCREEN_MENU="TRUE" when on, the driver list, the DSP device list
        and its hashes. False at the first failed write. */
    bool KsaveXMLAttribute (juce::OutputStream& stream, int b, int c) override;

    /** The base rows, then 69, 173, 174 (texts), 175 (integer) and 200 (bool), locked unless
        both flags are set and the device is editable. */
    bool KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag) override;

    /** The card rows first; 69, 173, 174, 175 and 200 taken as they are and marking the
        device modified; other IDs: false. */
    bool KsetPropertyData (int propertyNumber, const juce::var& value) override;

    /** One page editor (220011) per control page, in display order from 0 up to the first
        missing order; layout 1 (one editor per page). Always true. */
    bool KcreateObjectEditor (KBaseObject* parentView, int& layoutCode, juce::OwnedArray<KBaseObject>& editors) override;

    /** A control page named "Page 1", added to the device; null (logged) when the factory
        makes none. */
    KBaseObject* KcreateDefaultChild() override;

    // --- the per-device file ---

    /** The file envelope (type 3) around the device element; false, with the failed step
        logged, when the file cannot be written whole (the target is then untouched). */
    bool KsavePembraControlDeviceXML (const juce::File& target);

    /** Reads the device from the PEMBRA_CONTROL_DEVICE child of the root of the file (as a
        processor's design export writes it). False without that element; false, logged,
        when the file does not exist or is a folder or does not parse. */
    bool KloadPembraControlDeviceXML (const juce::String& path);

    /** The pages alone in a control-panel document (type 3), saved onto the target through
        a temporary file of its own (the target keeps what it held when a step fails, which
        is logged). */
    bool KexportUniversalControlDesign (const juce::File& target);

    /** Loads the device from the compiled-in default control-processor design. */
    bool KloadFromControlPanelConfig();
    /** The same from a control-panel document's text: false when it does not parse, has no
        PEMBRA_CONTROL_DEVICE under its root or that does not load. */
    bool KloadFromControlPanelDocument (const juce::String& documentText);

    // --- pages, DSP devices and drivers ---

    /** Every page re-targets its controls; false at the first page that fails. */
    bool KremapPages (const KDeviceIDTable& deviceIDs, const KDeviceIDTable& dspDeviceIDs, const KDSPTypeTable& dspTypes,
                      const KProtocolDescriptionTable& protocols, juce::uint32& resultCode, juce::String& message);

    /** The same for the control pages among the children of another device. */
    static bool KremapPages (const KDeviceIDTable& deviceIDs, const KDeviceIDTable& dspDeviceIDs, const KDSPTypeTable& dspTypes,
                             const KProtocolDescriptionTable& protocols, const juce::Array<KBaseObject*>& children,
                             juce::uint32& resultCode, juce::String& message);

    /** KremapPages, its result and text thrown away. */
    void KremapControlParameterDevices (const KDeviceIDTable& deviceIDs, const KDeviceIDTable& dspDeviceIDs,
                                        const KDSPTypeTable& dspTypes, const KProtocolDescriptionTable& protocols) override;

    /** The DSP devices the pages address, each with the held netlist hash of the first
        processor of the list mapped to it (empty when none, or when it holds no netlist). */
    void KupdateDSPDevices (const juce::Array<KBaseDevice*>& projectDevices);

    /** As KupdateDSPDevices without hashes: the hash list is left empty. */
    void KcollectDSPDevices();

    /** Every control-logic parameter (vendor identifier with DSP type 1) of every page's
        vendor-parameter controls takes the device permanent ID and the 64-bit device ID. */
    void KsetPageParametersDevice (juce::uint16 permID, juce::uint64 physicalID);

    // --- compile and push ---

    /** Mapped to a control processor or touch panel: target and name; else result 1. The
        pages are remapped in every case (false when that fails, nothing else changed); then
        the drivers are rebuilt and online reports the mapped device's mark. */
    bool KcompileDevice (const KDeviceIDTable& deviceIDs, const KDeviceIDTable& dspDeviceIDs, const KDSPTypeTable& dspTypes,
                         const KProtocolDescriptionTable& protocols, bool& mapped, juce::String& mappedDeviceName, bool& online,
                         juce::uint32& loadMode, juce::String& message, juce::uint32& resultCode) override;

    /** Command 19 to a control processor (configuration, name) or a touch panel
        (configuration, driver text, name); the device goes offline when accepted. */
    static bool KsendPanelConfigToDevice (const juce::String& deviceName, KPhysicalDevice* physicalDevice, KCalvoriaPanelConfig* config,
                                   juce::Array<KPhysicalDevice*>& monitoredDevices, const juce::String& driverText,
                                   juce::String& message);

    // --- fields ---

    const juce::String& KgetPassword() const noexcept { return password; }
    const juce::String& KgetLoadPassword() const noexcept { return loadPassword; }
    const juce::String& KgetAccessPassword() const noexcept { return accessPassword; }
    juce::int32 KgetAccessTimeout() const noexcept { return accessTimeout; }
    bool KisScreenMenu() const noexcept { return screenMenu; }
    const juce::Array<juce::uint64>& KgetDSPDevices() const noexcept { return dspDevices; }
    const juce::StringArray& KgetDSPHashes() const noexcept { return dspHashes; }

protected:
    juce::Array<KControlPanelContainer*> kgetPages() const override;
    bool kisEditablePage (KBaseObject* child) const override;
    void kdescribeDeviceFile (KPanelDeviceLoad::KPanelPushRequest& request) override;
    bool ksendPanelConfig (KPhysicalDevice* physicalDevice, KCalvoriaPanelConfig* config, juce::Array<KPhysicalDevice*>& monitoredDevices,
                           const juce::String& driverText, juce::String& message) override;

private:
    juce::String password, loadPassword, accessPassword;
    juce::int32 accessTimeout = -1;
    bool screenMenu = true;
    juce::Array<juce::uint64> dspDevices;
    juce::StringArray dspHashes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KPembraControlDevice)
};
