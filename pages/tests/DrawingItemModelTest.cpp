/*
 * Checks the drawing items without drawing them: what the factory builds for an object ID, which
 * XML an item writes and takes back, what its numbered properties change and what a clone
 * receives. Apart from the factory test, the tests get their items from modelItem, whose position
 * and size modelElement repeats as text, so the two must change together. The save test compares a
 * hand-written element with the saved one, then sends that text through modelSavedAgain into a
 * fresh item and expects the same text again. Properties are addressed by number, and one number
 * serves for setting a value and for finding it in a property list.
 */
#include "model/KObjectFactory.h"
#include "model/KObjectPropertyList.h"
#include "pages/KDrawingImageComponent.h"
#include "pages/KDrawingLabelComponent.h"
#include "pages/KDrawingPageButtonComponent.h"
#include "pages/KDrawingShapeComponents.h"
#include "pages/KDrawingWebBrowserComponent.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KTestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
    // GoogleTest builds a new fixture object for each test, so both members start afresh every
    // time.
    class DrawingItemModelTest : public ::testing::Test
    {
    protected:
        // Declared before the log, so it is built first and destroyed last.
        KTest::KScopedCoreObjects coreObjects;
        // CloneIntoAnotherClassIsRefused searches this for the refusal message.
        KTest::KLogCapture log { 2 };
    };

    /** An item as the factory makes it for the object ID, initialised and placed. */
    template <typename Item>
    std::unique_ptr<Item> modelItem (int objectID)
    {
        // The object ID picks the concrete class, so Item may also be a base of it. A null result
        // is handed on, so that the caller can assert on it.
        auto item = KObjectFactory::KcreateObjectAs<Item> (objectID, nullptr, nullptr);
        if (item != nullptr)
        {
            // The place is set after initialising, so that nothing initialising does to the size
            // can replace 100 by 40. modelElement relies on exactly these four numbers.
            item->KobjectInitialize();
            item->KsetComponentSizeAndPosition (20, 30, 100, 40);
        }
        return item;
    }

    /** Reads the element into a fresh item of the same object ID and saves it again. */
    template <typename Item>
    juce::String modelSavedAgain (const juce::String& saved, int objectID)
    {
        auto element = KTest::KparseXML (saved);
        // The save test passes KDrawingComponent as Item for every row, so the ID alone decides
        // which class reads the element.
        auto again = KObjectFactory::KcreateObjectAs<Item> (objectID, nullptr, nullptr);
        // The texts in brackets are not XML and cannot equal a saved element. The caller's
        // comparison then fails and its message shows which step went wrong.
        if (element == nullptr || again == nullptr)
            return "(not read)";

        // Initialised but deliberately not placed: position and size have to come from the
        // element. If loading dropped WIDTH, the second text would no longer say 100.
        again->KobjectInitialize();
        if (! again->KloadXML (*element))
            return "(load failed)";

        return KTest::KsavedXML (*again);
    }

    // The element expected from an item of modelItem. The three colours are not set there, so they
    // are the ones an initialised item has. ownAttributes is inserted as it stands: it must start
    // with a space and hold its special characters already escaped, or be empty for a class that
    // adds nothing.
    juce::String modelElement (int objectID, const juce::String& ownAttributes)
    {
        // The leading line break and the closing tag on its own line belong to the expected text,
        // because the comparison is exact.
        return "\n<COMPONENT DEF_ID=\"" + juce::String (objectID) + "\" X=\"20\" Y=\"30\" WIDTH=\"100\" HEIGHT=\"40\""
             + " COMP_COLOR=\"black\" BORDER_COLOR=\"darkslategrey\" TEXT_COLOR=\"white\""
             + ownAttributes + ">\n</COMPONENT>";
    }
}

