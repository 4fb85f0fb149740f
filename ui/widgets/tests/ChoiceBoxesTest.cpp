/*
 * Tests the property boxes that offer a choice, a click, a file or a level: what they show, what
 * they report to a listener and how they behave in the mixed state, where the selected objects
 * disagree. A test sets a value as the owner would, which is silent, or acts as the user would,
 * which writes an entry to the shared log through the recorder. Combo boxes pass changes on
 * through posted messages, so these have to be handled before the shown text or the log is read.
 * The last test paints the boxes together on one panel.
 */
#include "foundation/KLocalizedText.h"
#include "foundation/KSystemSettings.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KScriptedDialogAnswerer.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KTestEnvironment.h"
#include "tests/support/KUserInput.h"
#include "ui/widgets/KBaseActionButton.h"
#include "ui/widgets/KBaseActionList.h"
#include "ui/widgets/KBaseComboBox.h"
#include "ui/widgets/KBaseInputTextBox.h"
#include "ui/widgets/KBasePercentageBar.h"
#include "ui/widgets/KBooleanCheckBox.h"
#include "ui/widgets/KFileSelectionBox.h"
#include "ui/widgets/KLookAndFeel.h"
#include "ui/widgets/tests/PropertyBoxRecorder.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    /** The user picks the item at the position from the open list: the framework then
        changes the selection with an asynchronous change message. */
    void pickComboItem (KBaseComboBox& box, int position)
    {
        // Positions count from 0 and the marker item has position 0, so the first real entry of a
        // list is at position 1.
        box.KgetComboBox().setSelectedItemIndex (position, juce::sendNotificationAsync);
        // Delivers the change message now, so the box has reacted and reported by the time the
        // helper returns.
        KTest::KhandlePostedMessages();
    }

    // The text on the screen can differ from the value of the box: after an unknown colour name
    // the old name is still shown while KgetValue already gives the new one.
    juce::String shownComboText (KBaseComboBox& box)
    {
        return box.KgetComboBox().getText();
    }

    // One recorder serves the boxes of a test. The boxes are locals of the test bodies, so they
    // are destroyed before the recorder they report to.
    class ChoiceBoxes : public ::testing::Test
    {
    protected:
        KTest::KScopedProcessStateReset stateReset;
        juce::StringArray log;
        // An entry reads recorder name, property ID, value and type, as in "r 3=High:string".
        // Booleans are written as 1 and 0.
        KTest::KPropertyValueRecorder recorder { "r", log };

        // Gives the box its property ID and connects the recorder. Tests with several boxes pass
        // different IDs, so the log tells which box has reported.
        template <typename Box>
        Box& listened (Box& box, int propertyID = 3)
        {
            box.KsetPropertyID (propertyID);
            box.KaddListener (&recorder);
            return box;
        }
    };
}

