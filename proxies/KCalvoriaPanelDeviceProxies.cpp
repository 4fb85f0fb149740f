/*
 * Carries out remote commands for four kinds of device: touch panels, PC panels, site masters and
 * mini panels. A command reaches KperformRemoteCommand as a code and an argument array; when code
 * and argument count match, the arguments are cast to their classes and passed to an upload
 * method, otherwise the base class gets the command. Each upload runs its requests in a fixed
 * order, stops at the first failure and keeps stepCount, stepsDone and loadingInProgress up to
 * date for progress display. Touch and PC panels share one routine, the site master sends files
 * that differ from the device's, and the mini panel is read back and compared after loading.
 */
#include "compiler/images/KCalvoriaPanelConfig.h"
#include "compiler/images/KCalvoriaPanelImageConfig.h"
#include "compiler/images/KCalvoriaWebFileListConfig.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "discovery/KCalvoriaDeviceID.h"
#include "foundation/KClockTexts.h"
#include "foundation/KHashes.h"
#include "foundation/KLogger.h"
#include "foundation/KResources.h"
#include "proxies/KCalvoriaDeviceProxy.h"
#include "proxies/KCalvoriaProxyRequests.h"

namespace
{
    // Evaluates to 8. The mini panel upload sends it once the record holds the new hashes and
    // sizes.
    constexpr int panelDesignRecordChanged = 'i' - 'a';

    // A panel without contents reports this as the size in its info reply. kreadMiniPanelBack
    // takes it as "empty" before it applies the size limits.
    constexpr juce::uint32 panelAllBitsSet = 0xFFFFFFFFu;

    // A schematic read goes in 512-byte segments numbered in 16 bits: a larger size reported
    // by a panel cannot be read, and its buffer is never made.
    constexpr juce::uint32 panelMaxSchematicSize = 512u * 65535u;

    void panelLogError (const char* text)
    {
        KUtility::KwriteLog (K_LOG_ERROR, text);
    }

    /** The object of a command argument as the class asked for; null when missing or of
        another class. */
    template <typename Object>
    Object* panelArgument (const juce::Array<juce::var>& values, int index)
    {
        // getReference needs a valid index, so callers compare values.size() first. The pointer is
        // borrowed: the var in the array keeps the object alive, and nothing here may delete it.
        return dynamic_cast<Object*> (values.getReference (index).getObject());
    }

    /** Commands 6 and 7 without arguments, as every panel answers them; false when the
        command is not one of them. */
    bool panelOnlineCommand (KCalvoriaDeviceProxy& proxy, int code, const juce::Array<juce::var>& values, bool& result)
    {
        // With arguments present the code is not treated as one of these commands, and the caller
        // goes on to its other cases.
        if (! values.isEmpty() || (code != KCalvoriaDeviceProxy::kOnlineCommand && code != KCalvoriaDeviceProxy::kOfflineCommand))
            return false;

        // Only the online command changes the state here. The offline command is answered with
        // true and leaves the state as it was.
        if (code == KCalvoriaDeviceProxy::kOnlineCommand)
            proxy.KsetProxyState (KDeviceProxy::kStateOnline);
        result = true;
        return true;
    }

    /** State 1 after a successful upload, 2 after a failed one. */
    bool panelUploadResult (KCalvoriaDeviceProxy& proxy, bool loaded)
    {
        // Touch, PC and site master commands come through here after a real attempt. A command
        // rejected for wrong arguments does not, so it leaves the state alone.
        proxy.KsetProxyState (loaded ? KDeviceProxy::kStateOnline : 2);
        return loaded;
    }

    /** Image entry i of the list: the picture's bytes; empty for an empty entry (or one that
        holds no picture). */
    juce::MemoryBlock panelImageBytes (const KCalvoriaPanelImageConfig& images, int index)
    {
        juce::MemoryBlock bytes;
        const auto& entry = images.KgetImageList()[index];
        // This is JUCE's own text form, a byte count and a dot before the data, not standard
        // Base64. A decode that fails midway can leave the block already sized, so it is reset;
        // otherwise the callers' isEmpty test would let a broken picture through.
        if (entry.isNotEmpty() && ! bytes.fromBase64Encoding (entry))
            bytes.reset();
        return bytes;
    }

