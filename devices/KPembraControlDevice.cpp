/*
 * Holds a control processor or touch panel as a project device whose children are control pages,
 * stores its settings as XML and hands the finished configuration to the mapped physical device.
 * Loading, saving, cloning and property listing let the base do its share first and then add the
 * panel's own values. Compiling re-targets the device addresses on the pages before the driver
 * list is refreshed. The DSP device IDs and their hashes are two lists matched by index:
 * KupdateDSPDevices fills both from the pages and the project's DSP devices, and the attribute
 * save and load keep them paired. Sending picks the proxy command from the class of the physical
 * device.
 */
#include "devices/KPembraControlDevice.h"

#include "devices/KDeviceReportLines.h"
#include "devices/KDeviceTables.h"
#include "devices/KDeviceXmlNames.h"
#include "devices/KPanelDeviceLoad.h"
#include "devices/KPembraDSPDevice.h"
#include "discovery/KPanelPhysicalDevices.h"
#include "foundation/KLogger.h"
#include "foundation/KOutsideXml.h"
#include "foundation/KResources.h"
#include "foundation/KSafeFileSave.h"
#include "foundation/KTextConversions.h"
#include "foundation/KXmlEnvelope.h"
#include "foundation/KXmlNames.h"
#include "model/KObjectFactory.h"
#include "model/KObjectPropertyList.h"
#include "pages/KControlBaseComponent.h"
#include "project/KControlPanelContainer.h"
#include "project/KPembraControlPanelContainer.h"
#include "proxies/KPanelDeviceProxies.h"

namespace
{
    constexpr const char* controlDeviceFileName = "PembraControlDevice.xml";
    // Handed to the envelope writer by both saves, whatever name the target file has.
    constexpr const char* controlDeviceExportFileName = "PanelDevice.xml";
    constexpr const char* controlDeviceResourceName = "ControlPanelConfig_xml";
    // The index in dspDevices is appended, so the first device's hash is stored as DSP_HASH_0 and
    // the second's as DSP_HASH_1.
    constexpr const char* controlDeviceHashPrefix = "DSP_HASH_";
    constexpr juce::uint32 controlDeviceResultNotMapped = 1;

    /** The mapped device when it is a control processor or a touch panel. */
    KPhysicalDevice* controlDeviceTarget (KPhysicalDevice* device)
    {
        // A null device fails both casts and comes back as null, so callers may pass an unmapped
        // device straight in. A discovered device of another class is treated the same way.
        return dynamic_cast<KPembraControlPhysicalDevice*> (device) != nullptr || dynamic_cast<KTapviewPhysicalDevice*> (device) != nullptr
                   ? device
                   : nullptr;
    }

    // Searches the direct children of the root only. The result points into the document, which
    // must outlive its use; a null root, as after a failed parse, gives null.
    const juce::XmlElement* controlDeviceElementOf (const juce::XmlElement* root)
    {
        return root != nullptr ? root->getChildByName (KDeviceXml::PEMBRA_CONTROL_DEVICE) : nullptr;
    }
}

KPembraControlDevice::KPembraControlDevice (KPhysicalDevice* physicalDevice)
    : KPanelPageDevice (physicalDevice, "KPembraControlDevice", kPageEditorObjectID)
{
    KsetAcceptedChildTags (KDeviceTables::KgetChildTags (KDeviceChildTable::pembraControl));
}

KPembraControlDevice::~KPembraControlDevice() = default;

juce::Array<KControlPanelContainer*> KPembraControlDevice::kgetPages() const
{
    return KPanelDeviceLoad::KgetPages<KControlPanelContainer> (*this);
}

// Tests for the class that KcreateDefaultChild makes and KcreateObjectEditor opens editors for.
// kgetPages gathers by KControlPanelContainer instead, so the two answers are not interchangeable.
bool KPembraControlDevice::kisEditablePage (KBaseObject* child) const
{
    return dynamic_cast<KPembraControlPanelContainer*> (child) != nullptr;
}

