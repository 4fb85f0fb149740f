/*
 * Drives one JOV-IO or RELVA-AMP unit: it picks the default design and settings for the model,
 * checks the unit online, loads projects and firmware into it, and sends its USB, Bluetooth and
 * amplifier settings. Network traffic goes through the shared KPembraService, addressed with the
 * proxy's identity record, which also caches what was last read. KsetDeviceDefinitionCache has to
 * run first, because it sets the model flags and builds the default design that the online check
 * relies on. A project load uploads, then reuses the online check to read the netlist back before
 * the unit is told to run it. The loads set loadingInProgress at their start and clear it when
 * they fail.
 */
#include "proxies/KPembraJovIODeviceProxy.h"

#include "definitions/KDeviceModelDefinition.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "discovery/KPembraDeviceID.h"
#include "discovery/KPembraFirmware.h"
#include "discovery/KPembraRecoveryFirmware.h"
#include "foundation/KLogger.h"
#include "proxies/KPembraFirmwareUpload.h"
#include "services/KPembraService.h"

#include <iterator>
#include <vector>

namespace
{
    // These action codes for KsendProxyActionMessage are written as a letter's distance from 'a':
    // 'e' gives 4 and 'i' gives 8.
    constexpr int jovIOSettingsRead = 'e' - 'a';
    constexpr int jovIOImagesChanged = 'i' - 'a';
    constexpr int jovIOFirmwareLoad = 'j' - 'a';

    /** The models, compared exactly, with their default design's resources. */
    struct JovIOModel
    {
        const char* modelName;
        const char* netlistResource;
        const char* schematicResource;
        // These decide which settings block the online check reads along with the design.
        bool bluetooth, usb, amplifier;
    };

    // No row sets more than one flag, and the XLR row sets none, so its online check reads no
    // extra settings. A new model needs a row here, or KsetDeviceDefinitionCache logs it as
    // unexpected and builds no default design.
    constexpr JovIOModel jovIOModels[] = {
        { "JOV-IO-XLR", "MirtXLR_Netlist_dat", "MirtXLR_Schematic_xml", false, false, false },
        { "JOV-IO-USB", "MirtUSB_Netlist_dat", "MirtUSB_Schematic_xml", false, true, false },
        { "JOV-IO-BT", "MirtBT_Netlist_dat", "MirtBT_Schematic_xml", true, false, false },
        { "RELVA-AMP", "RelvaAmp_Netlist_dat", "RelvaAmp_Schematic_xml", false, false, true },
    };

    /** Model codes the boot-console loader reads in a recovery image, by recovery type 10..13. */
    constexpr juce::uint16 jovIORecoveryModelCodes[] = { 0x6121, 0x6122, 0x6123, 0x6124 };
    // Subtracted from the recovery type to index the codes above: type 12 gives index 2, which is
    // 0x6123. The order of the codes therefore matters.
    constexpr int jovIOFirstRecoveryType = 10;

    // Upgrade types the unit installs: CPU package, main board, front panel, both boards.
    constexpr int jovIOUpgradeCPU = 1;
    constexpr int jovIOUpgradeMainBoard = 2;
    constexpr int jovIOUpgradeFrontPanel = 4;
    // The sum of the two board values, 2 + 4.
    constexpr int jovIOUpgradeBothBoards = 6;

    KPembraService& jovIOService()
    {
        return KPembraService::KgetInstance();
    }

    // Its result is false in every case, so a caller can log and fail in one return statement, or
    // append it with || to a call whose failure needs a log line.
    bool jovIOFail (const juce::String& text)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, text);
        return false;
    }

    // Amplifier record indexes of the numbers.
    constexpr int jovIOAmpCh1Test = 5;
    // Indexes 6 to 8 between this and jovIOAmpCh1Test belong to the tests of channels 2 to 4,
    // reached as jovIOAmpCh1Test + 1 to + 3.
    constexpr int jovIOAmpTestTone = 9;
    constexpr int jovIOAmpTestVolume = 10;
    // The last slot of the 12 numbers, so another index needs larger arrays in kreadAmpInfo,
    // KgetAmpInfo and the record.
    constexpr int jovIOAmpStartTest = 11;
}

//==============================================================================
KPembraJovIODeviceProxy::KPembraJovIODeviceProxy (std::unique_ptr<KDeviceID> identity, const KNetworkContext& context)
    : KPembraDSPDeviceProxy (std::move (identity), context)
{
}

