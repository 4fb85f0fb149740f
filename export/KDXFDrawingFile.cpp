/*
 * Writes pages side by side into one DXF drawing and saves it to disk. KsaveDXF supplies the
 * shared KDXFExportContext and the built-in templates to KsaveDXFDrawing, which sets the paths in
 * the context and runs KwriteDXFDrawing inside the safe save. The context carries the page offset
 * and the image list through a drawing, and both are reset at its end so that the next one starts
 * afresh.
 */
#include "export/KDXFDrawingFile.h"

#include "export/KDXFEntityWriters.h"
#include "export/KDXFImageReference.h"
#include "foundation/KDXFExportContext.h"
#include "foundation/KLogger.h"
#include "foundation/KResources.h"
#include "foundation/KSafeFileSave.h"
#include "project/KDocumentContainer.h"
#include "project/KProjectContainer.h"

namespace
{
    // Written in this order ahead of the entities, as DXF puts its header, classes, tables and
    // blocks first.
    constexpr const char* kFrameTemplates[] = { "HEADER_dxf", "CLASSES_dxf", "TABLES_dxf", "BLOCKS_dxf" };
    constexpr const char* kObjectsTemplate = "OBJECTS_dxf";
    constexpr int kFirstHandle = 1000;

    bool writeDXFTemplate (juce::OutputStream& stream, const KUtility::KDXFTemplateLookup& templates, const char* name)
    {
        int size = 0;
        // An unset lookup takes the same path as a template that is not found.
        const char* data = templates ? templates (name, size) : nullptr;
        if (data == nullptr || size <= 0)
        {
            // Without its frame a drawing is no drawing: the save fails rather than leave one out.
            KUtility::KwriteLogText (1, juce::String ("KProjectContainer::KsaveDXF: Missing template ") + name);
            return false;
        }

        return stream.write (data, (size_t) size);
    }

    juce::File dxfTargetFile (const juce::String& path)
    {
        // An absolute path is kept as it is; a relative one is resolved against the current
        // working directory.
        return juce::File::getCurrentWorkingDirectory().getChildFile (path);
    }
}

namespace KUtility
{
    bool KwriteDXFEntitiesSectionStart (juce::OutputStream& stream)
    {
        // DXF is a run of group codes and values: code 0 starts the section and code 2 gives its
        // name.
        return KwriteDXFText (stream, "0") && KwriteDXFText (stream, "SECTION") && KwriteDXFText (stream, "2")
            && KwriteDXFText (stream, "ENTITIES");
    }

    bool KwriteDXFSectionEnd (juce::OutputStream& stream)
    {
        return KwriteDXFText (stream, "0") && KwriteDXFText (stream, "ENDSEC");
    }

    bool KwriteDXFEndOfFile (juce::OutputStream& stream)
    {
        return KwriteDXFText (stream, "0") && KwriteDXFText (stream, "EOF");
    }

    bool KwriteDXFDrawing (juce::OutputStream& stream, const juce::Array<KBaseContainer*>& containers,
                           KDXFExportContext& context, const KDXFTemplateLookup& templates)
    {
        // Once this turns false, the && chains skip all further writes, yet control still reaches
        // the reset of the context at the end.
        bool written = true;
        for (const auto* name : kFrameTemplates)
            written = written && writeDXFTemplate (stream, templates, name);

        written = written && KwriteDXFEntitiesSectionStart (stream);

        // Declared outside the loop so that pages share one counter, since handles must be unique
        // within a drawing.
        int handleCounter = kFirstHandle;
        for (auto* container : containers)
        {
            // Containers that are not pages are passed over and take up no room in the row.
            auto* page = dynamic_cast<KDocumentContainer*> (container);
            if (! written || page == nullptr)
                continue;

            juce::Point<int> origin (context.pageOffsetX, KDXFExportContext::kPageStart);
            const juce::Point<int> size (page->KgetContainerWidth(), page->KgetContainerHeight());
            context.pageWidth = size.x;

            // A page that fails to draw itself still takes its place, as the entities it did
            // write are in the drawing.
            page->KexportDXF (stream, origin, size, handleCounter);
            // The next page starts one kPageStart beyond this page's right edge. If kPageStart
            // were 100, a page 800 wide at x 100 would put the next one at 1000.
            context.pageOffsetX = origin.x + KDXFExportContext::kPageStart + size.x;
        }

        // The first section end closes ENTITIES; the second comes after the OBJECTS template and
        // the image entries. The images have to wait until the pages have been drawn.
        written = written && KwriteDXFSectionEnd (stream) && writeDXFTemplate (stream, templates, kObjectsTemplate)
               && KwriteDXFImageFiles (context, stream) && KwriteDXFSectionEnd (stream) && KwriteDXFEndOfFile (stream);

        // Done after a failed write too, or the next drawing would inherit these images and begin
        // at this one's offset.
        KclearDXFImageList (context);
        context.pageOffsetX = KDXFExportContext::kPageStart;
        return written;
    }

