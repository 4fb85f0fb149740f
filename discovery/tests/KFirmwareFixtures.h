#pragma once

#include "discovery/KKelvanFirmware.h"
#include "foundation/KByteBlocks.h"
#include "tests/support/KPythonPeer.h"
#include "tests/support/KTestEnvironment.h"

#include <gtest/gtest.h>

/** Firmware files made by python3's zlib and zipfile, so that the console's CRC-32 and its
    reading of archives are checked against another implementation, not against themselves.
    Each builder writes into a temporary folder of its own. */
namespace KFirmwareFixtures
{
    /** Commands separated by ";" (paths absolute, bytes as hex, "-" for no bytes: the child
        process drops empty arguments):
        image OUT BOOTID PAYLOAD CRC DELTA  a Pembra image: CRC-32 (CRC "be" big-endian, "le"
                                            little-endian) of the rest, the length (size - 8 +
                                            DELTA), the boot ID and the payload
        crcfile OUT BODY                    the big-endian CRC-32 of BODY, then BODY
        bytes OUT BODY                      BODY as it is
        zip OUT [NAME SOURCE]...            a deflated archive of the files under the names
        entries ZIP                         prints "<name> <hex of its bytes>" per entry
        crc FILE OFFSET                     prints the CRC-32 of the bytes from OFFSET, %08x */
    inline const char* const kBuilderScript = R"(
import sys, struct, zlib, zipfile
commands, current = [], []
for argument in sys.argv[1:]:
    if argument == ';':
        commands.append(current)
        current = []
    else:
        current.append(argument)
commands.append(current)
def unhex(text):
    return b'' if text == '-' else bytes.fromhex(text)
for command in commands:
    op, args = command[0], command[1:]
    if op == 'image':
        out, boot, payload, mode, delta = args[0], int(args[1], 0), unhex(args[2]), args[3], int(args[4])
        body = struct.pack('>I', len(payload) + 2 + delta) + struct.pack('>H', boot) + payload
        crc = zlib.crc32(body)
        open(out, 'wb').write(struct.pack('>I' if mode == 'be' else '<I', crc) + body)
    elif op == 'crcfile':
        body = unhex(args[1])
        open(args[0], 'wb').write(struct.pack('>I', zlib.crc32(body)) + body)
    elif op == 'bytes':
        open(args[0], 'wb').write(unhex(args[1]))
    elif op == 'zip':
        with zipfile.ZipFile(args[0], 'w', zipfile.ZIP_DEFLATED) as archive:
            for name, source in zip(args[1::2], args[2::2]):
                archive.write(source, name)
    elif op == 'entries':
        with zipfile.ZipFile(args[0]) as archive:
            for info in archive.infolist():
                print(info.filename, archive.read(info).hex())
    elif op == 'crc':
        print('%08x' % zlib.crc32(open(args[0], 'rb').read()[int(args[1]):]))
    else:
        sys.exit('unknown command ' + op)
)";

    /** Hex text as the builder takes it. */
    inline juce::String KhexArgument (const juce::String& hex) { return hex.isEmpty() ? juce::String ("-") : hex; }

    /** Runs the builder; a failure fails the calling test with python's words. */
    inline juce::String Kbuild (const juce::StringArray& commands)
    {
        jassert (! commands.contains ({})); // would be dropped on the way to python
        juce::String output;
        EXPECT_TRUE (KTest::KrunPython (kBuilderScript, commands, output)) << output;
        return output;
    }

    /** Commands gathered and run by one python3 process, since starting python costs more
        than any command; they run in the order given. */
    class KBuildBatch
    {
    public:
        void Kadd (const juce::StringArray& command)
        {
            if (! commands.isEmpty())
                commands.add (";");
            commands.addArray (command);
        }

        /** Runs what was gathered (nothing when empty) and forgets it. */
        juce::String Krun()
        {
            if (commands.isEmpty())
                return {};
            const auto output = Kbuild (commands);
            commands.clear();
            return output;
        }

    private:
        juce::StringArray commands;
    };

    /** Equal bytes, compared without handing memcmp the null pointer of an empty block. */
    inline ::testing::AssertionResult KsameBytes (const juce::MemoryBlock& expected, const juce::MemoryBlock& actual)
    {
        if (KUtility::KsameBytes (expected, actual))
            return ::testing::AssertionSuccess();

        const auto shown = [] (const juce::MemoryBlock& block)
        {
            return juce::String ((int) block.getSize()) + " bytes "
                   + juce::String::toHexString (block.getData(), (int) juce::jmin ((size_t) 32, block.getSize()), 0);
        };
        return ::testing::AssertionFailure() << "expected " << shown (expected) << ", got " << shown (actual);
    }

    /** The bytes of a file. */
    inline juce::MemoryBlock KreadBytes (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes;
    }

    /** The image a firmware object holds, empty without one. */
    inline juce::MemoryBlock KimageBytes (const KKelvanFirmware& firmware)
    {
        return firmware.KgetImageData() == nullptr ? juce::MemoryBlock()
                                                   : juce::MemoryBlock (firmware.KgetImageData(), firmware.KgetImageSize());
    }

    /** The bytes as lower-case hex without separators, as python prints them. */
    inline juce::String KtoHex (const void* data, size_t size)
    {
        return juce::String::toHexString (data, (int) size, 0);
    }
}
