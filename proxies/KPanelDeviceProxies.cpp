/*
 * Drives control panels over the Pembra service: uploads their configuration, Lua drivers,
 * firmware and presets, and answers the remote commands that start this work. Two panel classes
 * share one configuration upload and differ in the table of device folders they pass to it; a
 * third derives from the first and adds its own firmware upgrade. That upgrade spans two events:
 * the upload raises the loading flag, and the panel going offline afterwards clears it. Most steps
 * log their failure and return false, leaving the earlier steps done.
 */
#include "proxies/KPanelDeviceProxies.h"

#include "compiler/images/KCalvoriaPanelConfig.h"
#include "definitions/KLuaDeviceDriverDefinitionLibrary.h"
#include "definitions/KDeviceModelDefinition.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "discovery/KPembraDeviceID.h"
#include "discovery/KPembraFirmware.h"
#include "discovery/KPembraRecoveryFirmware.h"
#include "foundation/KAppFolders.h"
#include "foundation/KHashes.h"
#include "foundation/KLogger.h"
#include "proxies/KPembraFirmwareUpload.h"
#include "services/KPembraService.h"

// The order of the fields matters: class name for the log, panel configuration, generic protocol
// file, Lua driver folder. The folder ends in a slash because the driver's file name is appended
// directly.
const KPanelDevicePaths KBrastelDeviceProxy::kPaths { "KBrastelDeviceProxy", "/./ControlPanelConfig.xml",
                                                      "/root/data/CustomGenericProtocolConf.xml", "/root/data/LuaDriverCache/" };

const KPanelDevicePaths KTapviewDeviceProxy::kPaths { "KTapviewDeviceProxy", "/./ControlPanelConfig.xml",
                                                      "/./ConfigXML/CustomGenericProtocolConf.xml", "/./LuaDriverCache/" };

namespace
{
    bool panelProxyFail (const KPanelDevicePaths& paths, const char* text)
    {
        // The result is false every time, so a caller can log and leave in one statement.
        KUtility::KwriteLogText (K_LOG_ERROR, juce::String (paths.className) + text);
        return false;
    }

    /** The upload of remote command 19, with the class's folders; the proxy's record or null. */
    bool panelProxyLoadConfig (const KPanelDevicePaths& paths, KPembraDeviceID* record, KCalvoriaPanelConfig* config,
                               const juce::String& luaDriverList, const juce::String& name)
    {
        // The order of the steps matters: configuration, protocol definitions, drivers, local
        // cache, name, and the run command last. A failure before the end therefore returns
        // without telling the panel to run the new configuration, though files already sent stay
        // on it.
        if (config == nullptr)
            return panelProxyFail (paths, "::kloadDevicePanelConfig: Null panel config  passed in!");
        if (record == nullptr)
            return panelProxyFail (paths, "::kloadDevicePanelConfig: Invalid Device ID object");

        auto& service = KPembraService::KgetInstance();
        juce::uint32 size = 0;
        const juce::uint8* data = config->KgetDataBuffer (size);
        if (! service.KloadDeviceFile (record, paths.panelConfigPath, data, (int) size))
            return panelProxyFail (paths, "::kloadDevicePanelConfig: error updating device Panel Config!");

        // Without definitions of its own the panel must not keep stale ones.
        juce::uint32 extraSize = 0;
        // The call fills in extraSize, and that size alone decides between uploading the
        // definitions and deleting the panel's file.
        const juce::uint8* extra = config->KgetExtraDataBuffer (extraSize);
        if (extraSize != 0)
        {
            if (! service.KloadDeviceFile (record, paths.genericProtocolPath, extra, (int) extraSize))
                return panelProxyFail (paths, "::kloadDevicePanelConfig: error updating device generic protocol definition!");
        }
        else if (! KPembraDeviceProxy::KdeleteDeviceFileIfHeld (*record, paths.genericProtocolPath))
        {
            return panelProxyFail (paths, "::kloadDevicePanelConfig: error deleting device generic protocol definition!");
        }

        // A driver that cannot be read here is skipped; one the panel refuses is logged and passed.
        for (const auto& token : juce::StringArray::fromTokens (luaDriverList, " \t\r\n", ""))
        {
            // Two separators in a row give an empty token: "12  31" is split into "12", "" and
            // "31". Without this test the empty one would be read as driver 0.
            if (token.isEmpty())
                continue;
            const int driverID = token.getIntValue();
            std::unique_ptr<juce::uint8[]> driver;
            juce::uint32 driverSize = 0;
            if (! KUtility::KreadFileToBuffer (KLuaDeviceDriverDefinitionLibrary::KgetDriverCacheFilePath (driverID), driver, driverSize))
                continue;
            const auto devicePath = juce::String (paths.luaDriverFolder) + KLuaDeviceDriverDefinitionLibrary::KgetDriverFileName (driverID);
            // The helper's false is dropped on purpose here; it is called for the log line, and
            // the loop goes on with the next driver.
            if (! service.KloadDeviceFile (record, devicePath, driver.get(), (int) driverSize))
                panelProxyFail (paths, "::kloadDevicePanelConfig: error updating Lua device driver definition!");
        }

        // Written after the panel has accepted the configuration, so a refused upload leaves the
        // cache file as it was.
        if (! config->KwriteToCacheFile())
            return panelProxyFail (paths, "->kloadDevicePanelConfig: error writing Schematic to cache file!");

        if (! service.KsendTCPStringCommand (record, KPembraMessage::kCommandSetStr, "/Dev/Name", name))
            return panelProxyFail (paths, "::kloadDevicePanelConfig: error setting device name!");

        // The panel restarts its program with the new configuration.
        if (! service.KsendTCPStringCommand (record, KPembraMessage::kCommandRun, "/Dev/NetlistRun", "1"))
            return panelProxyFail (paths, "::kloadDevicePanelConfig: error sending netwlist run command to device!");

        return true;
    }

