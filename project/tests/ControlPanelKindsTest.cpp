/*
 * Builds control panel pages from their object IDs and checks what each kind answers: its element
 * name, container mask, sizes, inspector entries and background. Each test makes its pages through
 * the fixture, feeds them XML or property values, then compares getters, saved text or recorded
 * events with expected values. The background test also loads saved text into a second page, so
 * that reading and writing are checked against each other. Two kinds have tests of their own: the
 * CAN page for the bus ID that shows in its name, and the Lua page for the parameter names it
 * gathers from its child controls.
 */
#include "dsp/KDSPGenericParameterID.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "pages/KControlBaseComponent.h"
#include "project/BrastelPanelContainer.h"
#include "project/KControlPanelCANContainer.h"
#include "project/KControlPanelLuaContainer.h"
#include "project/KControlPanelMiniContainer.h"
#include "project/KControlPanelPCContainer.h"
#include "project/KControlPanelTouchContainer.h"
#include "project/KControlPanelWebContainer.h"
#include "project/KExpandableControlPanelContainer.h"
#include "project/KPembraControlPanelContainer.h"
#include "project/tests/KProjectFileChecks.h"
#include "project/tests/KProjectTestObjects.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KLogCapture.h"
#include "model/KObjectPropertyList.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
    // The member order matters: registrations is constructed from events, so events has to be
    // declared first, and it also outlives registrations because members are destroyed in reverse.
    // Pages are not members here; each test holds its own, and they are gone before the fixture is
    // torn down.
    class ControlPanelKindsTest : public ::testing::Test
    {
    protected:
        // A null page is recorded with its object ID and still returned, because the fatal ASSERT
        // macros only work in functions that return void. A test that must not go on with a null
        // page has to assert that itself.
        template <typename T = KControlPanelContainer>
        std::unique_ptr<T> make (int objectID)
        {
            auto page = KProjectFileTest::make<T> (objectID);
            EXPECT_NE (nullptr, page) << objectID;
            return page;
        }

        KProjectTest::EventLog events;
        KProjectTest::Registrations registrations { events };
        KProjectFileTest::ScopedProjectClasses classes;
        KTest::KLogCapture log { 2 };
    };

    // The cast also succeeds for a class derived from T and gives false for null, so it only
    // proves that the page is at least a T. The element name compared beside it tells closely
    // related kinds apart.
    template <typename T>
    bool kindsTestIsA (KBaseObject* object)
    {
        return dynamic_cast<T*> (object) != nullptr;
    }

    // Flattens the size list into one string, so that a single comparison covers names, order,
    // widths, heights and the apply flag. An entry named 800 x 430 with width 800 and height 430
    // becomes "800 x 430=800x430"; further entries follow after a semicolon.
    juce::String kindsTestSizes (const KBaseContainer& page)
    {
        int count = 0;
        juce::StringArray names;
        juce::Array<int> widths, heights;
        // Starts as false, so a page that leaves the flag alone gets the "not applied: " prefix
        // and fails against the expected texts, none of which has it.
        bool apply = false;
        page.KgetPredefinedSizes (count, names, widths, heights, apply);

        juce::StringArray texts;
        for (int i = 0; i < count; ++i)
            texts.add (names[i] + "=" + juce::String (widths[i]) + "x" + juce::String (heights[i]));
        return (apply ? "" : "not applied: ") + texts.joinIntoString (";");
    }

    const char* const kindsTestStandardSizes = "800 x 600=800x600;1000 x 750=1000x750;1200 x 900=1200x900";
}

