/*
 * Looks for font collections under the given folders, keeps one face per family and makes a
 * typeface from a kept face on demand. KfindFaces notes just the file, index and family of a face;
 * KloadTypeface later reads that file whole, moves the face to the front and gives the bytes to
 * the framework. Nothing is cached here, so each load reads the file again.
 */
#include "ui/widgets/KFontCollections.h"

#include "foundation/KRegularFile.h"

#include <map>

namespace
{
    // Noto Sans CJK's collections hold about 20 MB; this only refuses a file that cannot be one.
    constexpr juce::int64 kMaxCollectionSize = 256 * 1024 * 1024;
}

namespace KFontCollections
{
    juce::Array<juce::File> KgetFontFolders()
    {
        const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
        return { juce::File ("/usr/share/fonts"), juce::File ("/usr/local/share/fonts"),
                 home.getChildFile (".local/share/fonts"), home.getChildFile (".fonts") };
    }

    std::vector<KInstalledFace> KfindFaces (const juce::Array<juce::File>& folders)
    {
        juce::Array<juce::File> files;
        for (const auto& folder : folders)
            if (folder.isDirectory())
                for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*.ttc;*.otc", juce::File::findFiles))
                    files.add (entry.getFile());
        // A directory iterator promises no order, and the choice below favours the face met first,
        // so the sort keeps the result the same from one start to the next.
        files.sort();

        std::vector<KInstalledFace> faces;
        std::map<juce::String, std::pair<size_t, bool>> placeOfFamily; // place in faces, regular
        for (const auto& file : files)
        {
            // A named pipe or a device under a font's name is never waited on.
            KRegularFileInputStream in (file);
            if (! in.KopenedOk())
                continue;

            for (const auto& face : KreadFaces (in))
            {
                const bool regular = juce::StringArray { "Regular", "Book", "Normal", "Roman" }.contains (face.style, true);
                const auto known = placeOfFamily.find (face.family);
                if (known == placeOfFamily.end())
                {
                    // The size before push_back is the index the new face gets. An index stays
                    // good when the vector grows, where a pointer would not.
                    placeOfFamily[face.family] = { faces.size(), regular };
                    faces.push_back ({ file, face.index, face.family });
                }
                else if (regular && ! known->second.second)
                {
                    // Overwriting the slot keeps the family's place in the list. With Bold,
                    // Regular and Book met in that order, Bold takes the slot, Regular replaces it
                    // and sets the flag, and Book is then passed over.
                    faces[known->second.first] = { file, face.index, face.family };
                    known->second.second = true;
                }
            }
        }
        return faces;
    }

    juce::StringArray KaddFamilies (juce::StringArray names, const std::vector<KInstalledFace>& faces)
    {
        for (const auto& face : faces)
            names.addIfNotAlreadyThere (face.family);
        return names;
    }

    juce::Typeface::Ptr KloadTypeface (const KInstalledFace& face)
    {
        juce::MemoryBlock data;
        KFileRefusal refusal = KFileRefusal::none;
        if (! KUtility::KreadRegularFile (face.file, data, kMaxCollectionSize, refusal) || ! KmoveFaceFirst (data, face.index))
            return {};

        // The framework names a typeface only when it could open the face.
        auto typeface = juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
        if (typeface == nullptr || typeface->getName().isEmpty())
            return {};
        return typeface;
    }
}