KPembraJovIODeviceProxy::~KPembraJovIODeviceProxy() = default;

void KPembraJovIODeviceProxy::KsetDeviceDefinitionCache (const KPembraDeviceDefinition* definitionToUse)
{
    // The base class takes the definition first; the rest adds only what depends on the model
    // name.
    KPembraDSPDeviceProxy::KsetDeviceDefinitionCache (definitionToUse);

    auto* record = kgetPembraRecord();
    if (record == nullptr)
        return;

    // Cleared before the lookup, so a record whose model is not in the table does not keep the
    // flags of an earlier call.
    hasBluetooth = hasUSB = isAmplifier = false;
    const JovIOModel* model = nullptr;
    for (const auto& candidate : jovIOModels)
        if (record->KgetModelName() == candidate.modelName)
            model = &candidate;

    if (model == nullptr)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KPembraJovIODeviceProxy->KPembraJovIODeviceProxy: Unexpected model name : " + record->KgetModelName());
        return;
    }

    // The flags are set even without a definition, since they depend on the model name alone; only
    // the default design below needs the definition.
    hasBluetooth = model->bluetooth;
    hasUSB = model->usb;
    isAmplifier = model->amplifier;
    if (definitionToUse == nullptr)
        return;

    defaultDesign.Kbuild (record->KgetDeviceID(), definitionToUse, model->netlistResource, model->schematicResource);
}

//==============================================================================
// Remote commands

bool KPembraJovIODeviceProxy::KperformRemoteCommand (int code, const juce::Array<juce::var>& values)
{
    // Only the three read commands without values are handled here. The same codes with values,
    // and all other codes, go to the base class.
    if (values.isEmpty())
    {
        switch (code)
        {
            case kReadBluetoothCommand:
                return kreadBluetoothInfo() || jovIOFail ("KPembraJovIODeviceProxy->KperformRemoteCommand: Error reading device bluetooth info");
            case kReadUSBCommand:
                return kreadUSBInfo() || jovIOFail ("KPembraJovIODeviceProxy->KperformRemoteCommand: Error reading device usb info");
            case kReadAmpCommand:
                return kreadAmpInfo() || jovIOFail ("KPembraJovIODeviceProxy->KperformRemoteCommand: Error reading device Amp info");
            default: break;
        }
    }
    return KPembraDSPDeviceProxy::KperformRemoteCommand (code, values);
}

// Reads into a local copy and stores it in the record only when the whole read succeeded, so a
// failure leaves the earlier settings in place and sends no message. KgetBluetoothInfo then serves
// the stored copy without asking the unit.
bool KPembraJovIODeviceProxy::kreadBluetoothInfo()
{
    auto* record = kgetPembraRecord();
    KPembraDeviceID::KBluetoothInfo info;
    juce::int32 mode = 0, profile = 0;
    if (record == nullptr
        || ! jovIOService().KreadDeviceBluetoothInfo (record, info.enabled, info.broadcastName, info.pairing, info.led, mode, profile,
                                                       info.pinRequired, info.pinCode))
        return false;

    // The service delivers signed numbers and the record keeps unsigned ones; the cast keeps the
    // bits, so -1 would be stored as 4294967295.
    info.connectionMode = (juce::uint32) mode;
    info.supportedProfile = (juce::uint32) profile;
    record->KsetBluetoothInfo (info);
    // Sent after the record is updated, so that a receiver that reads the record finds the new
    // settings.
    KsendProxyActionMessage (jovIOSettingsRead);
    return true;
}

// Works like kreadBluetoothInfo: the record changes, and the message goes out, only after a
// complete read.
bool KPembraJovIODeviceProxy::kreadUSBInfo()
{
    auto* record = kgetPembraRecord();
    KPembraDeviceID::KUSBInfo info;
    juce::int32 id = 0;
    if (record == nullptr || ! jovIOService().KreadDeviceUSBInfo (record, info.enabled, info.name, id))
        return false;

    info.id = (juce::uint32) id;
    record->KsetUSBInfo (info);
    KsendProxyActionMessage (jovIOSettingsRead);
    return true;
}

