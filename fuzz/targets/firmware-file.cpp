// A firmware file the user picked: the input is read as a text-trailer image, as a Pembra
// firmware file, as a raw and an I/O-card image, as a firmware package of every boot ID that
// has one, and for its boot ID header. Every read must stay inside the file, what it keeps
// must be what the checks promise, and no size the file merely claims may be allocated.

#include "KFuzzerFlags.h"
#include "discovery/KFirmwareFileBootID.h"
#include "discovery/KPembraFirmware.h"

#include <cstdint>
#include <cstdlib>

namespace
{
// A broken promise is a finding: abort, so that libFuzzer keeps the input.
void kexpect (bool condition)
{
    if (! condition)
        std::abort();
}

// One file per process, rewritten for every input and removed at exit.
struct KFirmwareInputFile
{
    juce::TemporaryFile file { ".bin" };
};

const juce::File& kwriteInput (const std::uint8_t* data, std::size_t size)
{
    static KFirmwareInputFile input;
    kexpect (input.file.getFile().replaceWithData (data, size));
    return input.file.getFile();
}

const juce::uint16 kPackageBootIDs[] = { 0x5020, 0x5021, 0x6120, 0x6121, 0x6122, 0x6123, 0x6124, 0x4040 };
}

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv)
{
    // An archive's directory claims sizes: one allocation may take the input and what its
    // entries really unpack to (a few megabytes at most from inputs of this size), never what
    // an entry merely claims.
    kappendFuzzerFlag (argc, argv, "-malloc_limit_mb=33");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto& file = kwriteInput (data, size);
    juce::String errorText;

    {
        KKelvanFirmware base;
        if (base.KloadFirmwareFile (1, file, errorText))
        {
            kexpect (base.KgetImageSize() == size);
            base.KvalidateFirmwareType (0x4040, 0, errorText);
            base.KsetBootID (0x0a12);
            base.KvalidateFirmwareType (0x0a12, 0, errorText);
        }
    }

    {
        KPembraFirmware single;
        if (single.KloadFirmwareFile (4, file, errorText))
        {
            const auto& unpacked = single.KgetUnpackedImage();
            kexpect (single.KgetImageSize() == size);
            kexpect (unpacked.getSize() >= KPembraFirmware::kMinimumImageSize);
            kexpect (single.KgetBootIDHigh() == (juce::uint8) unpacked[8] && single.KgetBootIDLow() == (juce::uint8) unpacked[9]);
        }
        single.KvalidateFirmwareType (0x6124, 0, errorText);
        single.KloadRawFirmwareFile (0, file, 0, errorText);
        single.KloadIOCardFile (0, file);
        single.KloadIOCardFile (3, file);
    }

    for (const auto bootID : kPackageBootIDs)
    {
        KPembraFirmware package;
        package.KreadPackageVersions (bootID, file, errorText);
        if (package.KloadFirmwarePackage (bootID, 4, 2, file))
            kexpect (package.KgetUnpackedImage().getSize() >= KPembraFirmware::kMinimumImageSize);
    }

    const auto bootID = KUtility::KreadFirmwareFileBootID (file.getFullPathName());
    kexpect (bootID == 0 || (size >= 6 && bootID == ((data[4] << 8) | data[5])));
    return 0;
}
