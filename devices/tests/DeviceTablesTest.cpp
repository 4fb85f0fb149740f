/*
 * Pins the fixed tables that device code looks things up in: child element tags, maker pictures,
 * default texts, option prefixes and web file lists. Most tests walk a local table of cases and
 * compare it with what KDeviceTables returns. The maker test first turns readable text into ID
 * bytes through makerID, and the picture test then checks that the named pictures exist as
 * resources.
 */
#include "devices/KDeviceTables.h"
#include "foundation/KResources.h"
#include "tests/support/KGTestJuce.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace
{
    using MakerID = std::array<juce::uint8, KDeviceTables::kDanteManufacturerIDSize>;

    // The text must have exactly eight characters, because the loop reads that many whatever the
    // length check finds. The check is an EXPECT since the fatal ASSERT form cannot be used in a
    // function that returns a value.
    MakerID makerID (const char* text)
    {
        // Written as eight characters with '0' for a zero byte, as the IDs are usually quoted.
        EXPECT_EQ ((size_t) KDeviceTables::kDanteManufacturerIDSize, std::strlen (text));
        // For example, "RDL00000" becomes the bytes of R, D and L followed by five zero bytes, not
        // five '0' characters.
        MakerID id {};
        for (size_t i = 0; i < id.size(); ++i)
            id[i] = text[i] == '0' ? 0 : (juce::uint8) text[i];
        return id;
    }

    TEST (DeviceTables, ChildTablesNameTheElementsEachKindLoads)
    {
        // Arrays compare element by element, so the order of the tags matters as well as their
        // presence.
        struct Case { KDeviceChildTable table; juce::StringArray tags; };
        const Case cases[] = {
            { KDeviceChildTable::deviceDefault, { "SCHEMATIC", "MINI_PANEL", "TOUCH_PANEL", "PC_PANEL", "WEB_SERVER",
                                                  "THIRD_PARTY_CONTROL", "SCHEDULER", "PEMBRA_PANEL", "EXPANABLE_PANEL" } },
            { KDeviceChildTable::pembraDSP, { "SCHEMATIC" } },
            { KDeviceChildTable::calvoriaDSP, { "SCHEMATIC" } },
            { KDeviceChildTable::touchPanel, { "TOUCH_PANEL" } },
            { KDeviceChildTable::pcPanel, { "PC_PANEL" } },
            { KDeviceChildTable::miniPanel, { "MINI_PANEL" } },
            { KDeviceChildTable::siteMaster, { "WEB_SERVER", "SCHEDULER", "THIRD_PARTY_CONTROL" } },
            { KDeviceChildTable::pembraControl, { "PEMBRA_PANEL" } },
            { KDeviceChildTable::brastel, { "BRASTEL_PANEL" } },
            { KDeviceChildTable::jovFenna, { "BRASTEL_PANEL" } },
        };

        for (const auto& c : cases)
        {
            // The enum value is cast to a number so that the trace can print which table failed.
            SCOPED_TRACE ((int) c.table);
            EXPECT_EQ (c.tags, KDeviceTables::KgetChildTags (c.table));
        }
    }

    TEST (DeviceTables, DanteMakersAreFoundByTheirEightBytesInStoredOrder)
    {
        // Only vendor a is listed in both byte orders. The row "navleK00" reverses the letters but
        // leaves the zeros at the end, so it is not the full mirror "00navleK"; it shows that
        // bytes are matched by position.
        struct Case { const char* id; const char* image; };
        const Case cases[] = {
            { "Kelvan00", "device_kelvan_png" },
            { "000ylhsA", "device_dante_vendor_a_png" },
            { "Ashly000", "device_dante_vendor_a_png" },   // the same maker in the other order
            { "Yamaha00", "device_dante_vendor_b_png" },
            { "0000esoB", "device_dante_vendor_c_png" },
            { "RDL00000", "device_dante_vendor_d_png" },
            { "Powersft", "device_dante_vendor_e_png" },
            { "AtteroT0", "device_dante_vendor_f_png" },
            { "00yarrAK", "device_dante_vendor_g_png" },
            { "00000000", "" },                            // no maker given
            { "navleK00", "" },                            // a known maker in the wrong order
            { "Kelvan0X", "" },                            // the last byte counts too
            { "Other000", "" },
        };

        for (const auto& c : cases)
        {
            // The temporary ID array lives until the whole comparison ends, so the pointer from
            // data() stays valid during the lookup.
            SCOPED_TRACE (c.id);
            EXPECT_EQ (juce::String (c.image), KDeviceTables::KgetDanteMakerImageName (makerID (c.id).data()));
        }

        // A null pointer gives the same empty name as an unknown maker.
        EXPECT_EQ ("", KDeviceTables::KgetDanteMakerImageName (nullptr));
    }

    TEST (DeviceTables, EveryPictureTheTablesNameIsCompiledIn)
    {
        // The names are written out here rather than read from the tables, so a picture added for
        // a new maker must be added here too. The letter 'a' gives "device_dante_vendor_a_png".
        juce::StringArray names { KDeviceTables::KgetDefaultImageName(), "device_kelvan_png" };
        for (const char c : juce::String ("abcdefg"))
            names.add (juce::String ("device_dante_vendor_") + c + "_png");

        // Resources are found by text at run time, so a missing one would not stop the build.
        // EXPECT lets one run report every missing name.
        for (const auto& name : names)
            EXPECT_TRUE (KUtility::KhasNamedResource (name)) << name;
    }

    TEST (DeviceTables, DefaultTextsAndOptionPrefixes)
    {
        EXPECT_EQ ("Kelvan", KDeviceTables::KgetMakerName());
        EXPECT_EQ ("device_default_png", KDeviceTables::KgetDefaultImageName());
        EXPECT_EQ ("Unknown", KDeviceTables::KgetUnknownManufacturer());
        EXPECT_EQ ("Page 1", KDeviceTables::KgetFirstPageName());

        // A prefix starts with a space and ends with an open quote, so whoever writes it must add
        // the value and the closing quote, as in WEB_OPTION="1".
        EXPECT_EQ (" WEB_OPTION=\"", KDeviceTables::KgetOptionPrefix (KDSPDeviceOption::web));
        EXPECT_EQ (" SCHEDULE_OPTION=\"", KDeviceTables::KgetOptionPrefix (KDSPDeviceOption::schedule));
        EXPECT_EQ (" CONTROLLER_OPTION=\"", KDeviceTables::KgetOptionPrefix (KDSPDeviceOption::controller));
        EXPECT_EQ (" TAPVIEW_ID=\"", KDeviceTables::KgetOptionPrefix (KDSPDeviceOption::tapviewID));

        EXPECT_TRUE (KDeviceTables::KgetEmptyDiscoveredDeviceList().isEmpty());
        EXPECT_TRUE (KDeviceTables::KgetEmptyProjectDeviceList().isEmpty());
    }

    TEST (DeviceTables, WebFileListsHoldTheirFilesOnceInSendingOrder)
    {
        // A null extension marks the list that mixes .png and .css files.
        struct Case { KWebFileList list; int count; const char* first; const char* last; const char* extension; };
        const Case cases[] = {
            { KWebFileList::imagesAndStyles, 24, "Dial10X.png", "KLed.css", nullptr },
            { KWebFileList::browserScripts, 11, "KBaseCore.js", "KLed.js", ".js" },
            { KWebFileList::serverScripts, 5, "KDSPRead.php", "KLogin.php", ".php" },
        };

        // A wrong count ends the whole test, not just this row, because ASSERT_EQ returns from the
        // test body.
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.first);
            const auto& files = KDeviceTables::KgetWebFiles (c.list);
            ASSERT_EQ (c.count, files.size());
            EXPECT_EQ (juce::String (c.first), files[0]);
            EXPECT_EQ (juce::String (c.last), files[c.count - 1]);

            // Duplicates are removed from a copy, leaving the table itself untouched. Passing
            // false compares case-sensitively, so names that differ only in case count as
            // different files.
            auto unique = files;
            unique.removeDuplicates (false);
            EXPECT_EQ (files.size(), unique.size());

            // The else belongs to the inner null check, so it covers the mixed list only.
            for (const auto& file : files)
                if (c.extension != nullptr)
                    EXPECT_TRUE (file.endsWith (c.extension)) << file;
                else
                    EXPECT_TRUE (file.endsWith (".png") || file.endsWith (".css")) << file;
        }
    }
}
