#include "foundation/KLocalizedText.h"
#include "foundation/KSystemSettings.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KInterfaceLanguage.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KRepaintProbe.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KUserInput.h"
#include "ui/widgets/KLookAndFeel.h"
#include "ui/widgets/KLuaEditorTitleBar.h"
#include "ui/widgets/KProjectTitleBar.h"
#include "ui/widgets/tests/TitleBarOverlaps.h"
#include "ui/widgets/tests/TitleBarRecorder.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
    /** The child with the component ID; a hidden button is no child of the derived bars. */
    juce::Component& projectBarChild (juce::Component& bar, const juce::String& id)
    {
        for (auto* child : bar.getChildren())
            if (child->getComponentID() == id)
                return *child;
        ADD_FAILURE() << "no child " << id;
        return bar;
    }

    bool projectBarHasChild (juce::Component& bar, const juce::String& id)
    {
        for (auto* child : bar.getChildren())
            if (child->getComponentID() == id)
                return child->isVisible();
        return false;
    }

    juce::ComboBox& presetSelectorOf (KProjectTitleBar& bar)
    {
        return dynamic_cast<juce::ComboBox&> (projectBarChild (bar, "presetSelector"));
    }

    juce::StringArray presetItemsOf (KProjectTitleBar& bar)
    {
        auto& selector = presetSelectorOf (bar);
        juce::StringArray items;
        for (int i = 0; i < selector.getNumItems(); ++i)
            items.add (juce::String (selector.getItemId (i)) + " " + selector.getItemText (i));
        return items;
    }

    /** The 200 preset names with the given ones set and the rest empty. */
    juce::StringArray projectPresetNames (std::initializer_list<std::pair<int, const char*>> set)
    {
        juce::StringArray names;
        for (int i = 0; i < KProjectTitleBar::kNumPresets; ++i)
            names.add ({});
        for (const auto& [index, name] : set)
            names.set (index, name);
        return names;
    }

    /** The colour painted at a point of the bar. */
    juce::Colour projectBarPixel (juce::Component& bar, juce::Point<int> at)
    {
        return bar.createComponentSnapshot (bar.getLocalBounds()).getPixelAt (at.x, at.y);
    }

    /** What a derived bar shows for one mode: its label, its mode button and the rounded
        panel behind the title. */
    struct ModeBarLook
    {
        const char* label;
        juce::uint32 labelBackground;
        const char* button;
        juce::uint32 buttonColour;
        int tooltipRow;
        juce::uint32 panelColour;
    };

    void expectModeBarLook (KTitleBar& bar, const ModeBarLook& look, juce::Point<int> panelPoint)
    {
        auto& label = dynamic_cast<juce::Label&> (projectBarChild (bar, "modeLabel"));
        auto& mode = dynamic_cast<juce::TextButton&> (projectBarChild (bar, "mode"));
        EXPECT_EQ (juce::String (look.label), label.getText());
        EXPECT_EQ (juce::Colour (look.labelBackground), label.findColour (juce::Label::backgroundColourId));
        EXPECT_EQ (juce::Colours::white, label.findColour (juce::Label::textColourId));
        EXPECT_EQ (juce::String (look.button), mode.getButtonText());
        EXPECT_EQ (juce::Colour (look.buttonColour), mode.findColour (juce::TextButton::buttonColourId));
        EXPECT_EQ (KUtility::KgetLocalizedShortText (look.tooltipRow), mode.getTooltip());
        EXPECT_EQ (juce::Colour (look.panelColour), projectBarPixel (bar, panelPoint));
    }

    class ProjectTitleBar : public ::testing::Test
    {
    protected:
        ProjectTitleBar()
        {
            KUtility::KgetSystemSettings().noNetworkInterface = false;
            bar = std::make_unique<KProjectTitleBar>();
            bar->setSize (1000, 30);
            bar->KaddListener (&panel);
        }

        KTest::KScopedProcessStateReset stateReset;
        juce::StringArray log;
        TitleBarRecorder panel { "panel", log };
        std::unique_ptr<KProjectTitleBar> bar;
    };
}

