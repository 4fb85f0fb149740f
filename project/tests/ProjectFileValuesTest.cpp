#include "foundation/KCheckedAttributes.h"
#include "foundation/KLogger.h"
#include "model/KNamedComponent.h"
#include "pages/KControlButtonComponent.h"
#include "pages/KDrawingImageComponent.h"
#include "project/KProjectContainer.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KSampleSite.h"
#include "tests/support/KScriptedDialogAnswerer.h"

#include <gtest/gtest.h>

// Values inside a project file that is whole but holds what no console writes: the sample site
// with one value changed is read, and what it holds is bounded or left out, never trusted.
namespace
{
    constexpr const char* valuesTouchPageEnd = "</TOUCH_PANEL>";
    constexpr const char* valuesTouchPanelName = "NAME=\"Hall Touch Panel\"";

    class ProjectFileValuesTest : public ::testing::Test
    {
    protected:
        /** The sample site with one replacement made, read through the project's own load. */
        KProjectContainer* read (const juce::String& from, const juce::String& to)
        {
            auto text = KTest::KgetSampleSiteFile().loadFileAsString();
            EXPECT_TRUE (text.contains (from)) << from;
            text = text.replace (from, to);

            const auto file = log.KgetAppData().KgetHome().getChildFile ("Values.pjxml");
            EXPECT_TRUE (file.replaceWithText (text));
            EXPECT_TRUE (site.KreadFile (file)) << site.KgetFailure();
            return site.KgetProject();
        }

        /** The project saved again, as the next File > Save writes it. */
        juce::String savedAgain()
        {
            const auto file = log.KgetAppData().KgetHome().getChildFile ("Saved.pjxml");
            EXPECT_TRUE (site.KgetProject()->KsaveProjectXML (file));
            return file.loadFileAsString();
        }

        KTest::KScopedProcessStateReset stateReset;
        KTest::KSampleSite site;
        KTest::KLogCapture log { K_LOG_WARNING };
        KTest::KScriptedDialogAnswerer answerer;
    };

    juce::String valuesImageItem (int componentID, const juce::String& data)
    {
        return "<COMPONENT DEF_ID=\"112101\" COMP_ID=\"" + juce::String (componentID)
             + "\" X=\"20\" Y=\"250\" WIDTH=\"80\" HEIGHT=\"80\" IMAGE=\"logo.png\" IMAGE_DATA=\"" + data + "\">\n</COMPONENT>\n";
    }
}

// The count of a picture's bytes stands before them in the file: a negative, huge or
// unfounded one opened the console into an abort or a 2 GB block of zeros that the next
// save wrote out empty. Now such a picture is absent, with a line, and a good one stays.
TEST_F (ProjectFileValuesTest, PictureByteCountsAreCheckedBeforeAnythingIsAllocated)
{
    struct Item
    {
        const char* data;
        size_t bytes;
    };
    const Item items[] = { { "-1.ABCD", 0 }, { "2000000000.ABCD", 0 }, { "8.ABCD", 0 }, { "5..Df.+CH", 5 } };

    juce::String added;
    for (int i = 0; i < juce::numElementsInArray (items); ++i)
        added += valuesImageItem (10 + i, items[i].data);

    auto* project = read (valuesTouchPageEnd, added + valuesTouchPageEnd);
    ASSERT_NE (nullptr, project);

    auto* page = site.KgetTouchPage();
    ASSERT_NE (nullptr, page);
    for (int i = 0; i < juce::numElementsInArray (items); ++i)
    {
        SCOPED_TRACE (items[i].data);
        auto* image = dynamic_cast<KDrawingImageComponent*> (page->KgetChildByID ((juce::uint16) (10 + i)));
        ASSERT_NE (nullptr, image);
        EXPECT_EQ (items[i].bytes, image->KgetImage().data.getSize());
        EXPECT_EQ (items[i].bytes == 0 ? 1 : 0, log.KcountLines ("Attribute IMAGE_DATA=\"" + juce::String (items[i].data) + "\" of COMPONENT"));
    }

    const auto saved = savedAgain();
    EXPECT_TRUE (saved.contains ("IMAGE_DATA=\"5..Df.+CH\""));
    EXPECT_EQ (saved.indexOf ("IMAGE_DATA="), saved.lastIndexOf ("IMAGE_DATA=")) << "only the good picture is written";
}

