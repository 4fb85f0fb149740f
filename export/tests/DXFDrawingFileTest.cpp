/*
 * Saves drawings made of fake pages into a temporary folder and checks the files, the picture
 * folder and the state of the export context afterwards. A FakePage notes the origin it is handed,
 * draws two edges and registers its pictures in a KDXFExportContext, which must be the same one
 * the save works with. The fixture's save() aims at plan.dxf, while the stream tests call
 * KwriteDXFDrawing directly and so have no folder. Failure cases check that earlier content
 * survives or that pageOffsetX is back at 50, so that the context can be used again.
 */
#include "export/KDXFDrawingFile.h"
#include "export/KDXFEntityWriters.h"
#include "export/KDXFImageReference.h"
#include "foundation/KDXFExportContext.h"
#include "foundation/KResources.h"
#include "project/KDocumentContainer.h"
#include "project/KProjectContainer.h"
#include "tests/support/KDXFEntityReader.h"
#include "tests/support/KEzdxfReader.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KTestEnvironment.h"

#include <gtest/gtest.h>

#include <unistd.h>

using KUtility::kDXFNoColour;

namespace
{
    // The bytes are borrowed: the MemoryBlock must outlive the page that draws it, because
    // KexportDXF passes the bare pointer on to the image entry.
    struct Picture
    {
        juce::String name;
        const juce::MemoryBlock* data = nullptr; ///< null: the compiled-in picture of the name, if any
    };

    /** A page that draws its top and left edges from the origin it is given, then its pictures. */
    class FakePage : public KDocumentContainer
    {
    public:
        // Keeps a reference to the context, which must outlive the page. The size set here drives
        // the layout: a width of 800 puts the next page's origin at 50 + 800 + 50 = 900.
        FakePage (KDXFExportContext& contextToUse, int width, int height, std::vector<Picture> picturesToDraw = {})
            : context (contextToUse), pictures (std::move (picturesToDraw))
        {
            KsetContainerSize (width, height);
        }

        // The page hangs below its origin, as y grows upwards in the drawing: from (50, 50) with a
        // size of 800 by 700, the top edge runs to (850, 50) and the left edge down to (50, -650).
        // The two lines come before the pictures, which fixes the order of entities the tests
        // expect.
        bool KexportDXF (juce::OutputStream& stream, juce::Point<int>& origin, const juce::Point<int>& size,
                         int& handleCounter) override
        {
            origins.add (origin);
            bool written = KUtility::KwriteDXFLine (stream, handleCounter, origin.x, origin.y, origin.x + size.x, origin.y, kDXFNoColour)
                        && KUtility::KwriteDXFLine (stream, handleCounter, origin.x, origin.y, origin.x, origin.y - size.y, kDXFNoColour);
            // A picture is registered even after a failed write, but the && stops KwriteDXFImage
            // from adding to a stream that has already refused something.
            for (const auto& picture : pictures)
            {
                auto& entry = KUtility::KaddDXFImageReference (context, picture.name, handleCounter);
                // Has to be set before KwriteDXFImage, which takes the pixel size from these
                // bytes. The entry stays in the context, so the picture files and definitions are
                // made from the same pointer.
                entry.data = picture.data;
                written = written && KUtility::KwriteDXFImage (stream, handleCounter, 40, 0, entry, origin.x, origin.y);
            }
            return written;
        }

        bool KsaveXML (juce::OutputStream&, int, int, int) override { return true; }

        juce::Array<juce::Point<int>> origins;

    private:
        KDXFExportContext& context;
        std::vector<Picture> pictures;
    };

    // The lookup used unless a test passes its own; a test can wrap it and return null for one
    // name to act out a template that is not there.
    const char* compiledInTemplate (const char* name, int& size)
    {
        return KUtility::KgetNamedResource (name, size);
    }

    // Reads the template from the source tree instead of through the lookup, so the expected text
    // does not come from the code under test. A file that cannot be read gives an empty string,
    // which shows up as a mismatch in the comparison.
    juce::String templateText (const char* fileName)
    {
        return juce::File (KEXPORT_GOLDEN_FOLDER).getChildFile ("../../../resources/embedded/dxf").getChildFile (fileName)
            .loadFileAsString();
    }

    // Returns a PNG that is transparent but for one red pixel. Different sizes give different
    // bytes, so a test can tell which picture ended up in which file.
    juce::MemoryBlock pictureBytes (int width, int height)
    {
        juce::Image picture (juce::Image::ARGB, width, height, true);
        picture.setPixelAt (0, 0, juce::Colours::red);
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (picture, out);
        return out.getMemoryBlock();
    }