// Fetches 5 names and 12 numbers in one call. Name 0 is the microphone's and names 1 to 4 are the
// channels'; the numbers from index 5 on are the test settings that the setters below address
// through the jovIOAmp constants.
bool KPembraJovIODeviceProxy::kreadAmpInfo()
{
    auto* record = kgetPembraRecord();
    std::array<juce::String, 5> names;
    std::array<juce::int32, 12> numbers {};
    if (record == nullptr || ! jovIOService().KreadDeviceAmpInfo (record, names, numbers))
        return false;

    KPembraDeviceID::KAmplifierInfo info;
    info.names = names;
    for (size_t i = 0; i < numbers.size(); ++i)
        info.values[i] = (juce::uint32) numbers[i];
    record->KsetAmplifierInfo (info);
    KsendProxyActionMessage (jovIOSettingsRead);
    return true;
}

//==============================================================================
// Default design

bool KPembraJovIODeviceProxy::kreloadDefaultNetlistSchematic()
{
    // Sends the model's built-in design to the unit, records its netlist hash and size, and tells
    // the unit to run it. kperformOnlineCheck passes this method to kfinishFixedDesignCheck as a
    // callback, so it can run in the middle of an online check.
    auto* record = kgetPembraRecord();
    if (record == nullptr)
        return jovIOFail ("KPembraJovIODeviceProxy->kreloadDefaultNetlistSchematic: Invalid Device ID object");

    stepsDone = 0;
    loadingInProgress = true;
    // From here on each failure has to go through this helper, because a plain return would leave
    // loadingInProgress set.
    const auto fail = [this] (const char* text)
    {
        loadingInProgress = false;
        return jovIOFail (text);
    };

    // The unit learns only the schematic's hash and size: it runs the netlist alone.
    if (! defaultDesign.KsendTo (*record, false))
        return fail ("KPembraJovIODeviceProxy->kreloadDefaultNetlistSchematic: error updating device Netlist!");

    // Recorded before the run command, so the record describes the design sent even if the unit
    // then refuses to run it.
    record->KsetNetlistHash (defaultDesign.KgetNetlistHash());
    record->KsetNetlistSize (defaultDesign.KgetNetlistSize());
    KsendProxyActionMessage (jovIOImagesChanged);

    if (! jovIOService().KsendRunCommand (record))
        return fail ("KPembraJovIODeviceProxy->kreloadDefaultNetlistSchematic: error issuing netlist run command to device!");

    loadingInProgress = false;
    return true;
}

//==============================================================================
// Online check

bool KPembraJovIODeviceProxy::kcheckDSPDeviceOnlineAction (bool forceRead, bool readCurrentValues, bool updateCache)
{
    // The ordinary check passes a wait limit of 0, whereas the verification after a project load
    // passes at least 1.
    return kperformOnlineCheck (forceRead, readCurrentValues, updateCache, 0);
}

// Reads the design information first and fetches the netlist itself only when needed, then leaves
// the comparison with the default design to the shared final step. The failure exits after a
// successful start call kendOnlineCheckProcess, and a new early return has to do the same.
bool KPembraJovIODeviceProxy::kperformOnlineCheck (bool forceRead, bool readCurrentValues, bool updateCache, int waitLimitMs)
{
    const auto start = kbeginOnlineRead (waitLimitMs);
    // A skipped check counts as success, and any other result but started as failure. A true
    // result therefore does not prove that the unit was read, which is why the project load also
    // compares hashes.
    if (start != KOnlineReadStart::started)
        return start == KOnlineReadStart::skipped;

    auto* record = kgetPembraRecord();
    if (record == nullptr)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KPembraJovIODeviceProxy->kcheckDSPDeviceOnlineAction: Invalid Device ID object");
        kendOnlineCheckProcess();
        return false;
    }

    KDesignInfo info;
    if (! kreadDesignInfo (*record, info, "KPembraJovIODeviceProxy"))
    {
        kendOnlineCheckProcess();
        return false;
    }

    // Handed in turn to the file status read, the netlist read and the final step, so it must not
    // be reset between them.
    bool changed = false;
    kreadDeviceFileStatus (changed);

    // The model's settings ride along; a failed read does not fail the check.
    if (hasBluetooth)
        kreadBluetoothInfo();
    if (hasUSB)
        kreadUSBInfo();
    if (isAmplifier)
        kreadAmpInfo();

    // The netlist is transferred when the unit reports one and either the caller forces it or its
    // hash differs from the record's. With equal hashes and no force, the conditions stop before
    // the read and the check goes on with the netlist already held.
    if (info.KhasNetlist() && (forceRead || info.netlistHash != record->KgetNetlistHash())
        && ! kreadNetlistFromDevice (*record, info.netlistSize, updateCache, changed, "KPembraJovIODeviceProxy"))
    {
        // The message goes out on failure too, since the attempted read may have altered the
        // netlist held here.
        KsendProxyActionMessage (jovIOImagesChanged);
        kendOnlineCheckProcess();
        return false;
    }
    // Reached only when the netlist was read or needed no reading. A failed read returns earlier
    // without storing the new hash here, so the difference is not marked as settled.
    record->KsetNetlistHash (info.netlistHash);

    // The reload is passed as a callback, so the shared step can put the default design back
    // without knowing this class.
    return kfinishFixedDesignCheck (*record, info, defaultDesign, [this] { return kreloadDefaultNetlistSchematic(); }, readCurrentValues,
                                    updateCache, changed, "KPembraJovIODeviceProxy");
}

