/*
 * Holds the steps that panel devices share when they are loaded and pushed. Lists of IDs are
 * converted to and from blank-separated text, and pages are asked in turn to collect or remap the
 * devices they use. A push builds a configuration from temporary files, hands it to the sender and
 * then pushes the device's files. Failures while the configuration is built add a line to the
 * user's report, whereas KreportSave writes to the log.
 */
#include "devices/KPanelDeviceLoad.h"

#include "devices/KPembraDSPDevice.h"
#include "discovery/KPhysicalDevice.h"
#include "foundation/KLogger.h"
#include "foundation/KSafeFileSave.h"
#include "foundation/KTextConversions.h"
#include "project/KControlPanelContainer.h"
#include "proxies/KDeviceProxy.h"

namespace
{
    constexpr const char* panelLoadProtocolFile = "ControlGenericProtocol.xml";

    // A file read whole into a configuration buffer; a larger one is no configuration.
    constexpr juce::int64 panelLoadMaxFileBytes = 0x7FFFFFFF;

    // Runs of blanks, tabs and line breaks count as one separator, since the empty pieces between
    // them are dropped. Quotes have no special meaning.
    juce::StringArray panelLoadSplit (const juce::String& text)
    {
        juce::StringArray pieces;
        pieces.addTokens (text, " \n\r\t", {});
        pieces.removeEmptyStrings();
        return pieces;
    }

    void panelLoadDeleteFile (const juce::File& file)
    {
        if (file.existsAsFile())
            file.deleteFile();
    }

    /** The whole file into a buffer the allocator gives; false when it cannot be read whole. */
    bool panelLoadReadFile (const juce::File& file, const std::function<juce::uint8* (juce::uint32)>& allocate)
    {
        juce::FileInputStream stream (file);
        if (! stream.openedOk())
            return false;

        const auto length = stream.getTotalLength();
        // The upper limit is the largest positive int, so the casts of the length below lose
        // nothing.
        if (length < 0 || length > panelLoadMaxFileBytes)
            return false;

        auto* buffer = allocate ((juce::uint32) length);
        // An empty file counts as read whole, even if the allocator gave no buffer for size 0.
        // Otherwise a missing buffer or a short read is a failure.
        return length == 0 || (buffer != nullptr && stream.read (buffer, (int) length) == (int) length);
    }

}

// A piece that does not start with a number is kept as 0 and not dropped, so positions in the list
// match those in the text: "12 x 7" gives 12, 0, 7.
juce::Array<int> KPanelDeviceLoad::KparseIntList (const juce::String& text)
{
    juce::Array<int> ids;
    for (const auto& piece : panelLoadSplit (text))
        ids.add (piece.getIntValue());
    return ids;
}

// Digits are gathered by hand into an unsigned value, so IDs above the signed 64-bit range
// survive: 18446744073709551615 is read in full. "12ab" gives 12 and "-5" gives 0, because reading
// stops at the first character that is no digit. Larger numbers wrap around.
juce::Array<juce::uint64> KPanelDeviceLoad::KparseDeviceIDList (const juce::String& text)
{
    juce::Array<juce::uint64> ids;
    for (const auto& piece : panelLoadSplit (text))
    {
        // Unsigned decimal: the leading digits, as far as they go.
        juce::uint64 id = 0;
        for (const auto c : piece)
        {
            if (c < '0' || c > '9')
                break;
            id = id * 10 + (juce::uint64) (c - '0');
        }
        ids.add (id);
    }
    return ids;
}

juce::String KPanelDeviceLoad::KjoinIntList (const juce::Array<int>& ids)
{
    juce::StringArray texts;
    for (const auto id : ids)
        texts.add (juce::String (id));
    return texts.joinIntoString (" ");
}

// Writes the form that KparseDeviceIDList reads back to the same IDs. An empty list gives an empty
// text, which parses to an empty list.
juce::String KPanelDeviceLoad::KjoinDeviceIDList (const juce::Array<juce::uint64>& ids)
{
    juce::StringArray texts;
    for (const auto id : ids)
        texts.add (juce::String (id));
    return texts.joinIntoString (" ");
}