    /** The name the panel knows image entry i by. */
    juce::String panelImageName (int index)
    {
        // Names count from 1 while the list counts from 0: entry 0 becomes PanelImage_1. The
        // number comes from the list position, so with entries 0 and 2 filled and 1 empty the
        // names are PanelImage_1 and PanelImage_3.
        return "PanelImage_" + juce::String (index + 1);
    }

    /** The log lines of the touch or PC panel's upload. */
    struct PanelUploadTexts
    {
        // Not a log line: this is the file name under which the configuration is sent to the
        // panel.
        const char* fileName;
        const char* nullConfig;
        const char* invalidRecord;
        const char* configFailed;
        const char* cacheFailed;
        const char* imageFailed;
        const char* nameFailed;
        const char* resetFailed;
    };

    // The strings are matched to the fields by position. All are of the same type, so a swapped
    // pair still compiles and only shows as a wrong message or file name.
    constexpr PanelUploadTexts touchPanelTexts {
        "TouchPanel.xml",
        "KCalvoriaTouchDeviceProxy::kloadDevicePanelConfig: Null panel config  passed in!",
        "KCalvoriaTouchDeviceProxy::kloadDevicePanelConfig: Invalid Device ID object",
        "KCalvoriaTouchDeviceProxy::kloadDevicePanelConfig: error updating device Panel Config!",
        "KCalvoriaTouchDeviceProxy->kloadDevicePanelConfig: error writing Panel Schematic to cache file!",
        "KCalvoriaTouchDeviceProxy->kloadDevicePanelConfig: error loading image to device!",
        "KCalvoriaTouchDeviceProxy::kloadDevicePanelConfig: error setting device name!",
        "KCalvoriaTouchDeviceProxy::kloadDevicePanelConfig: error remote reset device!"
    };

    // Must keep the same order as the struct's fields. Only the file name affects the device; the
    // other entries go to the log.
    constexpr PanelUploadTexts pcPanelTexts {
        "PCPanel.xml",
        "KCalvoriaPCDeviceProxy::kloadDevicePanelConfig: Null panel config  passed in!",
        "KCalvoriaPCDeviceProxy::kloadDevicePanelConfig: Invalid Device ID object",
        "KCalvoriaPCDeviceProxy::kloadDevicePanelConfig: error updating device Panel Config!",
        "KCalvoriaPCDeviceProxy->kloadDevicePanelConfig: error writing Schematic to cache file!",
        "KCalvoriaPCDeviceProxy->kloadDevicePanelConfig: error loading image to device!",
        "KCalvoriaPCDeviceProxy::kloadDevicePanelConfig: error setting device name!",
        "KCalvoriaPCDeviceProxy::kloadDevicePanelConfig: error remote reset device!"
    };
}

/** The touch or PC panel's upload: the proxy's own parts are its record, requests and
    progress, which only the proxy can reach. */
struct KCalvoriaPanelUpload
{
    /** Commands 6, 7 and 17 of a touch or PC panel; false when the command is another. */
    template <typename Proxy>
    static bool KperformCommand (Proxy& proxy, int code, const juce::Array<juce::var>& values, bool& result)
    {
        // Two answers leave this function: the return value says whether the command was
        // recognised, and result says how it went. Callers may use result only when the return
        // value is true.
        if (panelOnlineCommand (proxy, code, values, result))
            return true;
        // A load command with another number of arguments counts as not recognised and goes on to
        // the base class.
        if (code != KCalvoriaDeviceProxy::kLoadPanelConfigCommand || values.size() != 3)
            return false;

        auto* config = panelArgument<KCalvoriaPanelConfig> (values, 0);
        auto* images = panelArgument<KCalvoriaPanelImageConfig> (values, 1);
        // The && chain starts the upload only when both objects have the right class. Krun itself
        // accepts null images as "no pictures", but a command without an image object is refused
        // here.
        result = config != nullptr && images != nullptr
              && panelUploadResult (proxy, proxy.kloadDevicePanelConfig (config, images, values.getReference (2).toString()));
        return true;
    }