TEST_F (ProjectFileValuesTest, ButtonPictureCountsAreCheckedToo)
{
    auto* project = read ("BUTTON_TYPE=\"1\">", "BUTTON_TYPE=\"1\" BUTTON_IMG_DATA=\"4294967295.ABCD\" BUTTON_ON_IMG_DATA=\"-1.AB\">");
    ASSERT_NE (nullptr, project);

    auto* button = dynamic_cast<KControlButtonComponent*> (site.KgetTouchPage()->KgetChildByID (3));
    ASSERT_NE (nullptr, button);
    EXPECT_TRUE (button->KgetOffImage().data.isEmpty());
    EXPECT_EQ (1, log.KcountLines ("Attribute BUTTON_IMG_DATA=\"4294967295.ABCD\" of COMPONENT"));
    EXPECT_EQ (1, log.KcountLines ("Attribute BUTTON_ON_IMG_DATA=\"-1.AB\" of COMPONENT"));
    EXPECT_FALSE (savedAgain().contains ("IMG_DATA="));
}

// A name of megabytes held the text editor (and the message thread) for minutes: names read
// from a file are cut far above any real one, with a line.
TEST_F (ProjectFileValuesTest, NamesFromTheFileAreCutAtTheBound)
{
    const auto longName = juce::String::repeatedString ("Hall Touch Panel ", 20000);
    auto* project = read (valuesTouchPanelName, "NAME=\"" + longName + "\"");
    ASSERT_NE (nullptr, project);

    KNamedComponent* panel = nullptr;
    for (int i = 0; i < project->KgetNumChildren(); ++i)
        if (auto* named = dynamic_cast<KNamedComponent*> (project->KgetChild (i)); named != nullptr && named->KgetName().startsWith ("Hall Touch"))
            panel = named;

    ASSERT_NE (nullptr, panel);
    EXPECT_EQ (longName.substring (0, KUtility::kMaxLineTextLength), panel->KgetName());
    EXPECT_EQ (1, log.KcountLines ("Attribute NAME of CALCONSOLE_DEVICE holds " + juce::String (longName.length()) + " characters; cut to "
                                   + juce::String (KUtility::kMaxLineTextLength)));
}

// A child element without DEF_ID names no class and is skipped, as before; now each skip is
// logged and counted over the whole project (its devices, their pages and the control
// schematic), so that the console can say so before a save drops them.
TEST_F (ProjectFileValuesTest, ChildrenWithoutAClassAreCountedOverTheWholeProject)
{
    struct Case
    {
        const char* name;
        juce::String from;
        juce::String to;
        int leftOut;
    };
    const Case cases[] = {
        { "whole", "<PROJECT ", "<PROJECT ", 0 },
        { "a device", "<CALCONSOLE_DEVICE DEF_ID=\"200210\" ", "<CALCONSOLE_DEVICE ", 1 },
        { "an item of a device's page", "<COMPONENT DEF_ID=\"112001\" ", "<COMPONENT ", 1 },
        { "a control block", "<COMPONENT DEF_ID=\"800101\" ", "<COMPONENT ", 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const int linesBefore = log.KcountLines ("names no class: left out");
        auto* project = read (c.from, c.to);
        ASSERT_NE (nullptr, project);
        EXPECT_EQ (c.leftOut, project->KgetNotKeptByLoad().elementCount);
        EXPECT_EQ (linesBefore + c.leftOut, log.KcountLines ("names no class: left out"));
    }

    EXPECT_TRUE (log.Kcontains ("KBaseContainer->KloadContainerXML: Element CALCONSOLE_DEVICE \"Hall Touch Panel\" names no class: left out. Skipping"));
    EXPECT_TRUE (answerer.KgetRequests().empty()) << "the project says nothing itself; the console tells the user";
}
