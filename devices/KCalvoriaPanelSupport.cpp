/*
 * Carries out the steps the panel devices share: listing children, writing a device file, and
 * pushing that file through to a panel's proxy. A push calls KpushThroughFile, which writes a
 * temporary file, reads it back into a buffer its caller allocates, and then runs the caller's
 * upload step. KuploadToPanel does the final handover and marks the panel offline once the proxy
 * accepts. Nothing is kept here between calls, so images and buffers belong to whoever supplies
 * the callbacks.
 */
#include "devices/KCalvoriaPanelSupport.h"

#include "devices/KPanelDeviceLoad.h"
#include "devices/KPembraBaseDevice.h"
#include "discovery/KPhysicalDevice.h"
#include "foundation/KAppFolders.h"
#include "foundation/KLogger.h"
#include "foundation/KSafeFileSave.h"
#include "foundation/KXmlEnvelope.h"
#include "proxies/KBaseProxy.h"

#include <limits>

namespace
{
    // Names the safe save's temporary file beside the target.
    constexpr const char* kDeviceFileKindName = "PanelDevice.xml";

    // The default File stands for "no path", which is what KgetPushTempFile yields while the data
    // folder is unset, so there is nothing to delete then.
    void panelSupportDelete (const juce::File& file)
    {
        if (file != juce::File())
            file.deleteFile();
    }

    /** Reads the whole file into the buffer the allocator gives; false when it cannot be
        opened or read whole. */
    bool panelSupportReadWhole (const juce::File& file, const std::function<juce::uint8* (juce::uint32)>& allocate)
    {
        if (file == juce::File())
            return false;

        juce::FileInputStream in (file);
        if (! in.openedOk())
            return false;

        const auto length = in.getTotalLength();
        // The stream's read takes an int count, so a longer file is refused rather than having its
        // length cut by the cast. A negative length means the size is unknown.
        if (length < 0 || length > (juce::int64) std::numeric_limits<int>::max())
            return false;

        // The allocator is called even for an empty file. A null buffer is accepted only then,
        // because nothing will be read into it.
        auto* buffer = allocate ((juce::uint32) length);
        if (buffer == nullptr && length > 0)
            return false;

        // A short read counts as failure, so a partly filled buffer is never reported as a whole
        // file.
        return length == 0 || in.read (buffer, (int) length) == (int) length;
    }
}

namespace KCalvoriaPanelSupport
{
    juce::Array<KBaseObject*> KgetChildList (const KBaseContainer& container)
    {
        juce::Array<KBaseObject*> children;
        for (int i = 0; i < container.KgetNumChildren(); ++i)
            children.add (container.KgetChild (i));
        return children;
    }

    bool KwriteDeviceFile (KPembraBaseDevice& device, const juce::File& target, const KDeviceFileFormat& format)
    {
        // Straight onto the target through the safe save, whose temporary file is its own:
        // two consoles writing a panel file at once never take each other's device.
        const juce::String prefix (format.logPrefix);
        const auto written = KUtility::KsaveEnvelopedXMLFile (target, kDeviceFileKindName, format.xmlType, [&] (juce::OutputStream& out)
                             {
                                 return device.KsaveXML (out, format.a, format.b, format.c);
                             });
        // The log prefix ends in ": ", which is trimmed here, so "A::b: " is handed on as "A::b".
        if (! KPanelDeviceLoad::KreportSave (written, prefix.trimCharactersAtEnd (": ").toRawUTF8()))
            return false;

        // Reached only after a successful save, so a failed write leaves the device still marked
        // as modified.
        device.KsetModified (false);
        return true;
    }

    juce::File KgetPushTempFile (juce::uint64 mappedDeviceID, const char* fileName)
    {
        // For example, ID 42 with "panel.xml" gives "42temp_panel.xml", so pushes to different
        // mapped devices use different files.
        return KUtility::KgetAppDataFile (juce::String (mappedDeviceID) + "temp_" + fileName);
    }

    // The write and release steps run on every path and are called without a check, so both must
    // be set: calling an empty std::function throws. Each path calls release exactly once.
    bool KpushThroughFile (const juce::String& deviceName, juce::uint64 mappedDeviceID, const KPushSteps& steps,
                           juce::String& errorText)
    {
        const auto file = KgetPushTempFile (mappedDeviceID, steps.fileName);
        if (steps.recreateFile)
        {
            panelSupportDelete (file);
            if (file != juce::File())
                file.create();
        }

        if (! steps.write (file))
        {
            panelSupportDelete (file);
            steps.release();
            KDeviceReportLines::KappendFailure (errorText, steps.saveFailedMessage, deviceName);
            return false;
        }

        const bool read = panelSupportReadWhole (file, steps.allocate);
        // Deleted before the read result is examined, so success and failure both leave no
        // temporary file behind.
        panelSupportDelete (file);
        if (! read)
        {
            steps.release();
            KDeviceReportLines::KappendFailure (errorText, KDeviceReportLines::kNoCompiledDataRow, deviceName);
            return false;
        }

        // The hash step has to wait until the buffer holds the file's bytes, and it must finish
        // before the upload hands the image on.
        steps.hash();
        const bool uploaded = steps.upload();
        steps.release();
        return uploaded;
    }

    bool KuploadToPanel (const juce::String& deviceName, const KUpload& upload, juce::Array<KPhysicalDevice*>& loadedDevices,
                         juce::String& errorText)
    {
        if (upload.panel == nullptr)
        {
            KDeviceReportLines::KappendNotMapped (errorText, deviceName);
            return false;
        }

        if (! upload.haveImages)
        {
            KDeviceReportLines::KappendFailure (errorText, KDeviceReportLines::kNoCompiledDataRow, deviceName);
            return false;
        }

        // The panel joins the list before the proxy has answered, so a refused upload still leaves
        // it among the loaded devices.
        loadedDevices.add (upload.panel);
        upload.hash();

        // A missing proxy and a refused command end the same way, with the caller's refused
        // message. The null test must come first.
        if (upload.proxy == nullptr || ! upload.proxy->KprocessRemoteCommand (KBaseProxy::kQueuedMode, upload.command, upload.values))
        {
            KDeviceReportLines::KappendFailure (errorText, upload.refusedMessage, deviceName);
            return false;
        }

        upload.panel->KsetStateOffline();
        return true;
    }
}
