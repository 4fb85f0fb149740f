/*
 * Runs a DSP processor device from its schematic child: loading and editing it, compiling it, and
 * sending the result to the mapped processor. A compile builds four images, compiles the schematic
 * into three of them and fills the fourth from a temporary XML file; if the processor is online,
 * hashes decide whether a load is needed. The push consumes those images, so a compile must come
 * before each push. The static KgenericXxx methods hold the actual steps and take the device as a
 * parameter, while the members pass in this device's own state. Preset, parameter and third-party
 * requests go to schematicOperations.
 */
#include "devices/KCalvoriaDSPDevice.h"

#include "definitions/KDeviceModelDefinition.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "discovery/KCalvoriaPhysicalDevice.h"
#include "discovery/KDeviceID.h"
#include "foundation/KAppFolders.h"
#include "foundation/KLogger.h"
#include "devices/KDefaultSchematic.h"
#include "devices/KDeviceReportLines.h"
#include "model/io/KIO.h"
#include "model/io/KIOPointTypes.h"
#include "project/KProjectContainer.h"
#include "project/KProjectPreset.h"
#include "project/KProjectPresetContainer.h"
#include "project/KSchematicContainer.h"
#include "proxies/KCalvoriaDSPDeviceProxy.h"
#include "proxies/KDeviceProxy.h"

namespace
{
    // Element name that KsaveXML writes. Projects are stored under it, so changing it changes the
    // saved format.
    constexpr const char* CALVORIA_DEVICE = "CALVORIA_DEVICE";

    // Object ID handed to KBaseObject::KcreateObject; both editor methods use it, so a schematic
    // opens in the same editor type by either route.
    constexpr int calvoriaDSPSchematicEditorObjectID = 220001;
    constexpr int calvoriaDSPEditorLayout = 0;

    /** The processor's preset image has slots for these preset IDs only. */
    constexpr juce::uint16 calvoriaDSPPresetSlots = 70;

    // Values for resultCode. "Not mapped" is an outcome and not a failure: KcompileDevice returns
    // true with it.
    constexpr juce::uint32 calvoriaDSPNotMappedResult = 1;
    constexpr juce::uint32 calvoriaDSPFailureResult = 2;
    // Values for loadMode. The 2 here and the 2 of calvoriaDSPFailureResult travel in different
    // out parameters and are unrelated, so the constants must not be exchanged.
    constexpr juce::uint32 calvoriaDSPLoadNeeded = 2;
    constexpr juce::uint32 calvoriaDSPAlreadyLoaded = 1;

    // The 64-bit ID stamped into the images and used in the temporary file's name. A device
    // without a proxy gives 0.
    juce::uint64 calvoriaDSPPhysicalID (const KPhysicalDevice& device)
    {
        auto* proxy = device.KgetProxy();
        return proxy != nullptr ? proxy->KgetDeviceID64() : 0;
    }

    /** Mode 1 when the processor reports this netlist, schematic and every preset hash. */
    juce::uint32 calvoriaDSPDecideLoadMode (KCalvoriaDSPPhysicalDevice& processor, KCalvoriaDSPDevice::KCompiledImages& images)
    {
        // The two single hashes are compared first, so a changed design is settled without
        // generating the preset hashes.
        if (images.netlist->KgetHash() != processor.KgetNetlistHash() || images.schematic->KgetHash() != processor.KgetSchematicHash())
            return calvoriaDSPLoadNeeded;

        // The preset hashes the processor reports live in the family record of its DSP proxy.
        const bool familyProxy = dynamic_cast<KCalvoriaDSPDeviceProxy*> (processor.KgetProxy()) != nullptr;
        // The record is taken only behind the family's own proxy type. Without it, each slot below
        // is compared with an empty text in place of a reported hash.
        const auto* record = familyProxy ? processor.KgetDeviceIDRecord() : nullptr;

        // Must come before the loop, which reads the hash of each slot with KgetHash.
        images.preset->KgenerateAllHashes();
        // Every slot counts, cleared ones included, and the first difference ends the search. If
        // slots 0 to 68 match and only slot 69 differs, the answer is still 2, a full load.
        for (juce::uint16 id = 0; id < calvoriaDSPPresetSlots; ++id)
        {
            const auto reported = record != nullptr ? record->KgetPresetHash ((juce::int16) id) : juce::String();
            if (reported != images.preset->KgetHash (id))
                return calvoriaDSPLoadNeeded;
        }
        return calvoriaDSPAlreadyLoaded;
    }
}

