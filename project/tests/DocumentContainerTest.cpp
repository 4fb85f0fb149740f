/*
 * Checks a document container in four respects: the size it derives from its items, the title,
 * number and date it stores as properties 156 to 158, the modified flag it passes to its parents,
 * and its DXF drawing. The drawing tests export into a memory stream, and describe turns the
 * entities into text lines that are compared in written order. Tests that give the document a
 * local project as parent must detach it before they end.
 */
#include "model/KObjectPropertyList.h"
#include "project/KProjectContainer.h"
#include "project/tests/KProjectTestObjects.h"
#include "tests/support/KDXFEntityReader.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KTestEnvironment.h"

#include <gtest/gtest.h>

using namespace KProjectTest;

namespace
{
    class DocumentContainerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The document is a plain member, so its ID and initialisation are done by hand here.
            // The qualified call runs the base version even if a derived class has its own.
            document.KBaseObject::KsetObjectID (130005);
            document.KobjectInitialize();
        }

        // The item gets its bounds before it is added, because adding is what makes the document
        // work out its size. Ownership is released to the document; the returned pointer is for
        // moving or removing the item later.
        Item* addItem (int x, int y, int width, int height)
        {
            auto item = Registrations::make<Item> (kItemObjectID, &document);
            item->KsetComponentSizeAndPosition (x, y, width, height);
            auto* raw = item.get();
            document.KaddChild (item.release());
            return raw;
        }

        juce::String size() const
        {
            return juce::String (document.KgetContainerWidth()) + "x" + juce::String (document.KgetContainerHeight());
        }

        EventLog events;
        Registrations registrations { events };
        Document document;
    };

    // Reads groups of seven characters, a three-character prefix and four hex digits, so "\U+0041"
    // becomes "A". An incomplete group at the end is dropped.
    juce::String decodeUnicodeText (const juce::String& text)
    {
        juce::String out;
        for (int i = 0; i + 7 <= text.length(); i += 7)
            out += juce::String::charToString ((juce::juce_wchar) text.substring (i + 3, i + 7).getHexValue32());
        return out;
    }

    /** One line per entity: the kind, its points and, for texts, box, height, attachment and text. */
    juce::StringArray describe (const juce::String& dxf)
    {
        juce::StringArray lines;
        for (const auto& e : KTest::KreadDXFEntities (dxf))
        {
            juce::String line = e.name;
            // Written only when the entity has a true colour (group 420), so an expected line
            // without a colour also asserts that there is none.
            if (e.KgetValue ("420").isNotEmpty())
                line << " colour " << e.KgetValue ("420");

            // Groups 10 and 20 hold the first point and 11 and 21 the end point; a polyline
            // repeats 10 and 20 for each vertex.
            if (e.name == "LINE")
                line << " " << e.KgetValue ("10") << "," << e.KgetValue ("20") << " " << e.KgetValue ("11") << "," << e.KgetValue ("21");
            else if (e.name == "LWPOLYLINE")
                for (int i = 0; i < e.KgetValues ("10").size(); ++i)
                    line << " " << e.KgetValues ("10")[i] << "," << e.KgetValues ("20")[i];
            else if (e.name == "MTEXT")
                line << " " << e.KgetValue ("10") << "," << e.KgetValue ("20") << " w" << e.KgetValue ("41") << " h"
                     << e.KgetValue ("40") << " a" << e.KgetValue ("71") << " '" << decodeUnicodeText (e.KgetValue ("1")) << "'";

            lines.add (line);
        }
        return lines;
    }

    // The drawing of a 1000 by 800 page at origin (50, 100): the frame spans x 50 to 1050 and y
    // 100 to 900. The title block is its lower right 300 by 200, with rules 20 apart and labels 5
    // in from its left edge.
    const juce::StringArray kFrameAndLabels {
        "LWPOLYLINE 50,900 1050,900 1050,100 50,100",
        "LWPOLYLINE 750,300 1050,300 1050,100 750,100",
        "LINE 750,180 1050,180",
        "LINE 750,160 1050,160",
        "LINE 750,140 1050,140",
        "LINE 750,120 1050,120",
        "MTEXT 755,170 w50 h7 a4 'Title :'",
        "MTEXT 755,150 w50 h7 a4 'Number :'",
        "MTEXT 755,130 w50 h7 a4 'Author :'",
        "MTEXT 755,110 w50 h7 a4 'Date :'" };
}