TEST_F (ControlPanelKindsTest, EachKindHasItsElementMaskKindAndSizes)
{
    // Order counts here: in each row of the table the expected width and height are those of the
    // first entry in its size list, so a new Lua page starts at 656 x 369.
    const juce::String lua = "TapviewS Landscape=656x369;TapviewL Landscape=963x601;TapviewS Portrait=369x656;"
                             "TapviewL Portrait=601x963;360 x 640=360x640;800 x 480=800x480;1024 x 620=1024x620;"
                             "1024 x 768=1024x768;1920 x 1080=1920x1080;1366 x 768=1366x768";
    // Only the two TapviewS entries differ from the Lua list. Each pattern occurs once, and the
    // first replacement leaves "369x656" untouched for the second, so the landscape entry becomes
    // 699x395 and the portrait one 395x699.
    const juce::String pembra = lua.replace ("656x369", "699x395").replace ("369x656", "395x699");

    const struct
    {
        int objectID;
        std::function<bool (KBaseObject*)> isKind;
        const char* element;
        // Index of the one container mask bit the kind answers to, not the mask itself: 4 stands
        // for the mask 1 << 4, which is 0x10. With -1 the kind accepts no mask at all.
        int maskBit;
        int containerKind;
        juce::String sizes;
        int width, height;
    } kinds[] = {
        { 130003, kindsTestIsA<KControlPanelPCContainer>, "PC_PANEL", 4, 4, kindsTestStandardSizes, 800, 600 },
        { 130007, kindsTestIsA<KControlPanelPCContainer>, "PC_PANEL", 4, 4, kindsTestStandardSizes, 800, 600 },
        { 130010, kindsTestIsA<KControlPanelPCContainer>, "PC_PANEL", 4, 4, kindsTestStandardSizes, 800, 600 },
        { 130019, kindsTestIsA<KControlPanelPCContainer>, "PC_PANEL", 4, 4, kindsTestStandardSizes, 800, 600 },
        { 130004, kindsTestIsA<KControlPanelMiniContainer>, "MINI_PANEL", 5, 4, kindsTestStandardSizes, 800, 600 },
        { 210003, kindsTestIsA<KControlPanelMiniContainer>, "MINI_PANEL", 5, 4, kindsTestStandardSizes, 800, 600 },
        { 130009, kindsTestIsA<KControlPanelTouchContainer>, "TOUCH_PANEL", 3, 4, "800 x 430=800x430", 800, 430 },
        { 130013, kindsTestIsA<KControlPanelTouchContainer>, "TOUCH_PANEL", 3, 4, "800 x 430=800x430", 800, 430 },
        { 130015, kindsTestIsA<KControlPanelWebContainer>, "WEB_PANEL", 6, 4, kindsTestStandardSizes, 800, 600 },
        { 130024, kindsTestIsA<KControlPanelCANContainer>, "CAN_PANEL", 5, 4, kindsTestStandardSizes, 800, 600 },
        { 130027, kindsTestIsA<KControlPanelLuaContainer>, "LUA_PANEL", 7, 6, lua, 656, 369 },
        { 130023, kindsTestIsA<BrastelPanelContainer>, "BRASTEL_PANEL", 9, 5, kindsTestStandardSizes, 800, 600 },
        { 130021, kindsTestIsA<KExpandableControlPanelContainer>, "EXPANABLE_PANEL", -1, 4, kindsTestStandardSizes, 800, 600 },
        { 130020, kindsTestIsA<KPembraControlPanelContainer>, "PEMBRA_PANEL", 7, 4, pembra, 699, 395 },
    };

    for (const auto& kind : kinds)
    {
        SCOPED_TRACE (kind.objectID);
        auto page = make (kind.objectID);
        ASSERT_NE (nullptr, page);
        EXPECT_TRUE (kind.isKind (page.get()));
        EXPECT_EQ (juce::String (kind.element), juce::String (page->KgetPageElementName()));
        EXPECT_EQ (kind.containerKind, page->KgetContainerKind());
        EXPECT_EQ (kind.sizes, kindsTestSizes (*page));
        EXPECT_EQ (kind.width, page->KgetContainerWidth());
        EXPECT_EQ (kind.height, page->KgetContainerHeight());
        EXPECT_FALSE (page->KhasNameRegistry());

        // Offers each of the twelve bits alone. For BRASTEL_PANEL only bit 9, the mask 0x200, may
        // be accepted; for a maskBit of -1 the comparison is false on every pass, so every bit has
        // to be refused.
        for (int bit = 0; bit < 12; ++bit)
        {
            SCOPED_TRACE (bit);
            EXPECT_EQ (bit == kind.maskBit, page->KacceptsContainerMask (1 << bit));
        }
        // All twelve bits at once are accepted as soon as the kind's own bit is among them. The
        // page therefore has to test for its bit and not compare the whole mask, which the
        // single-bit loop could not show.
        EXPECT_EQ (kind.maskBit >= 0, page->KacceptsContainerMask (0xfff));

        // Every kind accepts COMPONENT children and nothing else.
        ASSERT_TRUE (page->KloadXML (*KTest::KparseXML (juce::String ("<") + kind.element + " NAME=\"P\">"
                                                        "<COMPONENT DEF_ID=\"112100\" LABEL_TEXT=\"A\"/><PAGE DEF_ID=\"112100\" LABEL_TEXT=\"B\"/>"
                                                        "</" + kind.element + ">")));
        // Both children carry the same DEF_ID, so it is the tag that decides. The PAGE child is
        // skipped without making the load fail.
        EXPECT_EQ (1, page->KgetNumChildren());
    }
}