KCalvoriaDSPDevice::KCalvoriaDSPDevice (KPhysicalDevice* physicalDevice) : KCalvoriaDevice (physicalDevice) {}

// The body runs before members and base classes are destroyed, so the image references are dropped
// while the device is still whole.
KCalvoriaDSPDevice::~KCalvoriaDSPDevice()
{
    images.Krelease();
}

//==============================================================================
bool KCalvoriaDSPDevice::KloadXML (const juce::XmlElement& element)
{
    // The base load comes first because the two steps after it work on the schematics it brings
    // in: the limits are written into them and the third-party bookkeeping is rebuilt from them.
    if (! KCalvoriaDevice::KloadXML (element))
        return false;

    KapplyDefinitionLimits();
    schematicOperations.KrebuildThirdPartyBookkeeping();
    return true;
}

bool KCalvoriaDSPDevice::KsaveXML (juce::OutputStream& stream, int a, int b, int c)
{
    return KsaveCardDeviceElement (stream, CALVORIA_DEVICE, a, b, c);
}

bool KCalvoriaDSPDevice::KupdateDeviceIOPointLabel (KComponent*, KIO* point, KComponent*, bool matchByType, const juce::String& label)
{
    // Sender and source play no part; the point, the match mode and the label decide alone.
    return KSchematicDeviceOperations::KupdateDevicePointLabel (*this, point, matchByType, label);
}

bool KCalvoriaDSPDevice::KupdateModuleIOPointLabel (KComponent*, KIO* point, KComponent*, const juce::String& label)
{
    // Only the first child is considered, and the count is checked before it is fetched. With no
    // child, or one of another class, null is passed on as the schematic.
    auto* schematic = KgetNumChildren() > 0 ? dynamic_cast<KSchematicContainer*> (KgetChild (0)) : nullptr;
    KSchematicDeviceOperations::KupdateModulePointLabel (*this, schematic, point, label);
    return true;
}

bool KCalvoriaDSPDevice::KisDeviceNameFree (juce::uint16, const juce::String& name)
{
    return KCalvoriaDevice::KisDeviceNameFree (KgetComponentID(), name);
}

bool KCalvoriaDSPDevice::KaddDeviceThirdPartyControl (juce::int64 parameterKey, juce::uint16, juce::uint16 moduleID,
                                                      const juce::String& controlName)
{
    return KCalvoriaDevice::KaddDeviceThirdPartyControl (parameterKey, KgetComponentID(), moduleID, controlName);
}

bool KCalvoriaDSPDevice::KremoveDeviceThirdPartyControl (juce::int64 parameterKey, juce::uint16, juce::uint16 moduleID)
{
    return KCalvoriaDevice::KremoveDeviceThirdPartyControl (parameterKey, KgetComponentID(), moduleID);
}

//==============================================================================
bool KCalvoriaDSPDevice::KcreateObjectEditor (KBaseObject* parentView, int& layoutCode, juce::OwnedArray<KBaseObject>& editors)
{
    // Set before the checks, so the caller receives layout 0 even when the method returns false.
    layoutCode = calvoriaDSPEditorLayout;
    auto* schematic = KgetNumChildren() > 0 ? dynamic_cast<KSchematicContainer*> (KgetChild (0)) : nullptr;
    if (schematic == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KCalvoriaDSPDevice::KcreateObjectEditor: Not able to obtain schematic for device");
        return false;
    }

    // Editors take the object they edit as a KBaseObject*.
    KBaseObject* edited = schematic;
    // Held in a unique_ptr until it joins the list; from then on the OwnedArray owns and deletes
    // the editor.
    std::unique_ptr<KBaseObject> editor (KBaseObject::KcreateObject (calvoriaDSPSchematicEditorObjectID, parentView, edited));
    if (editor == nullptr)
        return false;

    editors.add (std::move (editor));
    return true;
}