    // Sends the configuration, saves it to the cache, sends the pictures, then renames and resets
    // the panel. Steps completed before a failure stay done, on the panel as well as in the cache.
    // The proxy's state is not set here; KperformCommand does that from the result.
    template <typename Proxy>
    static bool Krun (Proxy& proxy, const PanelUploadTexts& texts, KCalvoriaPanelConfig* config, KCalvoriaPanelImageConfig* images,
                      const juce::String& name)
    {
        if (config == nullptr)
        {
            panelLogError (texts.nullConfig);
            return false;
        }

        auto* record = proxy.kgetCalvoriaRecord();
        if (record == nullptr)
        {
            panelLogError (texts.invalidRecord);
            return false;
        }

        const int imageCount = images != nullptr ? images->KgetImageList().size() : 0;
        // The progress fields are set only after the null checks, so a refused call does not
        // disturb them. One step is for the configuration and one for each list entry: three
        // entries give a stepCount of 4.
        proxy.stepsDone = 0;
        proxy.stepCount = imageCount + 1;
        proxy.loadingInProgress = true;

        // Returns false so that an error exit is a single return statement. Past this point
        // failures must leave through it, or loadingInProgress would stay true after the upload
        // has ended.
        const auto fail = [&proxy] (const char* text)
        {
            panelLogError (text);
            proxy.loadingInProgress = false;
            return false;
        };

        auto& requests = proxy.kgetRequests();
        juce::uint32 size = 0;
        const auto* data = config->KgetDataBuffer (size);
        if (! requests.KloadPCPanelConfigToDevice (*record, texts.fileName, data, size))
            return fail (texts.configFailed);

        // The cache is written only after the panel has accepted the configuration, so a refused
        // one does not replace the local copy.
        if (! config->KwriteToCacheFile())
            return fail (texts.cacheFailed);

        for (int i = 0; i < imageCount; ++i)
        {
            const auto bytes = panelImageBytes (*images, i);
            // An empty or undecodable entry is passed over without an error. Later pictures keep
            // their own numbers, because the name is made from i and not from a count of pictures
            // sent.
            if (bytes.isEmpty())
                continue;
            if (! requests.KloadPCImageFileToDevice (*record, panelImageName (i), static_cast<const juce::uint8*> (bytes.getData()),
                                                     (juce::uint32) bytes.getSize()))
                return fail (texts.imageFailed);
        }

        // The loading proper ends here. If the rename or the reset below fails, fail clears the
        // flag a second time, which changes nothing.
        proxy.loadingInProgress = false;

        // The name goes out before the reset, while the panel is still up to take the request.
        if (! requests.KsendDeviceNameChangeRequest (*record, name))
            return fail (texts.nameFailed);

        // TCP only: the panel restarts with its new configuration.
        if (! requests.KsendRemoteResetRequest (*record, false))
            return fail (texts.resetFailed);

        return true;
    }
};

//==============================================================================
// Touch and PC panels

KCalvoriaTouchDeviceProxy::~KCalvoriaTouchDeviceProxy() = default;

// Commands that the shared panel handler does not recognise go to the base class with their
// arguments unchanged.
bool KCalvoriaTouchDeviceProxy::KperformRemoteCommand (int code, const juce::Array<juce::var>& values)
{
    // Only a default: it is returned just when KperformCommand reports the command as handled, and
    // by then it has been set.
    bool result = false;
    return KCalvoriaPanelUpload::KperformCommand (*this, code, values, result) ? result
                                                                               : KCalvoriaDeviceProxy::KperformRemoteCommand (code, values);
}

// Returns only the outcome. A caller that uses this directly, without KperformRemoteCommand, gets
// no change of proxy state from it.
bool KCalvoriaTouchDeviceProxy::kloadDevicePanelConfig (KCalvoriaPanelConfig* config, KCalvoriaPanelImageConfig* images,
                                                        const juce::String& name)
{
    return KCalvoriaPanelUpload::Krun (*this, touchPanelTexts, config, images, name);
}

KCalvoriaPCDeviceProxy::~KCalvoriaPCDeviceProxy() = default;

// Works as for the touch panel; the two differ in the texts and the file name passed on by
// kloadDevicePanelConfig.
bool KCalvoriaPCDeviceProxy::KperformRemoteCommand (int code, const juce::Array<juce::var>& values)
{
    bool result = false;
    return KCalvoriaPanelUpload::KperformCommand (*this, code, values, result) ? result
                                                                               : KCalvoriaDeviceProxy::KperformRemoteCommand (code, values);
}

// The text table makes this the PC variant: the configuration goes out as PCPanel.xml instead of
// TouchPanel.xml.
bool KCalvoriaPCDeviceProxy::kloadDevicePanelConfig (KCalvoriaPanelConfig* config, KCalvoriaPanelImageConfig* images,
                                                     const juce::String& name)
{
    return KCalvoriaPanelUpload::Krun (*this, pcPanelTexts, config, images, name);
}