// Both object IDs of a row build the class; each class starts at its own size with its
// option bits.
TEST_F (DrawingItemModelTest, FactoryBuildsEachClassForBothObjectIDs)
{
    // The class is held as a name because a table cannot hold a type; the chain of casts below
    // turns it back into one.
    struct Row { int objectID; const char* className; int width, height; juce::uint32 flags; };
    // The two flag values differ in the bits 0x100 and 0x002: rectangle, ellipse, line and label
    // have both, the other classes neither. The last four classes appear with one ID each.
    const Row rows[] = {
        { 70011, "KDrawingRectangleComponent", 60, 60, 0x1DB },  { 112102, "KDrawingRectangleComponent", 60, 60, 0x1DB },
        { 70017, "KDrawingEllipseComponent", 60, 40, 0x1DB },    { 112104, "KDrawingEllipseComponent", 60, 40, 0x1DB },
        { 70016, "KDrawingLineComponent", 60, 20, 0x1DB },       { 112103, "KDrawingLineComponent", 60, 20, 0x1DB },
        { 70010, "KDrawingLabelComponent", 60, 20, 0x1DB },      { 112100, "KDrawingLabelComponent", 60, 20, 0x1DB },
        { 70015, "KDrawingImageComponent", 60, 60, 0xD9 },       { 112101, "KDrawingImageComponent", 60, 60, 0xD9 },
        { 112105, "KDrawingWebBrowserComponent", 300, 200, 0xD9 },
        { 112016, "KDrawingPageButtonComponent", 80, 40, 0xD9 },
        { 112022, "KDrawingPageLogoutButtonComponent", 80, 40, 0xD9 },
        { 112023, "KDrawingPanelLogoutButtonComponent", 80, 40, 0xD9 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.objectID);
        auto item = KObjectFactory::KcreateObjectAs<KDrawingComponent> (row.objectID, nullptr, nullptr);
        // An assertion rather than an expectation, since the item is dereferenced next. It ends
        // the whole test, so later rows are not tried.
        ASSERT_NE (nullptr, item);

        const juce::String className (row.className);
        // Each alternative ties a name to its cast, so a row with a name not listed here fails.
        // The logout buttons also pass as KDrawingPageButtonComponent, which is why that name
        // excludes both: ID 112016 must not yield a logout button.
        const bool rightClass = (className == "KDrawingRectangleComponent" && dynamic_cast<KDrawingRectangleComponent*> (item.get()))
            || (className == "KDrawingEllipseComponent" && dynamic_cast<KDrawingEllipseComponent*> (item.get()))
            || (className == "KDrawingLineComponent" && dynamic_cast<KDrawingLineComponent*> (item.get()))
            || (className == "KDrawingLabelComponent" && dynamic_cast<KDrawingLabelComponent*> (item.get()))
            || (className == "KDrawingImageComponent" && dynamic_cast<KDrawingImageComponent*> (item.get()))
            || (className == "KDrawingWebBrowserComponent" && dynamic_cast<KDrawingWebBrowserComponent*> (item.get()))
            || (className == "KDrawingPageLogoutButtonComponent" && dynamic_cast<KDrawingPageLogoutButtonComponent*> (item.get()))
            || (className == "KDrawingPanelLogoutButtonComponent" && dynamic_cast<KDrawingPanelLogoutButtonComponent*> (item.get()))
            || (className == "KDrawingPageButtonComponent" && dynamic_cast<KDrawingPageButtonComponent*> (item.get())
                && ! dynamic_cast<KDrawingPageLogoutButtonComponent*> (item.get())
                && ! dynamic_cast<KDrawingPanelLogoutButtonComponent*> (item.get()));
        EXPECT_TRUE (rightClass) << row.className;

        // No place is set here, unlike in modelItem, so the sizes read below are the class's own.
        item->KobjectInitialize();
        EXPECT_EQ (row.width, item->KgetWidth());
        EXPECT_EQ (row.height, item->KgetHeight());
        EXPECT_EQ (row.flags, item->KgetOptionFlags());
        EXPECT_EQ ("black", item->KgetComponentColour());
        EXPECT_EQ (15, item->KgetFontSize());
    }
}