KBaseObject* KCalvoriaDSPDevice::KcreateObjectEditorForChild (KBaseObject* parentView, KBaseObject* child)
{
    // The order matters: null is ruled out first, then the pointer must be one of this device's
    // children, and only then is its class examined.
    if (child == nullptr || ! KisChild (child) || dynamic_cast<KSchematicContainer*> (child) == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KCalvoriaDSPDevice->KcreateObjectEditorForChild: Child not found!");
        return nullptr;
    }
    // The new editor is returned as a bare pointer, so the receiver takes over its ownership.
    return KBaseObject::KcreateObject (calvoriaDSPSchematicEditorObjectID, parentView, child);
}

KBaseObject* KCalvoriaDSPDevice::KcreateDefaultChild()
{
    auto schematic = KUtility::KmakeDefaultSchematic (this, KgetPembraDefinition());
    if (schematic == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KCalvoriaDSPDevice::KcreateDefaultChild: Error creating child schematic");
        return nullptr;
    }

    // The schematic has to be a child before the limits are applied, since KapplyDefinitionLimits
    // reaches only schematics already in the device. The local pointer is empty after the move, so
    // the returned one is used.
    auto* added = KaddChild (std::move (schematic));
    KapplyDefinitionLimits();
    return added;
}

// Needed after each change of the schematic child: KloadXML, KcreateDefaultChild and
// KloadDeviceSchematicXML all call it. It overwrites the limits, so repeating it with the same
// definition is harmless.
void KCalvoriaDSPDevice::KapplyDefinitionLimits()
{
    auto* definition = KgetPembraDefinition();
    if (definition == nullptr)
        return;

    const auto* processor = definition->KgetProcessor();
    const auto schematics = schematicOperations.KgetSchematics();

    // Applied before the test for an empty list, so the channel limits are handed over even while
    // the device has no schematic.
    schematicOperations.KapplyChannelLimits (KSchematicDeviceOperations::KgetDefinitionChannelLimits (*definition));

    // getLast() on an empty juce::Array of pointers gives null, which the call at the end would
    // dereference.
    if (schematics.isEmpty())
        return;

    // Starts at zero throughout, so a definition without a processor part sets limits of 0 and an
    // empty rate list instead of keeping earlier ones.
    KSchematicContainer::MemoryLimits memory {};
    juce::uint32 maxMIPS = 0, maxAudio = 0, maxNetwork = 0;
    juce::Array<int> rates;
    if (processor != nullptr)
    {
        // Bounded by both sizes: surplus figures are ignored and slots without a figure stay 0.
        // The clamp comes before the cast because -1 as a juce::uint32 would become 4294967295,
        // practically no limit.
        for (size_t i = 0; i < memory.size() && i < processor->KgetMaxMemory().size(); ++i)
            memory[i] = (juce::uint32) juce::jmax (0, processor->KgetMaxMemory()[i]);
        maxMIPS = (juce::uint32) juce::jmax (0, processor->KgetMaxMIPS());
        maxAudio = processor->KgetMaxAudioIO();
        maxNetwork = processor->KgetMaxNetworkIO();
        rates = processor->KgetSampleRates();
    }
    schematics.getLast()->KsetDSPResourceLimits (maxMIPS, memory, maxAudio, maxNetwork, rates);
}

//==============================================================================
juce::String KCalvoriaDSPDevice::kgetDeviceName() const
{
    return KgetName();
}

// The four lookup tables are not used by this device. The method settles whether there is a
// processor to compile for and leaves the rest to KgenericCompileProject.
bool KCalvoriaDSPDevice::KcompileDevice (const KDeviceIDTable&, const KDeviceIDTable&, const KDSPTypeTable&,
                                         const KProtocolDescriptionTable&, bool& mapped, juce::String& mappedDeviceName, bool& online,
                                         juce::uint32& loadMode, juce::String& message, juce::uint32& resultCode)
{
    // Both conditions must hold: a mapped ID other than 0 and a physical device of this family's
    // class. Images held from an earlier compile are left as they are when either fails.
    auto* processor = dynamic_cast<KCalvoriaDSPPhysicalDevice*> (KgetMappedPhysicalDevice());
    if (KgetMappedDeviceID() == 0 || processor == nullptr)
    {
        mapped = false;
        resultCode = calvoriaDSPNotMappedResult;
        return true;
    }

    mapped = true;
    mappedDeviceName = processor->KgetDeviceName();

    return KgenericCompileProject (*this, dynamic_cast<KProjectContainer*> (KgetProjectContainer()), kgetDeviceName(), *processor,
                                   images, online, loadMode, message, resultCode);
}