//==============================================================================
// Project load

bool KPembraJovIODeviceProxy::kloadDeviceNetlistPresetSchematic (KDSPKelvanNetlist* N, KDSPKelvanPreset* P, KDSPKelvanSchematic* S,
                                                                 KDSPKelvan3rdPartyControlConfig* T, bool, const juce::String& deviceName,
                                                                 const juce::String&, bool force)
{
    // Loads a project in a fixed order: announce, upload, verify, name, run, read the values back.
    // Only the netlist and the schematic supply data here, but all four objects must be given. The
    // unnamed bool and string parameters have no effect.
    if (N == nullptr || P == nullptr || S == nullptr || T == nullptr)
        return jovIOFail ("KPembraJovIODeviceProxy->kloadDeviceNetlistPresetSchematic: Null netlist, preset, schematic or config passed in!");

    auto* record = kgetPembraRecord();
    if (record == nullptr)
        return jovIOFail ("KPembraJovIODeviceProxy->kloadDeviceNetlistPresetSchematic: Invalid Device ID object");

    auto& service = jovIOService();
    const juce::String netlistHash = N->KgetHash();
    juce::uint32 netlistSize = 0;
    const juce::uint8* netlistData = N->KgetFilledNetlistBuffer (netlistSize);
    const juce::String schematicHash = S->KgetHash();
    const juce::uint32 schematicSize = S->KgetDataSize();

    // A forced load skips the comparison and uploads even a netlist that the unit already has.
    bool loadNetlist = true;
    if (! force)
    {
        // The unit's project ID is only read here: the image keeps and sends its own.
        juce::String deviceProjectID, deviceNetlistHash, deviceSchematicHash;
        juce::int32 deviceNetlistSize = 0, deviceSchematicSize = 0;
        if (! service.KreadDeviceConfigInfo (record, deviceProjectID, deviceNetlistHash, deviceNetlistSize, deviceSchematicHash,
                                             deviceSchematicSize))
            return jovIOFail ("KPembraJovIODeviceProxy->kloadDeviceNetlistPresetSchematic: error reading Netlist or Schematic info!");

        // Only the netlist hash decides. A schematic that differs while the netlist is the same
        // does not cause an upload, although its hash was read as well.
        if (netlistHash == deviceNetlistHash)
        {
            KUtility::KwriteLog (K_LOG_INFO, "KPembraJovIODeviceProxy->kloadDeviceNetlistPresetSchematic: No need to load same netlist to device. Return.");
            // Despite the wording of the log line, the method goes on: the name is still set, the
            // current values are still read and the proxy still goes online. Only the upload and
            // the run command are left out.
            loadNetlist = false;
        }
    }

    if (loadNetlist)
    {
        stepCount = 3;
        stepsDone = 0;
        loadingInProgress = true;
        const auto fail = [this] (const char* text)
        {
            loadingInProgress = false;
            return jovIOFail (text);
        };

        const juce::String blankHash = juce::String::repeatedString (" ", 32);
        // The steps depend on their order, and || stops at the first refusal. Blank hashes with
        // size 0 replace the design information before the upload, and the real ones follow only
        // after it, so an upload that breaks off is never announced under the new hash.
        if (! service.KsendTCPStringCommand (record, KPembraMessage::kCommandRun, "/Dev/NetlistInit", "1")
            || ! service.KsendDeviceMultiSegmentCommand (record, {}, blankHash, 0, blankHash, 0)
            || ! service.KuploadDeviceNetlist (record, netlistData, (int) netlistSize)
            || ! service.KsendDeviceMultiSegmentCommand (record, S->KgetInfoText(), netlistHash, netlistSize, schematicHash, schematicSize))
            return fail ("KPembraJovIODeviceProxy->kloadDeviceNetlistPresetSchematic: error updating device Netlist!");

        // At least 1, so that a configured limit of 0 does not turn into the 0 that the ordinary
        // online check passes.
        const int waitLimit = juce::jmax (1, kgetNetworkSettings().onlineCheckWaitLimitMs);
        // Forced, because the netlist has to come back from the unit even if the record already
        // carries the same hash. Comparing the hash of the netlist now held with the project's
        // also catches a check that was skipped and still returned true.
        if (! kperformOnlineCheck (true, false, false, waitLimit) || KgetNetlist().KgetHash() != netlistHash)
            return fail ("KPembraJovIODeviceProxy->kloadDeviceNetlistPresetSchematic: Netlist verification error");

        // The check above ran with updateCache false; the cache file is written here, once the
        // hash has matched.
        if (! KgetNetlist().KwriteToCacheFile())
            return fail ("KPembraJovIODeviceProxy->kloadDeviceNetlistPresetSchematic: error saving netlist, preset or 3rd party config to cache file!");

        record->KsetNetlistHash (KgetNetlist().KgetHash());
        record->KsetNetlistSize (netlistSize);
        KsendProxyActionMessage (jovIOImagesChanged);
        // Cleared before the steps below, which is why they report through jovIOFail and not
        // through the local helper.
        loadingInProgress = false;
    }

    if (! service.KsendTCPStringCommand (record, KPembraMessage::kCommandSetStr, "/Dev/Name", deviceName))
        return jovIOFail ("KPembraJovIODeviceProxy->kloadDeviceNetlistPresetSchematic: error setting device name!");

    // Sent only for a new netlist, after verification and naming, so the unit is never told here
    // to run a netlist that failed the comparison.
    if (loadNetlist && ! service.KsendRunCommand (record))
        return jovIOFail ("KPembraJovIODeviceProxy->kloadDeviceNetlistPresetSchematic: error issuing netlist run command to device!");

    if (! kreadDeviceCurrentValue())
        return jovIOFail ("KPembraJovIODeviceProxy->kloadDeviceNetlistPresetSchematic: error reading back current value from device!");

    // Set last, so a load that failed at any step does not mark the proxy online.
    KsetProxyState (kStateOnline);
    return true;
}