TEST_F (ControlPanelKindsTest, InspectorEntriesFollowTheKind)
{
    const struct
    {
        int objectID;
        // The offered property IDs in the exact form the helper returns them, so an entry that is
        // missing, added or out of order fails the row.
        const char* offered;
    } kinds[] = {
        { 130003, "2,70,152,153,201,209" },
        { 130013, "2,70,152,153,201,209" },
        { 130015, "2,70,152,153,201,209" },
        { 130021, "2,70,152,153,201,209" },
        { 130004, "2,152,153,201,209" },            // mini: no password
        { 130024, "2,152,153,201,209" },            // CAN: no password
        { 130023, "2,201,209" },                    // wall controller: neither password nor logout
        { 130020, "2,70,152,153,154,155,201,209" }, // Pembra: background entries
        { 130027, "2,154,155,209" },                // Lua: background, no password, logout or home
    };

    for (const auto& kind : kinds)
    {
        SCOPED_TRACE (kind.objectID);
        auto page = make (kind.objectID);
        // The password and both timeouts are set, so an entry absent from the offered list is
        // withheld by the kind and not for want of a value. The tag is PAGE for all kinds here,
        // while the previous test used each kind's own: the load takes either.
        ASSERT_TRUE (page->KloadXML (*KTest::KparseXML ("<PAGE PASSWORD=\"pw\" TIMEOUT_LOGOUT=\"TRUE\" TIMEOUT_HOME=\"TRUE\"/>")));
        EXPECT_EQ (juce::String (kind.offered), KProjectFileTest::offeredProperties (*page));
    }
}

