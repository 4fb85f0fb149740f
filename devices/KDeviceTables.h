#pragma once

#include <juce_core/juce_core.h>

/** The child elements that one kind of device loads as its children. */
enum class KDeviceChildTable
{
    deviceDefault,   ///< every device that sets no table of its own
    pembraDSP,
    calvoriaDSP,
    touchPanel,
    pcPanel,
    miniPanel,
    siteMaster,
    pembraControl,
    brastel,
    jovFenna
};

/** The web-panel files that a site master sends with its pages, each list in sending order. */
enum class KWebFileList
{
    imagesAndStyles,   ///< 24 pictures and style sheets
    browserScripts,    ///< 11 scripts run by the browser
    serverScripts      ///< 5 scripts run by the controller
};

/** The option attributes that the Pembra DSP device writes behind a fixed prefix. */
enum class KDSPDeviceOption
{
    web,
    schedule,
    controller,
    tapviewID
};

/** Texts and tables that every device class shares: child-element tables, default texts, the
    pictures of Dante makers, the web-panel file lists, option attribute prefixes and two
    empty lists. The element-name tables of system ports are KIOPointTypes::KgetSystemElementNames
    and the DXF drawing state is KDXFExportContext.

    Everything is built on first use and never changed afterwards, so any thread may read it.
    Getters hand out the shared value itself; callers never copy or change it. */
namespace KDeviceTables
{
    /** The names of the child elements a device of that kind loads, in the order compared. */
    const juce::StringArray& KgetChildTags (KDeviceChildTable table);

    /** "Kelvan": the maker's own name, answered by its devices when their definition names
        no manufacturer. */
    const juce::String& KgetMakerName();

    /** "device_default_png": the picture of a device that has none of its own. */
    const juce::String& KgetDefaultImageName();

    /** "Unknown": the manufacturer of a device that knows none. */
    const juce::String& KgetUnknownManufacturer();

    /** "Page 1": the name of a device's first control page. */
    const juce::String& KgetFirstPageName();

    /** Bytes in a Dante manufacturer ID. */
    inline constexpr int kDanteManufacturerIDSize = 8;

    /** The picture of the Dante maker whose 8-byte manufacturer ID this is, compared byte for
        byte in stored order; the empty text for a null pointer, an all-zero ID or an ID of no
        known maker. */
    const juce::String& KgetDanteMakerImageName (const juce::uint8* manufacturerID);

    /** The file names of one web-panel list, in the order they are sent. */
    const juce::StringArray& KgetWebFiles (KWebFileList list);

    /** A blank, the attribute name, "=" and a double quote: the writer puts the value and the
        closing quote behind it. */
    const juce::String& KgetOptionPrefix (KDSPDeviceOption option);

    /** The empty list that discovered devices answer for their Dante lists when they have no
        proxy. */
    const juce::Array<juce::int64>& KgetEmptyDiscoveredDeviceList();

    /** The empty list that project devices answer for their Dante lists when no discovered
        device is mapped. */
    const juce::Array<juce::int64>& KgetEmptyProjectDeviceList();
}
