#include "app/KQoConsoleWindow.h"
#include "app/KUserInterfaceStartUp.h"
#include "app/tests/KWindowSnapshot.h"
#include "foundation/KModalDialogs.h"
#include "foundation/KSystemSettings.h"
#include "model/KObjectFactory.h"
#include "model/KObjectIDTable.h"
#include "startup/KCoreStartUp.h"
#include "tests/support/KFifoOpenProbe.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KServiceTestNetwork.h"
#include "tests/support/KTestEnvironment.h"
#include "ui/canvas/KGUIIO.h"
#include "ui/canvas/KGUILink.h"
#include "ui/widgets/KAlertDialogHandler.h"
#include "ui/widgets/KLookAndFeel.h"
#include "ui/widgets/TapviewLookAndFeel.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace
{
    /** The application's start-up as Main runs it, in a temporary HOME, with a fixed address
        list; everything it changed is put back afterwards. */
    class ConsoleStartUp : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            KConsoleStartUp::KstartUserInterface();
            KConsoleStartUp::KCoreStartUpOptions options;
            options.listLocalIPAddresses = [] { return juce::StringArray ("127.0.0.1"); };
            options.networkContext = network.KgetContext();
            KConsoleStartUp::KstartCore (options);
        }

        void TearDown() override
        {
            KConsoleStartUp::KstopCore();
            KConsoleStartUp::KstopUserInterface();
        }

        static KSystemSettings& settings() { return KUtility::KgetSystemSettings(); }

        KTest::KScopedProcessStateReset stateReset;
        KTest::KTemporaryAppData appData;
        KTest::KServiceTestNetwork network;
    };
}

TEST_F (ConsoleStartUp, UserInterfaceInstallsLookAndFeelsDialogsAndItsClasses)
{
    EXPECT_NE (nullptr, dynamic_cast<KLookAndFeel*> (settings().lookAndFeel.get()));
    EXPECT_NE (nullptr, dynamic_cast<TapviewLookAndFeel*> (settings().tapviewLookAndFeel.get()));
    EXPECT_NE (nullptr, dynamic_cast<TapviewSmallLabelLookAndFeel*> (settings().tapviewSmallLabelLookAndFeel.get()));
    EXPECT_NE (nullptr, dynamic_cast<TapviewMediumLabelLookAndFeel*> (settings().tapviewMediumLabelLookAndFeel.get()));
    EXPECT_NE (nullptr, dynamic_cast<TapviewLargeLabelLookAndFeel*> (settings().tapviewLargeLabelLookAndFeel.get()));

    // The application look-and-feel applied the recorded font of the language.
    EXPECT_EQ (settings().lookAndFeel->KgetDefaultFontTypeFaceName(), settings().selectedFont[0]);

    EXPECT_NE (nullptr, dynamic_cast<KAlertDialogHandler*> (KUtility::KgetDialogHandler()));
    KTest::KexpectEveryRegisteredClassIsBuilt();
}

TEST_F (ConsoleStartUp, UserInterfaceRegistersThePointAndLinkViews)
{
    const std::pair<int, int> ranges[] = { { 500100, 500104 }, { 500150, 500153 }, { 500200, 500204 }, { 500250, 500253 } };
    for (const auto& [first, last] : ranges)
        for (int id = first; id <= last; ++id)
        {
            SCOPED_TRACE (id);
            const auto* row = KObjectIDTable::KfindRow (id);
            ASSERT_NE (nullptr, row);
            EXPECT_TRUE (KObjectFactory::KisRegistered (row->className));
        }

    // A local audio point and its link get the views of their kinds.
    std::unique_ptr<KBaseObject> point (KBaseObject::KcreateObject (280000, nullptr, nullptr));
    std::unique_ptr<KBaseObject> link (KBaseObject::KcreateObject (290000, nullptr, nullptr));
    ASSERT_NE (nullptr, point);
    ASSERT_NE (nullptr, link);
    std::unique_ptr<KGUIComponent> pointView (point->KcreateGUIComponent (nullptr));
    std::unique_ptr<KGUIComponent> linkView (link->KcreateGUIComponent (nullptr));
    EXPECT_NE (nullptr, dynamic_cast<KGUIDSPLocalAudioIO*> (pointView.get()));
    EXPECT_NE (nullptr, dynamic_cast<KGUIDSPLocalAudioLink*> (linkView.get()));
}

TEST_F (ConsoleStartUp, MainWindowIsBuiltAndPaintedAfterTheStartUp)
{
    KQoConsoleWindow window;
    auto* content = window.getContentComponent();
    ASSERT_NE (nullptr, content);

    const auto image = content->createComponentSnapshot (content->getLocalBounds());
    ASSERT_TRUE (image.isValid());
    EXPECT_GT (KTest::KcountPixelsUnlikeTheBackground (image), 20);
}

TEST_F (ConsoleStartUp, StopRemovesTheUserInterfaceSeams)
{
    KConsoleStartUp::KstopCore();
    KConsoleStartUp::KstopUserInterface();

    EXPECT_EQ (nullptr, KUtility::KgetDialogHandler());
    EXPECT_FALSE (KUtility::KhasLookAndFeelFactory());
    EXPECT_EQ (nullptr, settings().lookAndFeel);
}

// Named pipes among the user's fonts, one under a collection's name and one under a font's
// name, in ~/.fonts: the console starts and draws its window, and neither pipe is ever opened.
// Before, the scan of font collections opened the pipe plainly during the start-up and the
// message thread waited in the open for good, leaving the window black; the framework's own
// font scan would have waited on the other. In a process of its own: the framework lists its
// fonts once per process, at the first use of a font.
TEST (ConsoleStartUpFonts, PipesAmongTheUsersFontsAreNeverOpened)
{
    KTest::KexpectTrueInOwnProcess ([] {
        KTest::KTemporaryAppData appData;
        const auto fonts = appData.KgetHome().getChildFile (".fonts");
        if (! fonts.createDirectory().wasOk())
            return false;
        KTest::KFifoOpenProbe collection (fonts.getChildFile ("x.ttc"));
        KTest::KFifoOpenProbe font (fonts.getChildFile ("x.ttf"));
        if (! collection.KisReady() || ! font.KisReady())
            return false;

        KTest::KServiceTestNetwork network;
        KConsoleStartUp::KstartUserInterface();
        KConsoleStartUp::KCoreStartUpOptions options;
        options.listLocalIPAddresses = [] { return juce::StringArray ("127.0.0.1"); };
        options.networkContext = network.KgetContext();
        KConsoleStartUp::KstartCore (options);

        int drawn = 0;
        {
            KQoConsoleWindow window;
            auto* content = window.getContentComponent();
            if (content != nullptr)
                drawn = KTest::KcountPixelsUnlikeTheBackground (content->createComponentSnapshot (content->getLocalBounds()));
        }
        KConsoleStartUp::KstopCore();
        KConsoleStartUp::KstopUserInterface();

        if (collection.KwasOpened() || font.KwasOpened() || drawn <= 20)
            std::fprintf (stderr, "collection opened %d, font opened %d, pixels drawn %d\n", (int) collection.KwasOpened(),
                          (int) font.KwasOpened(), drawn);
        return ! collection.KwasOpened() && ! font.KwasOpened() && drawn > 20;
    });
}