//==============================================================================
void KPembraControlDevice::KobjectInitialize()
{
    password = {};
    loadPassword = {};
    accessPassword = {};
    // -1 means that no timeout is set: the save leaves the attribute out and the load gives -1
    // back when it is missing.
    accessTimeout = -1;
    // A new device starts with the menu on, whereas a loaded element without the attribute turns
    // it off. That is why the save has to write TRUE explicitly.
    screenMenu = true;
    KPembraBaseDevice::KobjectInitialize();
}

void KPembraControlDevice::KobjectClone (KBaseObject* clone, bool deep)
{
    KPembraBaseDevice::KobjectClone (clone, deep);

    // The base part has been cloned by now, so a clone of another class keeps that part and only
    // misses the panel settings.
    auto* target = dynamic_cast<KPembraControlDevice*> (clone);
    if (target == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KPembraControlDevice::KobjectClone: Invalid object type!");
        return;
    }

    // Only the settings a user edits are copied here. The driver list, the DSP IDs and the hashes
    // are not; KcompileDevice and KupdateDSPDevices bring those up to date.
    target->password = password;
    target->loadPassword = loadPassword;
    target->accessPassword = accessPassword;
    target->accessTimeout = accessTimeout;
    target->screenMenu = screenMenu;
}

//==============================================================================
bool KPembraControlDevice::KloadXMLAttribute (const juce::XmlElement& element)
{
    // When the base fails, the panel's own members keep their previous values.
    if (! KPembraBaseDevice::KloadXMLAttribute (element))
        return false;

    password = element.getStringAttribute (KDeviceXml::PASSWORD);
    loadPassword = element.getStringAttribute (KDeviceXml::LOAD_PASSWORD);
    accessPassword = element.getStringAttribute (KDeviceXml::ACCESS_PASSWORD);
    accessTimeout = KUtility::KreadIntAttribute<juce::int32> (element, KDeviceXml::ACCESS_TIMEOUT, -1);
    // Only the exact text TRUE switches the menu on; a missing attribute or any other spelling
    // gives false.
    screenMenu = element.getStringAttribute (KDeviceXml::SCREEN_MENU) == "TRUE";
    installedDrivers = KPanelDeviceLoad::KparseIntList (element.getStringAttribute (KDeviceXml::INSTALLED_DRIVERS));

    // The IDs must be read before the hashes, because their number decides how many hash
    // attributes are looked up.
    dspDevices = KPanelDeviceLoad::KparseDeviceIDList (element.getStringAttribute (KDeviceXml::DSP_DEVICES));
    // The old hashes go first, since a device may be loaded more than once and the loop below only
    // appends. A missing hash attribute adds an empty text, so both lists end up equally long: two
    // IDs with only DSP_HASH_1 stored give an empty hash followed by the stored one.
    dspHashes.clear();
    for (int i = 0; i < dspDevices.size(); ++i)
        dspHashes.add (element.getStringAttribute (juce::String (controlDeviceHashPrefix) + juce::String (i)));

    return true;
}

bool KPembraControlDevice::KsaveXML (juce::OutputStream& stream, int a, int b, int c)
{
    // No child writer is passed, so nothing is added after what the card part writes. The tag is
    // the one the loaders below search for.
    return KsaveCardDeviceElement (stream, KDeviceXml::PEMBRA_CONTROL_DEVICE, a, b, c);
}

