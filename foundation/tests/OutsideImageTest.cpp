/*
 * Tests the reader that turns bytes, files and named resources into a juce::Image when they hold a
 * PNG, JPEG or GIF picture. Good pictures are encoded in memory and compared pixel by pixel, with
 * the framework's own decoders or with the palette they were made from. Bad ones are mostly made
 * by changing or cutting the bytes of a good picture, so that one fault at a time is tested. A
 * refusal shows as an invalid image, and the log capture around the call tells whether it was
 * reported or, for a resource that does not exist, kept quiet.
 */
#include "foundation/KOutsideImage.h"
#include "tests/support/KFifoOpenProbe.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KTestPictures.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
    // The common start of the log line for a refused picture. The file and resource tests append
    // the reason in brackets, so a change of wording in the reader has to be followed here.
    const juce::String outsideImageNotRead ("KUtility::KdecodeOutsideImage: Picture not read");

    /** The count of pixels of two pictures of one size and format that differ. */
    int outsideImageDifferingPixels (const juce::Image& expected, const juce::Image& actual)
    {
        // The loops run over the size of the expected picture only, so callers must first make
        // sure that both have the same bounds.
        int differing = 0;
        for (int y = 0; y < expected.getHeight(); ++y)
            for (int x = 0; x < expected.getWidth(); ++x)
                if (expected.getPixelAt (x, y) != actual.getPixelAt (x, y))
                    ++differing;
        return differing;
    }

    // Four colours of three bytes each, red, green and blue in turn. Its length of 12 bytes is
    // part of the offsets that the damaged GIF cases compute.
    const std::vector<juce::uint8> outsideImagePalette { 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255 };

    // One palette index for each pixel, row after row, so pixel (x, y) is at y * width + x. Each
    // row starts two colours further on: with four colours row 0 begins 0, 1, 2, 3 and row 1
    // begins 2, 3, 0, 1. Neighbouring rows therefore differ, and rows put in the wrong place show.
    std::vector<juce::uint8> outsideImageIndexes (int width, int height, int colours)
    {
        std::vector<juce::uint8> indexes;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                indexes.push_back ((juce::uint8) ((x + 2 * y) % colours));
        return indexes;
    }

    // Gives a JPEG whose header claims another size, while its coded data is still that of a 16 by
    // 8 picture. A size limit must thus act on what the header says.
    juce::MemoryBlock outsideImageJPEGWithSize (int width, int height)
    {
        // The baseline frame header of the framework's writer: FF C0, length, precision, height, width.
        auto jpeg = KTest::KencodeJPEG (KTest::KmakeTestPicture (16, 8, juce::Image::RGB));
        auto* bytes = static_cast<juce::uint8*> (jpeg.getData());
        // Starts behind the two bytes of the start marker. The bound keeps the last byte written,
        // at i + 8, inside the block.
        for (size_t i = 2; i + 9 < jpeg.getSize(); ++i)
            if (bytes[i] == 0xff && bytes[i + 1] == 0xc0)
            {
                // JPEG stores its numbers with the high byte first: a width of 65535 becomes FF
                // FF, and a height of 8 becomes 00 08.
                bytes[i + 5] = (juce::uint8) (height >> 8);
                bytes[i + 6] = (juce::uint8) height;
                bytes[i + 7] = (juce::uint8) (width >> 8);
                bytes[i + 8] = (juce::uint8) width;
                break;
            }
        return jpeg;
    }
}