TEST_F (ProjectTitleBar, PairedButtonsShareTheirPlaceAndHiddenSaveLetsTileMoveRight)
{
    struct Step
    {
        bool show;
        int id;
        const char* shownAfter;     // of save, mute, unmute, tile, tileResume
    };
    const Step steps[] = {
        { true, 6, "mute" },
        { true, 7, "unmute" },
        { true, 6, "mute" },
        { true, 1, "save mute" },
        { true, 4, "save mute tile" },
        { true, 5, "save mute tileResume" },
        { true, 4, "save mute tile" },
        { false, 6, "save tile" },
        { true, 9, "save tile" },       // not one of this bar's buttons: only laid out again
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE (juce::String (s.show ? "show " : "hide ") + juce::String (s.id));
        if (s.show)
            bar->KshowButton (s.id);
        else
            bar->KhideButton (s.id);
        juce::StringArray shown;
        for (const char* id : { "save", "mute", "unmute", "tile", "tileResume" })
            if (projectBarHasChild (*bar, id))
                shown.add (id);
        EXPECT_EQ (juce::String (s.shownAfter), shown.joinIntoString (" "));
    }

    // p starts at 1000 - 19; save and tile each take 25 from it.
    EXPECT_EQ (juce::Rectangle<int> (956, 2, 25, 25), projectBarChild (*bar, "save").getBounds());
    EXPECT_EQ (juce::Rectangle<int> (931, 2, 25, 25), projectBarChild (*bar, "tile").getBounds());
    bar->KhideButton (KTitleBar::kSaveButton);
    EXPECT_FALSE (projectBarHasChild (*bar, "save"));
    EXPECT_EQ (956, projectBarChild (*bar, "tile").getX()) << "the tile button moves right by 25";

    bar->KshowButton (KTitleBar::kTileResumeButton);
    EXPECT_EQ (juce::Rectangle<int> (956, 2, 25, 25), projectBarChild (*bar, "tileResume").getBounds());
    EXPECT_EQ (juce::Rectangle<int> (983, 2, 15, 15), projectBarChild (*bar, "close").getBounds());
    bar->KshowButton (KTitleBar::kUnmuteButton);
    EXPECT_EQ (juce::Rectangle<int> (565, 5, 20, 20), projectBarChild (*bar, "unmute").getBounds());
}

