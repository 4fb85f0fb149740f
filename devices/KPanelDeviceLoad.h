#pragma once

#include "compiler/images/KCalvoriaPanelConfig.h"
#include "devices/KDeviceReportLines.h"
#include "devices/KPembraBaseDevice.h"
#include "foundation/KSafeFileSave.h"
#include "project/KBaseContainer.h"

#include <functional>

class KControlPanelContainer;
class KPhysicalDevice;

/** What the wall controller and the control device share: their ID-list attributes, the
    walks over their control pages and the building of the panel configuration that their
    push hands to the device. Message thread. */
namespace KPanelDeviceLoad
{
    /** The device's children that are control pages of the class, in child order. */
    template <typename Page>
    juce::Array<Page*> KgetPages (const KBaseContainer& device);

    /** Decimal IDs split at blanks, line feeds, carriage returns and tabs; a piece without
        leading digits gives 0. Kept in order, duplicates included. */
    juce::Array<int> KparseIntList (const juce::String& text);
    juce::Array<juce::uint64> KparseDeviceIDList (const juce::String& text);

    /** The IDs in order, as decimal numbers separated by one blank. */
    juce::String KjoinIntList (const juce::Array<int>& ids);
    juce::String KjoinDeviceIDList (const juce::Array<juce::uint64>& ids);

    /** The IDs each once, in the order first met. */
    juce::Array<int> KuniqueInts (const juce::Array<int>& ids);

    /** ` NAME="value"` with the value escaped; false when the write failed. */
    bool KwriteAttribute (juce::OutputStream& stream, const char* name, const juce::String& value);

    /** Appends the object IDs of the Lua drivers (kind 4) or generic protocols (kind 3) that
        the controls of the pages address and the array lacks, in the order first met. */
    void KcollectLuaDriverIDs (const juce::Array<KControlPanelContainer*>& pages, juce::Array<int>& ids);
    void KcollectGenericProtocolIDs (const juce::Array<KControlPanelContainer*>& pages, juce::Array<int>& ids);

    /** Every page re-targets its controls through the device tables; false at the first page
        that fails. */
    bool KremapPages (const juce::Array<KControlPanelContainer*>& pages, const KDeviceIDTable& deviceIDs,
                      const KDeviceIDTable& dspDeviceIDs, const KDSPTypeTable& dspTypes, const KProtocolDescriptionTable& protocols,
                      juce::uint32& resultCode, juce::String& message);

    /** Logs the step of a per-device file save that failed: the operation's name, ": " and
        the step ("Error creating temp file", "Error writing header", "Error writing panel
        XML", "Error writing footer", "Error copying temp file"). True for a save that
        succeeded. */
    bool KreportSave (KSaveResult result, const char* operation);

    // Row of the localised message table: the passwords' digits.
    inline constexpr int kMessagePasswordDigits = 424;

    /** What a panel push puts together before the upload. */
    struct KPanelPushRequest
    {
        juce::uint64 deviceID = 0;
        juce::String deviceName;
        const char* deviceFileName = nullptr; ///< the per-device file behind "<ID>temp_"
        std::function<bool (const juce::File&)> saveDeviceFile;
        juce::Array<int> protocols;           ///< generic protocols the pages use
        int notSavedRow = KDeviceReportLines::kDesignNotSavedRow;

        /** Opens the stream "ControlGenericProtocol.xml" is written into; by default the
            file itself. Tests put a stream that fails in its place. */
        std::function<std::unique_ptr<juce::OutputStream> (const juce::File&)> openProtocolStream;
    };

    /** Sends the held configuration: the upload with the configuration, the installed
        drivers as text and the device's name; the held reference dropped after it. */
    using KPanelSender = std::function<bool (KCalvoriaPanelConfig* config, const juce::String& driverText)>;

    /** The push of a panel device: the configuration built into `held`, sent, released; when
        the upload was accepted, the card device's push gives the answer. */
    bool KpushPanelDevice (KPembraBaseDevice& device, KCalvoriaPanelConfig::Ptr& held, const KPanelPushRequest& request,
                           const juce::Array<int>& installedDrivers, const KPanelSender& send,
                           juce::Array<KPhysicalDevice*>& monitoredDevices, bool load, bool skipDanteNames, juce::String& message);

    /** Builds the panel configuration of a push: the per-device file written, read whole into
        the data buffer and hashed (the file is deleted), and, when the pages use generic
        protocols, "ControlGenericProtocol.xml" written beside it and read into the extra
        buffer (that file stays). Null, with its line appended, when the device file cannot
        be saved or read, or when the protocol file's writes failed: a cut protocol file would
        otherwise reach the device as its configuration. */
    KCalvoriaPanelConfig::Ptr KbuildPanelConfig (const KPanelPushRequest& request, juce::String& message);
}

//==============================================================================
template <typename Page>
juce::Array<Page*> KPanelDeviceLoad::KgetPages (const KBaseContainer& device)
{
    juce::Array<Page*> pages;
    for (int i = 0; i < device.KgetNumChildren(); ++i)
        if (auto* page = dynamic_cast<Page*> (device.KgetChild (i)))
            pages.add (page);
    return pages;
}