    // Lists files at any depth as paths relative to the folder, so a leftover temporary file would
    // show up as an extra name. Links are listed but not descended into.
    juce::StringArray filesBelow (const juce::File& folder)
    {
        juce::StringArray names;
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no))
            names.add (file.getRelativePathFrom (folder));
        // Sorted with regard to case, since the order in which a folder is searched is not fixed.
        // The expected lists rely on it: "Audio" comes before "__x", and "__x" before "a_b".
        names.sort (false);
        return names;
    }

    class DXFDrawingFile : public ::testing::Test
    {
    protected:
        juce::File target() const { return folder.KgetFolder().getChildFile ("plan.dxf"); }

        bool save (const juce::Array<KBaseContainer*>& pages, const KUtility::KDXFTemplateLookup& templates = compiledInTemplate)
        {
            return KUtility::KsaveDXFDrawing (pages, target().getFullPathName(), context, templates);
        }

        KTest::KLogCapture log { 1 };
        KTest::KTemporaryFolder folder;
        KDXFExportContext context;
    };
}

// Both pages keep y = 50, and the second starts one gap to the right of the first. The handles run
// on across the pages, 1000 to 1003, so that no two lines share one.
TEST_F (DXFDrawingFile, TwoPagesLieSideBySideInOneWholeFile)
{
    FakePage first (context, 800, 700), second (context, 900, 750);
    ASSERT_TRUE (save ({ &first, &second }));

    ASSERT_EQ (1, first.origins.size());
    EXPECT_EQ (juce::Point<int> (50, 50), first.origins[0]);
    EXPECT_EQ (juce::Point<int> (50 + 800 + 50, 50), second.origins[0]);
    // The offset must be back at its starting value, or the next save with this context would
    // begin its first page too far to the right.
    EXPECT_EQ (50, context.pageOffsetX);
    EXPECT_TRUE (context.imageReferences.isEmpty());

    // The literal pieces start with a newline and end without one, so the file begins directly
    // with its first group and nothing follows EOF. The left edges end at 50 - 700 = -650 and 50 -
    // 750 = -700.
    const juce::String golden = templateText ("HEADER.dxf") + templateText ("CLASSES.dxf") + templateText ("TABLES.dxf")
        + templateText ("BLOCKS.dxf")
        + "\n0\nSECTION\n2\nENTITIES"
          "\n0\nLINE\n5\n1000\n100\nAcDbEntity\n100\nAcDbLine\n10\n50\n20\n50\n11\n850\n21\n50"
          "\n0\nLINE\n5\n1001\n100\nAcDbEntity\n100\nAcDbLine\n10\n50\n20\n50\n11\n50\n21\n-650"
          "\n0\nLINE\n5\n1002\n100\nAcDbEntity\n100\nAcDbLine\n10\n900\n20\n50\n11\n1800\n21\n50"
          "\n0\nLINE\n5\n1003\n100\nAcDbEntity\n100\nAcDbLine\n10\n900\n20\n50\n11\n900\n21\n-700"
          "\n0\nENDSEC"
        + templateText ("OBJECTS.dxf") + "\n0\nENDSEC\n0\nEOF";

    juce::MemoryBlock written;
    ASSERT_TRUE (target().loadFileAsData (written));
    EXPECT_EQ (golden, written.toString());
    EXPECT_TRUE (written.toString().startsWith ("0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1018"));
    EXPECT_TRUE (written.toString().endsWith ("\n0\nEOF"));
    EXPECT_FALSE (written.toString().containsChar ('\r'));
}

// A list that holds something, but no page, still counts as a drawing and gets an empty ENTITIES
// section. A list with nothing in it returns false and leaves the target's content alone.
TEST_F (DXFDrawingFile, ListWithoutDocumentContainersIsAnEmptyDrawing)
{
    KBaseContainer notAPage;
    ASSERT_TRUE (save ({ &notAPage }));
    EXPECT_TRUE (target().loadFileAsString().contains ("\n0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nSECTION\n2\nOBJECTS"));

    // An empty list writes nothing at all.
    EXPECT_TRUE (target().replaceWithText ("previous"));
    EXPECT_FALSE (save ({}));
    EXPECT_EQ ("previous", target().loadFileAsString());
}