// Works in a fixed order: make the four images, enter the project's presets, compile the schematic
// into them, then choose the load mode. The caller must give online and loadMode starting values,
// as they are written only when the processor is online.
bool KCalvoriaDSPDevice::KgenericCompileProject (KBaseDevice& device, KProjectContainer* project, const juce::String& deviceName,
                                                 KCalvoriaDSPPhysicalDevice& processor, KCompiledImages& images, bool& online,
                                                 juce::uint32& loadMode, juce::String& message, juce::uint32& resultCode)
{
    auto* presets = project != nullptr ? project->KgetProjectPresetContainer() : nullptr;
    if (presets == nullptr)
    {
        // A failed compile leaves nothing behind for a push to send.
        images.Krelease();
        resultCode = calvoriaDSPFailureResult;
        return false;
    }

    const auto deviceID = calvoriaDSPPhysicalID (processor);
    // Assigning the new images drops the references to the previous ones. All four exist before
    // the compile step can fail, and failure releases all four, which keeps the all-or-none rule
    // KholdsCompiledImages relies on.
    images.netlist = new KDSPCalvoriaNetlist();
    images.netlist->KinitializeNetlistHeader (deviceID, 1);
    images.preset = new KDSPCalvoriaPreset();
    images.preset->KinitializePreset (deviceID);
    images.schematic = new KDSPKelvanSchematic();
    images.schematic->KsetDeviceID (deviceID, {}, project->KgetPowerOnPreset());
    images.thirdParty = new KDSPCalvoria3rdPartyControlConfig();
    images.thirdParty->KsetDeviceID (deviceID);

    const auto names = project->KgetProjectPresetNameTable();
    // Each of the IDs 0 to 69 is either enabled or cleared, so no slot is left undecided. A name
    // alone is not enough: if slot 5 has a name but the container finds no preset 5, slot 5 is
    // cleared.
    for (juce::uint16 id = 0; id < calvoriaDSPPresetSlots; ++id)
    {
        const auto& name = names[id];
        auto* preset = name.isNotEmpty() ? presets->KgetProjectPresetByID (id) : nullptr;
        if (preset != nullptr)
            images.preset->KenablePreset (id, name, preset->KgetPresetNoMute());
        else
            images.preset->KclearPreset (id);
    }

    if (! KgenericPushProjectToPhysicalDevice (device, deviceName, &processor, images.netlist.get(), images.preset.get(),
                                               images.schematic.get(), images.thirdParty.get(), resultCode, message))
    {
        images.Krelease();
        return false;
    }

    // Offline is still a successful compile. The images stay held, but there are no reported
    // hashes to compare, so no load mode is chosen.
    if (! processor.KisDeviceOnline())
        return true;

    online = true;
    loadMode = calvoriaDSPDecideLoadMode (processor, images);
    return true;
}

