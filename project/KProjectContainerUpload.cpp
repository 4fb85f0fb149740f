/*
 * Compiles the project's devices, schedule and control schematic into upload lists, checks the
 * mapped units, packs the saved project file and pushes the chosen devices. The lists are
 * parallel: row i in each belongs to the same device, and the preparation step takes such rows
 * back as separate arrays. Compilation works from one set of device tables built at its start,
 * then compares its digests with what the units report to decide which rows still need loading.
 * The unit check and going online walk the project's children directly and do not use the lists.
 */
#include "project/KProjectContainer.h"

#include "ctl/KCTLCompilableComponent.h"
#include "devices/KCalConsoleDevice.h"
#include "devices/KCalvoriaBaseDevice.h"
#include "devices/KDSPBaseDevice.h"
#include "devices/KPembraBaseDevice.h"
#include "devices/KPembraControlDevice.h"
#include "devices/KPembraDSPDevice.h"
#include "discovery/KDantePhysicalDevice.h"
#include "discovery/KPembraDeviceID.h"
#include "discovery/KPembraPhysicalDevice.h"
#include "foundation/KAppFolders.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KSafeFileSave.h"
#include "foundation/KTextConversions.h"
#include "foundation/KXmlNames.h"
#include "foundation/KZipArchives.h"
#include "model/KNamedComponent.h"
#include "project/KControlSchematicContainer.h"
#include "project/KProjectScheduleContainer.h"
#include "project/KProjectXmlNames.h"

namespace
{
    // The archive sits under this fixed name in the application data folder, so a new upload
    // replaces the one before it.
    constexpr const char* kProjectBackupZipName = "TempProjectXML.zip";
    constexpr const char* kProjectControlSchematicName = "ProjectControlSchematic.xml";

    // The scheduler host carries the backup; a larger file must be kept by hand.
    constexpr juce::int64 kMaxProjectBackupSize = 52480000;

    // Load mode of a device compile that needs no load; 3 asks for a push unselected.
    constexpr juce::uint32 kLoadModeUpToDate = 1;
    constexpr juce::uint32 kLoadModeForcedPush = 3;

    // The values are row numbers in the localized message table, so changing one here selects a
    // different text. Several rows are fragments that are joined around a device name, a rate or a
    // file size.
    enum UploadMessageRow
    {
        kDeviceMessageOpening = 12,
        kSamplingRateLabel = 216,
        kSamplingRateMismatch = 218,
        kFirmwareMismatch = 228,
        kLoginRequired = 229,
        kNoProjectFile = 459,
        kProjectFileMissing = 460,
        kProjectFileSizePrefix = 461,
        kProjectFileTooLarge = 462,
        kProjectBackupOkay = 463
    };

    const juce::String& uploadText (int row)
    {
        return KUtility::KgetLocalizedMessageText (row);
    }

    // A null object gives false, because both casts then yield null.
    bool isVendorDevice (KBaseDevice* object)
    {
        return dynamic_cast<KPembraBaseDevice*> (object) != nullptr || dynamic_cast<KCalvoriaBaseDevice*> (object) != nullptr;
    }

    /** A vendor device needs a discovered device whose firmware matches; a Pembra device may
        sit behind a Dante device, which reports no firmware state. */
    bool uploadFirmwareFits (KBaseDevice* object, KPhysicalDevice* physical)
    {
        // Other devices pass whatever was discovered for them, even null.
        if (! isVendorDevice (object))
            return true;

        // A flag state of 0 counts as no match. A null physical device fails this cast and the one
        // below, so a vendor device without a discovered unit is refused.
        if (auto* vendor = dynamic_cast<KCalvoriaPhysicalDevice*> (physical); vendor != nullptr && vendor->KgetDeviceFlagState() != 0)
            return true;

        return dynamic_cast<KPembraBaseDevice*> (object) != nullptr && dynamic_cast<KDantePhysicalDevice*> (physical) != nullptr;
    }

    // Only a discovered unit that can be asked about its password can report a missing login; a
    // null or other kind of physical device gives false.
    bool uploadLoginMissing (KBaseDevice* object, KPhysicalDevice* physical)
    {
        auto* vendor = dynamic_cast<KCalvoriaPhysicalDevice*> (physical);
        return isVendorDevice (object) && vendor != nullptr && ! vendor->KisLocalPasswordValid();
    }

    // An index past the end yields false or 0 instead of reading outside the array, so a list that
    // is too short means not selected, not pushed and no forced load mode.
    template <typename Value>
    Value uploadListEntry (const juce::Array<Value>& list, int index)
    {
        return juce::isPositiveAndBelow (index, list.size()) ? list.getUnchecked (index) : Value();
    }
}