TEST_F (ProjectTitleBar, PresetListsFillTheSelectorWithoutReportingTheSelection)
{
    const auto named = projectPresetNames ({ { 0, "Morning" }, { 5, "Evening" } });

    struct Case
    {
        const char* name;
        juce::StringArray names;
        juce::uint16 current;
        juce::StringArray items;
        int selectedID;
        juce::uint16 storedCurrent;
        const char* caption;
    };
    const Case cases[] = {
        { "all empty", juce::StringArray(), 3, { "201 No Preset Defined" }, 201, 1000, "Active Preset :" },
        { "two named", named, 5, { "201 Select Preset", "1 (1) - Morning", "6 (6) - Evening" }, 6, 5, "Active Preset :" },
        { "none active", named, 200, { "201 Select Preset", "1 (1) - Morning", "6 (6) - Evening" }, 201, 200, "No Active Preset :" },
        { "none current", named, 1000, { "201 Select Preset", "1 (1) - Morning", "6 (6) - Evening" }, 0, 1000, "Active Preset :" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        bar->KsetPresetList (c.names, c.current);
        EXPECT_EQ (c.items, presetItemsOf (*bar));
        EXPECT_EQ (c.selectedID, presetSelectorOf (*bar).getSelectedId());
        ASSERT_TRUE (deliverPostedTitleBarMessages());
        EXPECT_EQ (c.storedCurrent, bar->KgetCurrentPreset()) << "the selection made by the list is not the user's choice";
        EXPECT_EQ (juce::String (c.caption), bar->KgetPresetCaption());
        EXPECT_EQ (juce::StringArray(), log);
    }
}

TEST_F (ProjectTitleBar, ChoosingAnotherPresetReportsItsItemOnce)
{
    const auto named = projectPresetNames ({ { 0, "Morning" }, { 5, "Evening" } });
    bar->KsetPresetList (named, 0);

    struct Case
    {
        int chosenID;
        const char* reported;   // null: nothing
        juce::uint16 current;
    };
    const Case cases[] = {
        { 1, nullptr, 0 },              // the current entry
        { 6, "panel: item 6", 5 },
        { 201, "panel: item 201", 200 },
        { 1, "panel: item 1", 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.chosenID);
        log.clear();
        // The selector tells its listeners later, as after a choice in its menu.
        presetSelectorOf (*bar).setSelectedId (c.chosenID, juce::sendNotificationAsync);
        ASSERT_TRUE (deliverPostedTitleBarMessages());
        EXPECT_EQ (c.reported == nullptr ? juce::StringArray() : juce::StringArray (c.reported), log);
        EXPECT_EQ (c.current, bar->KgetCurrentPreset());
    }
}

TEST_F (ProjectTitleBar, LayoutFollowsTheBarsWidth)
{
    struct Case
    {
        int width, rows;
        juce::Rectangle<int> slider, modeButton, label;
        int selectorRight, selectorTop;
    };
    // Wide, one row as always: the selector ends at w - v - 10 (v = 18 % of the width) and is
    // at least 150 wide. Narrower, the items stack: the name with the buttons, then the mode
    // label and button, with the selector beside them (500) or in a third row (300).
    const Case cases[] = {
        { 1000, 1, { 825, 5, 100, 10 }, { 440, 5, 120, 20 }, { 10, 5, 160, 20 }, 810, 5 },
        { 500, 2, {}, {}, {}, 490, 35 },
        { 300, 3, {}, {}, {}, 290, 65 },
    };
    bar->KshowZoomSlider();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        EXPECT_EQ (c.rows, bar->KgetRowsForWidth (c.width));
        EXPECT_EQ (30 * c.rows, bar->KgetHeightForWidth (c.width, 30));
        bar->setSize (c.width, bar->KgetHeightForWidth (c.width, 30));
        bar->KlayoutTitleBar();
        const auto selector = projectBarChild (*bar, "presetSelector").getBounds();
        EXPECT_EQ (c.selectorRight, selector.getRight());
        EXPECT_EQ (c.selectorTop, selector.getY());
        EXPECT_LE (150, selector.getWidth());
        const auto mode = projectBarChild (*bar, "mode").getBounds();
        const auto label = projectBarChild (*bar, "modeLabel").getBounds();
        if (c.rows == 1)
        {
            EXPECT_EQ (c.slider, bar->KgetZoomSlider()->getBounds());
            EXPECT_EQ (c.modeButton, mode);
            EXPECT_EQ (c.label, label);
        }
        else
        {
            // The mode's label, then its button, in the second row.
            EXPECT_EQ (juce::Point<int> (10, 35), label.getPosition());
            EXPECT_EQ (juce::Rectangle<int> (label.getRight() + 4, 35, 120, 20), mode);
            EXPECT_EQ (juce::Point<int> (60, 2), bar->KgetProjectNameArea().getPosition()) << "the name in the first row";
        }
    }
}