// The mapped device is used here only for its class and its ID; nothing is sent to it. Netlist,
// preset and third-party images are filled by the compile, the schematic image from the saved XML.
bool KCalvoriaDSPDevice::KgenericPushProjectToPhysicalDevice (KBaseDevice& device, const juce::String& deviceName,
                                                              KPhysicalDevice* mappedDevice, KDSPKelvanNetlist* netlist,
                                                              KDSPKelvanPreset* preset, KDSPKelvanSchematic* schematic,
                                                              KDSPKelvan3rdPartyControlConfig* thirdParty, juce::uint32& resultCode,
                                                              juce::String& message)
{
    if (dynamic_cast<KCalvoriaDSPPhysicalDevice*> (mappedDevice) == nullptr)
    {
        KDeviceReportLines::KappendNotMapped (message, deviceName);
        return false;
    }

    // The ID is written in decimal, so device 1234 uses "1234temp_Schematic.xml" and devices with
    // different IDs do not share a file.
    const auto file = KUtility::KgetAppDataFile (juce::String (calvoriaDSPPhysicalID (*mappedDevice)) + "temp_Schematic.xml");

    // A temporary helper is built around the given device because this static method has no
    // schematicOperations member to use.
    auto* design = KSchematicDeviceOperations (device).KgetFirstSchematic();
    if (design == nullptr)
    {
        KDeviceReportLines::KappendFailure (message, KDeviceReportLines::kNoDesignRow, deviceName);
        resultCode = calvoriaDSPFailureResult;
        return false;
    }

    // Checked before compiling, so unsupported modules end the run before anything is written into
    // the images. The collected text is then wrapped with the device name.
    if (! design->KvalidateDSPModules (&device, nullptr, &message))
    {
        KDeviceReportLines::KwrapUnsupportedModules (message, deviceName);
        return false;
    }

    // KcompileSchematic takes an int, so the code goes through a local copy that starts with the
    // caller's value. It is copied back before the result is tested, so a failed compile still
    // delivers its code.
    int compileResult = (int) resultCode;
    const bool compiled = design->KcompileSchematic (&device, netlist, preset, thirdParty, &compileResult, &message);
    resultCode = (juce::uint32) compileResult;
    if (! compiled)
        return false;

    // Removing a leftover file first means that the existence check after saving can only find the
    // file of this run.
    if (file.existsAsFile())
        file.deleteFile();

    // An empty juce::File means there is no usable path, so saving is not tried. After a failed
    // save, a partly written file is removed as well.
    if (file == juce::File() || ! design->KsaveSchematicXML (file.getFullPathName(), 0))
    {
        if (file != juce::File())
            file.deleteFile();
        KDeviceReportLines::KappendFailure (message, KDeviceReportLines::kDesignNotSavedRow, deviceName);
        resultCode = calvoriaDSPFailureResult;
        return false;
    }

    if (! file.existsAsFile())
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KCalvoriaDSPDevice::KgenericPushProjectToPhysicalDevice: Schematic temp file not found. Abort!");
        KDeviceReportLines::KappendInternalError (message, "DSP0001");
        resultCode = calvoriaDSPFailureResult;
        return false;
    }

    juce::MemoryBlock bytes;
    const bool read = file.loadFileAsData (bytes);
    // Deleted before the read result is examined, so neither outcome leaves the file behind.
    file.deleteFile();
    if (! read)
    {
        KDeviceReportLines::KappendFailure (message, KDeviceReportLines::kNoCompiledDataRow, deviceName);
        resultCode = calvoriaDSPFailureResult;
        return false;
    }

    auto* buffer = schematic->KallocateDataBuffer ((juce::uint32) bytes.getSize());
    // An empty file may give a null data pointer, and memcpy must not receive one even for zero
    // bytes.
    if (bytes.getSize() > 0)
        std::memcpy (buffer, bytes.getData(), bytes.getSize());
    // Has to follow the copy, once the content is complete. calvoriaDSPDecideLoadMode later
    // compares this hash with the one the processor reports.
    schematic->KgenerateHash();
    return true;
}

//==============================================================================
bool KCalvoriaDSPDevice::KpushDeviceFiles (juce::Array<KPhysicalDevice*>& monitoredDevices, bool load, bool skipDanteNames,
                                           juce::String& message)
{
    // The images go with this push whatever it gives: a further push needs a new compile.
    const auto held = images;
    // The copy in held keeps the images alive until this method returns, so the raw pointers
    // passed below stay valid although the member is already empty.
    images.Krelease();

    if (! KisMapped())
    {
        KDeviceReportLines::KappendNotMapped (message, kgetDeviceName());
        return false;
    }

    // The base push comes second and runs only once the processor has accepted the images.
    // skipDanteNames matters only to that second step.
    if (! KgenericPushDeviceFiles (*this, kgetDeviceName(), KgetMappedPhysicalDevice(), held.netlist.get(), held.preset.get(),
                                   held.schematic.get(), held.thirdParty.get(), monitoredDevices, load, message))
        return false;

    return KCalvoriaDevice::KpushDeviceFiles (monitoredDevices, load, skipDanteNames, message);
}

