#include "export/KDXFImageReference.h"

#include "foundation/KDXFExportContext.h"

namespace KUtility
{
    KDXFImageEntry& KaddDXFImageReference (KDXFExportContext& context, const juce::String& imageName, int& handleCounter)
    {
        auto entry = std::make_unique<KDXFImageEntry>();
        entry->name = imageName;
        entry->handle = handleCounter++;
        entry->data = 0;
        return *context.imageReferences.add (std::move (entry));
    }

    void KwriteDXFImageFiles (KDXFExportContext& context, juce::OutputStream& stream)
    {
        juce::ignoreUnused (context, stream);
    }

    juce::String KremoveFileExtension (const juce::String& path)
    {
        const int nameStart = juce::jmax (path.lastIndexOfChar ('/'), path.lastIndexOfChar ('\\')) + 1;
        const int dot = path.lastIndexOfChar ('.');
        return dot > nameStart ? path.substring (0, dot) : path;
    }
}