TEST (OutsideImage, GoodPNGAndJPEGPicturesDecodeAsTheFrameworkDecodesThem)
{
    // On pictures its own writers made the framework's readers return safely: the one reader
    // must give exactly their pixels and formats.
    struct Case
    {
        // The flag png chooses the framework decoder whose result is the reference.
        const char* label;
        juce::MemoryBlock bytes;
        bool png;
    };
    const Case cases[] = {
        { "PNG with transparency", KTest::KencodePNG (KTest::KmakeTestPicture (13, 7, juce::Image::ARGB)), true },
        { "opaque PNG", KTest::KencodePNG (KTest::KmakeTestPicture (9, 4, juce::Image::RGB)), true },
        { "one-pixel PNG", KTest::KencodePNG (KTest::KmakeTestPicture (1, 1, juce::Image::ARGB)), true },
        { "JPEG", KTest::KencodeJPEG (KTest::KmakeTestPicture (21, 11, juce::Image::RGB)), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // With false the stream reads the case's own memory without a copy, which is fine as the
        // table outlives it.
        juce::MemoryInputStream stream (c.bytes, false);
        const auto framework = c.png ? juce::PNGImageFormat().decodeImage (stream) : juce::JPEGImageFormat().decodeImage (stream);
        ASSERT_TRUE (framework.isValid());

        const auto ours = KUtility::KdecodeOutsideImage (c.bytes);
        ASSERT_TRUE (ours.isValid());
        EXPECT_EQ (framework.getFormat(), ours.getFormat());
        // Ends the test on a mismatch, since counting differing pixels has a meaning only for
        // equal bounds.
        ASSERT_EQ (framework.getBounds(), ours.getBounds());
        EXPECT_EQ (0, outsideImageDifferingPixels (framework, ours));
    }
}

TEST (OutsideImage, AGIFGivesItsFirstFrameInItsPaletteColours)
{
    struct Case
    {
        // A transparent index of -1 means that the GIF has none. The value colours is the number
        // at which the index pattern starts again.
        const char* label;
        int width, height, transparent;
        bool interlaced;
        std::vector<juce::uint8> palette;
        int colours;
    };
    // The first byte of an entry is its own index, so no two of the 256 are alike and a wrong
    // index always shows as a wrong colour. Entry 10, for example, is 10, 245, 5.
    std::vector<juce::uint8> grey;
    for (int i = 0; i < 256; ++i)
        grey.insert (grey.end(), { (juce::uint8) i, (juce::uint8) (255 - i), (juce::uint8) (i / 2) });
    const Case cases[] = {
        { "four colours", 7, 5, -1, false, outsideImagePalette, 4 },
        { "a transparent colour", 7, 5, 2, false, outsideImagePalette, 4 },
        { "interlaced rows", 6, 11, -1, true, outsideImagePalette, 4 },
        { "256 colours over many clear codes", 40, 30, -1, false, grey, 256 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto indexes = outsideImageIndexes (c.width, c.height, c.colours);
        const auto picture = KUtility::KdecodeOutsideImage (KTest::KencodeGIF (c.width, c.height, c.palette, indexes, c.transparent,
                                                                               c.interlaced));
        ASSERT_TRUE (picture.isValid());
        ASSERT_EQ (juce::Rectangle<int> (c.width, c.height), picture.getBounds());
        // The format follows the GIF: only a picture with a transparent colour gets an alpha
        // channel.
        EXPECT_EQ (c.transparent >= 0 ? juce::Image::ARGB : juce::Image::RGB, picture.getFormat());

        int wrong = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
            {
                const auto index = indexes[(size_t) (y * c.width + x)];
                // The index is widened to an int from 0 to 255, so it never equals -1 and opaque
                // cases always take the palette branch. Index 2 reads bytes 6 to 8 of the palette:
                // 0, 255, 0 in the one with four colours, unless 2 is the transparent index.
                const auto expected = index == c.transparent
                                          ? juce::Colours::transparentBlack
                                          : juce::Colour (c.palette[index * 3u], c.palette[index * 3u + 1], c.palette[index * 3u + 2]);
                if (picture.getPixelAt (x, y) != expected)
                    ++wrong;
            }
        EXPECT_EQ (0, wrong);
    }
}

// Each lambda copies the good GIF and changes the copy, so the cases do not affect one another.
// The offsets count 13 bytes of header and screen descriptor, 12 of colour table and 10 of image
// descriptor. They hold only while the encoder writes nothing else before the frame and the
// palette keeps four colours.
TEST (OutsideImage, DamagedPicturesGiveAnEmptyImageAndOneLogLine)
{
    const auto png = KTest::KencodePNG (KTest::KmakeTestPicture (12, 6, juce::Image::ARGB));
    const auto gif = KTest::KencodeGIF (7, 5, outsideImagePalette, outsideImageIndexes (7, 5, 4));
    auto gifWithCodeSize = [&gif] (juce::uint8 size)
    {
        auto changed = gif;
        static_cast<juce::uint8*> (changed.getData())[13 + 12 + 10] = size; // after the header, table and descriptor
        return changed;
    };
    auto gifWithDamagedData = [&gif]
    {
        auto changed = gif;
        auto* bytes = static_cast<juce::uint8*> (changed.getData());
        // Byte 35 is the code size and byte 36 the length of the first data block, so byte 37 is
        // the first one with codes in it.
        bytes[13 + 12 + 10 + 2] = 0xff; // a first code the table does not hold yet
        return changed;
    };
    auto gifWithFrameSize = [&gif] (int width, int height)
    {
        auto changed = gif;
        auto* bytes = static_cast<juce::uint8*> (changed.getData());
        // The width and height of the frame stand at bytes 30 to 33, low byte first. The size of
        // the whole screen, in bytes 6 to 9, stays as it was, so the frame's own size has to be
        // checked.
        bytes[13 + 12 + 5] = (juce::uint8) width;
        bytes[13 + 12 + 6] = (juce::uint8) (width >> 8);
        bytes[13 + 12 + 7] = (juce::uint8) height;
        bytes[13 + 12 + 8] = (juce::uint8) (height >> 8);
        return changed;
    };
    const char pictureless[] = "GIF89a\x01\x00\x01\x00\x00\x00\x00\x3b";

    struct Case
    {
        const char* label;
        juce::MemoryBlock bytes;
    };
    // Blocks with zero bytes inside are given an explicit length, because a length taken from the
    // text would end at the first zero. The PNG cut at 40 keeps its signature and header chunk,
    // which take 33 bytes, and breaks off in the next chunk. The oversized pictures are refused
    // for what they claim: 16000 by 16000 would be 256 million pixels, though the file holds 12 by
    // 6.
    const Case cases[] = {
        { "no bytes", {} },
        { "another format", juce::MemoryBlock ("BM\x3e\x00\x00\x00\x00\x00", 8) },
        { "PNG with a bad CRC", KTest::KwithBadPNGCrc (png) },
        { "PNG with damaged image data", KTest::KwithDamagedPNGData (png) },
        { "PNG cut after its header", KTest::KcutBytes (png, 40) },
        { "PNG wider than the side limit", KTest::KwithPNGSize (png, (juce::uint32) KUtility::kMaxOutsideImageSide + 1, 6) },
        { "PNG of more pixels than the limit", KTest::KwithPNGSize (png, 16000, 16000) },
        { "PNG of width 0", KTest::KwithPNGSize (png, 0, 6) },
        { "JPEG of width 0", outsideImageJPEGWithSize (0, 8) },
        { "JPEG of more pixels than the limit", outsideImageJPEGWithSize (65535, 65535) },
        { "JPEG of nothing but its start", juce::MemoryBlock ("\xff\xd8\xff\x00\x01\x02\x03\x04\x05\x06\x07", 11) },
        { "GIF cut inside its data", KTest::KcutBytes (gif, gif.getSize() - 6) },
        { "GIF of code size 12", gifWithCodeSize (12) },
        { "GIF with damaged data", gifWithDamagedData() },
        { "GIF frame beyond the side limit", gifWithFrameSize (65535, 65535) },
        { "GIF frame of height 0", gifWithFrameSize (7, 0) },
        { "GIF without a picture", juce::MemoryBlock (pictureless, sizeof (pictureless) - 1) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Made anew for each case and before the decoding, so that the count below belongs to this
        // picture alone.
        KTest::KLogCapture log (1);
        EXPECT_FALSE (KUtility::KdecodeOutsideImage (c.bytes).isValid());
        // One message in all, and the next line requires it to be the reader's own. Together they
        // rule out both a silent refusal and a second report of the same fault.
        EXPECT_EQ (1, log.KgetMessages().size()) << log.KgetText();
        EXPECT_EQ (1, log.KcountLines (outsideImageNotRead));
    }
}

TEST (OutsideImage, EveryCutOfAPictureIsReadWithinItsBytes)
{
    // A PNG or GIF that ends early holds no whole picture; a cut JPEG is completed in grey by
    // libjpeg, which is its way, as long as nothing past the bytes is read.
    const auto png = KTest::KencodePNG (KTest::KmakeTestPicture (10, 6, juce::Image::ARGB));
    // Runs from no bytes at all to one byte short of the whole, so even a PNG that lacks only its
    // last byte must be refused.
    for (size_t size = 0; size < png.getSize(); ++size)
    {
        // The cut is a copy in an allocation of exactly this size. A read past its end thus leaves
        // the block, where a memory checker can notice it, and does not just meet the rest of the
        // picture.
        const juce::MemoryBlock cut (png.getData(), size);
        EXPECT_FALSE (KUtility::KdecodeOutsideImage (cut).isValid()) << size;
    }

    const auto gif = KTest::KencodeGIF (7, 5, outsideImagePalette, outsideImageIndexes (7, 5, 4));
    // Stops two bytes short of the whole. The cut that lacks only the closing byte is left out, as
    // the picture data is complete there.
    for (size_t size = 0; size + 1 < gif.getSize(); ++size)
    {
        const juce::MemoryBlock cut (gif.getData(), size);
        EXPECT_FALSE (KUtility::KdecodeOutsideImage (cut).isValid()) << size;
    }

    const auto jpeg = KTest::KencodeJPEG (KTest::KmakeTestPicture (24, 16, juce::Image::RGB));
    for (size_t size = 0; size < jpeg.getSize(); ++size)
    {
        const juce::MemoryBlock cut (jpeg.getData(), size);
        const auto picture = KUtility::KdecodeOutsideImage (cut);
        // A cut JPEG may be refused or completed, but if there is a picture it must have the full
        // size from its header.
        EXPECT_TRUE (! picture.isValid() || picture.getBounds() == juce::Rectangle<int> (24, 16)) << size;
    }
}

TEST (OutsideImage, OnlyRegularFilesWithinTheLimitAreRead)
{
    // Declared first and therefore destroyed last, after the pipe that is made inside this folder.
    KTest::KTemporaryFolder folder;
    const auto png = KTest::KencodePNG (KTest::KmakeTestPicture (5, 3, juce::Image::RGB));
    const auto good = folder.KgetFolder().getChildFile ("logo.png");
    ASSERT_TRUE (good.replaceWithData (png.getData(), png.getSize()));
    // Shows that these bytes decode from a plain file, so the refusal of the large copy below is
    // due to its size.
    EXPECT_EQ (juce::Rectangle<int> (5, 3), KUtility::KdecodeOutsideImageFile (good).getBounds());

    // A file just above the limit, made without writing its bytes.
    const auto large = folder.KgetFolder().getChildFile ("large.png");
    ASSERT_TRUE (large.replaceWithData (png.getData(), png.getSize()));
    // Lengthens the file to one byte above the limit. Its start is still the good PNG, so a reader
    // that did not look at the size would find a picture.
    ASSERT_EQ (0, ::truncate (large.getFullPathName().toRawUTF8(), (off_t) KUtility::kMaxOutsideImageFileBytes + 1));

    // Opening a pipe for reading normally waits for a writer, so a reader that opens first and
    // checks the kind of file later could hang here.
    KTest::KFifoOpenProbe pipe (folder.KgetFolder().getChildFile ("pipe.png"));
    ASSERT_TRUE (pipe.KisReady());

    // A kernel file named as a picture: it says it is empty and then gives bytes.
    const auto kernelFile = folder.KgetFolder().getChildFile ("kernel.png");
    // A check of the size alone would let this one pass, because the 0 it reports is below the
    // limit.
    ASSERT_TRUE (juce::File ("/proc/self/status").createSymbolicLink (kernelFile, true));

    const juce::File refused[] = { folder.KgetFolder().getChildFile ("missing.png"), folder.KgetFolder(), large, pipe.KgetFile(), kernelFile };
    for (const auto& file : refused)
    {
        SCOPED_TRACE (file.getFileName());
        KTest::KLogCapture log (1);
        EXPECT_FALSE (KUtility::KdecodeOutsideImageFile (file).isValid());
        // The text ends before the number of bytes, so the test does not depend on the value of
        // the limit. The same reason is expected for all five files.
        EXPECT_EQ (1, log.KcountLines (outsideImageNotRead + " (no readable file of at most"));
        EXPECT_TRUE (log.Kcontains (file.getFullPathName()));
    }
}

TEST (OutsideImage, ResourcesAreFoundByNameAndDecodedByTheSameReader)
{
    KTest::KLogCapture log (1);
    EXPECT_TRUE (KUtility::KdecodeResourceImage ("Transparent_png").isValid());
    EXPECT_TRUE (KUtility::KdecodeResourceImage (juce::String ("BlankImage_png")).isValid());
    EXPECT_FALSE (KUtility::KdecodeResourceImage ("NoSuchPicture_png").isValid());
    // A null name must be as quiet as an unknown one. The cast passes it as a const char*, the
    // type that a literal name has too.
    EXPECT_FALSE (KUtility::KdecodeResourceImage (static_cast<const char*> (nullptr)).isValid());
    // Has to come before the next call, which is expected to log.
    EXPECT_TRUE (log.KgetMessages().isEmpty());

    // A resource that is no picture is logged like any other bytes.
    EXPECT_FALSE (KUtility::KdecodeResourceImage ("SystemDevice_xml").isValid());
    // The bytes were found but are no picture, so the line gives the format as the reason and
    // names the resource, where a file is named by its path.
    EXPECT_EQ (1, log.KcountLines (outsideImageNotRead + " (not a PNG, JPEG or GIF picture) from resource SystemDevice_xml"));
}