TEST_F (ProjectTitleBar, NoItemCoversAnotherAndTheProjectFieldGivesWayFirst)
{
    struct State
    {
        const char* what;
        std::function<void (KProjectTitleBar&)> set;
    };
    const State states[] = {
        { "design, saved", [] (KProjectTitleBar& b) { b.KsetOnlineMode (false); } },
        { "design, unsaved", [] (KProjectTitleBar& b) { b.KsetOnlineMode (false); b.KshowButton (KTitleBar::kSaveButton); } },
        { "online, muted, tiled", [] (KProjectTitleBar& b) {
              b.KsetOnlineMode (true);
              b.KshowButton (KTitleBar::kSaveButton);
              b.KshowButton (KTitleBar::kMuteButton);
              b.KshowButton (KTitleBar::kTileButton);
          } },
        { "zoomed", [] (KProjectTitleBar& b) { b.KshowButton (KTitleBar::kUnmuteButton); b.KshowZoomSlider(); } },
    };
    // 300 is the project panel of the console's start size; 1100 that of a 1600-pixel window.
    const int widths[] = { 300, 360, 500, 700, 1000, 1100 };

    for (const auto& state : states)
    {
        for (int width : widths)
        {
            SCOPED_TRACE (juce::String (state.what) + ", " + juce::String (width));
            KProjectTitleBar bar;
            bar.KsetTitle ("Conference Centre Main Hall");
            bar.KsetPresetList (projectPresetNames ({ { 0, "Morning" }, { 1, "Evening Concert" } }), 1);
            state.set (bar);
            bar.setSize (width, bar.KgetHeightForWidth (width, 30));
            bar.KlayoutTitleBar();

            EXPECT_EQ (juce::StringArray(), projectBarOverlaps (bar));
            // The mode button keeps its size, and the selector at least a readable part.
            EXPECT_EQ (120, projectBarChild (bar, "mode").getWidth());
            EXPECT_LE (60, projectBarChild (bar, "presetSelector").getWidth());
        }
    }

    // Wide, everything is where it always was; the name only stops short of the mode button.
    bar->KshowButton (KTitleBar::kSaveButton);
    bar->setSize (1100, 30);
    bar->KlayoutTitleBar();
    EXPECT_EQ (juce::Rectangle<int> (490, 5, 120, 20), projectBarChild (*bar, "mode").getBounds());
    EXPECT_EQ (892, projectBarChild (*bar, "presetSelector").getRight());
    EXPECT_EQ (juce::Rectangle<int> (208, 2, 50, 25), bar->KgetProjectCaptionArea());
    EXPECT_EQ (juce::Rectangle<int> (258, 2, 228, 25), bar->KgetProjectNameArea());
    EXPECT_EQ (juce::Rectangle<int> (610, 5, projectBarChild (*bar, "presetSelector").getX() - 10 - 610, 20),
               bar->KgetPresetCaptionArea());
    // A caption wider than its place in some language still keeps its place there.
    KUtility::KsetTextLanguage (6);
    ASSERT_GT (juce::Font (gFontHeight15).getStringWidthFloat (KUtility::KgetLocalizedText (298).trimEnd()), 50.0f);
    bar->KlayoutTitleBar();
    EXPECT_EQ (juce::Rectangle<int> (208, 2, 50, 25), bar->KgetProjectCaptionArea());
    KUtility::KsetTextLanguage (0);

    // At the start size the bar stacks its items: the project's name keeps a row with the
    // buttons, and the mode's label its whole width.
    bar->setSize (300, bar->KgetHeightForWidth (300, 30));
    bar->KlayoutTitleBar();
    EXPECT_LE (100, bar->KgetProjectNameArea().getWidth());
    EXPECT_EQ (50, bar->KgetProjectCaptionArea().getWidth());
}