//==============================================================================
// Firmware

bool KPembraJovIODeviceProxy::kloadDeviceFirmware (const KKelvanFirmware* firmware)
{
    // The cast yields null for a null pointer as well as for another firmware class, so both are
    // turned down here, without a log line.
    const auto* package = dynamic_cast<const KPembraFirmware*> (firmware);
    if (package == nullptr || package->KgetFirmwareKind() != kPembraPackageKind)
        return false;

    auto* record = kgetPembraRecord();
    const auto* model = definition != nullptr ? definition->KgetDeviceModel() : nullptr;
    if (record == nullptr || model == nullptr || model->KgetBootID() == 0)
        return jovIOFail ("KPembraJovIODeviceProxy::kloadDeviceFirmware: Invalid Device ID object");

    std::vector<KPembraFirmwareImage> images;

    if (package->KgetImageSize() == 0 || package->KgetImageData() == nullptr)
        return jovIOFail ("KPembraJovIODeviceProxy::kloadDeviceFirmware: Invalid CPU firmware buffer size!");
    // The CPU package goes to the unit in every upgrade, the board images only when their versions
    // differ. The entries point into the firmware object's own memory, so it must outlive the
    // upload.
    images.push_back ({ "/root/tmp/Firmware.zip", package->KgetImageData(), package->KgetImageSize(),
                        "KPembraJovIODeviceProxy::kloadDeviceFirmware: CPU FW Validation error at positoin :" });

    const auto& mainVersion = record->KgetInfoText();
    const int dash = mainVersion.indexOfChar ('-');
    // The front panel's version is the part of the information text after the first dash:
    // "1.20-3.05" gives "3.05". Without a dash it is empty, and then any panel version named by
    // the package counts as different.
    const juce::String frontPanelVersion = dash >= 0 ? mainVersion.substring (dash + 1) : juce::String();

    // The test is for difference, not for newer, so a package with an older board version is sent
    // too. An empty version in the package leaves the board out.
    const bool mainBoard = package->KgetMainBoardVersion().isNotEmpty() && package->KgetMainBoardVersion() != record->KgetMainVersionBase();
    if (mainBoard)
    {
        const auto& board = package->KgetMainBoardImage();
        if (board.size == 0 || board.data == nullptr)
            return jovIOFail ("KPembraJovIODeviceProxy::kloadDeviceFirmware: Invalid main board firmware buffer size!");
        images.push_back ({ "/root/tmp/board/mainboard.zfw", board.data.get(), board.size,
                            "KPembraJovIODeviceProxy::kloadDeviceFirmware: Main board Validation error at positoin :" });
    }

    const bool frontPanel = package->KgetFrontPanelVersion().isNotEmpty() && package->KgetFrontPanelVersion() != frontPanelVersion;
    if (frontPanel)
    {
        const auto& panel = package->KgetFrontPanelImage();
        if (panel.size == 0 || panel.data == nullptr)
            return jovIOFail ("KPembraJovIODeviceProxy::kloadDeviceFirmware: Invalid front panel firmware buffer size!");
        images.push_back ({ "/root/tmp/board/frontpanel.bin", panel.data.get(), panel.size,
                            "KPembraJovIODeviceProxy::kloadDeviceFirmware: Front Panel FW Validation error at positoin :" });
    }

    // One step for the write and one for the read-back of each image: the CPU package alone makes
    // 2, with both boards 6.
    stepCount = 2 * (int) images.size();
    stepsDone = 0;
    loadingInProgress = true;
    const auto fail = [this] (const juce::String& text)
    {
        loadingInProgress = false;
        return jovIOFail (text);
    };

    // The upgrade is requested only after all images have been read back and compared, so a
    // damaged transfer ends here, before any installation is asked for.
    if (const auto failure = KPembraFirmwareUpload::KuploadAndVerify (
            *record, images, "KPembraJovIODeviceProxy::kloadDeviceFirmware: error loading device firmware!");
        failure.isNotEmpty())
        return fail (failure);

    // The CPU value is used only when neither board goes along. With the main board image alone
    // the type is 2, with the panel alone 4, with both 6.
    const int upgradeType = mainBoard && frontPanel ? jovIOUpgradeBothBoards
                          : mainBoard               ? jovIOUpgradeMainBoard
                          : frontPanel              ? jovIOUpgradeFrontPanel
                                                    : jovIOUpgradeCPU;
    if (! jovIOService().KsendDeviceFirmwareUpgradeSetRequest (record, upgradeType))
        return fail ("KPembraJovIODeviceProxy::kloadDeviceFirmware: error sending upgrade SETSTR command!");

    // The unit now installs the images and restarts: the loading flag stays until then.
    return true;
}