TEST_F (ControlPanelKindsTest, PembraAndLuaPagesEditTheirBackground)
{
    for (int objectID : { 130020, 130027 })
    {
        SCOPED_TRACE (objectID);
        auto page = make (objectID);
        ASSERT_TRUE (page->KloadXML (*KTest::KparseXML ("<PAGE NAME=\"P\" BG_COLOR=\"navy\" BG_IMAGE=\"hall.png\" BG_IMAGE_DATA=\"5..Df.+CH\"/>")));
        // Loading may leave the page marked as modified. Clearing the mark here means that the
        // check after the property change can only pass because of that change.
        page->KsetModified (false);

        // Both listeners write to the same log under their own names, which makes the order of the
        // calls visible. The log is cleared once they are added, so that it holds nothing but the
        // events of the colour change.
        KProjectTest::RecordingListener first (events, "first"), second (events, "second");
        page->KaddContainerListener (&first);
        page->KaddContainerListener (&second);
        events.clear();

        // "DEFAULT" puts the colour back to the page's first colour, which is written and read
        // back as such. It emptied the colour, which was written as none and read back as
        // "transparentBlack": the next save wrote what the first did not.
        ASSERT_TRUE (page->KsetPropertyData (KControlPanelContainer::kPropertyBackgroundColour, "DEFAULT"));
        EXPECT_EQ ("transparentBlack", page->KgetBackgroundColour());
        EXPECT_TRUE (page->KisModified());
        // One change gives each listener one event, and the listener added last is called first. A
        // listener must not rely on being told in the order of registration.
        EXPECT_EQ ((KProjectTest::EventLog { "second: background", "first: background" }), events);

        auto saved = KTest::KsavedXML (*page);
        EXPECT_TRUE (saved.contains ("BG_COLOR=\"transparentBlack\"")) << saved;
        auto reread = make (objectID);
        ASSERT_TRUE (reread->KloadXML (*KTest::KparseXML (saved)));
        EXPECT_EQ ("transparentBlack", reread->KgetBackgroundColour());
        // The second save has to equal the first to the letter. This catches any attribute that
        // changes on its way through a load, not just the colour.
        EXPECT_EQ (saved, KTest::KsavedXML (*reread));

        // An empty colour, from the file or the inspector, is the first colour too.
        ASSERT_TRUE (reread->KloadXML (*KTest::KparseXML (saved.replace ("BG_COLOR=\"transparentBlack\"", "BG_COLOR=\"\""))));
        EXPECT_EQ ("transparentBlack", reread->KgetBackgroundColour());
        ASSERT_TRUE (reread->KsetPropertyData (KControlPanelContainer::kPropertyBackgroundColour, juce::String()));
        EXPECT_EQ ("transparentBlack", reread->KgetBackgroundColour());

        ASSERT_TRUE (page->KsetPropertyData (KControlPanelContainer::kPropertyBackgroundImage, "stage.png"));
        EXPECT_TRUE (page->KisBackgroundImageChanged());
        // A new name does not touch the data: the 5 bytes that came with hall.png stay until an
        // image is loaded, and the changed mark records that name and data no longer belong
        // together.
        EXPECT_EQ (5u, page->KgetBackgroundImageData().getSize());

        // Emptying the image name empties the data: neither attribute is written.
        ASSERT_TRUE (page->KsetPropertyData (KControlPanelContainer::kPropertyBackgroundImage, ""));
        EXPECT_FALSE (page->KisBackgroundImageChanged());
        EXPECT_TRUE (page->KgetBackgroundImageData().isEmpty());
        saved = KTest::KsavedXML (*page);
        // BG_IMAGE is also the beginning of BG_IMAGE_DATA, so this one search rules out both
        // attributes.
        EXPECT_FALSE (saved.contains ("BG_IMAGE")) << saved;

        KObjectPropertyList list;
        ASSERT_TRUE (page->KsetPropertyData (KControlPanelContainer::kPropertyBackgroundColour, "teal"));
        ASSERT_TRUE (page->KgetPropertyData (list, true, true));
        // The entries are read by property ID: 154 is the colour and 155 the image, the two
        // numbers that only the Pembra and Lua rows of the inspector test offer.
        EXPECT_EQ ("teal", list[154].value.toString());
        EXPECT_EQ ("", list[155].value.toString());
        // An ID the page does not know is answered with false, so a caller can tell a refused
        // entry from a stored one.
        EXPECT_FALSE (page->KsetPropertyData (156, "x"));

        // The listeners are declared after the page and so are destroyed before it. Without the
        // removal the page would be left with pointers to objects that no longer exist.
        page->KremoveContainerListener (&first);
        page->KremoveContainerListener (&second);
    }

    // Other kinds take neither entry.
    auto pc = make (130003);
    // A refusal has to leave the page as it was, so the colour is read back as well and is still
    // the default.
    EXPECT_FALSE (pc->KsetPropertyData (KControlPanelContainer::kPropertyBackgroundColour, "teal"));
    EXPECT_EQ ("transparentBlack", pc->KgetBackgroundColour());
}