// Names from a project become file names in plan_images, so they must not lead out of it: "../x"
// becomes "__x". Both "a/b" and "a\b" turn into "a_b", and the second one gets "_2" so that it
// does not overwrite the first.
TEST_F (DXFDrawingFile, PicturesAreSavedInsideTheirFolderAndDefined)
{
    const auto logo = pictureBytes (20, 10);
    const auto other = pictureBytes (3, 4);
    const juce::MemoryBlock noPicture ("not a picture", 13);
    // Nine references lead to seven picture files: "missing" has no bytes at all, and the two uses
    // of "logo" share one file.
    FakePage page (context, 800, 700,
                   { { "logo", &logo }, { "../x", &logo }, { "a/b", &other }, { "a\\b", &logo }, { ".hidden", &other },
                     { "broken", &noPicture }, { "missing" }, { "Audio_Symbol_png" }, { "logo", &logo } });
    ASSERT_TRUE (save ({ &page }));

    EXPECT_EQ (juce::StringArray ({ "plan.dxf", "plan_images/Audio_Symbol_png.png", "plan_images/__x.png", "plan_images/a_b.png",
                                    "plan_images/a_b_2.png", "plan_images/broken.png", "plan_images/hidden.png",
                                    "plan_images/logo.png" }),
               filesBelow (folder.KgetFolder()));

    const auto images = folder.KgetFolder().getChildFile ("plan_images");
    const auto bytesOf = [&images] (const char* name)
    {
        juce::MemoryBlock saved;
        EXPECT_TRUE (images.getChildFile (name).loadFileAsData (saved)) << name;
        return saved;
    };
    EXPECT_EQ (logo, bytesOf ("logo.png"));
    EXPECT_EQ (other, bytesOf ("a_b.png"));
    EXPECT_EQ (logo, bytesOf ("a_b_2.png"));
    // Bytes that cannot be decoded are still saved unchanged; their definition gives a size of
    // 0x0.
    EXPECT_EQ (noPicture, bytesOf ("broken.png"));

    // Every IMAGE names a definition; the picture without bytes has neither, and a picture
    // referred to twice keeps one definition per reference.
    const auto text = target().loadFileAsString();
    const auto objects = text.fromFirstOccurrenceOf ("\n2\nOBJECTS", false, false);
    const auto definitions = KTest::KreadDXFEntities (objects.fromFirstOccurrenceOf ("\n0\nIMAGEDEF", true, false)
                                                          .upToLastOccurrenceOf ("\n0\nENDSEC", false, false));
    // In a definition, group 1 is the path, groups 10 and 20 are the size in pixels, and group 5
    // is the handle by which an IMAGE refers to it.
    juce::StringArray paths, sizes, definitionHandles;
    for (const auto& definition : definitions)
    {
        paths.add (definition.KgetValue ("1"));
        sizes.add (definition.KgetValue ("10") + "x" + definition.KgetValue ("20"));
        definitionHandles.add (definition.KgetValue ("5"));
    }
    // The definitions follow the order in which the page registered its pictures, not the sorted
    // order of the files. The paths are relative to the drawing, so drawing and folder can be
    // moved together.
    EXPECT_EQ (juce::StringArray ({ ".\\plan_images\\logo.png", ".\\plan_images\\__x.png", ".\\plan_images\\a_b.png",
                                    ".\\plan_images\\a_b_2.png", ".\\plan_images\\hidden.png", ".\\plan_images\\broken.png",
                                    ".\\plan_images\\Audio_Symbol_png.png", ".\\plan_images\\logo.png" }),
               paths);
    EXPECT_EQ (juce::StringArray ({ "20x10", "20x10", "3x4", "20x10", "3x4", "0x0", "32x32", "20x10" }), sizes);

    const auto entities = KTest::KreadDXFEntities (text.fromFirstOccurrenceOf ("\n2\nENTITIES", false, false)
                                                       .upToFirstOccurrenceOf ("\n0\nENDSEC", false, false));
    juce::StringArray imageHandles;
    for (const auto& entity : entities)
        if (entity.name == "IMAGE")
            imageHandles.add (entity.KgetValue ("340"));
    // Compared as ordered lists: the first IMAGE names the first definition, and so on. A skipped
    // or extra entry on either side would shift the rest and show up here.
    EXPECT_EQ (definitionHandles, imageHandles);
}