bool KCalvoriaDSPDevice::KgenericPushDeviceFiles (KBaseDevice& device, const juce::String& deviceName, KPhysicalDevice* mappedDevice,
                                                  KDSPKelvanNetlist* netlist, KDSPKelvanPreset* preset, KDSPKelvanSchematic* schematic,
                                                  KDSPKelvan3rdPartyControlConfig* thirdParty,
                                                  juce::Array<KPhysicalDevice*>& monitoredDevices, bool load, juce::String& message)
{
    auto* processor = dynamic_cast<KCalvoriaDSPPhysicalDevice*> (mappedDevice);
    if (processor == nullptr)
    {
        KDeviceReportLines::KappendNotMapped (message, deviceName);
        return false;
    }

    // This is the case when no compile came first, or when an earlier push has already used up the
    // images.
    if (netlist == nullptr || preset == nullptr || schematic == nullptr || thirdParty == nullptr)
    {
        KDeviceReportLines::KappendFailure (message, KDeviceReportLines::kNoCompiledDataRow, deviceName);
        return false;
    }

    // The schematic is not sent from here, since its content is already in the image, but a device
    // whose design has been removed since the compile is refused.
    if (KSchematicDeviceOperations (device).KgetFirstSchematic() == nullptr)
    {
        KDeviceReportLines::KappendFailure (message, KDeviceReportLines::kNoDesignRow, deviceName);
        return false;
    }

    // Added before the load is requested, so the processor is in the list even when it refuses the
    // images.
    monitoredDevices.add (processor);

    if (! processor->KloadProjectToDevice (netlist, preset, schematic, thirdParty, deviceName, load))
    {
        KDeviceReportLines::KappendFailure (message, KDeviceReportLines::kLoadNetlistFailedRow, deviceName);
        return false;
    }
    return true;
}

bool KCalvoriaDSPDevice::KvalidateDevice (juce::uint32& resultCode, juce::String& message)
{
    return KgenericValidateDevice (*this, resultCode, message);
}

// The code passes from one schematic to the next through the local int, so at the end it holds
// what the last calculation left. It is stored before the test, so the failing schematic's code
// reaches the caller.
bool KCalvoriaDSPDevice::KgenericValidateDevice (KBaseDevice& device, juce::uint32& resultCode, juce::String& message)
{
    for (auto* schematic : KSchematicDeviceOperations (device).KgetSchematics())
    {
        int result = (int) resultCode;
        const bool done = schematic->KcalculateMemoryUsage (&device, &result, &message);
        resultCode = (juce::uint32) result;
        if (! done)
            return false;
    }
    return true;
}

// Neither the result code nor the message is written; the return value is the whole answer.
bool KCalvoriaDSPDevice::KgoOnline (juce::int32&, juce::String&)
{
    return KgenericGoOnline (*this, KgetMappedPhysicalDevice());
}

bool KCalvoriaDSPDevice::KgenericGoOnline (KBaseDevice& device, KPhysicalDevice* mappedDevice)
{
    auto* processor = dynamic_cast<KCalvoriaDSPPhysicalDevice*> (mappedDevice);
    // Having no processor of this family, or one that is offline, counts as success because there
    // are no values to read back.
    if (processor == nullptr || ! processor->KisDeviceOnline())
        return true;

    // Stops at the first schematic that fails; those before it have already refreshed their
    // values.
    for (auto* schematic : KSchematicDeviceOperations (device).KgetSchematics())
        if (! schematic->KreGenerateCurrentValueList (device.KgetMappedDeviceID()))
            return false;
    return true;
}

//==============================================================================
bool KCalvoriaDSPDevice::KsaveDeviceSchematicXML (const juce::String& path) { return schematicOperations.KsaveDeviceSchematicXML (path); }

bool KCalvoriaDSPDevice::KloadDeviceSchematicXML (const juce::String& path, juce::String& message)
{
    // The family's DSP schematics are of type 0.
    return schematicOperations.KloadDeviceSchematicXML (path, 0, message, [this] { KapplyDefinitionLimits(); });
}