TEST_F (DocumentContainerTest, SizeFollowsTheContentWithMargins)
{
    EXPECT_EQ ("3000x2000", size()); // until the first add or remove

    auto* item = addItem (100, 50, 80, 40);
    // The item ends at 180 by 90; with margins of 300 and 200 that is 480 by 290, so the floor of
    // 700 applies to both sides.
    EXPECT_EQ ("700x700", size());

    // Moving the item does not refresh the size, the next add does: 1000 + 80 + 300 = 1380 and 900
    // + 40 + 200 = 1140.
    item->KsetComponentSizeAndPosition (1000, 900, 80, 40);
    addItem (0, 0, 10, 10);
    EXPECT_EQ ("1380x1140", size());

    document.KremoveChild (item);
    EXPECT_EQ ("700x700", size());

    // A minimum raises a side but does not shrink it: height stays 700 against 500 here, and width
    // stays 1000 against 800 below.
    document.KsetMinimumSize (1000, 500);
    EXPECT_EQ ("1000x700", size());
    document.KsetMinimumSize (800, 900);
    EXPECT_EQ ("1000x900", size());

    int right = -1, bottom = -1;
    // The content size is the bare extent of the remaining 10 by 10 item, without margins or
    // floor.
    document.KgetContentSize (right, bottom);
    EXPECT_EQ (10, right);
    EXPECT_EQ (10, bottom);
}

TEST_F (DocumentContainerTest, DocumentTextsAreWrittenEscapedAndReadBack)
{
    EXPECT_TRUE (document.KsetPropertyData (156, "Main & \"Aux\" <1>"));
    EXPECT_TRUE (document.KsetPropertyData (157, "D-042"));
    document.KsetName ("Schematic");

    const auto saved = KTest::KsavedXML (document);
    // The date was not set, so the exact text has no attribute for it; the title has all its
    // special characters escaped.
    EXPECT_EQ ("\n<DOCUMENT DEF_ID=\"130005\" WIDTH=\"10\" HEIGHT=\"10\" COMP_COLOR=\"black\" BORDER_COLOR=\"darkslategrey\""
               " TEXT_COLOR=\"white\" CONTAINER_WIDTH=\"3000\" CONTAINER_HEIGHT=\"2000\" NAME=\"Schematic\""
               " DOC_TITLE=\"Main &amp; &quot;Aux&quot; &lt;1&gt;\" DOC_NUMBER=\"D-042\">\n</DOCUMENT>", saved);

    Document again;
    again.KBaseObject::KsetObjectID (130005);
    again.KobjectInitialize();
    auto element = KTest::KparseXML (saved);
    ASSERT_TRUE (again.KloadXML (*element));
    EXPECT_EQ ("Main & \"Aux\" <1>", again.KgetDocumentTitle());
    EXPECT_EQ ("D-042", again.KgetDocumentNumber());
    EXPECT_EQ ("", again.KgetDocumentDate());
    EXPECT_EQ (saved, KTest::KsavedXML (again));
}

TEST_F (DocumentContainerTest, EmptyDocumentTextsWriteNoAttribute)
{
    const auto saved = KTest::KsavedXML (document);
    EXPECT_FALSE (saved.contains ("DOC_"));

    document.KsetPropertyData (158, "2024-05-01");
    // The stream gives out before the element is complete, and the save has to report that in its
    // result.
    KTest::KFailingOutputStream out (200);
    EXPECT_FALSE (document.KsaveXML (out, 1, 0, 0));
}

TEST_F (DocumentContainerTest, DocumentPropertiesReplaceTheComponentOnes)
{
    document.KsetPropertyData (157, "N");
    for (bool editable : { true, false })
    {
        SCOPED_TRACE ((int) editable);
        // A new list for each pass, so that flags set in the first cannot satisfy the second.
        KObjectPropertyList list;
        ASSERT_TRUE (document.KgetPropertyData (list, editable, true));

        for (int hidden : { 0, 1, 3, 4, 5, 6, 7, 8, 9, 22 })
            EXPECT_FALSE (list[hidden].set) << hidden;
        EXPECT_TRUE (list[2].set);

        // A text that is empty is still listed, with an empty value.
        EXPECT_EQ (juce::var (""), list[156].value);
        EXPECT_EQ (juce::var ("N"), list[157].value);
        for (int shown : { 156, 157, 158 })
            EXPECT_EQ (! editable, list[shown].readOnly);
    }
    EXPECT_FALSE (document.KsetPropertyData (159, "x"));
}

