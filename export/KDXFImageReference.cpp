/*
 * Keeps the list of pictures a drawing uses and later writes a definition and a picture file for
 * each. KaddDXFImageReference reserves the handle that the IMAGE entity names, and
 * KwriteDXFImageFiles walks the same list to write the definition under that handle. The entries
 * must therefore live until both are written; only then may KclearDXFImageList run.
 * KgetDXFPictureBytes decides for both sides whether a picture has bytes, so one without any is
 * left out of both.
 */
#include "export/KDXFImageReference.h"

#include "export/KDXFEntityWriters.h"
#include "foundation/KDXFExportContext.h"
#include "foundation/KLogger.h"
#include "foundation/KOutsideImage.h"
#include "foundation/KResources.h"
#include "foundation/KSafeFileSave.h"

#include <map>
#include <set>

namespace
{
    bool writeDefinitionGroup (juce::OutputStream& stream, const char* code, const juce::String& value)
    {
        return KUtility::KwriteDXFText (stream, code) && KUtility::KwriteDXFText (stream, value);
    }

    bool writeDefinitionInteger (juce::OutputStream& stream, const char* code, int value)
    {
        return KUtility::KwriteDXFText (stream, code) && KUtility::KwriteDXFInteger (stream, value);
    }

    /** The file names of one drawing's pictures: one safe name per picture name, a number
        added where two different names reduce to the same text. */
    class PictureFileNames
    {
    public:
        // Asking again for a name gives the same file name. "a/b" and "a\b" both reduce to "a_b",
        // so the second one asked for becomes "a_b_2".
        juce::String get (const juce::String& name)
        {
            const auto known = chosen.find (name);
            if (known != chosen.end())
                return known->second;

            const auto base = KUtility::KgetSafeDXFFileName (name);
            auto candidate = base;
            for (int number = 2; taken.count (candidate.toLowerCase()) != 0; ++number)
                candidate = base + "_" + juce::String (number);

            // Compared without case, so that the pictures stay apart on file systems that
            // ignore it too.
            taken.insert (candidate.toLowerCase());
            chosen.emplace (name, candidate);
            return candidate;
        }

    private:
        // Keyed by the exact picture name, whereas taken holds the lower-case form of each file
        // name handed out.
        std::map<juce::String, juce::String> chosen;
        std::set<juce::String> taken;
    };
}

namespace KUtility
{
    // The context owns the entry, so the reference is valid only until the list is cleared. With
    // data left null, the picture is looked up by its name.
    KDXFImageEntry& KaddDXFImageReference (KDXFExportContext& context, const juce::String& imageName, int& handleCounter)
    {
        auto entry = std::make_unique<KDXFImageEntry>();
        entry->name = imageName;
        entry->handle = handleCounter++;
        entry->data = nullptr;
        return *context.imageReferences.add (std::move (entry));
    }

    KDXFPictureBytes KgetDXFPictureBytes (const KDXFImageEntry& entry)
    {
        // An empty block counts as no data and falls through to the lookup by name. The bytes are
        // not copied, so the result must not outlive the entry's data.
        if (entry.data != nullptr && ! entry.data->isEmpty())
            return { entry.data->getData(), entry.data->getSize() };

        int size = 0;
        const char* data = KgetNamedResource (entry.name.toRawUTF8(), size);
        if (data == nullptr || size <= 0)
            return {};

        return { data, (size_t) size };
    }

    juce::String KgetSafeDXFFileName (const juce::String& name)
    {
        juce::String safe;
        for (auto p = name.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();
            safe << ((c == '/' || c == '\\' || c < 0x20 || c == 0x7f) ? juce::juce_wchar ('_') : c);
        }

        // Runs after the separators are replaced: "../logo" is ".._logo" by now and ends as
        // "__logo".
        while (safe.contains (".."))
            safe = safe.replace ("..", "_");

        // Leading dots go, so ".logo" becomes "logo"; a name of just "." ends up empty and takes
        // the fallback.
        safe = safe.trimCharactersAtStart (".");
        return safe.isEmpty() ? juce::String ("image") : safe;
    }

    // The handle in group 5 is the one link to the IMAGE entity, which names it in group 340.
    bool KwriteDXFImageDefinition (juce::OutputStream& stream, int width, int height, const KDXFImageEntry& entry,
                                   const juce::String& path)
    {
        return writeDefinitionGroup (stream, "0", "IMAGEDEF")
            && writeDefinitionInteger (stream, "5", entry.handle)
            && writeDefinitionGroup (stream, "100", "AcDbRasterImageDef")
            && writeDefinitionGroup (stream, "1", path)
            && writeDefinitionInteger (stream, "10", width)
            && writeDefinitionInteger (stream, "20", height)
            && writeDefinitionGroup (stream, "280", "1");
    }

    bool KwriteDXFImageFiles (KDXFExportContext& context, juce::OutputStream& stream)
    {
        // For a drawing called plan.dxf the pictures go to the folder plan.dxf_images inside the
        // context's folder.
        const auto drawingName = juce::File::createFileWithoutCheckingPath (context.drawingPath).getFileName();
        const auto folderName = drawingName + "_images";
        const auto folder = juce::File::createFileWithoutCheckingPath (context.folderPath).getChildFile (folderName);
        PictureFileNames fileNames;

        for (const auto* entry : context.imageReferences)
        {
            const auto bytes = KgetDXFPictureBytes (*entry);
            if (bytes.data == nullptr)
                continue;

            // A drawing that was not given a folder has nowhere to put its pictures.
            if (! juce::File::isAbsolutePath (context.folderPath))
            {
                // Tested only once a picture with bytes turns up, so a drawing without pictures
                // succeeds without a folder.
                KwriteLog (1, "KUtility::KwriteDXFImageFiles: No folder for the pictures");
                return false;
            }

            // Decoded only for the size in the definition; the file receives the original bytes.
            const auto picture = KUtility::KdecodeOutsideImage (bytes.data, bytes.size);
            const auto fileName = fileNames.get (entry->name) + ".png";

            // The path keeps the backslashes that CAD programs expect, whatever this system uses.
            if (! KwriteDXFImageDefinition (stream, picture.getWidth(), picture.getHeight(), *entry,
                                            ".\\" + folderName + "\\" + fileName))
                return false;

            // The folder is created when the first picture needs it, and an existing one counts as
            // success. The definition is already on the stream, so after a failure here the
            // drawing is incomplete.
            if (! (folder.createDirectory().wasOk()
                   && KwriteBufferToFile (bytes.data, bytes.size, folder.getFullPathName(), fileName)))
            {
                KwriteLogText (1, "KUtility::KwriteDXFImageFiles: Error writing " + folder.getChildFile (fileName).getFullPathName());
                return false;
            }
        }

        return true;
    }

    void KclearDXFImageList (KDXFExportContext& context)
    {
        context.imageReferences.clear();
    }

    juce::String KremoveFileExtension (const juce::String& path)
    {
        // Both separators count, and without one the name starts at 0. A dot in a folder name or
        // at the start of the file name is no extension: "a.b/plan" and ".plan" stay whole, while
        // "plan.dxf" gives "plan".
        const int nameStart = juce::jmax (path.lastIndexOfChar ('/'), path.lastIndexOfChar ('\\')) + 1;
        const int dot = path.lastIndexOfChar ('.');
        return dot > nameStart ? path.substring (0, dot) : path;
    }
}