//==============================================================================
// Site master

KCalvoriaSMDeviceProxy::~KCalvoriaSMDeviceProxy() = default;

bool KCalvoriaSMDeviceProxy::KperformRemoteCommand (int code, const juce::Array<juce::var>& values)
{
    // Must come before panelOnlineCommand, which would also accept this command but set the state
    // without looking at the clock.
    if (values.isEmpty() && code == kOnlineCommand)
    {
        // The result is not used, so a clock that cannot be read does not keep the device from
        // going online.
        kcheckDeviceClock();
        KsetProxyState (kStateOnline);
        return true;
    }

    bool result = false;
    // The online command without arguments has already returned above, so only the offline command
    // is answered here.
    if (panelOnlineCommand (*this, code, values, result))
        return result;

    if (code == kLoadSiteManagerCommand && values.size() == 3)
    {
        auto* files = panelArgument<KCalvoriaWebFileListConfig> (values, 0);
        auto* images = panelArgument<KCalvoriaPanelImageConfig> (values, 1);
        // Refused before anything is sent, and the proxy's state stays as it was.
        if (files == nullptr || images == nullptr)
            return false;
        // On success the upload has already set the online state and it is set again here. On
        // failure the upload sets none, so state 2 comes from this call.
        return panelUploadResult (*this, kloadDeviceSMConfig (files, images, values.getReference (2).toString()));
    }

    return KCalvoriaDeviceProxy::KperformRemoteCommand (code, values);
}

// Makes sure the device holds the given bytes at target, sending them only when needed. True means
// "present", whether sent now or found there. It logs its own failures with the caller's texts, so
// callers must not log them again.
bool KCalvoriaSMDeviceProxy::ksendFileUnlessSame (const KCalvoriaDeviceID& record, const juce::String& target, const juce::uint8* data,
                                                  juce::uint32 size, const char* infoFailed, const char* loadFailed)
{
    const auto hash = KUtility::KgetMD5Text (data, size);

    auto& requests = kgetRequests();
    juce::String deviceHash;
    juce::uint32 deviceSize = 0;
    // A failed info read ends the upload; it is not taken to mean that the file is absent from the
    // device.
    if (! requests.KreadFileInfoFromDevice (record, target, deviceHash, deviceSize))
    {
        panelLogError (infoFailed);
        return false;
    }

    // Both must match. A 2048-byte file with an equal hash is skipped, while one of 2048 bytes
    // with another hash is sent. The hashes are compared as text, including letter case, so both
    // sides must write them alike.
    if (deviceSize == size && deviceHash == hash)
        return true;

    if (! requests.KloadFileToDevice (record, target, hash, data, size))
    {
        panelLogError (loadFailed);
        return false;
    }
    return true;
}