bool KPembraJovIODeviceProxy::kloadDeviceUSBFirmware (const KKelvanFirmware* firmware)
{
    // The image is the caller's and is marked in place: the loader reads the model code from it.
    auto* recovery = const_cast<KPembraRecoveryFirmware*> (dynamic_cast<const KPembraRecoveryFirmware*> (firmware));
    if (recovery == nullptr || recovery->KgetFirmwareName().isEmpty())
        return jovIOFail ("KPembraJovIODeviceProxy::kloadDeviceUSBFirmware: Null firmware data or null serial port passed in!");

    const int type = recovery->KgetRecoveryType();
    // The table has 4 codes, so types 10 to 13 pass. The check has to come before the subtraction
    // below, which would otherwise index outside the table.
    if (type < jovIOFirstRecoveryType || type >= jovIOFirstRecoveryType + (int) std::size (jovIORecoveryModelCodes))
        return jovIOFail ("KPembraJovIODeviceProxy::kloadDeviceUSBFirmware: Invalid recovery type! Operation aborted");

    // The code has to be in the image before the transfer starts, so a failure here ends the
    // method with nothing sent.
    if (! recovery->KreplaceFennaFirmwareInfo (jovIORecoveryModelCodes[type - jovIOFirstRecoveryType]))
        return jovIOFail ("KPembraJovIODeviceProxy::kloadDeviceUSBFirmware: Error replacing data to FW file!");

    return kloadMarkedRecoveryImage (*recovery, "KPembraJovIODeviceProxy");
}

//==============================================================================
// Setting commands

bool KPembraJovIODeviceProxy::ksetAmpValue (int index, int value, const char* target)
{
    // Changes one number in a copy of the amplifier settings, stores the copy and then sends the
    // value. The record thus shows the new value even if the send fails, until kreadAmpInfo next
    // overwrites it. The index must be 0 to 11, as the array access does not check it.
    auto* record = kgetPembraRecord();
    if (record == nullptr)
        return false;

    auto info = record->KgetAmplifierInfo();
    info.values[(size_t) index] = (juce::uint32) value;
    record->KsetAmplifierInfo (info);
    return jovIOService().KsendTCPCommand (record, target, juce::String (value));
}