// Every text of the bar reads whole at every width from the console's start size up, in
// English and in German (its longest texts), in design mode and online, with and without
// presets: the mode's label, the preset selector, the "Project: " caption and a short project
// name, and the preset caption wherever it is shown (it gives way whole where it has no room);
// the mode button as it draws its text. At the start size the bar showed "D..." and "No Pr..."
// and hid the name. Each language is photographed at the start size.
TEST_F (ProjectTitleBar, EveryTextReadsWholeAtEveryWidthInEnglishAndGerman)
{
    struct Language
    {
        int column;
        const char* name;
    };
    struct State
    {
        const char* what;
        bool online;
        bool presets;
    };
    const State states[] = { { "design", false, false }, { "design with presets", false, true }, { "online", true, false } };
    const int widths[] = { 296, 360, 500, 700, 800, 1000, 1100 };

    for (const auto& language : { Language { 0, "english" }, Language { 3, "german" } })
    {
        const KTest::KScopedInterfaceLanguage shown (language.column);
        for (const auto& state : states)
        {
            for (int width : widths)
            {
                SCOPED_TRACE (juce::String (language.name) + ", " + state.what + ", " + juce::String (width));
                KProjectTitleBar bar;
                bar.KsetTitle ("New Project");
                bar.KsetOnlineMode (state.online);
                bar.KshowButton (KTitleBar::kSaveButton);
                bar.KshowButton (KTitleBar::kMuteButton);
                bar.KshowZoomSlider();
                bar.KsetPresetList (state.presets ? projectPresetNames ({ { 0, "Morning" }, { 1, "Evening" } })
                                                  : projectPresetNames ({}),
                                    state.presets ? 1 : 200);
                bar.setSize (width, bar.KgetHeightForWidth (width, 30));
                bar.KlayoutTitleBar();

                EXPECT_EQ (juce::StringArray(), projectBarOverlaps (bar));
                // The mode button squeezes its text as it always did; the mode and the preset
                // have the room for theirs.
                EXPECT_EQ (juce::StringArray(), KTest::KfindClippedTexts (bar));
                EXPECT_EQ (juce::StringArray(), KTest::KfindClippedTexts (projectBarChild (bar, "modeLabel"), KTest::KTextFit::unsqueezed));
                EXPECT_EQ (juce::StringArray(), KTest::KfindClippedTexts (projectBarChild (bar, "presetSelector"), KTest::KTextFit::unsqueezed));
                EXPECT_EQ (juce::StringArray(), projectBarCutPaintedTexts (bar));
                if (width == 296 && ! state.presets)
                    KTest::KwriteSnapshot (bar, juce::String ("project-title-bar-start-size-") + language.name + (state.online ? "-online" : ""));
            }
        }
    }
}

TEST_F (ProjectTitleBar, OnlineAndDesignModesChangeButtonLabelAndPanel)
{
    auto& label = dynamic_cast<juce::Label&> (projectBarChild (*bar, "modeLabel"));
    auto& mode = dynamic_cast<juce::TextButton&> (projectBarChild (*bar, "mode"));
    const auto panelPoint = juce::Point<int> (180 + 4, 15);
    EXPECT_EQ ("Design Mode", label.getText());
    EXPECT_EQ (label.findColour (juce::Label::backgroundColourId), label.findColour (juce::Label::textColourId))
        << "a fresh bar's label text does not show";
    EXPECT_EQ (juce::String(), mode.getButtonText());

    struct Case
    {
        bool online;
        ModeBarLook look;
    };
    const Case cases[] = {
        { true, { "Online Control", 0xffff0000, "Go Back to Design Mode", 0xffadd8e6, 12, 0xffffc0cb } },
        { false, { "Design Mode", 0xff555555, "Load Design to Device(s)", 0xffff0000, 11, 0xffffffff } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.look.label);
        bar->KsetOnlineMode (c.online);
        EXPECT_EQ (c.online, bar->KisOnline());
        expectModeBarLook (*bar, c.look, panelPoint);
    }
}