// Clears the configuration, brings over project files, front-end resources and pictures, then
// renames the device, asks it to reload and sets the online state. The reload request comes last
// so that the device picks up a complete set.
bool KCalvoriaSMDeviceProxy::kloadDeviceSMConfig (KCalvoriaWebFileListConfig* files, KCalvoriaPanelImageConfig* images,
                                                  const juce::String& name)
{
    if (files == nullptr || images == nullptr)
    {
        panelLogError ("KCalvoriaSMDeviceProxy::kloadDeviceSMConfig: Null config  passed in!");
        return false;
    }

    auto* record = kgetCalvoriaRecord();
    if (record == nullptr)
    {
        panelLogError ("KCalvoriaSMDeviceProxy::kloadDeviceSMConfig: Invalid Device ID object");
        return false;
    }

    // Sources and targets are parallel lists: entry i of one belongs to entry i of the other. The
    // loops stop at the end of the shorter list, so an entry without a partner is not sent.
    const auto& paths = files->KgetFileNames();
    const auto& pathTargets = files->KgetFileTargets();
    const auto& resources = files->KgetFolderNames();
    const auto& resourceTargets = files->KgetFolderTargets();
    const int imageCount = images->KgetImageList().size();

    // The total counts list entries, before it is known which can be read: 4 files, 20 resources
    // and 3 images give 27.
    stepCount = paths.size() + resources.size() + imageCount;
    stepsDone = 0;
    loadingInProgress = true;

    const auto fail = [this] (const char* text)
    {
        panelLogError (text);
        loadingInProgress = false;
        return false;
    };

    auto& requests = kgetRequests();
    // Sent before the first file, so the file info read below describes the device as it is after
    // the clear.
    if (! requests.KsendDeviceSiteManagerClearConfigRequest (*record))
        return fail ("KCalvoriaSMDeviceProxy::kloadDeviceSMConfig: error sending config clear command!");

    // Files the project wrote: what is not a readable file takes no step.
    for (int i = 0; i < paths.size() && i < pathTargets.size(); ++i)
    {
        // A relative path would be resolved against the current working directory. It is replaced
        // by an empty File instead, for which existsAsFile is false, and the entry is skipped.
        const juce::File file (juce::File::isAbsolutePath (paths[i]) ? juce::File (paths[i]) : juce::File());
        if (! file.existsAsFile())
            continue;

        juce::MemoryBlock bytes;
        if (! file.loadFileAsData (bytes))
            continue;

        if (! ksendFileUnlessSame (*record, pathTargets[i], static_cast<const juce::uint8*> (bytes.getData()), (juce::uint32) bytes.getSize(),
                                   "KCalvoriaSMDeviceProxy::kloadDeviceSMConfig: error reading file info from device!",
                                   "KCalvoriaSMDeviceProxy::kloadDeviceSMConfig: error loading files to device!"))
        {
            // fail is not used here because ksendFileUnlessSame has already logged the reason;
            // only the flag has to be cleared.
            loadingInProgress = false;
            return false;
        }
        // Reached for a file the device already had as well as for one just sent, so unchanged
        // files are reported too.
        KupdateProgress (true, {}, 0.0);
    }

    // The web front-end compiled into the program.
    for (int i = 0; i < resources.size() && i < resourceTargets.size(); ++i)
    {
        int size = 0;
        // The lookup goes by resource name, which is derived from the file name. The bytes belong
        // to the program's resources and are neither copied nor freed here.
        const auto* data = KUtility::KgetNamedResource (KUtility::KgetResourceNameFromFileName (resources[i]).toRawUTF8(), size);
        // A missing resource is only a warning: the upload goes on and the entry still reports
        // progress, unlike an unreadable project file above.
        if (data == nullptr)
            KUtility::KwriteLogText (K_LOG_WARNING, "KCalvoriaSMDeviceProxy::kloadDeviceSMConfig: no resource for " + resources[i]);
        else if (! ksendFileUnlessSame (*record, resourceTargets[i], reinterpret_cast<const juce::uint8*> (data), (juce::uint32) size,
                                        "KCalvoriaSMDeviceProxy::kloadDeviceSMConfig: error reading resources info from device!",
                                        "KCalvoriaSMDeviceProxy::kloadDeviceSMConfig: error loading resources to device!"))
        {
            loadingInProgress = false;
            return false;
        }
        KupdateProgress (true, {}, 0.0);
    }

    for (int i = 0; i < imageCount; ++i)
    {
        const auto bytes = panelImageBytes (*images, i);
        // An empty entry sends nothing but still reports progress. Entry 0 is stored as
        // images/PanelImage_1, so the number follows the list position here too.
        if (! bytes.isEmpty()
            && ! ksendFileUnlessSame (*record, "images/" + panelImageName (i), static_cast<const juce::uint8*> (bytes.getData()),
                                      (juce::uint32) bytes.getSize(),
                                      "KCalvoriaSMDeviceProxy::kloadDeviceSMConfig: error reading image file info from device!",
                                      "KCalvoriaSMDeviceProxy::kloadDeviceSMConfig: error loading image to device!"))
        {
            loadingInProgress = false;
            return false;
        }
        KupdateProgress (true, {}, 0.0);
    }

    // The files are done at this point. The rename and reload below run with the flag off.
    loadingInProgress = false;

    if (! requests.KsendDeviceNameChangeRequest (*record, name))
        return fail ("KCalvoriaSMDeviceProxy::kloadDeviceSMConfig: error setting device name!");

    // The controller takes its new files without a restart.
    if (! requests.KsendDeviceSiteManagerConfigReloadRequest (*record))
        return fail ("KCalvoriaSMDeviceProxy::kloadDeviceSMConfig: error sending config reload command!");

    // Set only after the reload request has gone through, so an upload that stops earlier does not
    // mark the device online.
    KsetProxyState (kStateOnline);
    return true;
}

