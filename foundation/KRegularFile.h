#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** The one way a file named by outside input or by a user's path is opened for reading. Such
    a path may name a named pipe (whose open waits until someone writes to it), a device or a
    folder: the file is opened without waiting, and only a regular file (or a link to one) is
    kept open, told by the open descriptor itself, so that nothing can be swapped in between
    the test and the read. No state; any thread. */

/** Why a file was not opened or read. */
enum class KFileRefusal
{
    none,           ///< opened (or read) whole
    missing,        ///< nothing at the path, or a folder on the way is missing
    notRegularFile, ///< a folder, a named pipe, a device or a socket
    notPermitted,   ///< the user may not read it
    tooLarge,       ///< above the reader's limit
    readFailed      ///< any other failure of the open or of a read
};

namespace KUtility
{
    /** An open, read-only descriptor of a regular file; closed when it goes. */
    class KRegularFileHandle
    {
    public:
        KRegularFileHandle() = default;
        explicit KRegularFileHandle (int descriptorToOwn) noexcept : descriptor (descriptorToOwn) {}
        KRegularFileHandle (KRegularFileHandle&& other) noexcept;
        KRegularFileHandle& operator= (KRegularFileHandle&& other) noexcept;
        ~KRegularFileHandle();

        bool KisOpen() const noexcept { return descriptor >= 0; }
        int KgetDescriptor() const noexcept { return descriptor; }

        /** The file's size in bytes when it was opened. */
        juce::int64 KgetSize() const noexcept { return size; }

    private:
        friend KRegularFileHandle KopenRegularFileForReading (const juce::File&, KFileRefusal&);
        int descriptor = -1;
        juce::int64 size = 0;

        JUCE_DECLARE_NON_COPYABLE (KRegularFileHandle)
    };

    /** Opens the file for reading when it is a regular file or a link to one; the open never
        waits (a named pipe without a writer, a terminal), and neither does a read of the
        descriptor (it stays non-blocking). A file that reports no size but gives bytes (the
        kernel's files under /proc) is refused as notRegularFile: its reads may never end.
        Otherwise a closed handle, and refusal says why. */
    KRegularFileHandle KopenRegularFileForReading (const juce::File& file, KFileRefusal& refusal);

    /** Reads the whole of a regular file of at most maxBytes bytes into bytes, as
        KopenRegularFileForReading opens it. False, bytes empty and refusal set, otherwise;
        a file that grows past the limit while it is read is refused as tooLarge. */
    bool KreadRegularFile (const juce::File& file, juce::MemoryBlock& bytes, juce::int64 maxBytes, KFileRefusal& refusal);

    /** True when nothing is at the path, or a regular file or a link to one: what a save may
        replace. A folder, a named pipe, a device or a socket is no file of the user's to
        replace. */
    bool KisRegularFileOrAbsent (const juce::File& file);

    /** Message row of each refusal of a file that cannot be read (KdescribeFileRefusal). */
    inline constexpr int kMessageFileNotRegular = 517;
    inline constexpr int kMessageFileNotPermitted = 518;
    inline constexpr int kMessageFileTooLarge = 519;
    inline constexpr int kMessageFileNotRead = 520;
    /** Message row that says a save's target is no regular file to replace. */
    inline constexpr int kMessageFileNotWritable = 522;

    /** Why a file cannot be read, for the user, in the current message language; empty for
        none. */
    juce::String KdescribeFileRefusal (KFileRefusal refusal);
}

/** A stream over a regular file opened as KopenRegularFileForReading opens it: in place of the
    framework's file stream, whose open of a named pipe waits for a writer. */
class KRegularFileInputStream : public juce::InputStream
{
public:
    explicit KRegularFileInputStream (const juce::File& file);
    ~KRegularFileInputStream() override;

    /** False when the file was not opened; KgetRefusal says why. */
    bool KopenedOk() const noexcept { return handle.KisOpen(); }
    KFileRefusal KgetRefusal() const noexcept { return refusal; }

    juce::int64 getTotalLength() override;
    bool isExhausted() override;
    int read (void* destination, int maxBytes) override;
    juce::int64 getPosition() override;
    bool setPosition (juce::int64 newPosition) override;

private:
    KFileRefusal refusal = KFileRefusal::none; // before the handle, whose open sets it
    KUtility::KRegularFileHandle handle;
    juce::int64 position = 0;
    bool failed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KRegularFileInputStream)
};
