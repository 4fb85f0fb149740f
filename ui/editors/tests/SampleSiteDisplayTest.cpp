/*
 * Builds a KBaseEditor on the sample site's schematic, puts it on the desktop and checks what its
 * child views show and what a mouse-drawn band selects. The fixture opens the site and registers
 * the view constructors before any editor exists, because the editor makes its views from the
 * schematic's modules when KinstantiateContainerGUIComponent runs. The test then goes from model
 * to views, from views to links, and from mouse events to the selection. Errors logged on the way
 * are captured, and any that remain at the end fail the test.
 */
#include "foundation/KLogger.h"
#include "model/KNamedComponent.h"
#include "project/KSchematicContainer.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KSampleSite.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KUserInput.h"
#include "ui/canvas/KCanvasResources.h"
#include "ui/canvas/KCanvasViewRegistration.h"
#include "ui/canvas/KGUIConnectivityComponent.h"
#include "ui/canvas/KGUIIO.h"
#include "ui/canvas/KGUILink.h"
#include "ui/editors/KBaseEditor.h"
#include "ui/widgets/KMouseMoveEventFilter.h"

#include <gtest/gtest.h>

#include <memory>

// The sample site's processor schematic as an engineer opens it: every module and link on
// screen, and a rubber band drawn over part of it.
namespace
{
    class SampleSiteDisplay : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_NE (nullptr, site.KgetSchematic()) << site.KgetFailure();
            KcreateCanvasResources();
            KCanvasViews::KregisterConstructors();
        }

        // The desktop holder was made from a reference to the editor, so it has to go before the
        // editor does.
        void TearDown() override
        {
            shown.reset();
            editor.reset();
        }

        /** The editor's view of the module of that name, or null. */
        KGUIConnectivityComponent* viewNamed (const juce::String& name) const
        {
            // Children that are not connectivity views, or whose model has no name, are passed
            // over. The first match in child order wins.
            for (int i = 0; i < editor->KgetNumChildren(); ++i)
                if (auto* view = dynamic_cast<KGUIConnectivityComponent*> (editor->KgetChild (i)))
                    if (auto* model = dynamic_cast<KNamedComponent*> (view->KgetDataModel()); model != nullptr && model->KgetName() == name)
                        return view;
            return nullptr;
        }

        KTest::KScopedProcessStateReset stateReset;
        // Captures from error level up; the test's last check expects nothing to have been caught.
        KTest::KLogCapture log { K_LOG_ERROR };
        KTest::KSampleSite site;
        // The module view kinds are not built yet: their connectivity base stands in.
        static std::unique_ptr<KBaseObject> makeModuleView (void* extra)
        {
            // The factory hands the model over as an untyped pointer to KBaseObject, so it is cast
            // back to that type first and only then down to KComponent.
            auto* model = dynamic_cast<KComponent*> (static_cast<KBaseObject*> (extra));
            return std::make_unique<KGUIModuleConnectivityComponent> (model);
        }
        KTest::KScopedConstructor moduleViews { "KGUIDSPModuleComponent", makeModuleView };
        KTest::KScopedConstructor ioModuleViews { "KGUIDSPIOModuleComponent", makeModuleView };
        std::unique_ptr<KBaseEditor> editor;
        std::unique_ptr<KTest::KOnDesktop> shown;
    };
}

TEST_F (SampleSiteDisplay, SchematicShowsEveryModuleAndLinkAndSelectsByRubberBand)
{
    using Figures = KTest::KSampleSiteFigures;
    auto& schematic = *site.KgetSchematic();
    editor = std::make_unique<KBaseEditor> (&schematic);
    editor->setSize (schematic.KgetContainerWidth(), schematic.KgetContainerHeight());
    editor->KsetTiledBackground (true, true);
    editor->KinstantiateContainerGUIComponent();
    editor->KsetDisplayMode (0);
    shown = std::make_unique<KTest::KOnDesktop> (*editor);

    // One view per shown module, each at its model's place, and every link attached.
    ASSERT_EQ (Figures::schematicModules, editor->KgetNumChildren());
    // Links are counted from the output points alone. Counting them at the input points as well
    // would take the same link twice.
    int links = 0;
    for (int i = 0; i < editor->KgetNumChildren(); ++i)
    {
        auto* view = dynamic_cast<KGUIConnectivityComponent*> (editor->KgetChild (i));
        ASSERT_NE (nullptr, view);
        EXPECT_EQ (editor.get(), view->getParentComponent());
        EXPECT_EQ (0, view->KgetDisplayMode());
        for (int p = 0; p < view->KgetNumOutputPointViews(); ++p)
            if (auto* point = view->KgetOutputPointView (p))
                for (auto* link : point->KgetOutputLinks())
                {
                    EXPECT_EQ (editor.get(), link->getParentComponent());
                    ++links;
                }
    }
    // The editor draws audio, logic and control links alike, so the count is compared with the sum
    // of the three figures.
    EXPECT_EQ (Figures::audioLinks + Figures::logicLinks + Figures::controlLinks, links);

    // A band drawn downwards from the background takes in the three modules wholly inside it.
    KTest::KmouseDown (*editor, { 210, 365 });
    ASSERT_EQ (editor.get(), editor->KgetRubberBand().getParentComponent()) << "the press did not land on the background";
    KTest::KmouseDrag (*editor, { 870, 470 });
    // The drag passes through the mouse move filter, so messages are pumped until it waits no
    // longer. Without this the snapshot and the release could come before the band has reached its
    // far corner.
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([] { return ! KMouseMoveEventFilter::KgetInstance()->KisWaiting(); }));
    EXPECT_TRUE (KTest::KwriteSnapshot (*editor, "sample-site-schematic-band").existsAsFile());
    KTest::KmouseUp (*editor, { 870, 470 });
    EXPECT_TRUE (KTest::KwriteSnapshot (*editor, "sample-site-schematic-selected").existsAsFile());

    juce::StringArray selected;
    for (auto* view : editor->KgetSelectedComponents())
        if (auto* model = dynamic_cast<KNamedComponent*> (view->KgetDataModel()))
            selected.add (model->KgetName());
    // The selection's own order does not matter here: both lists are compared in case-sensitive
    // alphabetical order.
    selected.sort (false);
    EXPECT_EQ (juce::StringArray ({ "Low Cut", "Tone Level", "Two-Way Split" }), selected);
    EXPECT_TRUE (viewNamed ("Low Cut")->KisSelected());
    // The counterpart to the check above: a module the band does not wholly enclose must stay
    // unselected.
    EXPECT_FALSE (viewNamed ("Low Band Compressor")->KisSelected());
    EXPECT_TRUE (log.KgetMessages().isEmpty()) << log.KgetMessages().joinIntoString ("\n");
}