// Compares nothing itself: it gathers the clock text and the Palido information and leaves the
// rest to kmarkDeviceClock. It returns true on every path, also when a read fails, so the result
// does not tell whether the clock was looked at.
bool KCalvoriaSMDeviceProxy::kcheckDeviceClock()
{
    const auto* record = kgetCalvoriaRecord();
    // The check is optional and switched by the device's definition; without a record or a
    // definition it is skipped.
    if (record == nullptr || definition == nullptr || ! definition->KisCheckClock())
        return true;

    juce::String clockText;
    // The order matters: the Palido information is requested only after the clock has answered,
    // and kmarkDeviceClock runs only when both reads succeeded.
    if (! kgetRequests().KreadDeviceRTClock (*record, clockText) || ! kreadPalidoInfo())
        return true;

    kmarkDeviceClock (clockText);
    return true;
}

//==============================================================================
// Mini panel

KCalvoriaMiniDeviceProxy::KCalvoriaMiniDeviceProxy (std::unique_ptr<KDeviceID> identity, const KNetworkContext& context)
    : KCalvoriaDeviceProxy (std::move (identity), context)
{
    // Without a usable record the configuration and the schematic stay as their own constructors
    // left them.
    const auto* record = kgetCalvoriaRecord();
    if (record == nullptr)
        return;

    // The ID is set first because the load below is given no path or device; it works on an object
    // that already belongs to this panel.
    miniPanelConfig.KsetDeviceID (record->KgetDeviceID());
    const bool loaded = miniPanelConfig.KloadFromCacheFile();
    // Generated from the object's contents even when the load failed, since the log lines below
    // print it.
    const auto cacheHash = miniPanelConfig.KgenerateHash();
    // Checks that the cached copy is the configuration the panel reported in its record. A
    // difference is only logged; construction goes on, and a later read from the panel replaces
    // the contents.
    if (! loaded || cacheHash != record->KgetNetlistHash())
    {
        panelLogError ("KCalvoriaMiniDeviceProxy::KCalvoriaMiniDeviceProxy: panel mini local cache and hash mismatch");
        KUtility::KwriteLogText (K_LOG_ERROR, "Cache File Hash:" + cacheHash);
        KUtility::KwriteLogText (K_LOG_ERROR, "DeviceID Hash:" + record->KgetNetlistHash());
    }

    // Only the identity is set. The schematic's data arrives with the first successful
    // kreadMiniPanelBack.
    schematic.KsetDeviceID (record->KgetDeviceID(), {}, 1000);
}

KCalvoriaMiniDeviceProxy::~KCalvoriaMiniDeviceProxy() = default;

bool KCalvoriaMiniDeviceProxy::KperformRemoteCommand (int code, const juce::Array<juce::var>& values)
{
    bool result = false;
    if (panelOnlineCommand (*this, code, values, result))
        return result;

    // Four arguments: configuration, schematic, new name and the force flag.
    if (code == kLoadMiniPanelConfigCommand && values.size() == 4)
    {
        auto* config = panelArgument<KCalvoriaMiniPanelConfig> (values, 0);
        auto* newSchematic = panelArgument<KDSPKelvanSchematic> (values, 1);
        if (config == nullptr || newSchematic == nullptr)
            return false;
        // The outcome does not pass through panelUploadResult, so unlike the other uploads this
        // command does not set state 1 or 2 from it.
        return kloadDeviceMiniPanelConfig (config, newSchematic, values.getReference (2).toString(),
                                           static_cast<bool> (values.getReference (3)));
    }

    return KCalvoriaDeviceProxy::KperformRemoteCommand (code, values);
}