// The counterpart for names, with an index of 0 to 4. It sends a set-string command where
// ksetAmpValue sends a plain one.
bool KPembraJovIODeviceProxy::ksetAmpName (int index, const juce::String& name, const char* target)
{
    auto* record = kgetPembraRecord();
    if (record == nullptr)
        return false;

    auto info = record->KgetAmplifierInfo();
    info.names[(size_t) index] = name;
    record->KsetAmplifierInfo (info);
    return jovIOService().KsendTCPStringCommand (record, KPembraMessage::kCommandSetStr, target, name);
}

bool KPembraJovIODeviceProxy::KsetAmpStartTest (int value) { return ksetAmpValue (jovIOAmpStartTest, value, "/CPU/RELVA-AMP/StartTest"); }
bool KPembraJovIODeviceProxy::KsetAmpTestVolume (int value) { return ksetAmpValue (jovIOAmpTestVolume, value, "/CPU/RELVA-AMP/TestVol"); }
bool KPembraJovIODeviceProxy::KsetAmpTestTone (int value) { return ksetAmpValue (jovIOAmpTestTone, value, "/CPU/RELVA-AMP/TestTone"); }
// Channel n's test is at index 4 + n, so channel 4 uses 5 + 3 = 8. The index and the target path
// have to name the same channel, or the record and the unit drift apart.
bool KPembraJovIODeviceProxy::KsetAmpChannel4Test (int value) { return ksetAmpValue (jovIOAmpCh1Test + 3, value, "/CPU/RELVA-AMP/Ch4Test"); }
bool KPembraJovIODeviceProxy::KsetAmpChannel3Test (int value) { return ksetAmpValue (jovIOAmpCh1Test + 2, value, "/CPU/RELVA-AMP/Ch3Test"); }
bool KPembraJovIODeviceProxy::KsetAmpChannel2Test (int value) { return ksetAmpValue (jovIOAmpCh1Test + 1, value, "/CPU/RELVA-AMP/Ch2Test"); }
bool KPembraJovIODeviceProxy::KsetAmpChannel1Test (int value) { return ksetAmpValue (jovIOAmpCh1Test, value, "/CPU/RELVA-AMP/Ch1Test"); }
// Channel n's name is at index n, since index 0 holds the microphone's.
bool KPembraJovIODeviceProxy::KsetAmpChannel4Name (const juce::String& name) { return ksetAmpName (4, name, "/CPU/RELVA-AMP/Ch4Name"); }
bool KPembraJovIODeviceProxy::KsetAmpChannel3Name (const juce::String& name) { return ksetAmpName (3, name, "/CPU/RELVA-AMP/Ch3Name"); }
bool KPembraJovIODeviceProxy::KsetAmpChannel2Name (const juce::String& name) { return ksetAmpName (2, name, "/CPU/RELVA-AMP/Ch2Name"); }
bool KPembraJovIODeviceProxy::KsetAmpChannel1Name (const juce::String& name) { return ksetAmpName (1, name, "/CPU/RELVA-AMP/Ch1Name"); }
bool KPembraJovIODeviceProxy::KsetAmpMicName (const juce::String& name) { return ksetAmpName (0, name, "/CPU/RELVA-AMP/MicName"); }

namespace
{
    bool jovIOSetNumber (KDeviceID* record, const char* target, int value)
    {
        return jovIOService().KsendTCPCommand (record, target, juce::String (value));
    }

    bool jovIOSetText (KDeviceID* record, const char* target, const juce::String& text)
    {
        return jovIOService().KsendTCPStringCommand (record, KPembraMessage::kCommandSetStr, target, text);
    }
}