TEST_F (ChoiceBoxes, AColourBoxOffersTheNamedColoursInTableOrderWithSwatches)
{
    KColorComboBox box;
    listened (box);
    auto& combo = box.KgetComboBox();
    // The marker at position 0 and 140 colours at positions 1 to 140.
    ASSERT_EQ (141, combo.getNumItems());
    EXPECT_EQ ("<-->", combo.getItemText (0));
    EXPECT_EQ (KPropertyInputBox::kMixedValueID, combo.getItemId (0));
    // Asked by item ID, not by position. The marker is disabled so that a user cannot pick it from
    // the list.
    EXPECT_FALSE (combo.isItemEnabled (KPropertyInputBox::kMixedValueID));
    EXPECT_EQ (-1, combo.getSelectedItemIndex()) << "nothing selected at first";

    struct Case
    {
        int position;
        const char* name;
        juce::uint32 swatch;
    };
    // Samples from the start, the middle and the end of the table. Position 140 is the last item,
    // so a shifted or shortened table shows up there.
    const Case cases[] = {
        { 1, "DEFAULT", 0xff000000 },
        { 3, "AliceBlue", 0xfff0f8ff },
        { 12, "Blue", 0xff0000ff },
        { 140, "YellowGreen", 0xff9acd32 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (juce::String (c.name), combo.getItemText (c.position));
        EXPECT_EQ (c.position, combo.getItemId (c.position));
        log.clear();
        pickComboItem (box, c.position);
        EXPECT_EQ (juce::StringArray ({ "r 3=" + juce::String (c.name) + ":string" }), log);
        EXPECT_EQ (juce::String (c.name), box.KgetValue());

        const KColourThumb* thumb = nullptr;
        // The swatch is the picture of the menu item, so the item is searched by its ID in the
        // combo box's menu. The menu keeps the ownership; the pointer is good only while the items
        // are not rebuilt.
        for (juce::PopupMenu::MenuItemIterator items (*combo.getRootMenu()); items.next();)
            if (items.getItem().itemID == c.position)
                thumb = dynamic_cast<const KColourThumb*> (items.getItem().image.get());
        ASSERT_NE (nullptr, thumb);
        EXPECT_EQ (juce::Colour (c.swatch), thumb->getFill().colour);
        EXPECT_EQ (juce::Rectangle<float> (0.0f, 0.0f, 350.0f, 150.0f), thumb->getRectangle().getBoundingBox());
    }
}

TEST_F (ChoiceBoxes, AColourBoxMatchesNamesIgnoringCaseAndKeepsItsChoiceForUnknownOnes)
{
    KColorComboBox box;
    listened (box);
    box.KsetColourValue ("aliceblue");
    KTest::KhandlePostedMessages();
    EXPECT_EQ ("AliceBlue", shownComboText (box));
    // The remembered selection is the position of AliceBlue in the list.
    EXPECT_EQ (3, box.KgetRememberedSelection());

    box.KsetColourValue ("NoSuchColour");
    KTest::KhandlePostedMessages();
    EXPECT_EQ ("AliceBlue", shownComboText (box));
    // The box keeps the unknown name as its value although the list still shows the last colour
    // that it found.
    EXPECT_EQ ("NoSuchColour", box.KgetValue());

    box.KsetColourValue ("YELLOWGREEN");
    KTest::KhandlePostedMessages();
    EXPECT_EQ ("YellowGreen", shownComboText (box));
    EXPECT_TRUE (log.isEmpty()) << "values set by the owner are not reported";
}

TEST_F (ChoiceBoxes, StringAndNumberBoxesSelectAndReportByTheirLists)
{
    KStringComboBox strings;
    listened (strings);
    // The two lists are parallel: the text at an index belongs to the ID at the same index.
    strings.KsetItemList ({ "Low", "Mid", "High" }, { 1, 2, 3 });
    strings.KsetValue ("Mid");
    KTest::KhandlePostedMessages();
    EXPECT_EQ ("Mid", shownComboText (strings));
    // Unlike a colour box, a string box does not keep its old choice for an unknown value but goes
    // to the marker, at position 0.
    strings.KsetValue ("Ultra");
    KTest::KhandlePostedMessages();
    EXPECT_EQ ("<-->", shownComboText (strings)) << "an unknown text shows the marker item";
    EXPECT_EQ (0, strings.KgetRememberedSelection());
    strings.KsetValue ("mid");
    KTest::KhandlePostedMessages();
    EXPECT_EQ ("<-->", shownComboText (strings)) << "texts are matched with their case";
    // Position 3 is "High", the third entry after the marker.
    pickComboItem (strings, 3);
    EXPECT_EQ (juce::StringArray ({ "r 3=High:string" }), log);

    // Choosing the marker by program reports nothing.
    log.clear();
    pickComboItem (strings, 0);
    EXPECT_TRUE (log.isEmpty());

    KNumberComboBox numbers;
    listened (numbers, 4);
    // In a number box the ID is the value: position 5 holds the ID 12 and is reported as the
    // integer 12, not as its text or position.
    numbers.KsetItemList ({ "7", "8", "9", "10", "12" }, { 7, 8, 9, 10, 12 });
    log.clear();
    pickComboItem (numbers, 5);
    EXPECT_EQ (juce::StringArray ({ "r 4=12:int" }), log);
    numbers.KsetValue (9);
    KTest::KhandlePostedMessages();
    EXPECT_EQ ("9", shownComboText (numbers));
    // The position is remembered, not the ID: 9 is the third entry.
    EXPECT_EQ (3, numbers.KgetRememberedSelection());
    numbers.KsetValue (11);
    KTest::KhandlePostedMessages();
    EXPECT_EQ ("9", shownComboText (numbers)) << "a number no item has leaves the selection";
    // Setting 9 and 11 from the program has added nothing to the one report of the user's choice.
    EXPECT_EQ (juce::StringArray ({ "r 4=12:int" }), log);

    KBooleanComboBox flags;
    listened (flags, 5);
    KTest::KhandlePostedMessages();
    EXPECT_EQ ("False", shownComboText (flags)) << "starts on False";
    // Position 1 is True and position 2 is False. The second pick of False changes nothing and is
    // not reported, so three picks leave two entries behind the one of the number box.
    pickComboItem (flags, 1);
    pickComboItem (flags, 2);
    pickComboItem (flags, 2);
    EXPECT_EQ (juce::StringArray ({ "r 4=12:int", "r 5=1:bool", "r 5=0:bool" }), log);
    flags.KsetValue (true);
    KTest::KhandlePostedMessages();
    EXPECT_EQ ("True", shownComboText (flags));
}

TEST_F (ChoiceBoxes, TheSameListsKeepTheSelectionAndOtherListsClearIt)
{
    struct Case
    {
        const char* name;
        juce::StringArray texts;
        juce::Array<int> ids;
        const char* shown;
    };
    // The first row passes lists equal to the old ones; the others differ in one text, in one ID
    // or in a length.
    const Case cases[] = {
        { "the same lists", { "a", "b", "c" }, { 1, 2, 3 }, "b" },
        { "another text", { "a", "B", "c" }, { 1, 2, 3 }, "" },
        { "another ID", { "a", "b", "c" }, { 1, 2, 4 }, "" },
        { "a longer list", { "a", "b", "c", "d" }, { 1, 2, 3, 4 }, "" },
        { "a shorter ID list", { "a", "b", "c" }, { 1, 2 }, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KStringComboBox box;
        box.KsetItemList ({ "a", "b", "c" }, { 1, 2, 3 });
        box.KsetValue ("b");
        KTest::KhandlePostedMessages();
        ASSERT_EQ ("b", shownComboText (box));

        // An owner may pass its lists again at any refresh, so equal lists must not lose the
        // user's selection.
        box.KsetItemList (c.texts, c.ids);
        KTest::KhandlePostedMessages();
        EXPECT_EQ (juce::String (c.shown), shownComboText (box));
        // "b" is at position 2. A cleared box remembers 0 and shows an empty text, not the marker.
        EXPECT_EQ (juce::String (c.shown).isEmpty() ? 0 : 2, box.KgetRememberedSelection());
        EXPECT_EQ ("<-->", box.KgetComboBox().getItemText (0));
    }
}

TEST_F (ChoiceBoxes, EntriesWithoutTextOrIDAreLeftOutAndLaterChoicesStillReportTheirOwnValue)
{
    KStringComboBox strings;
    listened (strings);
    // The second entry has no text and the last one has the ID 0, so both are dropped. Three
    // entries and the marker make the four items checked below.
    strings.KsetItemList ({ "Left", "", "Right", "Both", "Zero" }, { 1, 2, 3, 4, 0 });
    auto& combo = strings.KgetComboBox();
    ASSERT_EQ (4, combo.getNumItems());
    EXPECT_EQ ("Right", combo.getItemText (2));
    // "Right" is third in the list given but at position 2 in the box. The report must follow the
    // item picked and not the index in the original list.
    pickComboItem (strings, 2);
    pickComboItem (strings, 3);
    EXPECT_EQ (juce::StringArray ({ "r 3=Right:string", "r 3=Both:string" }), log);

    strings.KsetValue ("Right");
    KTest::KhandlePostedMessages();
    EXPECT_EQ ("Right", shownComboText (strings));
    strings.KsetValue ("");
    KTest::KhandlePostedMessages();
    EXPECT_EQ ("<-->", shownComboText (strings)) << "the left-out entry is not chosen by its text";

    KNumberComboBox numbers;
    listened (numbers, 4);
    // "none" has the ID 0 and "eight" has no ID at all. Only "five" and "seven" remain beside the
    // marker.
    numbers.KsetItemList ({ "five", "none", "seven", "eight" }, { 5, 0, 7 });
    ASSERT_EQ (3, numbers.KgetComboBox().getNumItems()) << "the missing last ID counts as 0";
    log.clear();
    pickComboItem (numbers, 2);
    EXPECT_EQ (juce::StringArray ({ "r 4=7:int" }), log);
    numbers.KsetValue (5);
    KTest::KhandlePostedMessages();
    EXPECT_EQ ("five", shownComboText (numbers));
    // The dropped entry had the ID 0, so no item matches and the selection stays on "five".
    numbers.KsetValue (0);
    KTest::KhandlePostedMessages();
    EXPECT_EQ ("five", shownComboText (numbers));
}

TEST_F (ChoiceBoxes, InTheMixedStateEveryComboBoxShowsTheMarkerAndReportsAnyChoice)
{
    KStringComboBox strings;
    strings.KsetItemList ({ "a", "b" }, { 1, 2 });
    KNumberComboBox numbers;
    numbers.KsetItemList ({ "1", "2" }, { 1, 2 });
    KBooleanComboBox flags;
    KColorComboBox colours;

    struct Case
    {
        const char* name;
        KBaseComboBox& box;
        // A function per row, because the colour box takes its value through another setter than
        // the rest and the value types differ.
        std::function<void()> setValue;
        int position;
        const char* reported;
    };
    // Positions count the marker: "a" is 1, the number 2 is 2, False is 2 and Blue is 12. In all
    // rows the picked value equals the one set before.
    const Case cases[] = {
        { "string", strings, [&strings] { strings.KsetValue ("a"); }, 1, "r 3=a:string" },
        { "number", numbers, [&numbers] { numbers.KsetValue (2); }, 2, "r 3=2:int" },
        { "boolean", flags, [&flags] { flags.KsetValue (false); }, 2, "r 3=0:bool" },
        { "colour", colours, [&colours] { colours.KsetColourValue ("Blue"); }, 12, "r 3=Blue:string" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        listened (c.box);
        log.clear();

        // The objects agree first, then the owner shows a selection that disagrees.
        c.setValue();
        KTest::KhandlePostedMessages();
        // The arguments true, false put the box into the mixed state. It has to come before the
        // second setValue, which then shows the marker and not the value.
        c.box.KsetSelectionState (true, false);
        c.setValue();
        KTest::KhandlePostedMessages();
        EXPECT_EQ ("<-->", shownComboText (c.box));
        EXPECT_EQ (0, c.box.KgetRememberedSelection());

        // Outside the mixed state the repeated choice would be silent. Here it must be reported,
        // because the user is giving one value to objects that disagree.
        pickComboItem (c.box, c.position);
        EXPECT_EQ (juce::StringArray ({ juce::String (c.reported) }), log) << "reported though the value is the same";
        EXPECT_TRUE (log.size() == 1);
    }
}

TEST_F (ChoiceBoxes, ACheckBoxReportsOnlyClicksThatChangeItsValue)
{
    KBooleanCheckBox box;
    listened (box, 8);
    auto& button = box.KgetButton();
    EXPECT_TRUE (button.getButtonText().isEmpty()) << "no caption before a value";
    // The clicks need a component that is really on the screen, so the box goes onto a panel and
    // the panel onto the desktop.
    juce::Component panel;
    panel.setSize (100, 40);
    panel.addAndMakeVisible (box.KgetComponent());
    box.KsetBounds (0, 0, 100, 30);
    KTest::KOnDesktop shown (panel);

    // Changes caption and tick but stays silent, because the value comes from the owner.
    box.KsetValue (true);
    EXPECT_EQ ("ON", button.getButtonText());
    EXPECT_TRUE (button.getToggleState());
    EXPECT_TRUE (log.isEmpty());

    // The value was true, so the click turns it off and reports 0.
    KTest::Kclick (button, { 10, 15 });
    EXPECT_EQ (juce::StringArray ({ "r 8=0:bool" }), log);
    EXPECT_EQ ("OFF", button.getButtonText());

    // A tick out of step with the value: the click brings it back to the value, which is no change.
    button.setToggleState (true, juce::dontSendNotification);
    KTest::Kclick (button, { 10, 15 });
    EXPECT_EQ (1, log.size());

    // Mixed: the caption is the marker and the tick stays; a click that leaves the value as
    // it was still reports nothing.
    box.KsetSelectionState (true, false);
    box.KshowMixedValue();
    EXPECT_EQ ("<-->", button.getButtonText());
    EXPECT_FALSE (button.getToggleState());
    box.KsetValue (false);
    EXPECT_EQ ("OFF", button.getButtonText()) << "a value set while mixed is shown";
    // From OFF the click goes to ON, a real change, and adds the 1.
    KTest::Kclick (button, { 10, 15 });
    EXPECT_EQ (juce::StringArray ({ "r 8=0:bool", "r 8=1:bool" }), log);
}

TEST_F (ChoiceBoxes, AnActionButtonReportsItsCaptionOnEveryClick)
{
    KBaseActionButton box;
    listened (box, 9);
    // The value of an action button is its caption, and the same text is what a click reports.
    box.KsetValue ("Reset Meters");
    juce::Component panel;
    panel.setSize (120, 40);
    panel.addAndMakeVisible (box.KgetComponent());
    box.KsetBounds (0, 0, 120, 30);
    KTest::KOnDesktop shown (panel);

    EXPECT_EQ ("Reset Meters", box.KgetButton().getButtonText());
    // Two equal clicks give two equal entries: a button triggers an action, so there is no
    // comparison with an earlier value.
    KTest::Kclick (box.KgetButton(), { 20, 15 });
    KTest::Kclick (box.KgetButton(), { 20, 15 });
    EXPECT_EQ (juce::StringArray ({ "r 9=Reset Meters:string", "r 9=Reset Meters:string" }), log);

    box.KsetEnabled (false);
    EXPECT_EQ (juce::Colour (0xff9a9a9a), box.KgetButton().findColour (juce::TextButton::buttonColourId));
    box.KsetEnabled (true);
    EXPECT_EQ (juce::Colour (0xffededed), box.KgetButton().findColour (juce::TextButton::buttonColourId));
    // There is no single action to offer in the mixed state, so the button is disabled and the
    // click below has no effect.
    box.KshowMixedValue();
    EXPECT_FALSE (box.KgetButton().isEnabled());
    KTest::Kclick (box.KgetButton(), { 20, 15 });
    EXPECT_EQ (2, log.size()) << "a disabled button reports nothing";
}

TEST_F (ChoiceBoxes, AnActionListShowsAtMost32RowsAndProtectsItsLastEntry)
{
    juce::Array<juce::var> entries;
    for (int i = 0; i < 40; ++i)
        entries.add ("Control " + juce::String (i));

    struct Case
    {
        const char* name;
        int count;
        bool protectedList;
        int buttonsShown;
        bool firstEnabled;
    };
    // Protection counts only when a single entry is left: the first button is disabled for one
    // protected entry but not for two, nor for an empty list.
    const Case cases[] = {
        { "40 entries", 40, false, 32, true },
        { "32 entries", 32, true, 32, true },
        { "two protected entries", 2, true, 2, true },
        { "one protected entry", 1, true, 1, false },
        { "one entry", 1, false, 1, true },
        { "none", 0, true, 0, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KBaseActionList list;
        if (c.protectedList)
            list.KprotectLastEntry();
        // Copies the first count entries; a count of 0 gives an empty list.
        juce::Array<juce::var> shownEntries (entries.begin(), c.count);
        list.KsetValue (&shownEntries);
        list.KsetBounds (0, 0, 200, 18 + 35 * c.count);

        // A button counts only when it is both a child of the list and visible, whichever way the
        // list leaves out its unused rows.
        int shown = 0;
        for (int i = 0; i < KBaseActionList::kMaxRows; ++i)
            if (list.KgetDeleteButton (i).getParentComponent() == &list && list.KgetDeleteButton (i).isVisible())
                ++shown;
        EXPECT_EQ (c.buttonsShown, shown);
        // The list knows its full number of entries even when it shows fewer: 40 entries with 32
        // buttons.
        EXPECT_EQ (c.count, list.KgetEntryCount());
        EXPECT_EQ (c.firstEnabled, list.KgetDeleteButton (0).isEnabled());
        EXPECT_EQ (juce::Colour (c.firstEnabled ? 0xffffc0cb : 0xff9a9a9a),
                   list.KgetDeleteButton (0).findColour (juce::TextButton::buttonColourId));
        if (c.count > 1)
        {
            EXPECT_TRUE (list.KgetDeleteButton (1).isEnabled());
            // Rows are 35 pixels apart below the first 18, so the second button starts at 53. With
            // x at 168 and a width of 30 it ends 2 pixels before the right edge of 200.
            EXPECT_EQ (juce::Rectangle<int> (168, 18 + 35, 30, 18), list.KgetDeleteButton (1).getBounds());
        }

        list.KsetEnabled (true);
        EXPECT_EQ (c.firstEnabled, list.KgetDeleteButton (0).isEnabled()) << "enabling keeps the protection";
    }
}

TEST_F (ChoiceBoxes, AnActionListReportsTheRowOfTheClickedDeleteButton)
{
    juce::Array<juce::var> entries { "Fader 1", "Fader 2", "Mute 3" };
    KBaseActionList list;
    // The action list is itself a component, so it is added to the panel directly, without
    // KgetComponent.
    listened (list, 13);
    list.KsetValue (&entries);
    juce::Component panel;
    panel.setSize (220, 140);
    panel.addAndMakeVisible (list);
    list.KsetBounds (0, 0, 200, 18 + 35 * 3);
    EXPECT_EQ ("Delete", list.KgetDeleteButton (0).getButtonText());
    KTest::KOnDesktop shown (panel);

    // Rows are reported by index from 0, so the third button gives 2 and the first one 0.
    KTest::Kclick (list.KgetDeleteButton (2), { 5, 5 });
    KTest::Kclick (list.KgetDeleteButton (0), { 5, 5 });
    EXPECT_EQ (juce::StringArray ({ "r 13=2:int", "r 13=0:int" }), log);

    // Rows are grey bars with the entry's text; nothing is painted once the entries are gone.
    const auto image = panel.createComponentSnapshot (panel.getLocalBounds());
    // Pixel (150, 78) lies in the second row, which runs from 53 to 88, and to the left of its
    // delete button at 168.
    EXPECT_EQ (juce::Colour (0xff9a9a9a), image.getPixelAt (150, 18 + 35 + 25));
    list.KshowMixedValue();
    const auto forgotten = panel.createComponentSnapshot (panel.getLocalBounds());
    // The panel paints no background of its own, so a row that is no longer painted leaves the
    // pixel transparent.
    EXPECT_EQ (0, forgotten.getPixelAt (150, 18 + 35 + 25).getAlpha());

    KTest::Kclick (list.KgetDeleteButton (1), { 5, 5 });
    EXPECT_EQ (2, log.size()) << "the buttons still shown report nothing for forgotten entries";
}

TEST_F (ChoiceBoxes, AFileBoxWithoutItsOwnChooserAsksThroughTheDialogSeam)
{
    KTest::KTemporaryFolder folder;
    const auto logo = folder.KgetFolder().getChildFile ("pictures/logo.png");
    // Creates the missing "pictures" folder along with the file. The two folders differ, so the
    // change of the browse folder can be seen.
    ASSERT_TRUE (logo.create());
    auto& settings = KUtility::KgetSystemSettings();
    settings.lastBrowseFolder = folder.KgetFolder();

    KFileSelectionBox box;
    listened (box, 12);
    // No chooser function is set on this box, so the request goes to the dialog seam, where the
    // answerer records it.
    box.KsetFilePattern (KFileSelectionBox::kPNGFilePattern);
    KTest::KScriptedDialogAnswerer answerer;
    answerer.KaddAnswer (0, logo.getFullPathName());
    // Calls the button handler directly, so the box needs no place on the desktop.
    box.buttonClicked (&box.KgetSelectButton());

    ASSERT_EQ (1u, answerer.KgetRequests().size());
    const auto& request = answerer.KgetRequests()[0];
    EXPECT_EQ (KDialogKind::openFile, request.kind);
    EXPECT_EQ (folder.KgetFolder(), request.startFolder);
    EXPECT_EQ ("*.png", request.filePatterns);
    EXPECT_EQ ("Please select the property file.", request.title);
    EXPECT_EQ ("r 12=" + logo.getFullPathName() + ":string", log.joinIntoString ("|"));
    // The folder of the chosen file becomes the start folder for the next request.
    EXPECT_EQ (logo.getParentDirectory(), settings.lastBrowseFolder);

    // Cancelled (the script is empty): nothing reported, the folder stays.
    log.clear();
    box.buttonClicked (&box.KgetSelectButton());
    EXPECT_TRUE (log.isEmpty());
    EXPECT_EQ (logo.getParentDirectory(), settings.lastBrowseFolder);
}

TEST_F (ChoiceBoxes, AFileBoxAsksForAFileFromTheLastFolderAndMovesIt)
{
    KTest::KTemporaryFolder folder;
    const auto images = folder.KgetFolder().getChildFile ("images");
    ASSERT_TRUE (images.createDirectory());
    const auto logo = images.getChildFile ("logo.png");
    ASSERT_TRUE (logo.replaceWithText ("not really a picture"));
    auto& settings = KUtility::KgetSystemSettings();
    settings.lastBrowseFolder = folder.KgetFolder();

    KFileSelectionBox box;
    listened (box, 11);
    juce::StringArray asked;
    juce::File answer;
    // Captures the answer by reference, so a row can change it without setting a new chooser. The
    // three arguments are joined into one string for the comparison below.
    box.KsetFileChooser ([&asked, &answer] (const juce::String& title, const juce::File& start, const juce::String& patterns) {
        asked.add (title + "|" + start.getFullPathName() + "|" + patterns);
        return answer;
    });

    struct Case
    {
        const char* name;
        juce::File chosen;
        juce::File folderAfter;
        const char* reported;
    };
    // The rows build on each other in this order: the box and the browse folder keep what the row
    // before left. "The same file again" is silent only because the second row has already set
    // that path.
    const Case cases[] = {
        { "cancelled", juce::File(), folder.KgetFolder(), "" },
        { "a file", logo, images, "r 11=" },
        { "the same file again", logo, images, "" },
        { "a file that is not there", folder.KgetFolder().getChildFile ("gone/missing.png"), folder.KgetFolder().getChildFile ("gone"), "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        log.clear();
        asked.clear();
        answer = c.chosen;
        // Read before the click, because the click may move the folder. In the third row the
        // chooser has to start in "images", where the second row left it.
        const auto startFolder = settings.lastBrowseFolder;
        box.buttonClicked (&box.KgetSelectButton());
        // No pattern set: every file is offered.
        EXPECT_EQ (juce::StringArray ({ KUtility::KgetLocalizedMessageText (7) + "|" + startFolder.getFullPathName() + "|" }), asked);
        // A file that does not exist still moves the folder to its parent, "gone", although its
        // path is neither reported nor taken into the box.
        EXPECT_EQ (c.folderAfter, settings.lastBrowseFolder);
        // An empty entry in the table stands for no report; otherwise the path, known only at run
        // time, is added to the prefix.
        const auto expected = juce::String (c.reported).isEmpty() ? juce::String() : juce::String (c.reported) + logo.getFullPathName() + ":string";
        EXPECT_EQ (expected, log.joinIntoString ("|"));
    }
    EXPECT_EQ (logo.getFullPathName(), box.KgetPathEditor().getText());
    EXPECT_EQ ("Please select the property file.", KUtility::KgetLocalizedMessageText (7));

    // Clear reports the empty path every time, also when it is empty already.
    log.clear();
    box.buttonClicked (&box.KgetClearButton());
    box.buttonClicked (&box.KgetClearButton());
    EXPECT_EQ (juce::StringArray ({ "r 11=:string", "r 11=:string" }), log);
    EXPECT_TRUE (box.KgetPathEditor().getText().isEmpty());
}

TEST_F (ChoiceBoxes, AFileBoxLaysOutItsPathOverItsButtonsAndNeverLetsThePathBeTyped)
{
    KFileSelectionBox box;
    // The odd size shows the rounding. Half of 37 rounded down gives the path 18 pixels; the
    // buttons start one pixel below it and are 17 high. The right button ends at 116 + 85 = 201,
    // the full width, and the left one ends at 115, one pixel before it.
    box.KsetBounds (10, 20, 201, 37);
    EXPECT_EQ (juce::Rectangle<int> (10, 20, 201, 37), box.KgetComponent()->getBounds());
    EXPECT_EQ (juce::Rectangle<int> (0, 0, 201, 18), box.KgetPathEditor().getBounds());
    EXPECT_EQ (juce::Rectangle<int> (30, 19, 85, 17), box.KgetSelectButton().getBounds());
    EXPECT_EQ (juce::Rectangle<int> (116, 19, 85, 17), box.KgetClearButton().getBounds());
    EXPECT_EQ ("Select...", box.KgetSelectButton().getButtonText());
    EXPECT_EQ ("Clear", box.KgetClearButton().getButtonText());

    // The path editor is disabled from the start and enabling the box does not change that; only
    // the two buttons follow KsetEnabled.
    EXPECT_FALSE (box.KgetPathEditor().isEnabled());
    box.KsetEnabled (false);
    EXPECT_FALSE (box.KgetSelectButton().isEnabled());
    EXPECT_EQ (juce::Colour (0xff9a9a9a), box.KgetPathEditor().findColour (juce::TextEditor::backgroundColourId));
    box.KsetEnabled (true);
    EXPECT_TRUE (box.KgetClearButton().isEnabled());
    EXPECT_FALSE (box.KgetPathEditor().isEnabled());

    box.KsetValue ("/tmp/a.png");
    EXPECT_EQ ("/tmp/a.png", box.KgetPathEditor().getText());
    // In the mixed state the marker replaces the path, even though the value set is the one the
    // box already holds.
    box.KsetSelectionState (true, false);
    box.KsetValue ("/tmp/a.png");
    EXPECT_EQ ("<-->", box.KgetPathEditor().getText());
    // Ends the mixed state. The same path must then be written again, so the box may not skip it
    // as unchanged.
    box.KsetSelectionState (false, true);
    box.KsetValue ("/tmp/a.png");
    EXPECT_EQ ("/tmp/a.png", box.KgetPathEditor().getText()) << "the marker is replaced by the same path";
}

TEST_F (ChoiceBoxes, APercentageBarShowsTheValueAndColoursItByLevel)
{
    // Before the first value the text is a plain "0", without decimals or percent sign, and the
    // bar is grey.
    KBasePercentageBar fresh;
    EXPECT_EQ ("0", fresh.KgetText());
    EXPECT_EQ (juce::Colour (0xff808080), fresh.KgetBar().findColour (juce::ProgressBar::foregroundColourId));

    struct Case
    {
        // The two limits are fractions of 1 while the value is a percentage: 95.0 is compared as
        // 0.95, which is above a warning of 0.9 and below an alarm of 0.999.
        double warning, alarm, percentage;
        const char* text;
        double progress;
        juce::uint32 colour;
    };
    // Limits are inclusive: 90.0 is already yellow and 99.9 already red. A limit of 0 is switched
    // off, so 95.0 stays grey when both are 0. The progress stops at 0.9999, while the text still
    // shows the full 150.00%.
    const Case cases[] = {
        { 0.9, 0.999, 150.0, "150.00%", 0.9999, 0xffff0000 },
        { 0.9, 0.999, 100.0, "100.00%", 0.9999, 0xffff0000 },
        { 0.9, 0.999, 99.9, "99.90%", 0.999, 0xffff0000 },
        { 0.9, 0.999, 95.0, "95.00%", 0.95, 0xffffff00 },
        { 0.9, 0.999, 90.0, "90.00%", 0.9, 0xffffff00 },
        { 0.9, 0.999, 50.0, "50.00%", 0.5, 0xff808080 },
        { 0.9, 0.999, 5.0, "5.00%", 0.05, 0xff808080 },
        { 0.0, 0.0, 150.0, "150.00%", 0.9999, 0xff808080 },
        { 0.0, 0.0, 95.0, "95.00%", 0.95, 0xff808080 },
        { 0.0, 0.5, 60.0, "60.00%", 0.6, 0xffff0000 },
        { 0.5, 0.0, 60.0, "60.00%", 0.6, 0xffffff00 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // A new bar for each row, so no colour or limit carries over from the one before.
        KBasePercentageBar bar;
        bar.KsetRange (c.warning, c.alarm);
        bar.KsetValue (c.percentage);
        EXPECT_EQ (juce::String (c.text), bar.KgetText());
        EXPECT_DOUBLE_EQ (c.progress, bar.KgetProgress());
        EXPECT_EQ (juce::Colour (c.colour), bar.KgetBar().findColour (juce::ProgressBar::foregroundColourId));
        bar.KshowMixedValue();
        EXPECT_EQ (0.0, bar.KgetProgress());
    }
}

TEST_F (ChoiceBoxes, EveryBoxPlacesShowsAndColoursItsOwnWidget)
{
    struct Case
    {
        const char* name;
        // Makes the box behind the common base class, so the loop checks the one interface for all
        // kinds.
        std::function<std::unique_ptr<KPropertyInputBox>()> make;
        std::function<juce::Colour (juce::Component&)> background;   // null: the kind has none
    };
    const auto comboBackground = [] (juce::Component& c) { return c.findColour (juce::ComboBox::backgroundColourId); };
    const Case cases[] = {
        { "string combo", [] { return std::make_unique<KStringComboBox>(); }, comboBackground },
        { "number combo", [] { return std::make_unique<KNumberComboBox>(); }, comboBackground },
        { "boolean combo", [] { return std::make_unique<KBooleanComboBox>(); }, comboBackground },
        { "colour combo", [] { return std::make_unique<KColorComboBox>(); }, comboBackground },
        { "check box", [] { return std::make_unique<KBooleanCheckBox>(); }, nullptr },
        { "action button", [] { return std::make_unique<KBaseActionButton>(); },
          [] (juce::Component& c) { return c.findColour (juce::TextButton::buttonColourId); } },
        { "action list", [] { return std::make_unique<KBaseActionList>(); }, nullptr },
        { "file box", [] { return std::make_unique<KFileSelectionBox>(); }, nullptr },
        { "percentage bar", [] { return std::make_unique<KBasePercentageBar>(); }, nullptr },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto box = c.make();
        auto* widget = box->KgetComponent();
        ASSERT_NE (nullptr, widget);
        box->KsetBounds (4, 5, 120, 36);
        EXPECT_EQ (juce::Rectangle<int> (4, 5, 120, 36), widget->getBounds());
        // Size and position are set separately here, and neither may disturb the other: the result
        // is (7, 8, 100, 18).
        box->KsetSize (100, 18);
        box->KsetPosition (7, 8);
        EXPECT_EQ (juce::Rectangle<int> (7, 8, 100, 18), widget->getBounds());
        box->KsetVisible (true);
        EXPECT_TRUE (widget->isVisible());
        box->KsetVisible (false);
        EXPECT_FALSE (widget->isVisible());

        box->KsetEnabled (false);
        // An empty std::function tests false, so the kinds without a background colour to look up
        // skip the colour check.
        if (c.background)
        {
            EXPECT_EQ (juce::Colour (0xff9a9a9a), c.background (*widget));
        }
        box->KsetEnabled (true);
        if (c.background)
        {
            EXPECT_EQ (juce::Colour (0xffededed), c.background (*widget));
        }
    }
}

TEST_F (ChoiceBoxes, APanelOfEveryBoxForAPersonToLookAt)
{
    // Drawn as in the console, whose look-and-feel is the default one.
    KLookAndFeel lookAndFeel;
    // Sets the default look-and-feel and takes it back in its destructor. It is declared after the
    // look-and-feel and before the widgets, so the widgets go first, then the default is
    // withdrawn, and only then is the look-and-feel itself destroyed.
    struct DefaultLookAndFeel
    {
        explicit DefaultLookAndFeel (juce::LookAndFeel& lf) { juce::LookAndFeel::setDefaultLookAndFeel (&lf); }
        ~DefaultLookAndFeel() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }
    } installed (lookAndFeel);
    juce::Component panel;
    panel.setSize (320, 430);
    // Added to the panel first, so it lies behind the boxes that are added later.
    struct Background : public juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xffd3d3d3)); }
    } background;
    background.setBounds (panel.getLocalBounds());
    panel.addAndMakeVisible (background);

    KStringInputTextBox name;
    name.KsetValue ("Lobby Mixer");
    KInt32InputTextBox gain;
    // Shows one box in the mixed state, so the picture contains the marker as well as plain
    // values.
    gain.KsetSelectionState (true, false);
    gain.KsetValue (-12);
    KMultilineInputTextBox notes;
    notes.KsetValue ("First line\nSecond line");
    KStringComboBox mode;
    mode.KsetItemList ({ "Low", "Mid", "High" }, { 1, 2, 3 });
    mode.KsetValue ("Mid");
    KColorComboBox colour;
    colour.KsetColourValue ("CornflowerBlue");
    KBooleanCheckBox mute;
    mute.KsetValue (true);
    KBaseActionButton reset;
    reset.KsetValue ("Reset Meters");
    KFileSelectionBox picture;
    picture.KsetValue ("/images/logo.png");
    KBasePercentageBar load;
    load.KsetRange (0.9, 0.999);
    load.KsetValue (95.0);
    KBaseActionList controls;
    juce::Array<juce::var> entries { "Fader 1", "Mute 2" };
    controls.KsetValue (&entries);
    KStringInputTextBox locked;
    locked.KsetValue ("read only");
    locked.KsetEnabled (false);

    // Holds a reference to the box and its height; the width and the left edge are the same for
    // all.
    struct Placement
    {
        KPropertyInputBox& box;
        int height;
    };
    const Placement placements[] = { { name, 18 }, { gain, 18 }, { notes, 36 }, { mode, 20 }, { colour, 20 }, { mute, 18 },
                                     { reset, 18 }, { picture, 36 }, { load, 18 }, { controls, 18 + 35 * 2 }, { locked, 18 } };
    int top = 6;
    for (const auto& p : placements)
    {
        panel.addAndMakeVisible (p.box.KgetComponent());
        p.box.KsetBounds (10, top, 300, p.height);
        p.box.KsetVisible (true);
        // Leaves 6 pixels between the boxes. The heights add up to 308, so with 11 gaps and the
        // start at 6 the final value is 380, which fits the panel of 430.
        top += p.height + 6;
    }
    // The bar moves toward its value on its own timer.
    KTest::KpumpMessagesUntil ([] { return false; }, 300);

    const auto file = KTest::KwriteSnapshot (panel, "PropertyBoxesPanel");
    EXPECT_TRUE (file.existsAsFile());
    const auto image = panel.createComponentSnapshot (panel.getLocalBounds());
    EXPECT_EQ (juce::Colour (0xffededed), image.getPixelAt (300, 8)) << "an editable field";
    // After the loop top is 380 and the last box, the disabled one, runs from 356 to 374, so the
    // pixel at 370 is inside it.
    EXPECT_EQ (juce::Colour (0xff9a9a9a), image.getPixelAt (300, top - 10)) << "the disabled field";
    // 20 pixels into the bar is well inside the filled part, which is about 285 of 300 pixels at
    // 95 %. The colour channels are compared with bounds and not exactly, which leaves room for
    // shading.
    const auto barFill = image.getPixelAt (load.KgetBounds().getX() + 20, load.KgetBounds().getCentreY());
    EXPECT_GT (barFill.getRed(), 200);
    EXPECT_GT (barFill.getGreen(), 200);
    EXPECT_LT (barFill.getBlue(), 100) << "the bar at 95 % is filled yellow";
}
