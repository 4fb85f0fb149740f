/*
 * Implements the wall controller device from property editing and project file to compile and
 * push. The passwords, the logo and the driver list are its own state; initialisation, clone,
 * load, save and property calls each run the base part first or around these fields. A load
 * compiles first: KcompileDevice checks the mapping, remaps the pages through the project's tables
 * and then rebuilds the driver list. The push side is a set of overrides that supply the device
 * file, drop a held configuration and send a new one through the proxy. KJovFennaDevice reuses all
 * of it with its own table of child tags.
 */
#include "devices/KBrastelDevice.h"

#include "definitions/KPembraDeviceDefinition.h"
#include "devices/KDeviceTables.h"
#include "devices/KDeviceXmlNames.h"
#include "devices/KDeviceReportLines.h"
#include "devices/KPanelDeviceLoad.h"
#include "discovery/KPanelPhysicalDevices.h"
#include "foundation/KByteBlocks.h"
#include "foundation/KLogger.h"
#include "foundation/KMemoryBlockText.h"
#include "foundation/KModalDialogs.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KResources.h"
#include "foundation/KSafeFileSave.h"
#include "foundation/KTextConversions.h"
#include "foundation/KXmlNames.h"
#include "model/KObjectFactory.h"
#include "model/KObjectPropertyList.h"
#include "project/BrastelPanelContainer.h"
#include "proxies/KPanelDeviceProxies.h"

namespace
{
    // Names the document inside the envelope and also the file in the push request, so both places
    // stay in step.
    constexpr const char* brastelDeviceFileName = "BrastelDevice.xml";
    // Reported together with a true return: an unmapped device is a result of the compile, not a
    // failure of it.
    constexpr juce::uint32 brastelResultNotMapped = 1;
    constexpr int brastelWidth = 200;
    constexpr int brastelHeight = 800;
}

KBrastelDevice::KBrastelDevice (KPhysicalDevice* physicalDevice)
    : KPanelPageDevice (physicalDevice, "KBrastelDevice", kPageEditorObjectID)
{
    // For a KJovFennaDevice this runs before the derived constructor's own call, so the derived
    // table is the last one set.
    KsetAcceptedChildTags (KDeviceTables::KgetChildTags (KDeviceChildTable::brastel));
}

KBrastelDevice::~KBrastelDevice() = default;

// Rebuilds the list at each call from the current children, as pointers to the base class the
// override has to return. The array does not own the pages, so a caller must not keep it across a
// change of children.
juce::Array<KControlPanelContainer*> KBrastelDevice::kgetPages() const
{
    juce::Array<KControlPanelContainer*> pages;
    for (auto* page : KPanelDeviceLoad::KgetPages<BrastelPanelContainer> (*this))
        pages.add (page);
    return pages;
}

bool KBrastelDevice::kisEditablePage (KBaseObject* child) const
{
    // A null child gives false as well, since dynamic_cast passes null through.
    return dynamic_cast<BrastelPanelContainer*> (child) != nullptr;
}

//==============================================================================
void KBrastelDevice::KobjectInitialize()
{
    // Own fields are emptied before the base initialisation, while the size comes after it so that
    // a size set by the base cannot replace 200 by 800.
    password = {};
    controlPassword = {};
    logo = {};
    logoData.reset();
    KPembraBaseDevice::KobjectInitialize();
    KsetContainerSize (brastelWidth, brastelHeight);
}

void KBrastelDevice::KobjectClone (KBaseObject* clone, bool deep)
{
    // The base part is cloned before the class is checked, so a target of another class has
    // already been through the base clone when the error is logged.
    KPembraBaseDevice::KobjectClone (clone, deep);

    auto* target = dynamic_cast<KBrastelDevice*> (clone);
    if (target == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KBrastelDevice::KobjectClone: Invalid object type!");
        return;
    }

    target->password = password;
    target->controlPassword = controlPassword;
    target->logo = logo;
    KUtility::KcopyBytes (target->logoData, logoData);
}