// Keeps the first occurrence and the original order: 5, 3, 5, 7 becomes 5, 3, 7.
juce::Array<int> KPanelDeviceLoad::KuniqueInts (const juce::Array<int>& ids)
{
    juce::Array<int> unique;
    for (const auto id : ids)
        unique.addIfNotAlreadyThere (id);
    return unique;
}

// The value is escaped before it is placed between the quotes, so a quote or an angle bracket
// inside it cannot end the attribute early.
bool KPanelDeviceLoad::KwriteAttribute (juce::OutputStream& stream, const char* name, const juce::String& value)
{
    return KUtility::KwriteStringToStream (stream, juce::String (" ") + name + "=\"" + KUtility::KescapeXMLText (value) + "\"");
}

// The same list is passed to the pages one after another and is not cleared first, so the caller
// decides what it starts with. The page pointers must not be null.
void KPanelDeviceLoad::KcollectLuaDriverIDs (const juce::Array<KControlPanelContainer*>& pages, juce::Array<int>& ids)
{
    for (auto* page : pages)
        page->KcollectLuaDriverDeviceIDs (ids);
}

void KPanelDeviceLoad::KcollectGenericProtocolIDs (const juce::Array<KControlPanelContainer*>& pages, juce::Array<int>& ids)
{
    for (auto* page : pages)
        page->KcollectGenericDeviceIDs (ids);
}

// Pages are remapped in order up to the first failure. Those before it stay remapped, so a false
// answer can leave the set partly changed.
bool KPanelDeviceLoad::KremapPages (const juce::Array<KControlPanelContainer*>& pages, const KDeviceIDTable& deviceIDs,
                                    const KDeviceIDTable& dspDeviceIDs, const KDSPTypeTable& dspTypes,
                                    const KProtocolDescriptionTable& protocols, juce::uint32& resultCode, juce::String& message)
{
    for (auto* page : pages)
    {
        int code = (int) resultCode;
        const bool remapped = page->KremapControlDevices (deviceIDs, dspDeviceIDs, protocols, dspTypes, code, message);
        // Copied back before the result is tested, so the code set by a failing page reaches the
        // caller too. The page takes an int, hence the casts in both directions.
        resultCode = (juce::uint32) code;
        if (! remapped)
            return false;
    }
    return true;
}

// A result without a label of its own falls to the default, so step is set whenever the log line
// is built. For an operation "Save", a failed header is logged as "Save: Error writing header".
bool KPanelDeviceLoad::KreportSave (KSaveResult result, const char* operation)
{
    const char* step = nullptr;
    switch (result)
    {
        case K_SAVE_OK:                    return true;
        case K_SAVE_TEMPORARY_FILE_FAILED: step = "Error creating temp file"; break;
        case K_SAVE_HEADER_FAILED:         step = "Error writing header"; break;
        case K_SAVE_CONTENT_FAILED:        step = "Error writing panel XML"; break;
        case K_SAVE_FOOTER_FAILED:         step = "Error writing footer"; break;
        case K_SAVE_FLUSH_FAILED:
        case K_SAVE_MOVE_FAILED:
        default:                           step = "Error copying temp file"; break;
    }

    KUtility::KwriteLogText (K_LOG_ERROR, juce::String (operation) + ": " + step);
    return false;
}