bool KPembraControlDevice::KsaveXMLAttribute (juce::OutputStream& stream, int b, int c)
{
    using KPanelDeviceLoad::KwriteAttribute;

    if (! KPembraBaseDevice::KsaveXMLAttribute (stream, b, c))
        return false;

    // Each pair writes its attribute only when the value differs from what the load assumes for a
    // missing one, and the first failed write ends the chain with false. A timeout of 0 is written
    // as "0", for example, while -1 writes nothing and is read back as -1.
    if ((password.isNotEmpty() && ! KwriteAttribute (stream, KDeviceXml::PASSWORD, password))
        || (loadPassword.isNotEmpty() && ! KwriteAttribute (stream, KDeviceXml::LOAD_PASSWORD, loadPassword))
        || (accessPassword.isNotEmpty() && ! KwriteAttribute (stream, KDeviceXml::ACCESS_PASSWORD, accessPassword))
        || (accessTimeout != -1 && ! KwriteAttribute (stream, KDeviceXml::ACCESS_TIMEOUT, juce::String (accessTimeout)))
        || (screenMenu && ! KwriteAttribute (stream, KDeviceXml::SCREEN_MENU, "TRUE"))
        || (! installedDrivers.isEmpty()
            && ! KwriteAttribute (stream, KDeviceXml::INSTALLED_DRIVERS, KPanelDeviceLoad::KjoinIntList (installedDrivers)))
        || (! dspDevices.isEmpty()
            && ! KwriteAttribute (stream, KDeviceXml::DSP_DEVICES, KPanelDeviceLoad::KjoinDeviceIDList (dspDevices))))
        return false;

    // A hash is hexadecimal text; escaping keeps a damaged one read from a file from breaking the element.
    for (int i = 0; i < dspHashes.size(); ++i)
        if (! KwriteAttribute (stream, (juce::String (controlDeviceHashPrefix) + juce::String (i)).toRawUTF8(), dspHashes[i]))
            return false;

    return true;
}

//==============================================================================
bool KPembraControlDevice::KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag)
{
    if (! KPembraBaseDevice::KgetPropertyData (list, editFlag, editableFlag))
        return false;

    // All three conditions must hold before a value may be changed; otherwise the same properties
    // are listed as locked.
    const bool locked = ! (editFlag && editableFlag && KisEditable());
    list.KsetProperty (kPasswordProperty, locked, password);
    list.KsetProperty (kLoadPasswordProperty, locked, loadPassword);
    list.KsetProperty (kAccessPasswordProperty, locked, accessPassword);
    list.KsetProperty (kAccessTimeoutProperty, locked, accessTimeout);
    list.KsetProperty (kScreenMenuProperty, locked, screenMenu);
    return true;
}

bool KPembraControlDevice::KsetPropertyData (int propertyNumber, const juce::var& value)
{
    // The card part gets the number first, and one it accepts never reaches the switch. The
    // panel's property numbers must therefore stay clear of the card part's.
    if (KCardConnectivityComponent::KsetPropertyData (propertyNumber, value))
        return true;

    switch (propertyNumber)
    {
        case kPasswordProperty:        password = value.toString(); break;
        case kLoadPasswordProperty:    loadPassword = value.toString(); break;
        case kAccessPasswordProperty:  accessPassword = value.toString(); break;
        case kAccessTimeoutProperty:   accessTimeout = (juce::int32) value; break;
        case kScreenMenuProperty:      screenMenu = (bool) value; break;
        // An unknown number returns here, before the device is marked modified.
        default:                       return false;
    }

    // Reached for every property handled above, even when the new value equals the old one.
    KsetModifiedAndNotifyParent (true);
    return true;
}

//==============================================================================
bool KPembraControlDevice::KcreateObjectEditor (KBaseObject* parentView, int& layoutCode, juce::OwnedArray<KBaseObject>& editors)
{
    layoutCode = 1;
    // Walks the display orders upwards from 0 and stops at the first one that no child has, so the
    // orders must run without a gap. With children at 0, 1 and 3 the search ends at 2, and the
    // child at 3 gets no editor. If two children share an order, the first one found is used.
    for (int order = 0;; ++order)
    {
        KBaseObject* page = nullptr;
        for (int i = 0; i < KgetNumChildren() && page == nullptr; ++i)
            if (KgetChild (i)->KgetDisplayOrder() == order)
                page = KgetChild (i);

        if (page == nullptr)
            return true;

        // A child of another class gets no editor but still fills its place in the order, so the
        // walk goes on past it. An editor that cannot be created is left out without ending the
        // walk.
        if (dynamic_cast<KPembraControlPanelContainer*> (page) != nullptr)
            if (auto* editor = KcreateObject (kPageEditorObjectID, parentView, page))
                editors.add (editor);
    }
}