// Three stages are made to fail in turn: finding the templates, writing the temporary file and
// putting it in place of the target. After the first two, plan.dxf must still read "previous", as
// nothing may reach it before the whole drawing is written.
TEST_F (DXFDrawingFile, FailuresLeaveTheTargetUntouched)
{
    FakePage page (context, 800, 700);
    ASSERT_TRUE (target().replaceWithText ("previous"));

    // A section template that is not compiled in.
    const auto withoutTables = [] (const char* name, int& size) -> const char*
    {
        return juce::String (name) == "TABLES_dxf" ? nullptr : compiledInTemplate (name, size);
    };
    EXPECT_FALSE (save ({ &page }, withoutTables));
    EXPECT_TRUE (log.Kcontains ("KProjectContainer::KsaveDXF: Missing template TABLES_dxf"));
    EXPECT_EQ ("previous", target().loadFileAsString());
    EXPECT_EQ (50, context.pageOffsetX);

    // The disk refuses the temporary file's bytes.
    {
        // The inner block ends the limit before the following steps create files of their own.
        KTest::KScopedFileSizeLimit limit (4000);
        EXPECT_FALSE (save ({ &page }));
    }
    EXPECT_TRUE (log.Kcontains ("KProjectContainer::KsaveDXF: Error writing temp file"));
    EXPECT_EQ ("previous", target().loadFileAsString());

    // A folder where the drawing should go cannot be replaced by it.
    const auto folderTarget = folder.KgetFolder().getChildFile ("taken.dxf");
    ASSERT_TRUE (folderTarget.createDirectory().wasOk());
    ASSERT_TRUE (folderTarget.getChildFile ("inside").replaceWithText ("kept"));
    // Called directly because save() is tied to plan.dxf. The folder has a file inside, which must
    // outlive the attempt to replace the folder.
    EXPECT_FALSE (KUtility::KsaveDXFDrawing ({ &page }, folderTarget.getFullPathName(), context, compiledInTemplate));
    EXPECT_TRUE (log.Kcontains ("KProjectContainer::KsaveDXF: Error copying temp file"));
    EXPECT_EQ ("kept", folderTarget.getChildFile ("inside").loadFileAsString());
    EXPECT_EQ ("previous", target().loadFileAsString());
}

TEST_F (DXFDrawingFile, UserFilesBesideTheDrawingStayAndALinkedDrawingKeepsItsLink)
{
    FakePage page (context, 800, 700);
    const auto userFile = folder.KgetFolder().getChildFile ("temp_DXFfile.dxf");
    ASSERT_TRUE (userFile.replaceWithText ("my own drawing"));
    ASSERT_TRUE (save ({ &page }));
    EXPECT_EQ ("my own drawing", userFile.loadFileAsString());
    const auto drawing = target().loadFileAsString();
    EXPECT_TRUE (drawing.contains ("ENTITIES"));

    // The drawing is reached through a link: the file it names is replaced, the link stays.
    const auto linked = folder.KgetFolder().getChildFile ("linked.dxf");
    ASSERT_TRUE (target().moveFileTo (linked));
    ASSERT_TRUE (linked.replaceWithText ("previous"));
    // The link holds a relative name, so it resolves within its own folder. Replacing the link
    // itself by a regular file would leave linked.dxf with its old content.
    ASSERT_EQ (0, ::symlink ("linked.dxf", target().getFullPathName().toRawUTF8()));
    ASSERT_TRUE (save ({ &page }));
    EXPECT_EQ ("linked.dxf", target().getNativeLinkedTarget());
    // Saving the same page again gives the same bytes, which holds because neither handles nor
    // offset carry over from the first save.
    EXPECT_EQ (drawing, linked.loadFileAsString());
    EXPECT_EQ (juce::StringArray ({ "linked.dxf", "plan.dxf", "temp_DXFfile.dxf" }), filesBelow (folder.KgetFolder()));
}

// Two consoles write drawings at the same moment, each its own: every file holds its own
// console's drawing. Before, both streamed into one fixed file in the application data folder
// and copied it to their target, so that one console's drawing could land in the other's file.
TEST_F (DXFDrawingFile, TwoConsolesDrawingAtOnceEachGetTheirOwnFile)
{
    KTest::KTemporaryFolder drawings;
    KTest::KexpectExportsOfTwoProcessesStayApart (drawings.KgetFolder(), [this] (int process, const juce::File& drawing)
    {
        // The width depends on the process number, so the two drawings differ and a file holding
        // the other process's drawing can be recognised.
        FakePage page (context, 800 + 100 * process, 700);
        return KUtility::KsaveDXFDrawing ({ &page }, drawing.getFullPathName(), context, compiledInTemplate);
    });
}