juce::String KCalvoriaDSPDevice::KgetModuleNameByID (juce::uint16 moduleID) { return schematicOperations.KgetModuleNameByID (moduleID); }

juce::String KCalvoriaDSPDevice::KgetModuleParameterName (juce::uint16 moduleID, int parameterNumber)
{
    return schematicOperations.KgetModuleParameterName (moduleID, parameterNumber);
}

void KCalvoriaDSPDevice::KgetModuleParameterRange (juce::uint16 moduleID, int parameterNumber, double& scaledMax, double& scaledMin,
                                                   int& rawMax, int& rawMin, juce::String& unit)
{
    schematicOperations.KgetModuleParameterRange (moduleID, parameterNumber, scaledMax, scaledMin, rawMax, rawMin, unit);
}

// Offline, the preset is applied to the schematics in the project. Online, only a request goes to
// the processor and the schematics are not touched here; with no processor of this family mapped,
// nothing is sent and the result is true.
bool KCalvoriaDSPDevice::KrecallPreset (bool online, juce::uint16 presetID)
{
    if (! online)
        return schematicOperations.KapplyPreset (presetID);

    auto* processor = dynamic_cast<KCalvoriaDSPPhysicalDevice*> (KgetMappedPhysicalDevice());
    return processor == nullptr || processor->KrequestPresetRecall (presetID);
}

// These calls go straight to schematicOperations and return its answer unchanged, so their rules
// for unknown IDs and names are found there.
bool KCalvoriaDSPDevice::KisPresetExist (juce::uint16 presetID) { return schematicOperations.KisPresetExist (presetID); }
bool KCalvoriaDSPDevice::KhasThirdPartyControls() { return schematicOperations.KhasThirdPartyControls(); }
bool KCalvoriaDSPDevice::KsetCurrentValueToPreset (juce::uint16 presetID) { return schematicOperations.KsetCurrentValueToPreset (presetID); }
bool KCalvoriaDSPDevice::KcopyPreset (juce::uint16 sourceID, juce::uint16 destinationID) { return schematicOperations.KcopyPreset (sourceID, destinationID); }
bool KCalvoriaDSPDevice::KremovePreset (juce::uint16 presetID) { return schematicOperations.KremovePreset (presetID); }
bool KCalvoriaDSPDevice::KisThirdPartyControlNameFree (const juce::String& name) { return schematicOperations.KisThirdPartyControlNameFree (name); }
void KCalvoriaDSPDevice::KcountThirdPartyControls (int& counter) { schematicOperations.KcountThirdPartyControls (counter); }
// Returns no names: it runs the same rebuild of the bookkeeping that KloadXML does after loading.
void KCalvoriaDSPDevice::KcollectThirdPartyControlNames() { schematicOperations.KrebuildThirdPartyBookkeeping(); }

void KCalvoriaDSPDevice::KcollectThirdPartyControls (juce::Array<KDSP3rdPartyConfig*>& table)
{
    // The ID comes from KgetDeviceComponentID, while the requests passed up to the project use
    // KgetComponentID. Keep the two apart when changing either path.
    schematicOperations.KcollectThirdPartyControls (table, KgetDeviceComponentID(), KgetName());
}

void KCalvoriaDSPDevice::KcollectPresetValues (juce::uint16 presetID, KModulePreset::ValueList& list)
{
    schematicOperations.KcollectPresetValues (presetID, list, KgetName());
}

juce::int32 KCalvoriaDSPDevice::KgetThirdPartyControlCount() { return schematicOperations.KgetThirdPartyControlCount(); }

// The module ID comes first here, whereas KaddDeviceThirdPartyControl takes the parameter key
// first. Both are integers that convert implicitly, so swapped arguments can compile and cut the
// 64-bit key down to 16 bits.
bool KCalvoriaDSPDevice::KaddThirdPartyControl (juce::uint16 moduleID, juce::int64 parameterKey, const juce::String& controlName)
{
    return schematicOperations.KaddThirdPartyControl (moduleID, parameterKey, controlName);
}

bool KCalvoriaDSPDevice::KremoveThirdPartyControl (juce::uint16 moduleID, juce::int64 parameterKey)
{
    return schematicOperations.KremoveThirdPartyControl (moduleID, parameterKey);
}