//==============================================================================
KProjectContainer::DeviceTables KProjectContainer::kbuildDeviceTables()
{
    // The keys are the children's component IDs and the values are their current mappings. Devices
    // mapped to nothing get entries too, and the tables do not follow a mapping that changes after
    // they are built.
    DeviceTables tables;
    for (int i = 0; i < KgetNumChildren(); ++i)
    {
        auto* child = KgetChild (i);
        auto* device = dynamic_cast<KBaseDevice*> (child);
        if (device == nullptr || dynamic_cast<KComponent*> (child) == nullptr)
            continue;

        const auto key = child->KgetComponentID();
        // A device with a control map is addressed by its control key, any other by its device ID.
        // The same value goes into both ID tables below.
        const auto id = device->KhasControlMap() ? device->KgetMappedControlKey() : device->KgetMappedDeviceID();
        tables.deviceIDs[key] = id;

        // A console enters the DSP tables only if it says that it is a DSP device; other DSP types
        // enter by their class alone.
        if (dynamic_cast<KDSPBaseDevice*> (child) != nullptr
            && (dynamic_cast<KCalConsoleDevice*> (child) == nullptr || device->KisDSPDevice()))
        {
            tables.dspDeviceIDs[key] = id;
            tables.dspTypes[key] = device->KgetDSPDeviceType();
        }

        tables.protocols[key] = device->KgetGenericProtocolData();
    }
    return tables;
}

// Rows are added only after the device has compiled, and then one to each list, which keeps the
// lists equally long. A failure adds nothing for this device but leaves the rows of earlier
// devices in place.
bool KProjectContainer::kcompileDeviceForUpload (KBaseDevice& device, const DeviceTables& tables, KProjectUploadLists& lists,
                                                 juce::uint32& errorCode, juce::String& errorText)
{
    bool mapped = false, online = false;
    juce::String mappedName;
    juce::uint32 loadMode = 0;
    if (! device.KcompileDevice (tables.deviceIDs, tables.dspDeviceIDs, tables.dspTypes, tables.protocols,
                                 mapped, mappedName, online, loadMode, errorText, errorCode))
        return false;

    lists.devices.add (&device);
    auto* named = dynamic_cast<KNamedComponent*> (&device);
    // A device outside the vendor families gets an empty name rather than no row, so the indices
    // stay aligned.
    lists.names.add (isVendorDevice (&device) && named != nullptr ? named->KgetName() : juce::String());
    lists.mapped.add (mapped);
    lists.mappedNames.add (mappedName);
    lists.online.add (online);
    // A mapped device starts out selected. Load mode 1 clears the need to load; any other mode,
    // such as 0 or 3, sets it.
    lists.selected.add (mapped);
    lists.loadModes.add (loadMode);
    lists.needsLoading.add (loadMode != kLoadModeUpToDate);
    // This is a placeholder until KcompileProjectForUpload knows whether a backup is possible.
    lists.receivesBackup.add (false);
    return true;
}