// Each class's own attributes in their order and under their conditions; read back, the
// element writes the same bytes again.
TEST_F (DrawingItemModelTest, EachClassSavesItsAttributesAndReadsThemBack)
{
    // One item with a particular content, together with the attributes it adds to the common ones.
    struct Row
    {
        // Names the row in a failure message; the object ID would not do, as several rows share
        // one.
        const char* kind;
        int objectID;
        // Called inside the loop, so the item is built and filled under its row's trace.
        std::function<std::unique_ptr<KDrawingComponent>()> make;
        const char* ownAttributes;
    };

    // The rows show when an attribute is left out: a flag that is false and a text that is empty
    // write nothing, while LINE_THICKNESS, LINE_TYPE and BUTTON_TYPE are written even at 1.
    const Row rows[] = {
        { "unfilled rectangle", 112102, [] { return modelItem<KDrawingRectangleComponent> (112102); }, " LINE_THICKNESS=\"1\"" },
        { "filled rectangle", 112102, [] {
              auto item = modelItem<KDrawingRectangleComponent> (112102);
              // The thickness comes first, then the fill flag, so this is LINE_THICKNESS 3 with
              // FILL_AREA.
              item->KgetOutline() = { 3, true };
              return item; }, " LINE_THICKNESS=\"3\" FILL_AREA=\"TRUE\"" },
        { "filled ellipse", 70017, [] {
              // An item keeps the ID it was made with: this one is saved with DEF_ID 70017, not
              // with 112104, the other ID of the ellipse.
              auto item = modelItem<KDrawingEllipseComponent> (70017);
              item->KgetOutline() = { 2, true };
              return item; }, " LINE_THICKNESS=\"2\" FILL_AREA=\"TRUE\"" },
        { "line", 112103, [] {
              auto item = modelItem<KDrawingLineComponent> (112103);
              item->KsetLineType (4);
              return item; }, " LINE_THICKNESS=\"1\" LINE_TYPE=\"4\"" },
        { "label", 112100, [] {
              auto item = modelItem<KDrawingLabelComponent> (112100);
              // Holds the characters that must be escaped in an attribute. The second save would
              // differ if loading did not turn them back or if saving escaped them twice.
              item->KsetLabelText ("In <1> & \"2\"");
              item->KsetDynamicLabelText ("In #i");
              return item; }, " LABEL_TEXT=\"In &lt;1&gt; &amp; &quot;2&quot;\" DYNAMIC_LABEL_TEXT=\"In #i\"" },
        { "empty label", 112100, [] { return modelItem<KDrawingLabelComponent> (112100); }, "" },
        { "image with bytes", 112101, [] {
              auto item = modelItem<KDrawingImageComponent> (112101);
              item->KgetImage().name = "logo.png";
              // The number before the dot in IMAGE_DATA is the count of bytes, here 7. SYS appears
              // although nothing here sets it, because the system flag starts as true.
              item->KgetImage().data = juce::MemoryBlock ("PNGDATA", 7);
              return item; }, " IMAGE=\"logo.png\" IMAGE_DATA=\"7.P4zQDEDUAA\" SYS=\"TRUE\"" },
        { "page button", 112016, [] { return modelItem<KDrawingPageButtonComponent> (112016); }, " BUTTON_TYPE=\"1\" SYS=\"TRUE\"" },
        { "image page button", 112016, [] {
              auto item = modelItem<KDrawingPageButtonComponent> (112016);
              item->KsetButtonType (2);
              item->KsetPageName ("Main Hall");
              item->KsetLabel ("Go");
              item->KgetImage().name = "hall.png";
              // Clearing the flag is what makes SYS disappear from this row. There is no
              // IMAGE_DATA either, as just the name was given.
              item->KgetImage().systemImage = false;
              return item; }, " BUTTON_TYPE=\"2\" PAGE_NAME=\"Main Hall\" NAME=\"Go\" IMAGE=\"hall.png\"" },
        { "panel logout button", 112023, [] {
              auto item = modelItem<KDrawingPanelLogoutButtonComponent> (112023);
              item->KsetLabel ("Bye");
              return item; }, " BUTTON_TYPE=\"1\" NAME=\"Bye\" SYS=\"TRUE\"" },
        { "web browser", 112105, [] {
              auto item = modelItem<KDrawingWebBrowserComponent> (112105);
              item->KsetURL ("http://panel.local/?a=1&b=2");
              // 148 is the menu bar and 150 the forward button. The back and reload flags stay
              // false and therefore write nothing.
              item->KsetPropertyData (148, true);
              item->KsetPropertyData (150, true);
              return item; }, " WEB_URL=\"http://panel.local/?a=1&amp;b=2\" WEB_MENU=\"TRUE\" WEB_FORWARD=\"TRUE\"" },
        { "plain web browser", 112105, [] { return modelItem<KDrawingWebBrowserComponent> (112105); }, "" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.kind);
        auto item = row.make();
        ASSERT_NE (nullptr, item);

        const auto saved = KTest::KsavedXML (*item);
        // The first comparison fixes the format, the second the loading. An attribute that is
        // written but not read back passes the first and fails the second: a filled rectangle
        // would come back with thickness 1 instead of 3.
        EXPECT_EQ (modelElement (row.objectID, row.ownAttributes), saved);
        EXPECT_EQ (saved, modelSavedAgain<KDrawingComponent> (saved, row.objectID));
        // Saves the same item into whichever stream the helper supplies and hands back what
        // KsaveXML reports.
        KTest::KexpectEveryFailedWriteFails (saved, [&] (juce::OutputStream& stream) { return item->KsaveXML (stream, 1, 0, 0); });
    }
}