// The area under the slider, where the legend "-   Zoom   +" stands online, is painted again
// whenever the slider comes or goes, in design mode as online. The bar painted it only at its
// next whole repaint: online the slider showed without its legend, or a legend stayed behind
// after its slider had gone.
TEST_F (ProjectTitleBar, TheZoomLegendComesAndGoesWithTheSliderInEitherMode)
{
    const KTest::KOnDesktop shown (*bar);
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([this] { return bar->isShowing(); }));
    KTest::KRepaintProbe probe (*bar);
    // The window's first picture, which the display asks for once it shows the window.
    ASSERT_TRUE (probe.KwaitUntilRepainted (bar->getScreenBounds()));
    // Under the slider at the right end: 175 from the right edge, 100 wide, below the slider's
    // upper part.
    const auto legend = bar->localAreaToGlobal (juce::Rectangle<int> (1000 - 175, 13, 100, 15));
    // The display paints every area asked for so far in one go: once a last small area was
    // painted, nothing asked for before it is still waiting.
    const auto paintEverythingAskedFor = [this, &probe] {
        const juce::Rectangle<int> marker (0, 0, 1, 1);
        probe.Kforget();
        bar->repaint (marker);
        const bool painted = probe.KwaitUntilRepainted (bar->localAreaToGlobal (marker));
        probe.Kforget();
        return painted;
    };

    struct Case
    {
        const char* what;
        bool online;
        bool show;
    };
    const Case cases[] = {
        { "shown in design mode", false, true },
        { "hidden in design mode", false, false },
        { "shown online", true, true },
        { "hidden online", true, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        bar->KsetOnlineMode (c.online);
        ASSERT_TRUE (paintEverythingAskedFor());

        if (c.show)
            bar->KshowZoomSlider();
        else
            bar->KhideZoomSlider();
        EXPECT_TRUE (probe.KwaitUntilRepainted (legend)) << "painted: " << probe.KgetPainted().toString();
        EXPECT_EQ (c.show, bar->KisZoomSliderShown());
    }
}

TEST_F (ProjectTitleBar, ButtonsReportTheirIDsAndTheBackgroundIgnoresPresses)
{
    bar->KshowButton (KTitleBar::kSaveButton);
    bar->KshowButton (KTitleBar::kUnmuteButton);
    bar->KshowButton (KTitleBar::kTileResumeButton);
    KTest::KOnDesktop shown (*bar);

    struct Case
    {
        const char* child;
        int id;
    };
    const Case cases[] = { { "close", 0 }, { "save", 1 }, { "unmute", 7 }, { "tileResume", 5 }, { "mode", 12 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.child);
        log.clear();
        auto& child = projectBarChild (*bar, c.child);
        KTest::Kclick (*bar, child.getBounds().getCentre());
        EXPECT_EQ (juce::StringArray ("panel: button " + juce::String (c.id)), log);
    }

    log.clear();
    KTest::Kdrag (*bar, { 300, 15 }, { 340, 20 });
    EXPECT_EQ (juce::StringArray(), log) << "the project panel is neither activated nor moved by its bar";
    EXPECT_FALSE (bar->KisActive());
}

TEST_F (ProjectTitleBar, TheModeButtonNeedsANetworkInterface)
{
    struct Case
    {
        bool noInterface;
        bool projectButton;
        bool luaButton;
    };
    for (const auto c : { Case { false, true, true }, Case { true, false, false } })
    {
        SCOPED_TRACE (c.noInterface);
        KUtility::KgetSystemSettings().noNetworkInterface = c.noInterface;
        KProjectTitleBar project;
        KLuaEditorTitleBar lua;
        EXPECT_EQ (c.projectButton, projectBarHasChild (project, "mode"));
        EXPECT_EQ (c.luaButton, projectBarHasChild (lua, "mode"));
        EXPECT_TRUE (projectBarHasChild (project, "close"));
        EXPECT_TRUE (projectBarHasChild (project, "modeLabel"));
        EXPECT_TRUE (projectBarHasChild (project, "presetSelector"));
        EXPECT_FALSE (projectBarHasChild (project, "save")) << "the other buttons wait to be shown";
    }
}