    /** Remote command 19 of both classes: false without a panel configuration, otherwise the
        upload's result, which also sets the proxy state. */
    template <typename Proxy>
    bool panelProxyLoadCommand (Proxy& proxy, const juce::Array<juce::var>& values)
    {
        // The caller must have checked that there are three values: configuration object, driver
        // list, device name. A first value that is no object, or another kind of object, gives
        // null here, and the proxy state is then left untouched.
        auto* config = dynamic_cast<KCalvoriaPanelConfig*> (values.getReference (0).getObject());
        if (config == nullptr)
            return false;

        const bool loaded = proxy.kloadDevicePanelConfig (config, values.getReference (1).toString(), values.getReference (2).toString());
        proxy.KsetProxyState (loaded ? KDeviceProxy::kStateOnline : 2);
        return loaded;
    }
}

//==============================================================================
KBrastelDeviceProxy::KBrastelDeviceProxy (std::unique_ptr<KDeviceID> identity, const KNetworkContext& context)
    : KPembraDeviceProxy (std::move (identity), context)
{
    firmwarePackagePath = "/root/tmp/Firmware.zip";
}

KBrastelDeviceProxy::~KBrastelDeviceProxy() = default;

bool KBrastelDeviceProxy::KperformRemoteCommand (int code, const juce::Array<juce::var>& values)
{
    if (values.isEmpty())
    {
        if (code == kOnlineCommand)
        {
            // Going online succeeds even without a device record; the log check is then skipped
            // and hasRuntimeLog keeps its value.
            if (auto* record = kgetPembraRecord())
            {
                juce::int32 size = 0;
                juce::String hash;
                // The call on the left fills in size before the right side tests it, so the order
                // of the two conditions matters. An empty log file counts as no log.
                hasRuntimeLog = KPembraService::KgetInstance().KreadDeviceFileInfo (record, kRuntimeLogPath, size, hash) && size > 0;
            }
            KsetProxyState (kStateOnline);
            return true;
        }
        if (code == kOfflineCommand)
        {
            // Forgotten when the panel leaves, so the next online command decides afresh whether
            // there is a log.
            hasRuntimeLog = false;
            return true;
        }
    }
    else if (values.size() == 3 && code == kLoadPanelConfigCommand)
    {
        return panelProxyLoadCommand (*this, values);
    }

    return KPembraDeviceProxy::KperformRemoteCommand (code, values);
}

bool KBrastelDeviceProxy::kloadDevicePanelConfig (KCalvoriaPanelConfig* config, const juce::String& luaDriverList, const juce::String& name)
{
    return panelProxyLoadConfig (kPaths, kgetPembraRecord(), config, luaDriverList, name);
}