// None of the USB setters sends this itself, so a caller that wants the settings applied has to
// call it after them. Unlike the amplifier setters, the USB and Bluetooth ones leave the record
// alone: the getters show a change only after the next successful read.
bool KPembraJovIODeviceProxy::KapplyUSBConfig() { return jovIOSetNumber (KgetDeviceIDRecord(), "/CPU/USB/ConfigApply", 1); }
bool KPembraJovIODeviceProxy::KsetUSBID (int id) { return jovIOSetNumber (KgetDeviceIDRecord(), "/CPU/USB/ID", id); }
bool KPembraJovIODeviceProxy::KsetUSBName (const juce::String& name) { return jovIOSetText (KgetDeviceIDRecord(), "/CPU/USB/Name", name); }
bool KPembraJovIODeviceProxy::KsetUSBEnable (bool enable) { return jovIOSetNumber (KgetDeviceIDRecord(), "/CPU/USB/Enable", enable ? 1 : 0); }
// As with USB, the Bluetooth setters do not send this on their own.
bool KPembraJovIODeviceProxy::KapplyBluetoothConfig() { return jovIOSetNumber (KgetDeviceIDRecord(), "/CPU/BT/ConfigApply", 1); }
bool KPembraJovIODeviceProxy::KdisconnectBluetooth() { return jovIOSetNumber (KgetDeviceIDRecord(), "/CPU/BT/Disconnect", 1); }
bool KPembraJovIODeviceProxy::KclearBluetoothPairing() { return jovIOSetNumber (KgetDeviceIDRecord(), "/CPU/BT/ClearPairing", 1); }
bool KPembraJovIODeviceProxy::KsetBluetoothPinCode (const juce::String& pinCode) { return jovIOSetText (KgetDeviceIDRecord(), "/CPU/BT/PinCode", pinCode); }
bool KPembraJovIODeviceProxy::KsetBluetoothPIN (bool required) { return jovIOSetNumber (KgetDeviceIDRecord(), "/CPU/BT/PIN", required ? 1 : 0); }
bool KPembraJovIODeviceProxy::KsetBluetoothProfile (int profile) { return jovIOSetNumber (KgetDeviceIDRecord(), "/CPU/BT/SupportedProfile", profile); }
bool KPembraJovIODeviceProxy::KsetBluetoothLED (bool on) { return jovIOSetNumber (KgetDeviceIDRecord(), "/CPU/BT/LED", on ? 1 : 0); }
bool KPembraJovIODeviceProxy::KsetBluetoothConnectionMode (int mode) { return jovIOSetNumber (KgetDeviceIDRecord(), "/CPU/BT/ConnectionMode", mode); }
bool KPembraJovIODeviceProxy::KsetBluetoothPairing (bool on) { return jovIOSetNumber (KgetDeviceIDRecord(), "/CPU/BT/Pairing", on ? 1 : 0); }
bool KPembraJovIODeviceProxy::KsetBluetoothBroadcastName (const juce::String& name) { return jovIOSetText (KgetDeviceIDRecord(), "/CPU/BT/BroadcastName", name); }
bool KPembraJovIODeviceProxy::KsetBluetoothEnable (bool enable) { return jovIOSetNumber (KgetDeviceIDRecord(), "/CPU/BT/Enable", enable ? 1 : 0); }

// Copies from the record without asking the unit. Without a record the arguments keep what the
// caller put in them, so they should be initialised beforehand; the two getters below behave the
// same way.
void KPembraJovIODeviceProxy::KgetAmpInfo (std::array<juce::String, 5>& names, std::array<juce::uint32, 12>& values) const
{
    if (const auto* record = kgetPembraRecord())
    {
        names = record->KgetAmplifierInfo().names;
        values = record->KgetAmplifierInfo().values;
    }
}

void KPembraJovIODeviceProxy::KgetUSBInfo (bool& enabled, juce::String& name, juce::uint32& id) const
{
    if (const auto* record = kgetPembraRecord())
    {
        const auto& usb = record->KgetUSBInfo();
        enabled = usb.enabled;
        name = usb.name;
        id = usb.id;
    }
}

// Shows the settings as last read by kreadBluetoothInfo, so a value just sent by a setter may not
// appear here yet.
void KPembraJovIODeviceProxy::KgetBluetoothInfo (bool& enabled, juce::String& broadcastName, bool& pairing, bool& led,
                                                 juce::uint32& connectionMode, juce::uint32& supportedProfile, bool& pinRequired,
                                                 juce::String& pinCode) const
{
    if (const auto* record = kgetPembraRecord())
    {
        const auto& bt = record->KgetBluetoothInfo();
        enabled = bt.enabled;
        broadcastName = bt.broadcastName;
        pairing = bt.pairing;
        led = bt.led;
        connectionMode = bt.connectionMode;
        supportedProfile = bt.supportedProfile;
        pinRequired = bt.pinRequired;
        pinCode = bt.pinCode;
    }
}
