/*
 * Answers shared constants by reference, so callers can look up texts and lists without building
 * them again. Enum values select a list through a switch, while a Dante manufacturer ID is
 * searched for in a table of makers. The values are function-local statics: the language
 * constructs them once, on the first call that reaches them, even when several threads arrive
 * together. This also makes them usable from the initialisers of other static objects, whatever
 * the order in which those run.
 */
#include "devices/KDeviceTables.h"

#include <array>

namespace
{
    // One row of the maker table: the exact ID bytes and the name of the picture to show. Several
    // rows may share a picture, as rows 1 and 5 do for the two byte orders of one name.
    struct KDeviceTablesDanteMaker
    {
        std::array<juce::uint8, KDeviceTables::kDanteManufacturerIDSize> id;
        const char* imageName;
    };

    // The IDs are what Dante devices report, so they stay byte for byte as devices send them;
    // some makers store their name reversed behind zero bytes, and one maker is known in both
    // orders. The pictures of other makers carry neutral names of our own.
    constexpr KDeviceTablesDanteMaker deviceTablesDanteMakers[] = {
        { { 'K', 'e', 'l', 'v', 'a', 'n', 0, 0 }, "device_kelvan_png" },
        { { 0, 0, 0, 'y', 'l', 'h', 's', 'A' }, "device_dante_vendor_a_png" },
        { { 'Y', 'a', 'm', 'a', 'h', 'a', 0, 0 }, "device_dante_vendor_b_png" },
        { { 0, 0, 0, 0, 'e', 's', 'o', 'B' }, "device_dante_vendor_c_png" },
        { { 'R', 'D', 'L', 0, 0, 0, 0, 0 }, "device_dante_vendor_d_png" },
        { { 'A', 's', 'h', 'l', 'y', 0, 0, 0 }, "device_dante_vendor_a_png" },
        { { 'P', 'o', 'w', 'e', 'r', 's', 'f', 't' }, "device_dante_vendor_e_png" },
        { { 'A', 't', 't', 'e', 'r', 'o', 'T', 0 }, "device_dante_vendor_f_png" },
        { { 0, 0, 'y', 'a', 'r', 'r', 'A', 'K' }, "device_dante_vendor_g_png" },
    };

    // Derived from the table, so a new row is included in the search without a second number to
    // keep in step.
    constexpr int deviceTablesDanteMakerCount = (int) std::size (deviceTablesDanteMakers);

    // The picture names as strings, in the row order of the maker table. KgetDanteMakerImageName
    // finds a row in one and uses the same index in the other, so both must keep the same order
    // and length. Holding strings here lets that method return a reference instead of a temporary.
    const juce::StringArray& deviceTablesDanteImages()
    {
        static const juce::StringArray images = []
        {
            juce::StringArray names;
            for (const auto& maker : deviceTablesDanteMakers)
                names.add (maker.imageName);
            return names;
        }();
        return images;
    }
}

namespace KDeviceTables
{
    // The first call builds every list below, whichever table was asked for. Two pairs of kinds
    // share a list: the two DSP kinds load schematics, and brastel and jovFenna load the same
    // panel element.
    const juce::StringArray& KgetChildTags (KDeviceChildTable table)
    {
        // "EXPANABLE_PANEL" is the element name as project files carry it.
        static const juce::StringArray deviceDefault { "SCHEMATIC", "MINI_PANEL", "TOUCH_PANEL", "PC_PANEL", "WEB_SERVER",
                                                       "THIRD_PARTY_CONTROL", "SCHEDULER", "PEMBRA_PANEL", "EXPANABLE_PANEL" };
        static const juce::StringArray schematic { "SCHEMATIC" };
        static const juce::StringArray touchPanel { "TOUCH_PANEL" };
        static const juce::StringArray pcPanel { "PC_PANEL" };
        static const juce::StringArray miniPanel { "MINI_PANEL" };
        static const juce::StringArray siteMaster { "WEB_SERVER", "SCHEDULER", "THIRD_PARTY_CONTROL" };
        static const juce::StringArray pembraPanel { "PEMBRA_PANEL" };
        static const juce::StringArray brastelPanel { "BRASTEL_PANEL" };

        // There is no default label, so a compiler that checks enum switches can point out a new
        // kind that has no case. Such a kind would get the device default list after the switch.
        switch (table)
        {
            case KDeviceChildTable::pembraDSP:
            case KDeviceChildTable::calvoriaDSP:   return schematic;
            case KDeviceChildTable::touchPanel:    return touchPanel;
            case KDeviceChildTable::pcPanel:       return pcPanel;
            case KDeviceChildTable::miniPanel:     return miniPanel;
            case KDeviceChildTable::siteMaster:    return siteMaster;
            case KDeviceChildTable::pembraControl: return pembraPanel;
            case KDeviceChildTable::brastel:
            case KDeviceChildTable::jovFenna:      return brastelPanel;
            case KDeviceChildTable::deviceDefault: break;
        }

        return deviceDefault;
    }