//==============================================================================
bool KBrastelDevice::KloadXMLAttribute (const juce::XmlElement& element)
{
    if (! KPembraBaseDevice::KloadXMLAttribute (element))
        return false;

    // A missing attribute reads as empty text, so loading into a used device also clears its
    // former passwords and logo name. This matches the save, which leaves empty values out.
    password = element.getStringAttribute (KDeviceXml::PASSWORD);
    controlPassword = element.getStringAttribute (KDeviceXml::CTRL_PASSWORD);
    logo = element.getStringAttribute (KDeviceXml::LOGO);

    // Emptied first so that an element without a readable LOGO_DATA does not keep the former image
    // beside a new logo name.
    logoData.reset();
    KUtility::KreadMemoryBlockAttribute (element, KDeviceXml::LOGO_DATA, logoData);

    installedDrivers = KPanelDeviceLoad::KparseIntList (element.getStringAttribute (KDeviceXml::INSTALLED_DRIVERS));
    return true;
}

bool KBrastelDevice::KsaveXML (juce::OutputStream& stream, int a, int b, int c)
{
    // KJovFennaDevice does not override this, so its element carries the same tag.
    return KsaveCardDeviceElement (stream, KDeviceXml::BRASTEL_DEVICE, a, b, c);
}

bool KBrastelDevice::KsaveXMLAttribute (juce::OutputStream& stream, int b, int c)
{
    using KPanelDeviceLoad::KwriteAttribute;

    if (! KPembraBaseDevice::KsaveXMLAttribute (stream, b, c))
        return false;

    // Each pair is true when the value is empty or its write succeeds, and the first false ends
    // the chain. With password "1234" and no logo, PASSWORD is written, LOGO is skipped and the
    // answer is still true. The logo bytes use JUCE's own text form, the byte count, a dot and
    // then the characters, so three bytes become "3." and four characters; a standard base-64
    // decoder cannot read it.
    return (password.isEmpty() || KwriteAttribute (stream, KDeviceXml::PASSWORD, password))
        && (controlPassword.isEmpty() || KwriteAttribute (stream, KDeviceXml::CTRL_PASSWORD, controlPassword))
        && (logo.isEmpty() || KwriteAttribute (stream, KDeviceXml::LOGO, logo))
        && (logoData.isEmpty() || KwriteAttribute (stream, KDeviceXml::LOGO_DATA, logoData.toBase64Encoding()))
        && (installedDrivers.isEmpty()
            || KwriteAttribute (stream, KDeviceXml::INSTALLED_DRIVERS, KPanelDeviceLoad::KjoinIntList (installedDrivers)));
}

//==============================================================================
bool KBrastelDevice::KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag)
{
    if (! KPembraBaseDevice::KgetPropertyData (list, editFlag, editableFlag))
        return false;

    // One missing condition is enough to lock: editFlag true with editableFlag false shows both
    // rows read-only.
    const bool locked = ! (editFlag && editableFlag && KisEditable());
    list.KsetProperty (kPasswordProperty, locked, password);
    list.KsetProperty (kControlPasswordProperty, locked, controlPassword);
    return true;
}

bool KBrastelDevice::KsetPropertyData (int propertyNumber, const juce::var& value)
{
    // True means the card part took the value; false lets the two password IDs be tried here.
    if (KCardConnectivityComponent::KsetPropertyData (propertyNumber, value))
        return true;

    // Past this test the ID is 69 or 70, which is why the assignment further down can choose
    // between just two fields and treat everything but 69 as the control password.
    if (propertyNumber != kPasswordProperty && propertyNumber != kControlPasswordProperty)
        return false;

    // The check works on text, so leading zeros count: the text "0042" passes, but a number 42
    // turns into "42" and is refused.
    const auto text = value.toString();
    if (! KUtility::KisValidFourDigitText (text))
    {
        KUtility::KshowWarningOkCancelBox (KUtility::KgetLocalizedMessageText (KPanelDeviceLoad::kMessagePasswordDigits));
        return false;
    }

    (propertyNumber == kPasswordProperty ? password : controlPassword) = text;
    KsetModifiedAndNotifyParent (true);
    return true;
}

