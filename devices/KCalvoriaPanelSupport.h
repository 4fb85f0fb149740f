#pragma once

#include "devices/KBaseDevice.h"
#include "devices/KDeviceReportLines.h"
#include "pages/KDeviceReferenceMaps.h"

#include <functional>

class KBaseProxy;
class KCalvoriaPanelImageConfig;
class KPembraBaseDevice;

/** The steps the three Calvoria panel devices (and the console device, for the panels linked
    to it) share: the page walks of a load, the device file they write, the temporary file a
    push reads back and the upload to the panel's proxy. Each takes its inputs as arguments.
    Message thread. */
namespace KCalvoriaPanelSupport
{
    /** The device's children in array order. */
    juce::Array<KBaseObject*> KgetChildList (const KBaseContainer& container);

    /** How a panel class writes its device file. */
    struct KDeviceFileFormat
    {
        const char* logPrefix; ///< "<class>::<writer>: "
        int xmlType;
        int a, b, c;           ///< the save options handed to the device's KsaveXML
    };

    /** Writes the device in the file envelope onto the target through a temporary file of
        its own beside it and clears the device's modified flag. False, with its log line, at
        the first step that fails; the target then keeps what it held. */
    bool KwriteDeviceFile (KPembraBaseDevice& device, const juce::File& target, const KDeviceFileFormat& format);

    /** A push's temporary file: the mapped device ID in decimal, "temp_" and the file name,
        in the application data folder (none while that folder is unset). */
    juce::File KgetPushTempFile (juce::uint64 mappedDeviceID, const char* fileName);

    /** What one push does with its temporary file. */
    struct KPushSteps
    {
        const char* fileName;
        int saveFailedMessage;
        bool recreateFile;                                      ///< deleted and made empty first
        std::function<bool (const juce::File&)> write;
        std::function<juce::uint8* (juce::uint32)> allocate;   ///< the buffer the file is read into
        std::function<void()> hash;
        std::function<void()> release;                          ///< the images the push gives up
        std::function<bool()> upload;
    };

    /** Writes the device file into the push's temporary file, reads it whole into the image,
        deletes the file (on every path once it was made), uploads and releases the images
        whatever the upload answered. False with the step's message appended. */
    bool KpushThroughFile (const juce::String& deviceName, juce::uint64 mappedDeviceID, const KPushSteps& steps,
                           juce::String& errorText);

    /** One upload to a panel. */
    struct KUpload
    {
        KPhysicalDevice* panel;   ///< the mapped device when it is of the panel's class, else null
        KBaseProxy* proxy;        ///< its proxy when of the panel's proxy class, else null
        bool haveImages;
        std::function<void()> hash;
        int command;
        juce::Array<juce::var> values;
        int refusedMessage;
    };

    /** The panel must be of its class and the images there; the panel joins the loaded
        devices, the image is hashed again, and the command goes to the proxy in mode 0. When
        the proxy takes it the panel is offline until discovered again. */
    bool KuploadToPanel (const juce::String& deviceName, const KUpload& upload, juce::Array<KPhysicalDevice*>& loadedDevices,
                         juce::String& errorText);
}