TEST_F (ControlPanelKindsTest, CANPageKeepsItsBusAddressAndTemplate)
{
    auto page = make<KControlPanelCANContainer> (130024);
    EXPECT_EQ (0, page->KgetBusID());
    // Both attributes are written even when they hold their defaults. The leading space and the
    // closing bracket in the pattern pin them as the last two of the opening tag, in this order.
    EXPECT_TRUE (KTest::KsavedXML (*page).contains (" SYS=\"TRUE\" BUS_ID=\"0\" RESOURCE=\"\">"));

    const struct
    {
        const char* attributes;
        // The ID is kept in eight bits, so 300 is read as 300 - 256 = 44 and -1 as 255. Reading
        // stops at the first character that is not a digit, which turns "7x" into 7.
        int busID;
        // All cases load into the same page. The second has no RESOURCE, so its empty expectation
        // shows that a missing attribute clears the name left by the case before it.
        const char* resource;
        // The escapes exist only in the file: the page holds a&b" in memory and has to turn both
        // characters back into entities when it saves.
        const char* written;
    } cases[] = {
        { "BUS_ID=\"300\" RESOURCE=\"Kelvan_CAN8_xml\"", 44, "Kelvan_CAN8_xml", " BUS_ID=\"44\" RESOURCE=\"Kelvan_CAN8_xml\">" },
        { "BUS_ID=\"-1\"", 255, "", " BUS_ID=\"255\" RESOURCE=\"\">" },
        { "BUS_ID=\"7x\" RESOURCE=\"a&amp;b&quot;\"", 7, "a&b\"", " BUS_ID=\"7\" RESOURCE=\"a&amp;b&quot;\">" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        ASSERT_TRUE (page->KloadXML (*KTest::KparseXML (juce::String ("<CAN_PANEL ") + c.attributes + "/>")));
        EXPECT_EQ (c.busID, page->KgetBusID());
        EXPECT_EQ (KTest::utf8 (c.resource), page->KgetResourceName());
        const auto saved = KTest::KsavedXML (*page);
        EXPECT_TRUE (saved.contains (c.written)) << saved;
        KProjectFileTest::expectWellFormedInEnvelope (saved);
    }
}

TEST_F (ControlPanelKindsTest, BusIDShowsInTheNameOnce)
{
    const struct
    {
        const char* name;
        // The IDs are set one after the other, and each call has to take the previous suffix off
        // before adding its own. With 3 and then 5, Lobby becomes "Lobby (ID:3)" and then "Lobby
        // (ID:5)"; setting 5 twice must not add a second copy.
        juce::Array<int> busIDs;
        const char* expected;
    } cases[] = {
        { "Lobby", { 3 }, "Lobby (ID:3)" },
        { "Lobby", { 3, 5 }, "Lobby (ID:5)" },
        { "Lobby", { 5, 5 }, "Lobby (ID:5)" },
        { "Lobby", { 3, 5, 3 }, "Lobby (ID:3)" },
        { "Lobby (ID:5) (ID:5)", { 5 }, "Lobby (ID:5)" },
        { "", { 0 }, " (ID:0)" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expected);
        // Each case needs a new page, as the name, bus ID and suffix text of the case before would
        // otherwise take part in the result.
        auto page = make<KControlPanelCANContainer> (130024);
        page->KsetName (c.name);
        for (int id : c.busIDs)
            page->KsetBusID ((juce::uint8) id);

        EXPECT_EQ (juce::String (c.expected), page->KgetName());
        // The suffix text begins with the blank that separates it from the name. That is why an
        // empty name with ID 0 gives " (ID:0)", blank included.
        EXPECT_EQ (" (ID:" + juce::String (c.busIDs.getLast()) + ")", page->KgetBusIDText());
        EXPECT_EQ (c.busIDs.getLast(), page->KgetBusID());
    }

    // A page read from a file has no bus-ID text yet; its name still loses the old suffix.
    auto loaded = make<KControlPanelCANContainer> (130024);
    ASSERT_TRUE (loaded->KloadXML (*KTest::KparseXML ("<CAN_PANEL NAME=\"Hall (ID:3)\" BUS_ID=\"3\"/>")));
    EXPECT_TRUE (loaded->KgetBusIDText().isEmpty());
    // The suffix text is still empty at this point, so the setter cannot find the old "(ID:3)" by
    // looking for that text alone.
    loaded->KsetBusID (5);
    EXPECT_EQ ("Hall (ID:5)", loaded->KgetName());

    loaded->KupdateBusIDText();
    EXPECT_EQ (" (ID:5)", loaded->KgetBusIDText());
}

namespace
{
    /** A control of the kind with one identifier whose key field 0 is the text (none for null). */
    KControlBaseComponent* kindsTestLuaControl (int kind, const char* fieldText, bool generic = true)
    {
        // Returned as a raw pointer because the test passes it straight to KaddChild and never
        // deletes it.
        auto* control = new KControlBaseComponent();
        control->KsetParameterKind (kind);

        // This control has the Lua-driver kind but another class of identifier. It shows that the
        // kind alone is not enough for a name to be collected.
        if (! generic)
        {
            control->KappendDSPParameterID (std::make_unique<KDSPKelvanParameterID>());
            return control;
        }

        auto id = std::make_unique<KDSPGenericParameterID>();
        // Three contents of field 0 can be made here: a name, an empty text, and the number 7,
        // which fills the field without being text. The last two must not add a name to the list.
        if (fieldText != nullptr)
            id->KaddStringData (fieldText);
        else
            id->KaddUInt8 (7);

        control->KappendDSPParameterID (std::move (id));
        return control;
    }
}

TEST_F (ControlPanelKindsTest, LuaParameterNamesAreSortedAndDistinct)
{
    using Control = std::function<KControlBaseComponent*()>;
    // Holds functions and not controls, because each pass fills a page of its own and needs new
    // objects for it.
    const std::vector<Control> controls {
        [] { return kindsTestLuaControl (4, "Volume"); },
        [] { return kindsTestLuaControl (4, "gain"); },
        [] { return kindsTestLuaControl (4, "Bass"); },
        [] { return kindsTestLuaControl (4, "Volume"); },
        [] { return kindsTestLuaControl (4, ""); },
        [] { return kindsTestLuaControl (4, nullptr); },         // field 0 is no text
        [] { return kindsTestLuaControl (3, "Generic"); },       // not a Lua-driver control
        [] { return kindsTestLuaControl (4, "Vendor", false); }, // no generic identifier
        [] { return new KControlBaseComponent(); },              // no identifier at all
    };

    // The second pass adds the same controls from last to first: with nine of them, i = 0 picks
    // index 8. The result must not depend on the order of the children.
    for (bool reversed : { false, true })
    {
        SCOPED_TRACE (reversed);
        auto page = make<KControlPanelLuaContainer> (130027);
        for (size_t i = 0; i < controls.size(); ++i)
            page->KaddChild (controls[reversed ? controls.size() - 1 - i : i]());

        juce::StringArray names;
        page->KcollectLuaParameterNames (names);
        // The sort is case-sensitive: capitals come before small letters, so Volume stands before
        // gain. Sorting without regard to case would give Bass, gain, Volume.
        EXPECT_EQ ("Bass,Volume,gain", names.joinIntoString (","));

        // Names already in the list stay once and keep their place among the new ones.
        juce::StringArray more { "Treble" };
        page->KcollectLuaParameterNames (more);
        EXPECT_EQ ("Bass,Treble,Volume,gain", more.joinIntoString (","));
    }
}