// What a file may hold that the console does not write: flags in other cases, older
// labels, absent numbers.
TEST_F (DrawingItemModelTest, LoadingTakesOnlyExactFlagsAndOlderForms)
{
    auto rectangle = modelItem<KDrawingRectangleComponent> (112102);
    // The flag counts when spelled TRUE in capitals; the lower-case form leaves the area unfilled.
    // The absent LINE_THICKNESS reads as 1.
    auto element = KTest::KparseXML ("<COMPONENT DEF_ID=\"112102\" FILL_AREA=\"true\"/>");
    ASSERT_TRUE (rectangle->KloadXML (*element));
    EXPECT_FALSE (rectangle->KgetOutline().fillArea);
    EXPECT_EQ (1, rectangle->KgetOutline().lineThickness);

    auto label = modelItem<KDrawingLabelComponent> (112100);
    // Without LABEL_TEXT, the label takes its text from NAME.
    element = KTest::KparseXML ("<COMPONENT DEF_ID=\"112100\" NAME=\"Stage left\"/>");
    ASSERT_TRUE (label->KloadXML (*element));
    EXPECT_EQ ("Stage left", label->KgetLabelText());

    auto line = modelItem<KDrawingLineComponent> (112103);
    // The two numbers are independent: the missing LINE_TYPE reads as 1 while the thickness of 5
    // is taken.
    element = KTest::KparseXML ("<COMPONENT DEF_ID=\"112103\" LINE_THICKNESS=\"5\"/>");
    ASSERT_TRUE (line->KloadXML (*element));
    EXPECT_EQ (1, line->KgetLineType());
    EXPECT_EQ (5, line->KgetLineThickness());

    auto button = modelItem<KDrawingPageButtonComponent> (112016);
    button->KgetImage().data = juce::MemoryBlock ("KEEP", 4);
    // SYS="True" is not the exact spelling, so loading switches off a flag that is on in a new
    // button. The missing BUTTON_TYPE reads as 1.
    element = KTest::KparseXML ("<COMPONENT DEF_ID=\"112016\" IMAGE=\"a.png\" SYS=\"True\"/>");
    ASSERT_TRUE (button->KloadXML (*element));
    EXPECT_EQ (1, button->KgetButtonType());
    EXPECT_FALSE (button->KgetImage().systemImage);
    EXPECT_EQ (juce::MemoryBlock ("KEEP", 4), button->KgetImage().data);  // no IMAGE_DATA keeps the bytes

    auto browser = modelItem<KDrawingWebBrowserComponent> (112105);
    // The value "yes" does not count as set, while WEB_RELOAD does even though WEB_MENU is
    // missing. Loading thus keeps a state that switching the bar off through property 148 would
    // clear.
    element = KTest::KparseXML ("<COMPONENT DEF_ID=\"112105\" WEB_RELOAD=\"TRUE\" WEB_BACK=\"yes\"/>");
    ASSERT_TRUE (browser->KloadXML (*element));
    EXPECT_FALSE (browser->KshowsMenuBar());
    EXPECT_TRUE (browser->KhasReloadButton());  // a file may hold button flags without the bar
    EXPECT_FALSE (browser->KhasBackButton());
}