// Compares, loads, reads back, saves and then restarts the panel. The info records with the real
// sizes and hashes go out last in the load chain, after both data blocks, and the chain stops at
// its first failure. The local record is updated only when the read-back matched and both cache
// files were written.
bool KCalvoriaMiniDeviceProxy::kloadDeviceMiniPanelConfig (KCalvoriaMiniPanelConfig* config, KDSPKelvanSchematic* newSchematic,
                                                           const juce::String& name, bool force)
{
    if (config == nullptr || newSchematic == nullptr)
    {
        panelLogError ("KCalvoriaMiniDeviceProxy::kloadDeviceMiniPanelConfig: Null panel config passed in!");
        return false;
    }

    auto* record = kgetCalvoriaRecord();
    if (record == nullptr)
    {
        panelLogError ("KCalvoriaMiniDeviceProxy::kloadDeviceMiniPanelConfig: Invalid Device ID object");
        return false;
    }

    // These sizes and hashes identify the new contents. They serve three times: for the comparison
    // with the panel, for the info records sent after the data, and for the check of what was read
    // back.
    juce::uint32 configSize = 0;
    const auto* configData = config->KgetImageBuffer (configSize);
    const auto configHash = config->KgetHash();
    const auto schematicSize = newSchematic->KgetDataSize();
    const auto schematicHash = newSchematic->KgetHash();

    auto& requests = kgetRequests();
    // With force set the panel is not asked for its present contents, and the load runs even when
    // nothing has changed.
    if (! force)
    {
        juce::uint32 deviceConfigSize = 0, deviceSchematicSize = 0;
        juce::String deviceConfigHash, deviceSchematicHash;
        if (! requests.KsendNetlistInfoRequest (*record, deviceConfigSize, deviceConfigHash)
            || ! requests.KsendSchematicInfoRequest (*record, deviceSchematicSize, deviceSchematicHash))
        {
            panelLogError ("KCalvoriaMiniDeviceProxy::kloadDeviceMiniPanelConfig: error reading Config or Schematic info!");
            return false;
        }

        // All four values must agree. If only the schematic's hash differs, configuration and
        // schematic are both sent again.
        if (configSize == deviceConfigSize && configHash == deviceConfigHash && schematicSize == deviceSchematicSize
            && schematicHash == deviceSchematicHash)
        {
            KUtility::KwriteLog (K_LOG_INFO, "KCalvoriaMiniDeviceProxy::kloadDeviceMiniPanelConfig: same config already on the device");
            // Leaves before the rename and the reset, so with equal contents neither is sent.
            return true;
        }
    }

    stepCount = 4;
    stepsDone = 0;
    loadingInProgress = true;

    const auto fail = [this] (const char* text)
    {
        panelLogError (text);
        loadingInProgress = false;
        return false;
    };

    // The records are cleared first, so that a panel left half loaded never claims the new
    // contents.
    if (! requests.KloadNetlistInfoToDevice (*record, 0, {}) || ! requests.KloadSchematicInfoToDevice (*record, 0, {})
        || ! requests.KloadMiniPanelConfigToDevice (*record, configData, configSize)
        || ! requests.KloadSchematicToDevice (*record, newSchematic->KgetDataBuffer(), schematicSize)
        || ! requests.KloadNetlistInfoToDevice (*record, configSize, configHash)
        || ! requests.KloadSchematicInfoToDevice (*record, schematicSize, schematicHash))
        return fail ("KCalvoriaMiniDeviceProxy::kloadDeviceMiniPanelConfig: error updating device Panel Config!");

    // The check must read the panel itself: one still running read it before the load.
    bool readBack = kwaitAndStartOnlineCheckProcess (juce::jmax (1, kgetNetworkSettings().onlineCheckWaitLimitMs));
    // Start and end of the check form a pair: kendOnlineCheckProcess may run only when the start
    // succeeded. The wait for a running check uses the configured limit, but at least 1 ms.
    if (readBack)
    {
        readBack = kreadMiniPanelBack();
        // Runs whether or not the read succeeded; otherwise the check would stay marked as running
        // and later ones could not start.
        kendOnlineCheckProcess();
    }
    // kreadMiniPanelBack has filled the two members from the panel, so equal hashes show that it
    // stored what was sent.
    if (! readBack || miniPanelConfig.KgetHash() != configHash || schematic.KgetHash() != schematicHash)
        return fail ("KCalvoriaMiniDeviceProxy::kloadDeviceMiniPanelConfig: error reading device Panel Config!");

    loadingInProgress = false;
    // The cache is written from the members read back from the panel, not from the objects passed
    // in.
    if (! miniPanelConfig.KwriteToCacheFile() || ! schematic.KwriteToCacheFile())
        return fail ("KCalvoriaMiniDeviceProxy->kloadDeviceMiniPanelConfig: error saving config to cache file!");

    // The record must follow the cache file: the constructor compares the cached configuration's
    // hash with this one and logs a mismatch when they differ.
    record->KsetNetlistHash (configHash);
    record->KsetNetlistSize (configSize);
    record->KsetSchematicHash (schematicHash);
    record->KsetSchematicSize (schematic.KgetDataSize());
    // Sent after all four fields are set, so that a receiver reading the record finds hashes and
    // sizes that belong together.
    KsendProxyActionMessage (panelDesignRecordChanged);

    if (! requests.KsendDeviceNameChangeRequest (*record, name))
        return fail ("KCalvoriaMiniDeviceProxy::kloadDeviceMiniPanelConfig: error setting device name!");
    if (! requests.KsendRemoteResetRequest (*record, false))
        return fail ("KCalvoriaMiniDeviceProxy::kloadDeviceMiniPanelConfig: error remote reset device!");
    return true;
}

