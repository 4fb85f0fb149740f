// PNG and JPEG through the system's libraries. Both report a fatal error by a long jump out of
// the library, so each decode keeps to one rule: the only frame that calls setjmp holds no
// object with a destructor, and everything that has one (the pixels, the row pointers) lives
// in a record owned by the caller, which tears the library's state down after the jump.
// Compiled on its own (outside the unity batches): the libraries' headers define macros and
// types that must not meet the rest of the folder.

#include "foundation/KOutsideImageDecoders.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace
{
    // The callbacks reach this record through the pointers given to libpng, so it has to outlive
    // the reader. The limits must be set before pngReadPicture, which uses them unchecked.
    struct PngPicture
    {
        const juce::uint8* data = nullptr;
        size_t size = 0;
        size_t position = 0;
        const KOutsideImageDecoders::KLimits* limits = nullptr;

        png_uint_32 width = 0, height = 0;
        bool hasAlpha = false;
        std::vector<juce::uint8> pixels; // RGBA, 8 bits each
        std::vector<png_bytep> rows;

        char message[200] {};
        const char* refusal = nullptr; // a reason of our own, given without a jump
    };

    // libpng expects exactly length bytes or an error. png_error does not return, so the copy is
    // reached only when enough bytes remain.
    void pngReadBytes (png_structp png, png_bytep destination, size_t length)
    {
        auto& picture = *static_cast<PngPicture*> (png_get_io_ptr (png));
        if (length > picture.size - picture.position)
            png_error (png, "file cut short");
        std::memcpy (destination, picture.data + picture.position, length);
        picture.position += length;
    }

    [[noreturn]] void pngFail (png_structp png, png_const_charp message)
    {
        auto& picture = *static_cast<PngPicture*> (png_get_error_ptr (png));
        // The text is copied into the record, cut to 199 characters, so that it can be read after
        // the jump.
        std::snprintf (picture.message, sizeof (picture.message), "%s", message != nullptr ? message : "");
        png_longjmp (png, 1);
    }

    // Given so that libpng does not use its default handler, which prints warnings to stderr.
    void pngIgnoreWarning (png_structp, png_const_charp) {}

    // False comes either from a jump, with the text in message, or from a plain return, with
    // refusal set.
    bool pngReadPicture (png_structp png, png_infop info, PngPicture& picture)
    {
        // Has to precede the calls below that can fail, since pngFail jumps back here. After the
        // jump no local is read, as their values could be indeterminate.
        if (setjmp (png_jmpbuf (png)) != 0)
            return false;

        png_set_read_fn (png, &picture, pngReadBytes);
        // Set before the header is read, so that png_read_info itself stops at a side above
        // maxSide.
        png_set_user_limits (png, (png_uint_32) picture.limits->maxSide, (png_uint_32) picture.limits->maxSide);
        png_read_info (png, info);

        int bitDepth = 0, colourType = 0;
        png_get_IHDR (png, info, &picture.width, &picture.height, &bitDepth, &colourType, nullptr, nullptr, nullptr);
        if (! picture.limits->KallowsSize (picture.width, picture.height))
        {
            picture.refusal = "picture beyond the size limits";
            return false;
        }

        // Every kind becomes 8-bit RGBA: palettes and grey expanded, a transparent colour made
        // alpha, an opaque picture given a full alpha byte.
        picture.hasAlpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid (png, info, PNG_INFO_tRNS) != 0;
        // These requests must all come before png_read_update_info, which works out the row layout
        // that they lead to.
        png_set_strip_16 (png);
        png_set_expand (png);
        png_set_gray_to_rgb (png);
        png_set_add_alpha (png, 0xff, PNG_FILLER_AFTER);
        png_set_interlace_handling (png);
        png_read_update_info (png, info);

        const size_t rowBytes = (size_t) picture.width * 4;
        // libpng writes its own row length through each pointer, so it must match the spacing of
        // the rows: 400 bytes for a width of 100.
        if (png_get_rowbytes (png, info) != rowBytes)
        {
            picture.refusal = "unexpected PNG row layout";
            return false;
        }

        // Sized before the row pointers are taken; a later resize could move the buffer and leave
        // them dangling.
        picture.pixels.resize (rowBytes * picture.height);
        picture.rows.resize (picture.height);
        for (size_t row = 0; row < picture.height; ++row)
            picture.rows[row] = picture.pixels.data() + row * rowBytes;

        png_read_image (png, picture.rows.data());
        // Reads on to the end chunk, so a file cut after its last row still fails.
        png_read_end (png, nullptr);
        return true;
    }

    // libjpeg keeps pointers to errors and progress, and the callbacks come back here through
    // client_data, so the record must stay in place until the decoder is destroyed.
    struct JpegPicture
    {
        const KOutsideImageDecoders::KLimits* limits = nullptr;
        jpeg_error_mgr errors {};
        jpeg_progress_mgr progress {};
        std::jmp_buf jump {};
        // Tells KdecodeJPEG whether there is a decoder to destroy, as creating it may itself fail.
        bool created = false;

        JDIMENSION width = 0, height = 0;
        std::vector<juce::uint8> pixels; // RGB, 8 bits each

        char message[JMSG_LENGTH_MAX] {};
        const char* refusal = nullptr;
    };

    // Replaces libjpeg's default handler, which ends the process. It must not return, because the
    // library does not expect to go on after a fatal error.
    [[noreturn]] void jpegFail (j_common_ptr decoder)
    {
        auto& picture = *static_cast<JpegPicture*> (decoder->client_data);
        (*decoder->err->format_message) (decoder, picture.message);
        std::longjmp (picture.jump, 1);
    }

    // The default would print the message to stderr.
    void jpegIgnoreMessage (j_common_ptr) {}

    // Called as the decoder reads the data: a progressive picture passes over every block once
    // per scan, so a small file of many scans could take minutes.
    void jpegCountScans (j_common_ptr decoder)
    {
        // The cast is valid only for a decompressor, hence the test before it. A scan number equal
        // to the limit still passes; the next one is refused.
        if (decoder->is_decompressor == 0
            || reinterpret_cast<j_decompress_ptr> (decoder)->input_scan_number <= KOutsideImageDecoders::kMaxJPEGScans)
            return;

        auto& picture = *static_cast<JpegPicture*> (decoder->client_data);
        picture.refusal = "JPEG of too many scans";
        std::longjmp (picture.jump, 1);
    }

    bool jpegReadPicture (jpeg_decompress_struct& decoder, const juce::uint8* data, size_t size, JpegPicture& picture)
    {
        // Set before the decoder is created, which can already fail. The decoder and the record
        // belong to the caller, so what was written to them is still defined after a jump.
        if (setjmp (picture.jump) != 0)
            return false;

        // Creating keeps the error manager and the client data, and clears the rest.
        decoder.err = jpeg_std_error (&picture.errors);
        // Placed after jpeg_std_error, which fills in all the handlers and would overwrite these.
        picture.errors.error_exit = jpegFail;
        picture.errors.output_message = jpegIgnoreMessage;
        decoder.client_data = &picture;
        jpeg_create_decompress (&decoder);
        picture.created = true;

        // Attached only now, because creating the decoder clears this pointer.
        picture.progress.progress_monitor = jpegCountScans;
        decoder.progress = &picture.progress;
        // The bytes are not copied and must stay valid until decoding ends. Running out of them is
        // only a warning to this source, which supplies an end marker, so a shortened file can
        // still yield a picture.
        jpeg_mem_src (&decoder, data, (unsigned long) size);
        jpeg_read_header (&decoder, TRUE);
        // Tested before jpeg_start_decompress, which allocates working memory according to the
        // size.
        if (! picture.limits->KallowsSize (decoder.image_width, decoder.image_height))
        {
            picture.refusal = "picture beyond the size limits";
            return false;
        }

        // Has to stand between reading the header, which sets a default, and starting. A colour
        // space that libjpeg cannot convert to RGB ends in jpegFail.
        decoder.out_color_space = JCS_RGB;
        jpeg_start_decompress (&decoder);
        // The rows below are spaced for three bytes a pixel, so another layout would not fit the
        // buffer.
        if (decoder.output_components != 3 || ! picture.limits->KallowsSize (decoder.output_width, decoder.output_height))
        {
            picture.refusal = "unexpected JPEG layout";
            return false;
        }

        picture.width = decoder.output_width;
        picture.height = decoder.output_height;
        const size_t rowBytes = (size_t) picture.width * 3;
        picture.pixels.resize (rowBytes * picture.height);
        // jpeg_read_scanlines advances output_scanline, which both ends the loop and places the
        // next row.
        while (decoder.output_scanline < decoder.output_height)
        {
            JSAMPROW row = picture.pixels.data() + (size_t) decoder.output_scanline * rowBytes;
            jpeg_read_scanlines (&decoder, &row, 1);
        }

        jpeg_finish_decompress (&decoder);
        return true;
    }
}