KBaseObject* KPembraControlDevice::KcreateDefaultChild()
{
    auto page = KObjectFactory::KcreateObjectAs<KPembraControlPanelContainer> (kPageObjectID, this, nullptr);
    if (page == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KPembraControlDevice::KcreateDefaultChild: Error creating child touch panel");
        return nullptr;
    }

    // The name is set before the move, because the local pointer is empty once KaddChild has taken
    // the page over.
    page->KsetName ("Page 1");
    return KaddChild (std::move (page));
}

//==============================================================================
bool KPembraControlDevice::KsavePembraControlDeviceXML (const juce::File& target)
{
    // Writes the complete device element into the envelope, the form that
    // KloadPembraControlDeviceXML reads back.
    const auto result = KUtility::KsaveEnvelopedXMLFile (target, controlDeviceExportFileName, K_XML_TYPE_CONTROL_PANEL,
                                                         [this] (juce::OutputStream& stream) { return KsaveXML (stream, 0, 0, 0); });
    return KPanelDeviceLoad::KreportSave (result, "KPembraControlDevice::KsavePembraControlDeviceXML");
}

bool KPembraControlDevice::KexportUniversalControlDesign (const juce::File& target)
{
    // Straight onto the target: the safe save's temporary file is its own, so two consoles
    // exporting at once never take each other's pages, and a link there keeps its file.
    const auto written = KUtility::KsaveEnvelopedXMLFile (target, controlDeviceExportFileName, K_XML_TYPE_CONTROL_PANEL,
                                                          [this] (juce::OutputStream& stream)
                         {
                             // The children go straight into the envelope, without the device
                             // element that the loaders here look for. The first child that fails
                             // to write fails the whole export.
                             for (int i = 0; i < KgetNumChildren(); ++i)
                                 if (! KgetChild (i)->KsaveXML (stream, 0, 0, 0))
                                     return false;
                             // A device without children also ends here, giving an envelope with
                             // no pages and success.
                             return true;
                         });
    return KPanelDeviceLoad::KreportSave (written, "KPembraControlDevice::KexportUniversalControlDesign");
}

bool KPembraControlDevice::KloadFromControlPanelConfig()
{
    int size = 0;
    const char* data = KUtility::KgetNamedResource (controlDeviceResourceName, size);
    // A missing or empty resource leaves the device as it was.
    if (data == nullptr || size <= 0)
        return false;

    // The byte count is passed along, so the text does not depend on a terminating zero in the
    // resource.
    return KloadFromControlPanelDocument (juce::String::fromUTF8 (data, size));
}

bool KPembraControlDevice::KloadFromControlPanelDocument (const juce::String& documentText)
{
    // Kept in a local for the whole call, because the element found below belongs to it.
    const auto document = juce::parseXML (documentText);
    const auto* element = controlDeviceElementOf (document.get());
    // Unparsable text, a document without the device element and a failed load all give false.
    return element != nullptr && KloadXML (*element);
}

//==============================================================================
bool KPembraControlDevice::KremapPages (const KDeviceIDTable& deviceIDs, const KDeviceIDTable& dspDeviceIDs, const KDSPTypeTable& dspTypes,
                                        const KProtocolDescriptionTable& protocols, juce::uint32& resultCode, juce::String& message)
{
    return KPanelDeviceLoad::KremapPages (kgetPages(), deviceIDs, dspDeviceIDs, dspTypes, protocols, resultCode, message);
}