    const juce::String& KgetMakerName()
    {
        static const juce::String text ("Kelvan");
        return text;
    }

    const juce::String& KgetDefaultImageName()
    {
        static const juce::String text ("device_default_png");
        return text;
    }

    const juce::String& KgetUnknownManufacturer()
    {
        static const juce::String text ("Unknown");
        return text;
    }

    const juce::String& KgetFirstPageName()
    {
        static const juce::String text ("Page 1");
        return text;
    }

    // Exactly eight bytes are read from the pointer, so a shorter buffer must not be passed. The
    // answer refers to a string that lives until the program ends, including the empty one, and
    // callers may keep the reference.
    const juce::String& KgetDanteMakerImageName (const juce::uint8* manufacturerID)
    {
        static const juce::String none;
        if (manufacturerID == nullptr)
            return none;

        // One past the last ID byte, the end of the range that the zero test reads.
        const auto* end = manufacturerID + kDanteManufacturerIDSize;
        // No row consists of zeros alone, so an ID that is not filled in can be answered without a
        // search.
        if (std::all_of (manufacturerID, end, [] (juce::uint8 b) { return b == 0; }))
            return none;

        // The rows are tried from the top and the first match wins. All eight bytes count, the
        // zero padding too: an ID with the right letters but a different last byte does not match.
        // Zeros followed by y, l, h, s, A fit row 1, which leads to "device_dante_vendor_a_png".
        for (int row = 0; row < deviceTablesDanteMakerCount; ++row)
        {
            const auto& id = deviceTablesDanteMakers[row].id;
            if (std::equal (id.begin(), id.end(), manufacturerID))
                return deviceTablesDanteImages().getReference (row);
        }

        return none;
    }

    // The position in a list is the sending order, so inserting or sorting names changes what is
    // sent first. A value without a case gets the pictures and style sheets.
    const juce::StringArray& KgetWebFiles (KWebFileList list)
    {
        static const juce::StringArray imagesAndStyles { "Dial10X.png", "Dial1X.png", "Dial5X.png", "DialDown.png", "DialUp.png",
                                                         "HMeterMask.png", "HorizontalThumb.png", "Image.png", "RotateThumb.png",
                                                         "ToggleButtonOff.png", "ToggleButtonOn.png", "VerticalThumb.png",
                                                         "VMeterMask.png", "KButton.css", "KHome.css", "KImage.css", "KLabel.css",
                                                         "KMeter.css", "KOption.css", "KPresetButton.css", "KRectangle.css",
                                                         "KSlider.css", "KTextDial.css", "KLed.css" };
        static const juce::StringArray browserScripts { "KBaseCore.js", "KButton.js", "KImage.js", "KLabel.js", "KMeter.js",
                                                        "KOption.js", "KPresetButton.js", "KRectangle.js", "KSlider.js",
                                                        "KTextDial.js", "KLed.js" };
        static const juce::StringArray serverScripts { "KDSPRead.php", "KDSPReadPage.php", "KDSPUpdate.php", "KDSPWrite.php",
                                                       "KLogin.php" };

        switch (list)
        {
            case KWebFileList::browserScripts: return browserScripts;
            case KWebFileList::serverScripts:  return serverScripts;
            case KWebFileList::imagesAndStyles: break;
        }

        return imagesAndStyles;
    }

    const juce::String& KgetOptionPrefix (KDSPDeviceOption option)
    {
        // Joins the fixed parts around the attribute name: "TAPVIEW_ID" becomes a blank,
        // TAPVIEW_ID, an equals sign and an opening quote. The leading blank separates the
        // attribute from whatever was written before it.
        static const auto prefix = [] (const char* name) { return juce::String (" ") + name + "=\""; };
        static const juce::String web = prefix ("WEB_OPTION");
        static const juce::String schedule = prefix ("SCHEDULE_OPTION");
        static const juce::String controller = prefix ("CONTROLLER_OPTION");
        static const juce::String tapviewID = prefix ("TAPVIEW_ID");

        switch (option)
        {
            case KDSPDeviceOption::schedule:   return schedule;
            case KDSPDeviceOption::controller: return controller;
            case KDSPDeviceOption::tapviewID:  return tapviewID;
            case KDSPDeviceOption::web:        break;
        }

        return web;
    }

    const juce::Array<juce::int64>& KgetEmptyDiscoveredDeviceList()
    {
        static const juce::Array<juce::int64> list;
        return list;
    }

    // A different object from the discovered devices' list, so the two have different addresses
    // although both are empty.
    const juce::Array<juce::int64>& KgetEmptyProjectDeviceList()
    {
        static const juce::Array<juce::int64> list;
        return list;
    }
}