    bool KsaveDXFDrawing (const juce::Array<KBaseContainer*>& containers, const juce::String& targetPath,
                          KDXFExportContext& context, const KDXFTemplateLookup& templates)
    {
        // Leaves before the context or the target is touched, and without a log entry.
        if (containers.isEmpty())
            return false;

        const auto target = dxfTargetFile (targetPath);
        context.folderPath = target.getParentDirectory().getFullPathName();
        // For "/out/plan.dxf" the folder is "/out" and the drawing path "/out/plan". Both are set
        // before the save, because the drawing is written during it.
        context.drawingPath = target.getParentDirectory().getChildFile (target.getFileNameWithoutExtension()).getFullPathName();

        // Straight onto the target through the safe save, whose temporary file is its own:
        // two consoles writing drawings at once never take each other's, and a failed save
        // never leaves half a drawing where the previous one was.
        enum class Step { temporaryFile, drawing, replacing } step = Step::temporaryFile;
        // The callback moves step forward, so after a failure it tells how far the save got: still
        // temporaryFile if the callback never ran, drawing if writing stopped midway, replacing if
        // the content was complete.
        const bool saved = KsaveFileSafely (target, [&] (juce::OutputStream& stream)
        {
            step = Step::drawing;
            if (! KwriteDXFDrawing (stream, containers, context, templates))
                return false;
            step = Step::replacing;
            return true;
        });

        if (! saved)
        {
            // A missing folder is refused where the drawing would be put in place, as every
            // save refuses one.
            const bool placing = step == Step::replacing || (step == Step::temporaryFile && ! target.getParentDirectory().isDirectory());
            KwriteLog (1, placing                  ? "KProjectContainer::KsaveDXF: Error copying temp file"
                        : step == Step::drawing    ? "KProjectContainer::KsaveDXF: Error writing temp file"
                                                   : "KProjectContainer::KsaveDXF: Error creating temp file");
            return false;
        }

        return true;
    }
}

bool KProjectContainer::KsaveDXF (const juce::Array<KBaseContainer*>& containers, const juce::String& targetPath)
{
    return KUtility::KsaveDXFDrawing (containers, targetPath, KDXFExportContext::KgetInstance(),
                                      [] (const char* name, int& size) { return KUtility::KgetNamedResource (name, size); });
}

bool KProjectContainer::KsaveDXFForContainers (const juce::Array<KBaseContainer*>& containers, const juce::StringArray& folders,
                                               const juce::StringArray& fileNames)
{
    // Saves each page as a drawing of its own. The three lists are matched by index, so a skipped
    // container still uses up its folder and file name.
    for (int i = 0; i < containers.size(); ++i)
    {
        if (dynamic_cast<KDocumentContainer*> (containers[i]) == nullptr)
            continue;

        // The file name comes from a page name, which a project file may carry: one component.
        const auto fileName = fileNames[i].isEmpty() ? juce::String() : KUtility::KgetSafeDXFFileName (fileNames[i]);
        // Folder and name are joined as plain text, so the folder must bring its own trailing
        // separator.
        KsaveDXF ({ containers[i] }, folders[i] + fileName);
    }

    return true;
}