//==============================================================================
bool KBrastelDevice::KcreateObjectEditor (KBaseObject* parentView, int& layoutCode, juce::OwnedArray<KBaseObject>& editors)
{
    // Set before the checks, so the caller gets 0 even when no editor is made.
    layoutCode = 0;
    // Looks at the first child alone; a wall page behind a child of another kind does not help.
    // The count is tested first so that child 0 is not requested from an empty device.
    auto* page = KgetNumChildren() > 0 ? dynamic_cast<BrastelPanelContainer*> (KgetChild (0)) : nullptr;
    if (page == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KBrastelDevice::KcreateObjectEditor: Not able to obtain Brastel panel for device");
        return false;
    }

    std::unique_ptr<KBaseObject> editor (KcreateObject (kPageEditorObjectID, parentView, static_cast<KBaseObject*> (page)));
    if (editor == nullptr)
        return false;

    // The array takes over ownership; until here the unique_ptr would delete the editor.
    editors.add (editor.release());
    return true;
}

// Order matters in the condition: the definition and the page are tested for null before either is
// used, and loading comes last. The page is added only after its document has loaded, so a failure
// adds no half-filled page.
KBaseObject* KBrastelDevice::KcreateDefaultChild()
{
    auto* definition = KgetPembraDefinition();
    auto page = KObjectFactory::KcreateObjectAs<BrastelPanelContainer> (kPageObjectID, this, nullptr);
    if (definition == nullptr || definition->KgetChild().isEmpty() || page == nullptr
        || ! page->KloadContainerXMLFromResource (KUtility::KgetResourceNameFromFileName (definition->KgetChild())))
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KBrastelDevice::KcreateDefaultChild: Error creating child Brastel panel");
        return nullptr;
    }

    return KaddChild (std::move (page));
}

//==============================================================================
bool KBrastelDevice::KsaveBrastelDeviceXML (const juce::File& target)
{
    // The file is a copy for the device, not the project: the device's modified marks stay
    // as they are, so that edits not yet saved in the project are still saved.
    const auto result = KUtility::KsaveEnvelopedXMLFile (target, brastelDeviceFileName, K_XML_TYPE_WALL_CONTROLLER,
                                                         [this] (juce::OutputStream& stream) { return KsaveXML (stream, 0, 1, 0); });
    return KPanelDeviceLoad::KreportSave (result, "KBrastelDevice::KsaveBrastelDeviceXML");
}

//==============================================================================
void KBrastelDevice::KsetLogo (const juce::String& logoName)
{
    // Setting the same name again also marks the device modified, as there is no comparison.
    logo = logoName;
    KsetModifiedAndNotifyParent (true);
}

void KBrastelDevice::KsetLogoData (const juce::MemoryBlock& data)
{
    KUtility::KcopyBytes (logoData, data);
}

//==============================================================================
bool KBrastelDevice::KcompileDevice (const KDeviceIDTable& deviceIDs, const KDeviceIDTable& dspDeviceIDs, const KDSPTypeTable& dspTypes,
                                     const KProtocolDescriptionTable& protocols, bool& mapped, juce::String& mappedDeviceName, bool& online,
                                     juce::uint32& loadMode, juce::String& message, juce::uint32& resultCode)
{
    // Both tests are needed. A loader can store an ID whose device was not found, which leaves the
    // pointer null, and a found device can be of another class. In either case the name, online,
    // load mode and message stay as the caller passed them.
    auto* wallController = dynamic_cast<KBrastelPhysicalDevice*> (KgetMappedPhysicalDevice());
    if (KgetMappedDeviceID() == 0 || wallController == nullptr)
    {
        mapped = false;
        resultCode = brastelResultNotMapped;
        return true;
    }

    mapped = true;
    mappedDeviceName = wallController->KgetDeviceName();
    loadMode = 0;

    if (! KcompileWallPages (deviceIDs, dspDeviceIDs, dspTypes, protocols, KgetName(), wallController, resultCode, message))
    {
        // Drops a configuration held from before, which would no longer fit pages whose remapping
        // failed. The mapped flag, name and load mode are already filled in at this point.
        panelConfig = nullptr;
        return false;
    }

    // Runs after the remapping succeeded; the resulting list is what INSTALLED_DRIVERS saves.
    KupdateInstalledDrivers();
    // Only ever raised to true here, so the caller must start it at false to learn that a device
    // is offline.
    if (wallController->KisDeviceOnline())
        online = true;
    return true;
}