bool KPembraControlDevice::KremapPages (const KDeviceIDTable& deviceIDs, const KDeviceIDTable& dspDeviceIDs, const KDSPTypeTable& dspTypes,
                                        const KProtocolDescriptionTable& protocols, const juce::Array<KBaseObject*>& children,
                                        juce::uint32& resultCode, juce::String& message)
{
    // Works on the children the caller passes, not on this device's own pages; entries that are no
    // control pages are skipped.
    juce::Array<KControlPanelContainer*> pages;
    for (auto* child : children)
        if (auto* page = dynamic_cast<KControlPanelContainer*> (child))
            pages.add (page);
    return KPanelDeviceLoad::KremapPages (pages, deviceIDs, dspDeviceIDs, dspTypes, protocols, resultCode, message);
}

void KPembraControlDevice::KremapControlParameterDevices (const KDeviceIDTable& deviceIDs, const KDeviceIDTable& dspDeviceIDs,
                                                          const KDSPTypeTable& dspTypes, const KProtocolDescriptionTable& protocols)
{
    // The result and message are dropped here; callers that must report a failure use KremapPages
    // instead.
    juce::uint32 result = 0;
    juce::String message;
    KremapPages (deviceIDs, dspDeviceIDs, dspTypes, protocols, result, message);
}

void KPembraControlDevice::KcollectDSPDevices()
{
    // Both lists are cleared together so that no hash stays beside an ID it was not made for.
    // After this call alone the hashes are empty; KupdateDSPDevices adds them.
    dspDevices.clear();
    dspHashes.clear();
    for (auto* page : kgetPages())
        page->KcollectDeviceIDs (dspDevices);
}

void KPembraControlDevice::KupdateDSPDevices (const juce::Array<KBaseDevice*>& projectDevices)
{
    // The IDs are collected afresh first, so the hashes follow the pages as they are now.
    KcollectDSPDevices();
    for (const auto id : dspDevices)
    {
        juce::String hash;
        for (auto* device : projectDevices)
        {
            auto* processor = dynamic_cast<KPembraDSPDevice*> (device);
            auto* mapped = processor != nullptr ? processor->KgetMappedPhysicalDevice() : nullptr;
            // The ID record is checked before the ID is compared, so a mapped device without a
            // record never matches.
            if (mapped != nullptr && mapped->KgetDeviceIDRecord() != nullptr && mapped->KgetDeviceID() == id)
            {
                // The first project device mapped to this ID supplies the hash, and the search
                // ends.
                hash = processor->KgetNetlistHash();
                break;
            }
        }
        // Added even when no device matched, to keep the index in step. If only the second of two
        // IDs is mapped in the project, the list becomes an empty text and then that device's
        // hash.
        dspHashes.add (hash);
    }
}

void KPembraControlDevice::KsetPageParametersDevice (juce::uint16 permID, juce::uint64 physicalID)
{
    for (auto* page : kgetPages())
        page->KsetControlLogicParameterDevice (permID, physicalID);
}

//==============================================================================
bool KPembraControlDevice::KcompileDevice (const KDeviceIDTable& deviceIDs, const KDeviceIDTable& dspDeviceIDs, const KDSPTypeTable& dspTypes,
                                           const KProtocolDescriptionTable& protocols, bool& mapped, juce::String& mappedDeviceName,
                                           bool& online, juce::uint32& loadMode, juce::String& message, juce::uint32& resultCode)
{
    // An ID of 0 means unmapped. An ID whose device is not found, or is neither a control
    // processor nor a touch panel, is treated as unmapped too.
    auto* target = KgetMappedDeviceID() != 0 ? controlDeviceTarget (KgetMappedPhysicalDevice()) : nullptr;
    mapped = target != nullptr;
    if (mapped)
        mappedDeviceName = target->KgetDeviceName();
    else
        resultCode = controlDeviceResultNotMapped;

    // The pages are re-targeted even without a mapping: the project file keeps what they address.
    loadMode = 0;
    // The result code is passed on by reference after the not-mapped code may have been set. On
    // failure the method leaves here, with the driver list and the online flag untouched.
    if (! KremapPages (deviceIDs, dspDeviceIDs, dspTypes, protocols, resultCode, message))
        return false;

    // Comes after the re-targeting, so that it works from the pages in their new state.
    KupdateInstalledDrivers();
    online = target != nullptr && target->KisDeviceOnline();
    // A missing mapping is no failure: the call still returns true, and the caller learns of it
    // from mapped and resultCode.
    return true;
}