TEST_F (ProjectTitleBar, TheLuaBarSwitchesBetweenTestingAndDesignLook)
{
    KLuaEditorTitleBar lua;
    lua.setSize (500, 30);
    lua.KaddListener (&panel);
    auto& mode = projectBarChild (lua, "mode");
    const auto panelPoint = juce::Point<int> (90 + 4, 15);
    const ModeBarLook design { "Driver Design Mode", 0xff555555, "Start Testing Mode", 0xffff0000, 216, 0xffffffff };
    const ModeBarLook testing { "Driver Testing Mode", 0xffff0000, "Stop Testing Mode", 0xffadd8e6, 215, 0xffffc0cb };
    {
        SCOPED_TRACE ("made");
        EXPECT_FALSE (lua.KisTesting());
        expectModeBarLook (lua, design, panelPoint);
    }
    for (const auto* look : { &testing, &design })
    {
        SCOPED_TRACE (look->label);
        lua.KsetTestingMode (look == &testing);
        EXPECT_EQ (look == &testing, lua.KisTesting());
        expectModeBarLook (lua, *look, panelPoint);
    }

    // Layout: only save is shown and hidden here; the slider sits as on the project bar.
    lua.KshowButton (KTitleBar::kSaveButton);
    lua.KshowButton (KTitleBar::kMaximizeButton);
    lua.KshowZoomSlider();
    lua.KlayoutTitleBar();
    EXPECT_EQ (juce::Rectangle<int> (456, 2, 25, 25), projectBarChild (lua, "save").getBounds());
    EXPECT_EQ (juce::Rectangle<int> (483, 2, 15, 15), projectBarChild (lua, "close").getBounds());
    EXPECT_EQ (juce::Rectangle<int> (190, 5, 120, 20), mode.getBounds());
    EXPECT_EQ (juce::Rectangle<int> (410, 5, 15, 10), lua.KgetZoomSlider()->getBounds());
    EXPECT_EQ (nullptr, lua.KgetButton (KTitleBar::kMaximizeButton));

    KTest::KOnDesktop shown (lua);
    for (const auto& [child, id] : { std::pair<const char*, int> { "close", 0 }, { "save", 1 }, { "mode", 12 } })
    {
        SCOPED_TRACE (child);
        log.clear();
        KTest::Kclick (lua, projectBarChild (lua, child).getBounds().getCentre());
        EXPECT_EQ (juce::StringArray ("panel: button " + juce::String (id)), log);
    }

    lua.KhideButton (KTitleBar::kSaveButton);
    EXPECT_FALSE (projectBarHasChild (lua, "save"));
    log.clear();
    KTest::Kdrag (lua, { 250, 28 }, { 300, 28 });
    EXPECT_EQ (juce::StringArray(), log) << "the driver editor is neither activated nor moved by its bar";
}

TEST_F (ProjectTitleBar, SnapshotsOfThePlainAndProjectBars)
{
    struct Stack : public juce::Component
    {
        Stack()
        {
            plain.KsetTitle ("Network View");
            plain.KsetActive (true);
            for (int id = 0; id < KTitleBar::kNumButtons; ++id)
                plain.KshowButton (id);
            plain.KshowZoomSlider();
            plain.KsetZoomValue (0.6);
            offline.KsetTitle ("Conference Centre");
            online.KsetTitle ("Conference Centre");
            for (auto* b : { &offline, &online })
            {
                b->KshowButton (KTitleBar::kSaveButton);
                b->KshowButton (KTitleBar::kTileButton);
                b->KshowButton (KTitleBar::kMuteButton);
                b->KshowZoomSlider();
            }
            const auto names = projectPresetNames ({ { 0, "Morning" }, { 1, "Evening" } });
            offline.KsetPresetList (names, 1);
            online.KsetPresetList (names, 1);
            offline.KsetOnlineMode (false);
            online.KsetOnlineMode (true);
            lua.KsetTitle ("Driver");
            lua.KsetTestingMode (true);
            lua.KshowButton (KTitleBar::kSaveButton);
            for (auto* c : std::initializer_list<juce::Component*> { &plain, &offline, &online, &lua })
                addAndMakeVisible (c);
            setSize (1000, 20 + 3 * 30);
        }

        void resized() override
        {
            auto area = getLocalBounds();
            plain.setBounds (area.removeFromTop (20));
            offline.setBounds (area.removeFromTop (30));
            online.setBounds (area.removeFromTop (30));
            lua.setBounds (area);
        }

        KTitleBar plain;
        KProjectTitleBar offline, online;
        KLuaEditorTitleBar lua;
    } stack;

    EXPECT_TRUE (KTest::KwriteSnapshot (stack, "title-bars").existsAsFile());
}