// Reads the panel's contents into this proxy. When a check is already running it returns true at
// once without reading, whereas the upload waits for its turn because it needs fresh data.
bool KCalvoriaMiniDeviceProxy::kcheckMiniDeviceOnlineAction()
{
    if (! kstartOnlineCheckProcess())
        return true;

    const bool result = kreadMiniPanelBack();
    kendOnlineCheckProcess();
    return result;
}

// Replaces miniPanelConfig and schematic with what the panel holds. The caller must have started
// the online check and must end it afterwards, as both callers do. On false the members can be
// partly replaced, so they must not be relied on. The log lines name kcheckMiniDeviceOnlineAction
// even when the upload is the caller.
bool KCalvoriaMiniDeviceProxy::kreadMiniPanelBack()
{
    auto* record = kgetCalvoriaRecord();
    if (record == nullptr)
    {
        panelLogError ("KCalvoriaMiniDeviceProxy::kcheckMiniDeviceOnlineAction: Invalid Device ID object");
        return false;
    }

    auto& requests = kgetRequests();
    juce::uint32 configSize = 0, schematicSize = 0;
    juce::String configHash, schematicHash;
    if (! requests.KsendNetlistInfoRequest (*record, configSize, configHash)
        || ! requests.KsendSchematicInfoRequest (*record, schematicSize, schematicHash))
    {
        panelLogError ("KCalvoriaMiniDeviceProxy::kcheckMiniDeviceOnlineAction: error reading Config or Schematic info!");
        return false;
    }

    // One empty part is enough to count the panel as empty. This has to come before the limits,
    // where a size of 0xFFFFFFFF would be logged as too large instead of setting the state to
    // offline.
    if (configSize == panelAllBitsSet || schematicSize == panelAllBitsSet)
    {
        KUtility::KwriteLog (K_LOG_INFO, "KCalvoriaMiniDeviceProxy::kcheckMiniDeviceOnlineAction: Empty Config and Schematic");
        KsetProxyState (kStateOffline);
        return false;
    }

    // The sizes come from the panel: the image holds no more than its fixed size.
    if (configSize > KCalvoriaMiniPanelConfig::kImageSize)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KCalvoriaMiniDeviceProxy::kcheckMiniDeviceOnlineAction: Config size too large:"
                                                  + juce::String (configSize));
        return false;
    }

    // What the panel does not send must not keep an earlier image: the hash covers it.
    miniPanelConfig.KresetRecords();
    // The bytes go straight into the image's own memory, which is why configSize had to be limited
    // before this call.
    if (! requests.KreadMiniPanelConfigFromDevice (*record, miniPanelConfig.KgetImageData(), configSize))
    {
        panelLogError ("KCalvoriaMiniDeviceProxy::kcheckMiniDeviceOnlineAction: error reading Config Data from Device!");
        return false;
    }
    // Bytes and size are both in place before the hash is generated; the upload later compares
    // that hash with the one it sent.
    miniPanelConfig.KsetImageSize (configSize);
    miniPanelConfig.KgenerateHash();

    // The limit is 33,553,920 bytes: exactly that size is still read, one byte more is refused.
    // The configuration has already been replaced by then, while the schematic keeps its earlier
    // data.
    if (schematicSize > panelMaxSchematicSize)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KCalvoriaMiniDeviceProxy::kcheckMiniDeviceOnlineAction: Schematic size too large:"
                                                  + juce::String (schematicSize));
        return false;
    }

    // The buffer belongs to the schematic, so nothing is freed here. It must have room for
    // schematicSize bytes, because the read writes into it directly.
    auto* schematicData = schematic.KallocateDataBuffer (schematicSize);
    if (! requests.KreadSchematicFromDevice (*record, schematicData, schematicSize))
    {
        panelLogError ("KCalvoriaMiniDeviceProxy::kcheckMiniDeviceOnlineAction: error reading Schematic Data from Device!");
        return false;
    }
    // Needed after each read, since the bytes were written through the raw pointer and the earlier
    // hash belongs to the earlier data.
    schematic.KgenerateHash();
    return true;
}