juce::Image KOutsideImageDecoders::KdecodePNG (const juce::uint8* data, size_t size, const KLimits& limits, juce::String& why)
{
    PngPicture picture;
    picture.data = data;
    picture.size = size;
    picture.limits = &limits;

    // The record is handed over as the error pointer, from which pngFail fetches it. Null comes
    // back when memory is short or the library's version does not fit.
    auto* png = png_create_read_struct (PNG_LIBPNG_VER_STRING, &picture, pngFail, pngIgnoreWarning);
    if (png == nullptr)
    {
        why = "PNG reader not available";
        return {};
    }

    auto* info = png_create_info_struct (png);
    const bool complete = info != nullptr && pngReadPicture (png, info, picture);
    // Runs on success and failure alike. The pixels and row pointers belong to picture, so they
    // remain usable below.
    png_destroy_read_struct (&png, info != nullptr ? &info : nullptr, nullptr);
    if (! complete)
    {
        // A refusal goes first, since message is empty when no library error occurred.
        why = picture.refusal != nullptr ? juce::String (picture.refusal) : "damaged PNG: " + juce::String (picture.message);
        return {};
    }

    const int width = (int) picture.width, height = (int) picture.height;
    // Not cleared, because the loops below write each pixel.
    juce::Image image (picture.hasAlpha ? juce::Image::ARGB : juce::Image::RGB, width, height, false);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
    {
        const auto* source = picture.rows[(size_t) y];
        auto* destination = pixels.getLinePointer (y);
        for (int x = 0; x < width; ++x, source += 4, destination += pixels.pixelStride)
        {
            if (picture.hasAlpha)
            {
                auto* pixel = reinterpret_cast<juce::PixelARGB*> (destination);
                // The source order is red, green, blue, alpha, while setARGB takes alpha first.
                // JUCE stores ARGB pixels premultiplied, so full red at half alpha ends up as
                // about half red.
                pixel->setARGB (source[3], source[0], source[1], source[2]);
                pixel->premultiply();
            }
            else
            {
                reinterpret_cast<juce::PixelRGB*> (destination)->setARGB (0xff, source[0], source[1], source[2]);
            }
        }
    }
    return image;
}

juce::Image KOutsideImageDecoders::KdecodeJPEG (const juce::uint8* data, size_t size, const KLimits& limits, juce::String& why)
{
    JpegPicture picture;
    picture.limits = &limits;
    jpeg_decompress_struct decoder {};

    const bool complete = jpegReadPicture (decoder, data, size, picture);
    // Also needed after a jump, to release what the library had allocated by then.
    if (picture.created)
        jpeg_destroy_decompress (&decoder);
    if (! complete)
    {
        why = picture.refusal != nullptr ? juce::String (picture.refusal) : "damaged JPEG: " + juce::String (picture.message);
        return {};
    }

    const int width = (int) picture.width, height = (int) picture.height;
    juce::Image image (juce::Image::RGB, width, height, false);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
    {
        // Rows are packed without padding: at a width of 100, row 2 starts at byte 600.
        const auto* source = picture.pixels.data() + (size_t) y * (size_t) width * 3;
        auto* destination = pixels.getLinePointer (y);
        for (int x = 0; x < width; ++x, source += 3, destination += pixels.pixelStride)
            reinterpret_cast<juce::PixelRGB*> (destination)->setARGB (0xff, source[0], source[1], source[2]);
    }
    return image;
}