TEST_F (DXFDrawingFile, FailedWritesOnTheStreamAreReported)
{
    FakePage page (context, 800, 700);
    juce::MemoryOutputStream whole;
    ASSERT_TRUE (KUtility::KwriteDXFDrawing (whole, { &page }, context, compiledInTemplate));

    // The limits cover the start, the middle and the very end. Five bytes short loses the closing
    // "0", newline and "EOF"; one byte short loses just the "F", and even that must be reported.
    for (const size_t cut : { (size_t) 0, (size_t) 1, whole.getDataSize() / 2, whole.getDataSize() - 5, whole.getDataSize() - 1 })
    {
        SCOPED_TRACE ((int) cut);
        KTest::KFailingOutputStream failing (cut);
        EXPECT_FALSE (KUtility::KwriteDXFDrawing (failing, { &page }, context, compiledInTemplate));
        EXPECT_EQ (50, context.pageOffsetX);
    }
}

// Written without a save, the drawing has no folder: its pictures must not land anywhere else.
TEST_F (DXFDrawingFile, PicturesWithoutAFolderFailTheDrawing)
{
    const auto logo = pictureBytes (2, 2);
    FakePage page (context, 800, 700, { { "logo", &logo } });
    juce::MemoryOutputStream out;
    EXPECT_FALSE (KUtility::KwriteDXFDrawing (out, { &page }, context, compiledInTemplate));
    EXPECT_TRUE (log.Kcontains ("KUtility::KwriteDXFImageFiles: No folder for the pictures"));
    // The references are cleared on failure too; otherwise this page's pictures would turn up in
    // the next drawing made with the context.
    EXPECT_TRUE (context.imageReferences.isEmpty());
}

TEST_F (DXFDrawingFile, ProjectContainerSavesStraightOntoTheTarget)
{
    KTest::KScopedProcessStateReset stateReset;
    // KsaveDXF takes no context and works with the shared instance, so the page must register its
    // picture there and not in the fixture's context.
    FakePage page (KDXFExportContext::KgetInstance(), 800, 700, { { "Audio_Symbol_png" } });
    ASSERT_TRUE (KProjectContainer::KsaveDXF ({ &page }, target().getFullPathName()));

    EXPECT_TRUE (target().loadFileAsString().contains ("ENTITIES"));
    EXPECT_TRUE (KTest::KleftTemporaryFiles (log.KgetAppData().KgetAppDataFolder()).isEmpty());
    EXPECT_TRUE (KTest::KleftTemporaryFiles (folder.KgetFolder()).isEmpty());
    EXPECT_TRUE (folder.KgetFolder().getChildFile ("plan_images/Audio_Symbol_png.png").existsAsFile());
    EXPECT_TRUE (KDXFExportContext::KgetInstance().imageReferences.isEmpty());

    // One drawing per page, named by the page; a page name cannot leave the folder.
    FakePage other (KDXFExportContext::KgetInstance(), 700, 700);
    const auto base = folder.KgetFolder().getFullPathName() + "/";
    // The three lists belong together by position: page goes to one.dxf and other to the name made
    // from "../two.dxf".
    EXPECT_TRUE (KProjectContainer::KsaveDXFForContainers ({ &page, &other }, { base, base }, { "one.dxf", "../two.dxf" }));
    EXPECT_TRUE (folder.KgetFolder().getChildFile ("one.dxf").existsAsFile());
    EXPECT_TRUE (folder.KgetFolder().getChildFile ("__two.dxf").existsAsFile());
    // This is where "../two.dxf" would have landed had the name been used as it stands.
    EXPECT_FALSE (folder.KgetFolder().getSiblingFile ("two.dxf").exists());
}

TEST_F (DXFDrawingFile, DrawingWithPicturesLoadsInASecondReader)
{
    const auto logo = pictureBytes (20, 10);
    FakePage first (context, 800, 700, { { "logo", &logo }, { "missing" } }), second (context, 900, 750, { { "Audio_Symbol_png" } });
    ASSERT_TRUE (save ({ &first, &second }));

    juce::StringArray description;
    juce::String diagnostics;
    const auto result = KTest::KreadDrawingWithEzdxf (target(), description, diagnostics);
    // The second reader is optional on the machine, so its absence skips the test. A reader that
    // is there but rejects the drawing fails the assertion below.
    if (result == KTest::KEzdxfResult::unavailable)
        GTEST_SKIP() << "no ezdxf";

    ASSERT_EQ (KTest::KEzdxfResult::read, result) << diagnostics;
    // The order is page by page, two edges and then the picture. "missing" leaves no trace, so the
    // first page has one IMAGE although it lists two pictures.
    EXPECT_EQ (juce::StringArray ({ "LINE -", "LINE -", "IMAGE -", "LINE -", "LINE -", "IMAGE -" }), description);
}