// Stops at the first compile failure and then leaves the backup flag and message untouched. Rows
// are appended without clearing the lists first, so the caller should pass them in empty.
bool KProjectContainer::KcompileProjectForUpload (KProjectUploadLists& lists, juce::String& backupMessage, bool& backupPossible,
                                                  juce::uint32& errorCode, juce::String& errorText)
{
    const auto tables = kbuildDeviceTables();
    // The pages go live with the project: each addresses the devices as mapped now, also when
    // its own device is mapped to no unit and so compiles nothing, and also when the save
    // before the load (which re-points them too) was not made.
    kremapDeviceReferences (tables);

    // Control devices are compiled in the first pass, the others in the second. Children ordered
    // DSP, control, DSP therefore give rows for children 1, 0, 2: a row index is not a child
    // index.
    for (const bool controlPass : { true, false })
        for (int i = 0; i < KgetNumChildren(); ++i)
        {
            auto* child = KgetChild (i);
            auto* device = dynamic_cast<KBaseDevice*> (child);
            if (device == nullptr || (dynamic_cast<KPembraControlDevice*> (child) != nullptr) != controlPass)
                continue;

            if (! kcompileDeviceForUpload (*device, tables, lists, errorCode, errorText))
                return false;
        }

    juce::String schedulerDigest, controllerDigest;
    if (scheduleContainer != nullptr)
    {
        // The compiler takes an int reference, which cannot bind to the unsigned error code. The
        // copy is written back before the result is tested, so the code of a failure reaches the
        // caller.
        int code = (int) errorCode;
        const bool compiled = scheduleContainer->KcompileScheduler (schedulerDigest, code, errorText);
        errorCode = (juce::uint32) code;
        if (! compiled)
            return false;
    }

    if (controlSchematic != nullptr)
    {
        int code = (int) errorCode;
        const auto path = KUtility::KgetAppDataFile (kProjectControlSchematicName).getFullPathName();
        const bool compiled = controlSchematic->KcompileControlSchematic (path, tables.deviceIDs, tables.protocols, controllerDigest, code, errorText);
        errorCode = (juce::uint32) code;
        if (! compiled)
            return false;
    }

    // A project that cannot be backed up does not fail the compile; the flag and the message carry
    // that result.
    backupPossible = KcheckProjectBackup (backupMessage);

    // This walk needs both finished digests, so it comes after the compiles. It only turns the
    // need to load on, never off.
    for (int i = 0; i < lists.devices.size(); ++i)
    {
        auto* processor = dynamic_cast<KPembraDSPDevice*> (lists.devices.getUnchecked (i));
        if (processor == nullptr)
            continue;

        // Set before the early exit below, so that a unit with nothing else to load is still
        // marked for the backup.
        if (backupPossible && processor->KisScheduleOption())
            lists.receivesBackup.set (i, true);

        auto* physical = dynamic_cast<KPembraDSPPhysicalDevice*> (processor->KgetMappedPhysicalDevice());
        if (lists.needsLoading[i] || processor->KgetMappedDeviceID() == 0 || physical == nullptr)
            continue;

        // A device without an identity record reports neither role.
        auto* record = dynamic_cast<KPembraDeviceID*> (physical->KgetDeviceIDRecord());
        const bool reportsScheduler = record != nullptr && record->KisScheduler();
        const bool reportsController = record != nullptr && record->KisController();
        const auto schedulerHash = record != nullptr ? record->KgetSchedulerHash() : juce::String();
        const auto controllerHash = record != nullptr ? record->KgetControllerHash() : juce::String();

        // A role that differs between project and unit forces a load in either direction: option
        // off while the unit reports a scheduler is enough. Digests are compared only when both
        // sides have the role, so a schedule edit matters only to units that run the scheduler.
        const bool differs = processor->KisScheduleOption() != reportsScheduler
                          || (reportsScheduler && processor->KisScheduleOption() && schedulerDigest != schedulerHash)
                          || processor->KisControllerOption() != reportsController
                          || (reportsController && processor->KisControllerOption() && controllerDigest != controllerHash);
        if (differs)
            lists.needsLoading.set (i, true);
    }
    return true;
}

//==============================================================================
bool KProjectContainer::KcheckDevicesForUpload (juce::uint32& severity, juce::String& message)
{
    // Texts are appended to the message and the severity is never reset here, so the caller should
    // start with 0. Firmware and login problems give 2, a sampling rate mismatch alone gives 1,
    // and each of them makes the result false.
    bool result = true;
    bool rateMismatch = false;
    bool hasPreviousRate = false;
    juce::int64 previousRate = 0;
    juce::String rateList;

    for (int i = 0; i < KgetNumChildren(); ++i)
    {
        auto* device = dynamic_cast<KBaseDevice*> (KgetChild (i));
        if (device == nullptr || ! device->KhasConfigurationMap() || device->KgetMappedDeviceID() == 0
            || device->KgetMappedPhysicalDevice() == nullptr || ! device->KisMappedDeviceOnline())
            continue;

        auto* physical = device->KgetMappedPhysicalDevice();
        const auto identityName = device->KgetMappedDeviceName();

        if (! uploadFirmwareFits (device, physical))
        {
            message << "\n" << uploadText (kDeviceMessageOpening) << identityName << uploadText (kFirmwareMismatch);
            severity = 2;
            result = false;
        }

        if (uploadLoginMissing (device, physical))
        {
            message << "\n" << uploadText (kDeviceMessageOpening) << identityName << uploadText (kLoginRequired);
            severity = 2;
            result = false;
        }

        if (device->KisMappedDanteCapable())
        {
            // A device that reports no rate yet is listed but compared with nothing.
            const auto rate = physical->KgetDanteSampleRate();
            // Each rate is compared with that of the Dante device before it: 48000, 48000, 96000
            // sets the flag at the third device, and it stays set.
            if (hasPreviousRate && rate != 0 && previousRate != 0 && rate != previousRate)
                rateMismatch = true;

            previousRate = rate;
            hasPreviousRate = true;
            // Collected for matching rates too, because a mismatch may show only at the last
            // device and the message then lists them all.
            rateList << "\n" << identityName << uploadText (kSamplingRateLabel) << juce::String (rate);
        }
    }

    if (rateMismatch)
    {
        message << "\n" << uploadText (kSamplingRateMismatch) << rateList;
        result = false;
        // A 2 from the firmware or login check must not be lowered to 1.
        if (severity == 0)
            severity = 1;
    }
    return result;
}