//==============================================================================
KJovFennaDeviceProxy::KJovFennaDeviceProxy (std::unique_ptr<KDeviceID> identity, const KNetworkContext& context)
    : KBrastelDeviceProxy (std::move (identity), context)
{
    firmwarePackagePath = "/root/tmp/Firmware.zip";
}

KJovFennaDeviceProxy::~KJovFennaDeviceProxy() = default;

// The exchange reads and clears the mark in one step, so one offline report ends the upgrade and
// later ones change nothing. Going offline while files are still being sent finds the mark unset
// and leaves the loading flag to the upload itself.
bool KJovFennaDeviceProxy::KsetOnlineFlag (bool isOnline)
{
    // The panel restarts to install: the upgrade is over once it has gone.
    if (! isOnline && installingFirmware.exchange (false))
        loadingInProgress = false;
    return KBrastelDeviceProxy::KsetOnlineFlag (isOnline);
}

bool KJovFennaDeviceProxy::kloadDeviceFirmware (const KKelvanFirmware* firmware)
{
    // A null pointer or another firmware type gives null in the cast and, like a package of
    // another kind, goes to the general KPembraDeviceProxy upload.
    const auto* package = dynamic_cast<const KPembraFirmware*> (firmware);
    if (package == nullptr || package->KgetFirmwareKind() != kPembraPackageKind)
        return KPembraDeviceProxy::kloadDeviceFirmware (firmware);

    const auto fail = [] (const juce::String& text)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, text);
        return false;
    };

    auto* record = kgetPembraRecord();
    const auto* model = definition != nullptr ? definition->KgetDeviceModel() : nullptr;
    // All three are required before anything is sent: a device record, a model from the
    // definition, and a boot ID other than 0. They share one log text, so the log does not tell
    // which was missing.
    if (record == nullptr || model == nullptr || model->KgetBootID() == 0)
        return fail ("KJovFennaDeviceProxy::kloadDeviceFirmware: Invalid Device ID object");

    if (package->KgetImageSize() == 0 || package->KgetImageData() == nullptr)
        return fail ("KJovFennaDeviceProxy::kloadDeviceFirmware: Invalid CPU firmware buffer size!");
    std::vector<KPembraFirmwareImage> images { { "/root/tmp/Firmware.zip", package->KgetImageData(), package->KgetImageSize(),
                                                 "KJovFennaDeviceProxy::kloadDeviceFirmware: CPU FW Validation error at positoin :" } };

    // Any difference counts, older as well as newer. With equal versions one image is sent and the
    // upgrade request carries 1; with different versions the main board image is added and the
    // request carries 2.
    const bool mainBoard = package->KgetMainBoardVersion() != record->KgetMainVersionBase();
    if (mainBoard)
    {
        const auto& board = package->KgetMainBoardImage();
        // Checked before the loading flag is raised, so this early return has nothing to undo.
        if (board.size == 0 || board.data == nullptr)
            return fail ("KJovFennaDeviceProxy::kloadDeviceFirmware: Invalid main board firmware buffer size!");
        images.push_back ({ "/root/tmp/board/mainboard.zfw", board.data.get(), board.size,
                            "KJovFennaDeviceProxy::kloadDeviceFirmware: Main board Validation error at positoin :" });
    }

    // Two steps are counted per image: 2 for the package alone, 4 with the main board. The
    // counters are set before the flag is raised, so a new run does not begin with the figures of
    // the last one.
    stepCount = 2 * (int) images.size();
    stepsDone = 0;
    loadingInProgress = true;

    // An empty text means success. The upgrade request is sent only in that case, so the panel is
    // not told to install images that failed to load or verify.
    auto failure = KPembraFirmwareUpload::KuploadAndVerify (*record, images, "KJovFennaDeviceProxy::kloadDeviceFirmware: error loading device firmware!");
    if (failure.isEmpty() && ! KPembraService::KgetInstance().KsendDeviceFirmwareUpgradeSetRequest (record, mainBoard ? 2 : 1))
        failure = "KJovFennaDeviceProxy::kloadDeviceFirmware: error sending upgrade SETSTR command!";
    if (failure.isNotEmpty())
    {
        // Without a successful request no restart will follow to clear the flag, so it is cleared
        // here.
        loadingInProgress = false;
        return fail (failure);
    }

    // The panel now installs and restarts; the flag stays until it goes offline for that.
    installingFirmware = true;
    return true;
}