TEST_F (DocumentContainerTest, SettingADocumentTextMarksTheDocumentAndItsParents)
{
    KProjectContainer project;
    document.KsetParent (&project);
    EXPECT_TRUE (document.KsetPropertyData (157, "N-7"));
    EXPECT_TRUE (document.KisModified());
    EXPECT_TRUE (project.KisModified());
    // The project is a local and goes before the fixture's document, so the parent pointer is
    // cleared first.
    document.KsetParent (nullptr);
}

TEST_F (DocumentContainerTest, DrawsThePageFrameAndTitleBlockOutsideAProject)
{
    document.makeDrawingPage();
    document.KsetContainerSize (1000, 800);
    document.KsetPropertyData (156, "Ignored without project");

    juce::MemoryOutputStream out;
    juce::Point<int> origin (50, 100);
    int handles = 1000;
    ASSERT_TRUE (document.KexportDXFColoured (out, origin, { 0, 0 }, handles, 0xff336699));

    EXPECT_EQ (kFrameAndLabels, describe (out.toString()));
    // The export moves the origin up by the page height, 100 + 800, and takes one handle for each
    // of the ten entities.
    EXPECT_EQ (juce::Point<int> (50, 900), origin);
    EXPECT_EQ (1010, handles);
}

TEST_F (DocumentContainerTest, TitleBlockOfADocumentInAProject)
{
    KTest::KScopedProcessStateReset stateReset; // a page's drawing sets the page origin
    KProjectContainer project;
    project.KsetName ("Hall A");
    project.KsetCompanyAddress ("1 Main Street");
    project.KsetAuthor ("R. Ortiz");
    document.KsetParent (&project);
    document.makeDrawingPage();
    document.KsetContainerSize (1000, 800);
    document.KsetPropertyData (156, "Stage");
    document.KsetPropertyData (157, "S-1");
    document.KsetPropertyData (158, "2024-05-01");

    // Origin and handles are changed by an export, so each drawing starts with its own.
    // EXPECT_TRUE is used because ASSERT_TRUE cannot return from a lambda that gives back a value.
    auto drawn = [this]
    {
        juce::MemoryOutputStream out;
        juce::Point<int> origin (50, 100);
        int handles = 1;
        EXPECT_TRUE (document.KexportDXF (out, origin, { 0, 0 }, handles));
        return describe (out.toString());
    };

    auto expected = kFrameAndLabels;
    // Without a company name the project's name heads the block, centred at 900, the middle of 750
    // to 1050. The values start at 810, beside their labels, and the author comes from the
    // project.
    expected.addArray ({ "MTEXT 900,285 w290 h10 a5 'Hall A'",
                         "MTEXT 900,225 w290 h8 a5 '1 Main Street'",
                         "MTEXT 810,170 w235 h8 a4 'Stage'",
                         "MTEXT 810,150 w235 h8 a4 'S-1'",
                         "MTEXT 810,130 w235 h8 a4 'R. Ortiz'",
                         "MTEXT 810,110 w235 h8 a4 '2024-05-01'" });
    EXPECT_EQ (expected, drawn());

    project.KsetCompanyName ("Kelvan Audio");
    // Index 10 is the first line after the ten of the frame and labels.
    expected.set (10, "MTEXT 900,285 w290 h10 a5 'Kelvan Audio'");
    EXPECT_EQ (expected, drawn());

    // The allowances let the stream fail at the very start or further into the drawing; the
    // failure must be returned in each case.
    for (size_t allowance : { (size_t) 0, (size_t) 300, (size_t) 1500 })
    {
        SCOPED_TRACE ((int) allowance);
        KTest::KFailingOutputStream failing (allowance);
        juce::Point<int> origin (50, 100);
        int handles = 1;
        EXPECT_FALSE (document.KexportDXF (failing, origin, { 0, 0 }, handles));
    }
    document.KsetParent (nullptr);
}