bool KBrastelDevice::KcompileWallPages (const KDeviceIDTable& deviceIDs, const KDeviceIDTable& dspDeviceIDs, const KDSPTypeTable& dspTypes,
                                        const KProtocolDescriptionTable& protocols, const juce::String& deviceName, KPhysicalDevice* physicalDevice,
                                        juce::uint32& resultCode, juce::String& message)
{
    // KcompileDevice has already made this check, but the method is public and takes the device
    // from its caller, null included.
    if (dynamic_cast<KBrastelPhysicalDevice*> (physicalDevice) == nullptr)
    {
        KDeviceReportLines::KappendNotMapped (message, deviceName);
        return false;
    }

    return KPanelDeviceLoad::KremapPages (kgetPages(), deviceIDs, dspDeviceIDs, dspTypes, protocols, resultCode, message);
}

void KBrastelDevice::kdescribeDeviceFile (KPanelDeviceLoad::KPanelPushRequest& request)
{
    request.deviceFileName = brastelDeviceFileName;
    // The callback holds this device by pointer, so the request must not be used after the device
    // is gone.
    request.saveDeviceFile = [this] (const juce::File& file) { return KsaveBrastelDeviceXML (file); };
    request.notSavedRow = KDeviceReportLines::kDesignNotSavedRow;
}

void KBrastelDevice::kpushedUnmapped()
{
    panelConfig = nullptr;
}

bool KBrastelDevice::ksendPanelConfig (KPhysicalDevice* physicalDevice, KCalvoriaPanelConfig* config,
                                       juce::Array<KPhysicalDevice*>& monitoredDevices, const juce::String& driverText,
                                       juce::String& message)
{
    return KsendPanelConfigToDevice (KgetName(), physicalDevice, config, monitoredDevices, driverText, message);
}

bool KBrastelDevice::KsendPanelConfigToDevice (const juce::String& deviceName, KPhysicalDevice* physicalDevice, KCalvoriaPanelConfig* config,
                                               juce::Array<KPhysicalDevice*>& monitoredDevices, const juce::String& driverText,
                                               juce::String& message)
{
    // Captures the driver text and the name by reference, so it must not be kept beyond this call.
    // It uses physicalDevice without a null test and may run only for an existing device; the
    // class check handed over below tells the shared sender whether the target is a wall
    // controller. The order of the three arguments is part of the command.
    const auto handOver = [physicalDevice, &driverText, &deviceName] (const juce::var& configValue) {
        auto* proxy = dynamic_cast<KBrastelDeviceProxy*> (physicalDevice->KgetProxy());
        return proxy != nullptr
            && proxy->KprocessRemoteCommand (KBaseProxy::kQueuedMode, KBrastelDeviceProxy::kLoadPanelConfigCommand,
                                             { configValue, juce::var (driverText), juce::var (deviceName) });
    };
    return ksendPanelConfigToTarget (deviceName, physicalDevice, dynamic_cast<KBrastelPhysicalDevice*> (physicalDevice) != nullptr, config,
                                     monitoredDevices, KDeviceReportLines::kLoadNetlistFailedRow, handOver, message);
}

//==============================================================================
KJovFennaDevice::KJovFennaDevice (KPhysicalDevice* physicalDevice) : KBrastelDevice (physicalDevice)
{
    // Repeats the base constructor's call with this class's table; the file name, tag and editor
    // are inherited.
    KsetAcceptedChildTags (KDeviceTables::KgetChildTags (KDeviceChildTable::jovFenna));
}

KJovFennaDevice::~KJovFennaDevice() = default;