bool KPanelDeviceLoad::KpushPanelDevice (KPembraBaseDevice& device, KCalvoriaPanelConfig::Ptr& held, const KPanelPushRequest& request,
                                         const juce::Array<int>& installedDrivers, const KPanelSender& send,
                                         juce::Array<KPhysicalDevice*>& monitoredDevices, bool load, bool skipDanteNames,
                                         juce::String& message)
{
    // The configuration is kept in the caller's variable while it is being sent, so the device can
    // reach it during that time. It is null again on both ways out of this method.
    held = KbuildPanelConfig (request, message);
    if (held == nullptr)
        return false;

    // Drivers that occur more than once are sent once: 4, 4, 9 goes out as "4 9".
    const bool sent = send (held.get(), KjoinIntList (KuniqueInts (installedDrivers)));
    held = nullptr;

    // The device's files follow only after a successful send. The qualified call runs the base
    // version even where the device's class overrides it, so an override can call this method
    // without calling itself again.
    return sent && device.KPembraBaseDevice::KpushDeviceFiles (monitoredDevices, load, skipDanteNames, message);
}

KCalvoriaPanelConfig::Ptr KPanelDeviceLoad::KbuildPanelConfig (const KPanelPushRequest& request, juce::String& message)
{
    KCalvoriaPanelConfig::Ptr config (new KCalvoriaPanelConfig());
    config->KsetDeviceID (request.deviceID);

    const auto deviceFile = KPembraDSPDevice::KgetDeviceTemporaryFile (request.deviceID, request.deviceFileName);
    const auto protocolFile = KPembraDSPDevice::KgetDeviceTemporaryFile (request.deviceID, panelLoadProtocolFile);

    // Removes what an earlier push may have left, so that old content cannot be read back as this
    // device's data.
    panelLoadDeleteFile (deviceFile);
    if (request.saveDeviceFile == nullptr || ! request.saveDeviceFile (deviceFile))
    {
        panelLoadDeleteFile (deviceFile);
        KDeviceReportLines::KappendFailure (message, request.notSavedRow, request.deviceName);
        return nullptr;
    }

    // The configuration allocates the buffer and the file is read straight into it. The file is
    // then deleted before the result is tested, so it goes away on failure as well.
    const bool read = panelLoadReadFile (deviceFile, [&config] (juce::uint32 size) { return config->KallocateDataBuffer (size); });
    panelLoadDeleteFile (deviceFile);
    if (! read)
    {
        KDeviceReportLines::KappendFailure (message, KDeviceReportLines::kNoCompiledDataRow, request.deviceName);
        return nullptr;
    }

    // The hash is made once the device data is complete and before the protocols are read into the
    // extra buffer.
    config->KgenerateHash();
    config->KreleaseExtraDataBuffer();

    // Without protocols the configuration is finished, with its extra buffer released.
    if (request.protocols.isEmpty())
        return config;

    juce::Array<juce::uint32> protocols;
    for (const auto id : request.protocols)
        protocols.add ((juce::uint32) id);

    panelLoadDeleteFile (protocolFile);
    // The two flags keep apart what may be missing from what must fail. A stream that does not
    // open leaves opened false and written true, and the push goes on without protocols. A failed
    // write leaves written false, and the push ends below.
    bool opened = false, written = true;
    if (request.openProtocolStream != nullptr)
    {
        // The stream variable ends with this block, before the file is read back.
        const auto stream = request.openProtocolStream (protocolFile);
        opened = stream != nullptr;
        if (opened)
            written = KPembraDSPDevice::KwriteControlGenericProtocolXML (*stream, protocols);
    }
    else
    {
        // The file is read back as the panel's protocols: only a whole one will do, and one
        // that cannot be written fails the push rather than leave the panel without them.
        opened = written = KUtility::KsaveFileSafely (protocolFile, [&protocols] (juce::OutputStream& stream)
                                                      { return KPembraDSPDevice::KwriteControlGenericProtocolXML (stream, protocols); });
    }

    if (! written)
    {
        KDeviceReportLines::KappendFailure (message, request.notSavedRow, request.deviceName);
        return nullptr;
    }

    // A protocol file that cannot be opened leaves the extra buffer empty, as the processor's push does.
    if (opened && ! panelLoadReadFile (protocolFile, [&config] (juce::uint32 size) { return config->KallocateExtraDataBuffer (size); }))
        config->KreleaseExtraDataBuffer();

    return config;
}
