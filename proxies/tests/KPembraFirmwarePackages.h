#pragma once

#include "discovery/KPembraFirmware.h"
#include "discovery/KPembraRecoveryFirmware.h"
#include "discovery/tests/KFirmwareFixtures.h"
#include "tests/support/KTestEnvironment.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace KPembraProxyTest
{
    /** A firmware package of the boot ID made by python's zipfile in a temporary folder: the
        CPU entry (named by cpuEntry, an archive of a valid image of the boot ID) and further
        entries (name, content). The package's versions are read and, with load, its images
        loaded as the console loads them. */
    class KFirmwarePackage
    {
    public:
        KFirmwarePackage (juce::uint16 bootID, const char* cpuEntry, const std::vector<std::pair<const char*, const char*>>& entries,
                          bool load = true)
        {
            const auto path = [this] (const juce::String& name) { return folder.KgetFolder().getChildFile (name).getFullPathName(); };
            const auto bootText = juce::String::formatted ("0x%04x", (int) bootID);
            KFirmwareFixtures::KBuildBatch batch;
            batch.Kadd ({ "image", path ("cpu.img"), bootText, "c0ffee", "be", "0" });
            batch.Kadd ({ "zip", path ("cpu.zip"), "image.bin", path ("cpu.img") });
            juce::StringArray zip { "zip", path ("package.zip"), cpuEntry, path ("cpu.zip") };
            int n = 0;
            for (const auto& [name, content] : entries)
            {
                const auto file = folder.KgetFolder().getChildFile ("entry" + juce::String (n++));
                file.replaceWithText (content, false, false, nullptr);
                zip.addArray ({ name, file.getFullPathName() });
            }
            batch.Kadd (zip);
            batch.Krun();

            const auto package = folder.KgetFolder().getChildFile ("package.zip");
            juce::String errorText;
            EXPECT_TRUE (firmware->KreadPackageVersions (bootID, package, errorText)) << errorText;
            if (load)
                EXPECT_TRUE (firmware->KloadFirmwarePackage (bootID, 4, 1, package));
            else
                EXPECT_TRUE (firmware->KloadRawFirmwareFile (4, folder.KgetFolder().getChildFile ("cpu.zip"), 1, errorText));
        }

        KTest::KTemporaryFolder folder;
        KPembraFirmware::Ptr firmware { new KPembraFirmware() };
    };

    /** A recovery image of the type whose first block has the size (bytes i * 3 + 1), with
        the port description given. */
    inline KPembraRecoveryFirmware::Ptr KmakeRecoveryImage (const KTest::KTemporaryFolder& folder, int recoveryType, int blockSize,
                                                            const juce::String& port)
    {
        juce::MemoryBlock bytes ((size_t) blockSize + 6);
        auto* data = static_cast<juce::uint8*> (bytes.getData());
        data[4] = 0x61;
        data[5] = 0x21;
        for (int i = 0; i < blockSize; ++i)
            data[6 + i] = (juce::uint8) (i * 3 + 1);
        const auto file = folder.KgetFolder().getChildFile ("recovery" + juce::String (recoveryType) + "_" + juce::String (blockSize));
        file.replaceWithData (bytes.getData(), bytes.getSize());

        KPembraRecoveryFirmware::Ptr image (new KPembraRecoveryFirmware (recoveryType));
        EXPECT_TRUE (image->KloadRecoveryFile (4, file));
        image->KsetFirmwareName (port);
        return image;
    }
}