void KPembraControlDevice::kdescribeDeviceFile (KPanelDeviceLoad::KPanelPushRequest& request)
{
    request.deviceFileName = controlDeviceFileName;
    // The function captures this device, so the request must not be used after the device is gone.
    request.saveDeviceFile = [this] (const juce::File& file) { return KsavePembraControlDeviceXML (file); };
    request.notSavedRow = KDeviceReportLines::kPanelConfigNotSavedRow;
}

bool KPembraControlDevice::ksendPanelConfig (KPhysicalDevice* physicalDevice, KCalvoriaPanelConfig* config,
                                             juce::Array<KPhysicalDevice*>& monitoredDevices, const juce::String& driverText,
                                             juce::String& message)
{
    return KsendPanelConfigToDevice (KgetName(), physicalDevice, config, monitoredDevices, driverText, message);
}

bool KPembraControlDevice::KsendPanelConfigToDevice (const juce::String& deviceName, KPhysicalDevice* physicalDevice,
                                                     KCalvoriaPanelConfig* config, juce::Array<KPhysicalDevice*>& monitoredDevices,
                                                     const juce::String& driverText, juce::String& message)
{
    // A control processor takes the configuration and the name; a touch panel the driver text too.
    const auto handOver = [physicalDevice, &driverText, &deviceName] (const juce::var& configValue) {
        // Both the proxy and the physical device must be of the control processor's classes; a
        // match on one alone falls through to the touch panel test.
        if (auto* controlProxy = dynamic_cast<KPembraControlDeviceProxy*> (physicalDevice->KgetProxy());
            controlProxy != nullptr && dynamic_cast<KPembraControlPhysicalDevice*> (physicalDevice) != nullptr)
            return controlProxy->KprocessRemoteCommand (KBaseProxy::kQueuedMode, KPembraControlDeviceProxy::kLoadPanelConfigCommand,
                                                        { configValue, juce::var (deviceName) });
        // The argument order differs between the two commands: here the driver text stands between
        // the configuration and the name.
        if (auto* panelProxy = dynamic_cast<KTapviewDeviceProxy*> (physicalDevice->KgetProxy());
            panelProxy != nullptr && dynamic_cast<KTapviewPhysicalDevice*> (physicalDevice) != nullptr)
            return panelProxy->KprocessRemoteCommand (KBaseProxy::kQueuedMode, KTapviewDeviceProxy::kLoadPanelConfigCommand,
                                                      { configValue, juce::var (driverText), juce::var (deviceName) });
        // No matching pair of proxy and device: nothing was sent.
        return false;
    };
    // The hand-over function refers to the driver text and name by reference, so it may only run
    // during this call. The flag tells whether the device is of a class that can take a panel
    // configuration.
    return ksendPanelConfigToTarget (deviceName, physicalDevice, controlDeviceTarget (physicalDevice) != nullptr, config, monitoredDevices,
                                     KDeviceReportLines::kLoadPanelConfigFailedRow, handOver, message);
}

bool KPembraControlDevice::KloadPembraControlDeviceXML (const juce::String& path)
{
    const juce::File file (path);
    // Checked apart from the parsing, so that the log tells a missing file from an unreadable one.
    if (! file.existsAsFile())
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KPembraControlDevice::KloadPembraControlDeviceXML: Panel Device file does not exists!");
        return false;
    }

    const auto root = KUtility::KparseOutsideXMLFile (file);
    if (root == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KPembraControlDevice::KloadPembraControlDeviceXML: Panel Device file cannot be read!");
        return false;
    }

    // A readable file without the device element gives false with no log line from here. The root
    // stays alive until the load has finished with the element.
    const auto* element = root->getChildByName (KDeviceXml::PEMBRA_CONTROL_DEVICE);
    return element != nullptr && KloadXML (*element);
}