// A line thickness beyond the largest size a file may give overflowed the sums of the hit
// test and the drawing: it reads as no thickness (1), and the property display takes none.
TEST_F (DrawingItemModelTest, ALineThicknessBeyondTheLargestSizeIsNoThickness)
{
    struct Case { const char* text; int read; };
    // The limit itself, 1000000, is still taken and 1000001 is the first value refused. A negative
    // number within the range, such as -3, is kept as it is.
    const Case cases[] = { { "2147483647", 1 }, { "-2147483648", 1 }, { "1000001", 1 }, { "1000000", 1000000 }, { "-3", -3 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        auto rectangle = modelItem<KDrawingRectangleComponent> (112102);
        // The parsed element is a temporary that lives until the end of this statement, which
        // covers the whole load.
        ASSERT_TRUE (rectangle->KloadXML (*KTest::KparseXML ("<COMPONENT DEF_ID=\"112102\" LINE_THICKNESS=\"" + juce::String (c.text) + "\"/>")));
        EXPECT_EQ (c.read, rectangle->KgetOutline().lineThickness);

        auto line = modelItem<KDrawingLineComponent> (112103);
        ASSERT_TRUE (line->KloadXML (*KTest::KparseXML ("<COMPONENT DEF_ID=\"112103\" LINE_THICKNESS=\"" + juce::String (c.text) + "\"/>")));
        EXPECT_EQ (c.read, line->KgetLineThickness());

        // The property gets a 64-bit number here, not the text that the file gives.
        const juce::var typed (juce::String (c.text).getLargeIntValue());
        // A result of 1 stands for a refused value, so a row whose text is "1" would not fit this
        // table. An accepted value returns true although loading has already stored the same one.
        // After a refusal the thickness stays at the 1 from loading, so the checks below hold in
        // both cases.
        EXPECT_EQ (c.read != 1, rectangle->KsetPropertyData (71, typed));
        EXPECT_EQ (c.read != 1, line->KsetPropertyData (71, typed));
        EXPECT_EQ (c.read, rectangle->KgetOutline().lineThickness);
        EXPECT_EQ (c.read, line->KgetLineThickness());
    }
}

// An image named like a compiled-in picture still saves its own bytes: the save looks the
// unconverted name up, and "Transparent.png" as a name is no resource name.
TEST_F (DrawingItemModelTest, ImageBytesAreSavedUnlessTheNameIsAResource)
{
    auto image = modelItem<KDrawingImageComponent> (112101);
    image->KgetImage().name = "Transparent.png";
    image->KgetImage().data = juce::MemoryBlock ("AB", 2);
    EXPECT_TRUE (KTest::KsavedXML (*image).contains (" IMAGE_DATA=\"")) << KTest::KsavedXML (*image);

    // The bytes are the same for both saves, so the name alone decides. Under the name of a
    // resource they are left out of the file.
    image->KgetImage().name = "Transparent_png";
    EXPECT_FALSE (KTest::KsavedXML (*image).contains (" IMAGE_DATA=\"")) << KTest::KsavedXML (*image);
}

TEST_F (DrawingItemModelTest, ShapePropertiesAreOfferedAndAlwaysMarkAChange)
{
    // The numbers used in this test are 71 for the line thickness, 72 for the fill flag, 89 for
    // the line type and 33 for the label text.
    auto rectangle = modelItem<KDrawingRectangleComponent> (112102);
    KObjectPropertyList list;
    ASSERT_TRUE (rectangle->KgetPropertyData (list, true, true));
    EXPECT_EQ (1, (int) list[71].value);
    EXPECT_FALSE ((bool) list[72].value);
    EXPECT_FALSE (list[72].readOnly);
    EXPECT_TRUE (list[3].set);  // the sizable properties come first

    // The same value again still marks the item modified.
    rectangle->KsetModified (false);
    EXPECT_TRUE (rectangle->KsetPropertyData (72, false));
    EXPECT_TRUE (rectangle->KisModified());
    EXPECT_TRUE (rectangle->KsetPropertyData (72, true));
    EXPECT_TRUE (rectangle->KgetOutline().fillArea);
    // A rectangle has no line type, so the setter reports that it did not take the value.
    EXPECT_FALSE (rectangle->KsetPropertyData (89, 3));

    // Read-only when not editable.
    KObjectPropertyList readOnlyList;
    // The last argument is the one that differs from the call above: it decides whether the
    // entries can be edited.
    ASSERT_TRUE (rectangle->KgetPropertyData (readOnlyList, true, false));
    EXPECT_TRUE (readOnlyList[71].readOnly);

    auto line = modelItem<KDrawingLineComponent> (112103);
    KObjectPropertyList lineList;
    ASSERT_TRUE (line->KgetPropertyData (lineList, true, true));
    // A line offers its type but no fill flag, the reverse of what the rectangle takes.
    EXPECT_TRUE (lineList[89].set);
    EXPECT_FALSE (lineList[72].set);
    EXPECT_TRUE (line->KsetPropertyData (89, 20));  // not compared with the choices
    EXPECT_EQ (20, line->KgetLineType());

    auto label = modelItem<KDrawingLabelComponent> (112100);
    EXPECT_TRUE (label->KsetPropertyData (33, "Desk"));
    EXPECT_EQ ("Desk", label->KgetLabelText());
}

TEST_F (DrawingItemModelTest, ImageNameEditsDecideWhetherThePictureIsLoaded)
{
    auto image = modelItem<KDrawingImageComponent> (112101);
    image->KgetImage().data = juce::MemoryBlock ("AB", 2);
    EXPECT_TRUE (image->KhasImage());

    // A new name leaves a load pending, and KhasImage stays false until that is settled, whatever
    // bytes the item still holds.
    ASSERT_TRUE (image->KsetPropertyData (31, "other.png"));
    EXPECT_TRUE (image->KneedsLoading());
    EXPECT_FALSE (image->KhasImage());

    // With an empty name there is nothing to load, so the pending load is dropped and the old
    // bytes go with it. The page button handles an empty name differently.
    ASSERT_TRUE (image->KsetPropertyData (31, ""));
    EXPECT_FALSE (image->KneedsLoading());
    EXPECT_TRUE (image->KgetImage().data.isEmpty());

    // A clone shows the picture without loading.
    image->KgetImage().name = "x.png";
    // Name and bytes are written straight into the picture, past the property setter, so no load
    // becomes pending.
    image->KgetImage().data = juce::MemoryBlock ("XY", 2);
    KDrawingImageComponent clone;
    // The call copies from the object it is made on into the one passed as argument.
    image->KobjectClone (&clone, true);
    EXPECT_EQ ("x.png", clone.KgetImage().name);
    EXPECT_EQ (juce::MemoryBlock ("XY", 2), clone.KgetImage().data);
    EXPECT_TRUE (clone.KhasImage());
}

TEST_F (DrawingItemModelTest, PageButtonOffersTheTextOrPictureOfItsType)
{
    auto button = modelItem<KDrawingPageButtonComponent> (112016);
    // Type 2 shows a picture: the list then has the picture name, 84, and lacks 83, which the
    // logout buttons below offer at their starting type. The page name, 21, is there as well.
    ASSERT_TRUE (button->KsetPropertyData (85, 2));
    KObjectPropertyList list;
    ASSERT_TRUE (button->KgetPropertyData (list, true, true));
    EXPECT_TRUE (list[84].set);
    EXPECT_FALSE (list[83].set);
    EXPECT_TRUE (list[21].set);

    // An unchanged type is no change.
    button->KsetModified (false);
    // Returns false for an equal value, whereas the rectangle's fill flag above reports a change
    // each time.
    EXPECT_FALSE (button->KsetPropertyData (85, 2));
    EXPECT_FALSE (button->KisModified());

    // A new picture name waits for a load, also an empty one; the bytes stay.
    button->KgetImage().data = juce::MemoryBlock ("AB", 2);
    EXPECT_TRUE (button->KsetPropertyData (84, ""));
    EXPECT_TRUE (button->KneedsLoading());
    EXPECT_EQ (2u, button->KgetImage().data.getSize());

    // Logout buttons never offer a page name.
    for (int objectID : { 112022, 112023 })
    {
        SCOPED_TRACE (objectID);
        // Made through the base class, so the list comes from whichever logout class the ID stands
        // for.
        auto logout = modelItem<KDrawingPageButtonComponent> (objectID);
        KObjectPropertyList logoutList;
        ASSERT_TRUE (logout->KgetPropertyData (logoutList, true, true));
        EXPECT_TRUE (logoutList[85].set);
        EXPECT_TRUE (logoutList[83].set);
        EXPECT_FALSE (logoutList[21].set);
    }

    // A clone takes page, label and picture name, not the type or the bytes.
    button->KsetPageName ("Foyer");
    button->KsetLabel ("To foyer");
    KDrawingPageButtonComponent clone;
    // Initialising gives the target type 1 while the source has type 2, so the 1 read below proves
    // that the type was not copied.
    clone.KobjectInitialize();
    button->KobjectClone (&clone, true);
    EXPECT_EQ ("Foyer", clone.KgetPageName());
    EXPECT_EQ ("To foyer", clone.KgetLabel());
    EXPECT_EQ (1, clone.KgetButtonType());
    EXPECT_TRUE (clone.KgetImage().data.isEmpty());
}

TEST_F (DrawingItemModelTest, WebBrowserButtonsFollowTheMenuBar)
{
    auto browser = modelItem<KDrawingWebBrowserComponent> (112105);
    // 148 is the menu bar, 149 the back button, 150 the forward button and 151 the reload button.
    EXPECT_TRUE (browser->KsetPropertyData (148, true));
    EXPECT_TRUE (browser->KsetPropertyData (149, true));
    EXPECT_TRUE (browser->KsetPropertyData (151, true));
    EXPECT_FALSE (browser->KsetPropertyData (151, true));  // unchanged

    KObjectPropertyList shown;
    ASSERT_TRUE (browser->KgetPropertyData (shown, true, true));
    EXPECT_TRUE ((bool) shown[149].value);
    EXPECT_FALSE (shown[149].readOnly);

    // Switching the bar off clears the buttons, and the file says so.
    EXPECT_TRUE (browser->KsetPropertyData (148, false));
    EXPECT_FALSE (browser->KhasBackButton());
    EXPECT_FALSE (browser->KhasReloadButton());
    // No URL has been set yet, so the search for the bare prefix covers every attribute of the
    // browser's own.
    EXPECT_FALSE (KTest::KsavedXML (*browser).contains ("WEB_"));

    // Set while the bar is off, a button is stored but shown off and read-only.
    EXPECT_TRUE (browser->KsetPropertyData (149, true));
    // The stored flag and the listed value differ on purpose: KhasBackButton tells what is stored,
    // the list what applies without the bar.
    EXPECT_TRUE (browser->KhasBackButton());
    KObjectPropertyList hidden;
    ASSERT_TRUE (browser->KgetPropertyData (hidden, true, true));
    EXPECT_FALSE ((bool) hidden[149].value);
    EXPECT_TRUE (hidden[149].readOnly);
    EXPECT_TRUE (hidden[150].readOnly);

    // A clone takes the URL only.
    browser->KsetURL ("http://example.org");
    // The bar is on in the source, so finding it off in the clone shows that the flag was not
    // copied.
    browser->KsetPropertyData (148, true);
    KDrawingWebBrowserComponent clone;
    clone.KobjectInitialize();
    browser->KobjectClone (&clone, true);
    EXPECT_EQ ("http://example.org", clone.KgetURL());
    EXPECT_FALSE (clone.KshowsMenuBar());
}

TEST_F (DrawingItemModelTest, CloneIntoAnotherClassIsRefused)
{
    auto rectangle = modelItem<KDrawingRectangleComponent> (112102);
    // Both values differ from a new ellipse's, whose thickness is 1 and whose area is unfilled, so
    // a copied outline would be noticed.
    rectangle->KgetOutline() = { 4, true };
    KDrawingEllipseComponent ellipse;
    ellipse.KobjectInitialize();
    // Rectangle and ellipse both have an outline, yet the class has to match before it is copied.
    // The refusal comes after the inherited part has been copied and does not undo it: the ellipse
    // ends up 100 wide instead of its own 60, with its thickness still 1.
    rectangle->KobjectClone (&ellipse, true);

    EXPECT_TRUE (log.Kcontains ("KDrawingRectangleComponent::KobjectClone: Invalid object type!"));
    EXPECT_EQ (1, ellipse.KgetOutline().lineThickness);
    EXPECT_EQ (100, ellipse.KgetWidth());  // the inherited state was copied
}