// Each outcome overwrites the message, success included, so the caller has a text to show either
// way.
bool KProjectContainer::KcheckProjectBackup (juce::String& message)
{
    if (filePath.isEmpty())
    {
        message = uploadText (kNoProjectFile);
        return false;
    }

    // JUCE expects an absolute path in this constructor. A relative one becomes an empty File and
    // is reported as missing.
    const juce::File file = juce::File::isAbsolutePath (filePath) ? juce::File (filePath) : juce::File();
    if (file == juce::File() || ! file.existsAsFile())
    {
        message = uploadText (kProjectFileMissing) + filePath;
        return false;
    }

    const auto size = file.getSize();
    // A file of exactly 52480000 bytes still passes; one byte more is refused.
    if (size > kMaxProjectBackupSize)
    {
        message = uploadText (kProjectFileSizePrefix) + juce::String (size) + uploadText (kProjectFileTooLarge);
        return false;
    }

    message = uploadText (kProjectBackupOkay);
    return true;
}

// The arrays are read by the same index as the devices. Trouble with the backup does not change
// the result, while a failed push makes it false without stopping the pushes that follow.
bool KProjectContainer::KprepareProjectUpload (juce::Array<KPhysicalDevice*>& monitoredDevices, const juce::Array<KBaseDevice*>& devices,
                                               const juce::Array<bool>& selected, const juce::Array<bool>& toPush,
                                               const juce::Array<juce::uint32>& loadModes, const juce::Array<bool>& load,
                                               bool& skipDanteNames, juce::String& message)
{
    if (filePath.isNotEmpty())
    {
        const auto zipFile = KUtility::KgetAppDataFile (kProjectBackupZipName);
        // Deleted before the checks, so that an older archive is not taken for this project's
        // backup when the file proves missing or too large.
        if (zipFile != juce::File() && zipFile.existsAsFile())
            zipFile.deleteFile();

        // The file as last saved travels, not the state in memory.
        juce::String backupMessage;
        if (zipFile != juce::File() && KcheckProjectBackup (backupMessage)
            && ! KUtility::KzipFile (zipFile.getFullPathName(), juce::File (filePath)))
            KUtility::KwriteLog (K_LOG_ERROR, "KProjectContainer::KprepareProjectUpload: Cannot zip project file");
    }

    bool result = true;
    for (int i = 0; i < devices.size(); ++i)
    {
        auto* device = devices.getUnchecked (i);
        // Runs before the selection test, so a control device gets the full device list even when
        // it is not pushed itself.
        if (auto* control = dynamic_cast<KPembraControlDevice*> (device))
            control->KupdateDSPDevices (devices);

        // Load mode 3 replaces the selection but not the push flag: an unselected device with mode
        // 3 is pushed if its push flag is set and skipped if it is not.
        const bool chosen = uploadListEntry (selected, i) || uploadListEntry (loadModes, i) == kLoadModeForcedPush;
        if (device == nullptr || ! chosen || ! uploadListEntry (toPush, i))
            continue;

        if (! device->KpushDeviceFiles (monitoredDevices, uploadListEntry (load, i), skipDanteNames, message))
            result = false;
    }
    return result;
}

// A device that fails to go online makes the result false, but the remaining devices are still
// tried.
bool KProjectContainer::KgoOnline (juce::int32& resultCode, juce::String& message)
{
    bool result = true;
    bool anyOnline = false;

    for (int i = 0; i < KgetNumChildren(); ++i)
    {
        auto* device = dynamic_cast<KBaseDevice*> (KgetChild (i));
        if (device == nullptr || ! device->KisMappedDeviceOnline())
            continue;

        anyOnline = true;
        if (! device->KgoOnline (resultCode, message))
            result = false;

        auto* processor = dynamic_cast<KPembraDSPDevice*> (device);
        if (controlSchematic == nullptr || processor == nullptr || ! processor->KisControllerOption())
            continue;

        // Value lists are rebuilt per device ID, so with two online controller processors each
        // compilable component is called twice, once for each unit.
        for (int c = 0; c < controlSchematic->KgetNumChildren(); ++c)
            if (auto* logic = dynamic_cast<KCTLCompilableComponent*> (controlSchematic->KgetChild (c)))
                logic->kreGenerateCurrentValueList (false, true, device->KgetMappedDeviceID());
    }

    // One online device is enough to mark the project as modified, even if its attempt failed.
    if (anyOnline)
        KsetModifiedAndNotifyParent (true);
    return result;
}