bool KJovFennaDeviceProxy::kloadDeviceUSBFirmware (const KKelvanFirmware* firmware)
{
    const auto fail = [] (const char* text)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, text);
        return false;
    };

    // The image is the caller's and is marked in place: the loader reads the model code from it.
    auto* recovery = const_cast<KPembraRecoveryFirmware*> (dynamic_cast<const KPembraRecoveryFirmware*> (firmware));
    if (recovery == nullptr || recovery->KgetFirmwareName().isEmpty())
        return fail ("KJovFennaDeviceProxy::kloadDeviceUSBFirmware: Null firmware data or null serial port passed in!");
    // The model code has to be in the image before the loader runs. The mark stays in the caller's
    // image after the call, whether or not the loading succeeds.
    if (! recovery->KreplaceFennaFirmwareInfo (kRecoveryModelCode))
        return fail ("KJovFennaDeviceProxy::kloadDeviceUSBFirmware: Error replacing data to FW file!");
    return kloadMarkedRecoveryImage (*recovery, "KJovFennaDeviceProxy");
}

//==============================================================================
KTapviewDeviceProxy::KTapviewDeviceProxy (std::unique_ptr<KDeviceID> identity, const KNetworkContext& context)
    : KPembraDeviceProxy (std::move (identity), context)
{
    firmwarePackagePath = "/./Firmware.zip";
}

KTapviewDeviceProxy::~KTapviewDeviceProxy() = default;

bool KTapviewDeviceProxy::KperformRemoteCommand (int code, const juce::Array<juce::var>& values)
{
    if (values.isEmpty())
    {
        // Going online or offline sends nothing to this panel; online just sets the proxy state.
        // The two preset commands return the result of their own work, and a code not listed
        // leaves the switch for the base class below.
        switch (code)
        {
            case kOnlineCommand:
                KsetProxyState (kStateOnline);
                return true;
            case kOfflineCommand: return true;
            case kSendPresetFilesCommand: return ksendPresetFile();
            case kClearPresetsCommand: return ksendTextCommand (KPembraMessage::kCommandRun, "/Dev/ClearPresetFile/", "1");
            default: break;
        }
    }
    else if (values.size() == 3 && code == kLoadPanelConfigCommand)
    {
        return panelProxyLoadCommand (*this, values);
    }

    return KPembraDeviceProxy::KperformRemoteCommand (code, values);
}

bool KTapviewDeviceProxy::kloadDevicePanelConfig (KCalvoriaPanelConfig* config, const juce::String& luaDriverList, const juce::String& name)
{
    return panelProxyLoadConfig (kPaths, kgetPembraRecord(), config, luaDriverList, name);
}

// Replaces the presets on the panel in a fixed order: clear, send each file, reload. Clearing
// first removes presets that no longer exist locally.
bool KTapviewDeviceProxy::ksendPresetFile()
{
    // Tested before the clear command, so a missing local folder leaves the panel's presets alone.
    const auto folder = KUtility::KgetAppDataFile ("Presets");
    if (folder == juce::File() || ! folder.isDirectory())
        return false;

    ksendTextCommand (KPembraMessage::kCommandRun, "/Dev/ClearPresetFile/", "1");

    auto* record = kgetPembraRecord();
    // The search does not enter subfolders, so the bare file name is enough to make a distinct
    // path on the panel.
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*"))
    {
        juce::MemoryBlock content;
        // A file that is empty or cannot be read is skipped, and the rest are still sent.
        if (file.getFullPathName().isEmpty() || file.isDirectory() || ! file.loadFileAsData (content) || content.isEmpty())
            continue;
        if (record == nullptr)
            continue;

        // A file the panel refuses ends the whole transfer, and the reload below is then not sent.
        if (! KPembraService::KgetInstance().KloadDeviceFile (record, "/./Presets/" + file.getFileName(),
                                                              static_cast<const juce::uint8*> (content.getData()), (int) content.getSize()))
        {
            KUtility::KwriteLog (K_LOG_ERROR, "KTapviewDeviceProxy::ksendPresetFile: error updating device preset file!");
            return false;
        }
    }

    // The result of the reload command becomes the result of the whole transfer.
    return ksendTextCommand (KPembraMessage::kCommandRun, "/Dev/ReloadPanelConfig/", "1");
}
