#pragma once

#include <juce_core/juce_core.h>

class KCalvoriaPanelImageConfig;

/** One picture that a control-page item holds (an image item, a page button, each image of a
    button control): the name it was chosen by (a file name, a path or the name of a
    compiled-in image), the picture file's bytes and the system-image flag. Message thread. */
struct KItemImage
{
    juce::String name;
    juce::MemoryBlock data;
    bool systemImage = true;

    /** Copies through a new block: the framework's block assignment hands memcpy a null
        pointer when the block copied is empty. */
    KItemImage& operator= (const KItemImage& other);

    /** Puts the picture into a panel-image configuration of a device load. A named picture
        without bytes is not added: the warning flag is set to 1 (when it is 0) and the
        localised "Empty Image detected. Image name:" with the name and a line feed is
        appended to the warning text. A picture with neither name nor bytes adds nothing and
        stays as it is. Otherwise the bytes are added, the name becomes the configuration's
        "PanelImage_<n>" and the system-image flag is set. Always true. */
    bool KaddToPanelImageConfig (KCalvoriaPanelImageConfig& config, int& warningFlag, juce::String& warningText);

    /** Reads one picture file into the bytes. Only an absolute path is read (a relative one
        is never resolved against the working directory); an empty or relative path, a folder
        or a missing file gives the localised "Image File Not Found:" with the path, a file
        above 2097152 bytes "Image File larger than 2M image size limit, size =" with its
        size, an unreadable one "Error opening image file :" with the path; false, the bytes
        kept. */
    bool KloadImageFile (const juce::String& path, juce::String& errorText);

    /** Fills the bytes for the name: the name as a path (when absolute), then the file of
        that name in the application data folder, then the image compiled in under the name's
        resource name. An empty name gives "No image name specified. Please retry.", nothing
        found "Image File Not Found:" with the application data folder's path; false, the
        bytes kept. */
    bool KloadImage (juce::String& errorText);

    /** IMAGE (escaped) when the name is not empty; IMAGE_DATA in the framework's memory-block
        text form when the name itself is no compiled-in resource and there are bytes; SYS
        when the system-image flag is set. False at the first failed write. */
    bool KsaveXMLAttributes (juce::OutputStream& stream) const;

    /** IMAGE (empty when absent), IMAGE_DATA (an absent or empty attribute keeps the bytes),
        SYS ("TRUE" exactly). */
    void KloadXMLAttributes (const juce::XmlElement& element);

    /** The configuration entry of a picture: its bytes in the framework's memory-block text
        form (the form of the IMAGE_DATA attributes), so that the load carries the picture and
        not a name the device cannot resolve. */
    static juce::String KgetPanelImageEntry (const juce::MemoryBlock& bytes);
};
