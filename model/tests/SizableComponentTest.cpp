/*
 * Tests a component with position, size, colours and font size, and its named variant, through XML
 * loading and saving, numbered properties, cloning, web script output and change messages. The
 * helpers build a component directly or load it from an attribute text; a page container is added
 * as parent where geometry limits or notifications matter. Expected texts are compared in full, so
 * the order of attributes and script fields is part of what is checked. Web entries additionally
 * need a registered definition for the object ID, which the tests hold in a scoped object.
 */
#include "foundation/KLogger.h"
#include "model/KNamedComponent.h"
#include "model/KObjectPropertyList.h"
#include "pages/KWebParameterPageMap.h"
#include "project/KNamedContainer.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    // The XML texts below spell this number out as 70000, so both have to change together.
    constexpr int kSizableObjectID = 70000;

    // Builds a component under the shared test ID. The parent is passed as a plain pointer and
    // stays owned by the caller.
    template <typename Component = KSizableComponent>
    std::unique_ptr<Component> make (KBaseObject* parent = nullptr)
    {
        auto c = std::make_unique<Component>();
        c->KsetParent (parent);
        // The qualified name selects the base class setter, whatever a derived class declares
        // under the same name.
        c->KBaseObject::KsetObjectID (kSizableObjectID);
        c->KobjectInitialize();
        return c;
    }

    // Loads on top of a component from make, so attributes missing from the text show what loading
    // does to the initial values. A failed load is reported but does not stop the test, and the
    // component is still returned.
    template <typename Component = KSizableComponent>
    std::unique_ptr<Component> loaded (const juce::String& attributes, KBaseObject* parent = nullptr)
    {
        auto c = make<Component> (parent);
        auto element = KTest::KparseXML ("<COMPONENT DEF_ID=\"70000\" " + attributes + "/>");
        EXPECT_TRUE (c->KloadXML (*element));
        return c;
    }

    /** A page of a given size holding one component. */
    struct Page
    {
        // Tests declare the page before the component, so it is destroyed after the child that was
        // given its address as parent.
        Page (int width, int height) { container.KsetContainerSize (width, height); }
        KNamedContainer container;
    };

    // Returns only the script text and checks that the page stream stayed empty. The caller must
    // hold a definition for the component's ID, as generation fails without one.
    juce::String webEntry (KSizableComponent& c)
    {
        juce::MemoryOutputStream page, script;
        KWebParameterPageMap map;
        int pageIndex = 0, counter = 0;
        EXPECT_TRUE (c.KgenerateWebFiles (&page, &script, map, pageIndex, counter));
        EXPECT_EQ (0u, page.getDataSize());
        return script.toString();
    }
}

TEST (SizableComponent, DefaultElementsOfTheChain)
{
    // The saved text starts with the blank before the first attribute and has no element name.
    // Position, COMP_ID and font size are left out while they have their defaults, whereas size
    // and colours are written.
    EXPECT_EQ (" DEF_ID=\"70000\" WIDTH=\"10\" HEIGHT=\"10\" COMP_COLOR=\"black\" BORDER_COLOR=\"darkslategrey\""
               " TEXT_COLOR=\"white\">", KTest::KsavedXML (*make()));
    EXPECT_EQ (" DEF_ID=\"70000\" WIDTH=\"10\" HEIGHT=\"10\" COMP_COLOR=\"black\" BORDER_COLOR=\"darkslategrey\""
               " TEXT_COLOR=\"white\" NAME=\"Name\">", KTest::KsavedXML (*make<KNamedComponent>()));
}

TEST (SizableComponent, FullElementRoundTrip)
{
    // The values include a negative position, mixed case in a colour name, and quotes, an
    // ampersand and an angle bracket, which must be escaped again on saving.
    auto c = loaded<KNamedComponent> ("COMP_ID=\"3\" X=\"-20\" Y=\"30\" WIDTH=\"100\" HEIGHT=\"40\" COMP_COLOR=\"red\" "
                                      "BORDER_COLOR=\"Navy\" TEXT_COLOR=\"a&quot;b&lt;\" F_SIZE=\"12\" NAME=\"Say &quot;hi&quot; &amp; go\"");
    const auto saved = KTest::KsavedXML (*c);
    EXPECT_EQ (" DEF_ID=\"70000\" COMP_ID=\"3\" X=\"-20\" Y=\"30\" WIDTH=\"100\" HEIGHT=\"40\" COMP_COLOR=\"red\""
               " BORDER_COLOR=\"Navy\" TEXT_COLOR=\"a&quot;b&lt;\" F_SIZE=\"12\" NAME=\"Say &quot;hi&quot; &amp; go\">", saved);

    // The saved text already ends the opening tag with its bracket, so only the element name and
    // the closing tag are added to make it parse.
    auto element = KTest::KparseXML ("<COMPONENT" + saved + "</COMPONENT>");
    auto again = make<KNamedComponent>();
    // Stops here on failure, because the getters below would otherwise report the values of a
    // component that was not loaded.
    ASSERT_TRUE (again->KloadXML (*element));
    EXPECT_EQ (-20, again->KgetX());
    EXPECT_EQ (30, again->KgetY());
    EXPECT_EQ (100, again->KgetWidth());
    EXPECT_EQ (40, again->KgetHeight());
    EXPECT_EQ ("a\"b<", again->KgetTextColour());
    EXPECT_EQ (12, again->KgetFontSize());
    EXPECT_EQ ("Say \"hi\" & go", again->KgetName());
    // Saving the reloaded component must give the identical text, so repeated opening and saving
    // does not alter a project.
    EXPECT_EQ (saved, KTest::KsavedXML (*again));
}

TEST (SizableComponent, AbsentAttributesReadAsTheirDefaults)
{
    // A fresh named component is called "Name", but loading without NAME empties it, and the empty
    // name is then not saved. Font size reads as 15 without its attribute.
    auto c = loaded<KNamedComponent> ("WIDTH=\"10\" HEIGHT=\"10\"");
    EXPECT_EQ (0, c->KgetX());
    EXPECT_EQ (0, c->KgetY());
    EXPECT_EQ (15, c->KgetFontSize());
    EXPECT_EQ ("black", c->KgetComponentColour());
    EXPECT_EQ ("darkslategrey", c->KgetBorderColour());
    EXPECT_EQ ("white", c->KgetTextColour());
    EXPECT_EQ ("", c->KgetName());
    EXPECT_EQ (" DEF_ID=\"70000\" WIDTH=\"10\" HEIGHT=\"10\" COMP_COLOR=\"black\" BORDER_COLOR=\"darkslategrey\""
               " TEXT_COLOR=\"white\">", KTest::KsavedXML (*c));

    // Loading replaces the initial 10 by 10: absent sizes read as 0, and sizes of 0 are not
    // written back, as the saved text further down shows.
    auto bare = loaded ("");
    EXPECT_EQ (0, bare->KgetWidth());
    EXPECT_EQ (0, bare->KgetHeight());

    // An empty colour (drawn as none) is kept and saved as an empty attribute: it was saved as
    // no attribute, which reads as the default colour, so the second save wrote another value.
    auto empty = loaded ("COMP_COLOR=\"\" BORDER_COLOR=\"\" TEXT_COLOR=\"\"");
    EXPECT_TRUE (empty->KgetComponentColour().isEmpty());
    EXPECT_TRUE (empty->KgetBorderColour().isEmpty());
    EXPECT_TRUE (empty->KgetTextColour().isEmpty());
    EXPECT_EQ (" DEF_ID=\"70000\" COMP_COLOR=\"\" BORDER_COLOR=\"\" TEXT_COLOR=\"\">", KTest::KsavedXML (*empty));
}

TEST (SizableComponent, GeometryPropertiesSnapAndStayOnThePage)
{
    struct Case
    {
        const char* what;
        int pageWidth, pageHeight;
        int x, y, width, height;
        int property;
        juce::var value;
        bool accepted;
        int expected; // the field of the property afterwards
    };

    // Values are cut to multiples of 10 toward zero, so 29 becomes 20 and -9 becomes 0, while -10
    // remains negative and is refused. A position on the page that leaves too little room is
    // moved: 995 with width 100 on a page of 1000 becomes 900. A size is cut at the page edge
    // instead: 100 at x 2950 on a page of 3000 becomes 50. Values beyond the page, such as 1234 or
    // 1010 on 1000, are refused.
    const Case cases[] = {
        { "x beyond the page",          1000, 1000, 0, 0, 100, 100,   3, 1234, false, 0 },
        { "x moved left to fit",        1000, 1000, 0, 0, 100, 100,   3, 995,  true,  900 },
        { "x snapped toward zero",      3000, 2000, 0, 0, 10, 10,     3, 29,   true,  20 },
        { "x as text",                  3000, 2000, 0, 0, 10, 10,     3, "15", true,  10 },
        { "small negative x is zero",   3000, 2000, 50, 0, 10, 10,    3, -9,   true,  0 },
        { "x -10 refused",              3000, 2000, 50, 0, 10, 10,    3, -10,  false, 50 },
        { "y moved up to fit",          1000, 500,  0, 0, 100, 100,   4, 480,  true,  400 },
        { "y beyond the page",          1000, 500,  0, 0, 100, 100,   4, 510,  false, 0 },
        { "width at least 10",          3000, 2000, 0, 0, 100, 100,   5, 5,    true,  10 },
        { "width at most 3000",         6000, 2000, 0, 0, 100, 100,   5, 5000, true,  3000 },
        { "width cut at the page edge", 3000, 2000, 2950, 0, 20, 20,  5, 100,  true,  50 },
        { "width beyond the page",      1000, 2000, 0, 0, 20, 20,     5, 1010, false, 20 },
        { "height cut at the page",     3000, 2000, 0, 1990, 10, 10,  6, 100,  true,  10 },
        { "height snapped",             3000, 2000, 0, 0, 10, 10,     6, 37,   true,  30 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Page page (c.pageWidth, c.pageHeight);
        auto component = make (&page.container);
        // The direct setter leaves the modified flag alone, so the flags checked below result from
        // the property call only.
        component->KsetComponentSizeAndPosition (c.x, c.y, c.width, c.height);

        EXPECT_EQ (c.accepted, component->KsetPropertyData (c.property, c.value));
        // Properties 3 to 6 are x, y, width and height in this order, hence the index of property
        // minus 3.
        const int fields[] = { component->KgetX(), component->KgetY(), component->KgetWidth(), component->KgetHeight() };
        EXPECT_EQ (c.expected, fields[c.property - 3]);
        // An accepted change marks both the component and its container, a refused one neither. In
        // "height cut at the page" the height is 10 before and after, yet the call still counts as
        // a modification.
        EXPECT_EQ (c.accepted, component->KisModified());
        EXPECT_EQ (c.accepted, page.container.KisModified());
    }
}

TEST (SizableComponent, GeometryNeedsAContainerAsOwner)
{
    auto loose = make();
    EXPECT_FALSE (loose->KsetPropertyData (3, 10));

    // Having a parent is not enough: this one is an ordinary sizable component and not a
    // container, so there is no page to check the width against.
    auto plainParent = make();
    auto child = make (plainParent.get());
    EXPECT_FALSE (child->KsetPropertyData (5, 100));
    EXPECT_EQ (10, child->KgetWidth());
    EXPECT_FALSE (child->KisModified());
}

TEST (SizableComponent, ColourAndFontProperties)
{
    struct Case { int property; const char* value; const char* stored; };
    // Only the exact text "DEFAULT" is replaced by the default colour of the property. Other
    // texts, including "default", unknown names and the empty text, are stored as given.
    const Case cases[] = {
        { 9, "DEFAULT", "white" }, { 9, "default", "default" }, { 8, "DEFAULT", "darkslategrey" },
        { 7, "DEFAULT", "black" }, { 7, "no such colour", "no such colour" }, { 8, "Red", "Red" },
        { 9, "", "" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.property) + " " + c.value);
        auto component = make();
        // Moves the component colour away from black first, so that "DEFAULT" giving black is a
        // visible change.
        component->KsetPropertyData (7, "teal");
        EXPECT_TRUE (component->KsetPropertyData (c.property, juce::String (c.value)));
        juce::String object, border, text;
        component->KgetColours (object, border, text);
        EXPECT_EQ (juce::String (c.stored), c.property == 7 ? object : c.property == 8 ? border : text);
        EXPECT_TRUE (component->KisModified());
    }

    auto component = make();
    EXPECT_TRUE (component->KsetPropertyData (22, -4));
    EXPECT_EQ (-4, component->KgetFontSize());
    // A font size the next open would not read back is not taken.
    EXPECT_TRUE (component->KsetPropertyData (22, 1000000));
    // Cut to 32 bits, the last value would become 0 and look valid, so the range has to be checked
    // before the value is narrowed.
    for (const juce::var beyond : { juce::var (1000001), juce::var (-1000001), juce::var ((juce::int64) 1 << 32) })
        EXPECT_FALSE (component->KsetPropertyData (22, beyond)) << beyond.toString();
    EXPECT_EQ (1000000, component->KgetFontSize());
    // Property 1 is refused here as well, although the named variant lists its name under that
    // number.
    for (int other : { 1, 2, 10, 21, 23 })
        EXPECT_FALSE (component->KsetPropertyData (other, 5));
}

TEST (SizableComponent, PropertiesAreReadOnlyUnlessBothFlagsAndEditable)
{
    struct Case { bool allowed1, allowed2; const char* attributes; bool readOnly; };
    // Only the first case is writable. Either flag being false, or NON_EDITABLE in the element, is
    // enough to make the properties read-only.
    const Case cases[] = { { true, true, "", false }, { true, false, "", true }, { false, true, "", true },
                           { true, true, "NON_EDITABLE=\"TRUE\"", true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ((int) c.allowed1) + juce::String ((int) c.allowed2) + c.attributes);
        // Position, size, font size and name all differ from their defaults, so a slot filled with
        // a default instead of the loaded value is noticed.
        auto component = loaded<KNamedComponent> (juce::String ("X=\"20\" Y=\"30\" WIDTH=\"40\" HEIGHT=\"50\" F_SIZE=\"9\" NAME=\"Gain\" ") + c.attributes);
        KObjectPropertyList list;
        ASSERT_TRUE (component->KgetPropertyData (list, c.allowed1, c.allowed2));

        const std::pair<int, juce::var> expected[] = { { 1, "Gain" }, { 3, 20 }, { 4, 30 }, { 5, 40 }, { 6, 50 },
                                                       { 7, "black" }, { 8, "darkslategrey" }, { 9, "white" }, { 22, 9 } };
        for (const auto& [property, value] : expected)
        {
            SCOPED_TRACE (property);
            EXPECT_EQ (value, list[property].value);
            EXPECT_EQ (c.readOnly, list[property].readOnly);
        }
        // Slot 0 is read-only in every case, even when the other properties can be edited.
        EXPECT_TRUE (list[0].readOnly);
    }
}

TEST (SizableComponent, DirectSettersCheckAndMarkNothing)
{
    Page page (100, 100);
    auto c = make (&page.container);
    // None of these values would pass as a property on a page of 100 by 100. The direct setters
    // neither snap nor limit, so their callers have to supply usable numbers.
    c->KsetComponentSizeAndPosition (-500, 7000, 3, 9999);
    EXPECT_EQ (-500, c->KgetX());
    EXPECT_EQ (9999, c->KgetHeight());
    c->KsetComponentPosition (1, 2);
    EXPECT_EQ (1, c->KgetX());
    EXPECT_EQ (2, c->KgetY());
    EXPECT_FALSE (c->KisModified());
}

TEST (SizableComponent, CloneCopiesGeometryAndColours)
{
    auto source = loaded ("X=\"5\" Y=\"6\" WIDTH=\"70\" HEIGHT=\"80\" COMP_COLOR=\"red\" BORDER_COLOR=\"blue\" TEXT_COLOR=\"gold\" F_SIZE=\"11\"");
    auto clone = make();
    // The object called is the source and the argument is the target. Both already have the same
    // ID from the helpers, so equal texts do not show whether cloning copies the ID.
    source->KobjectClone (clone.get(), true);
    EXPECT_EQ (KTest::KsavedXML (*source), KTest::KsavedXML (*clone));

    KTest::KLogCapture log (K_LOG_ERROR);
    // A plain component is not a sizable one, so cloning into it has to end in a logged error.
    KComponent plain;
    source->KobjectClone (&plain, true);
    EXPECT_TRUE (log.Kcontains ("KSizableComponent::KobjectClone: Invalid object type!"));
}

TEST (SizableComponent, WebEntryLines)
{
    // Must stay in scope until the last web entry of this test has been generated.
    KTest::KScopedDefinition definition (K_LIBRARY_SYSTEM_COMPONENT, kSizableObjectID, "SYSTEM_AUDIO_IN", "Audio input");
    auto c = loaded ("X=\"10\" Y=\"0\" WIDTH=\"80\" HEIGHT=\"40\" COMP_COLOR=\"red\" F_SIZE=\"14\"");
    // The script's y is 30 more than the stored one: 0 becomes 30 here, and 40 becomes 70 below.
    EXPECT_EQ ("x:10, y:30, width:80, height:40,\n"
               "fontSize:14, objColor:\"red\", borderColor:\"darkslategrey\", textColor:\"white\",\n", webEntry (*c));

    // The name goes into a quoted script string: the line break becomes a blank, quotes and
    // backslashes are escaped, and the slash of the closing tag gets a backslash so that it cannot
    // end the surrounding script element.
    auto named = loaded<KNamedComponent> ("Y=\"40\" NAME=\"Line 1&#10;&quot;Main&quot;&lt;/script&gt;\\x\"");
    EXPECT_EQ ("x:0, y:70, width:0, height:0,\n"
               "fontSize:15, objColor:\"black\", borderColor:\"darkslategrey\", textColor:\"white\",\n"
               "objLabel:\"Line 1 \\\"Main\\\"<\\/script>\\\\x\",\n", webEntry (*named));

    // A colour text that holds a quote cannot end its string literal either.
    auto odd = loaded ("BORDER_COLOR=\"x&quot;;alert(1);&quot;\"");
    EXPECT_TRUE (webEntry (*odd).contains ("borderColor:\"x\\\";alert(1);\\\"\""));
}

TEST (SizableComponent, WebEntryNeedsStreamsAndADefinition)
{
    KTest::KLogCapture log (K_LOG_ERROR);
    KWebParameterPageMap map;
    int pageIndex = 0, counter = 0;
    juce::MemoryOutputStream page, script;

    // Both streams are given here, so the missing definition alone makes the call fail.
    auto withoutDefinition = make();
    EXPECT_FALSE (withoutDefinition->KgenerateWebFiles (&page, &script, map, pageIndex, counter));

    // With the definition in place, the null streams are what the next two calls fail on.
    KTest::KScopedDefinition definition (K_LIBRARY_SYSTEM_COMPONENT, kSizableObjectID, "SYSTEM_AUDIO_IN", "Audio input");
    auto c = make<KNamedComponent>();
    EXPECT_FALSE (c->KgenerateWebFiles (nullptr, &script, map, pageIndex, counter));
    EXPECT_FALSE (c->KgenerateWebFiles (&page, nullptr, map, pageIndex, counter));
    // Covers the three failed calls together: a refusal must not leave half an entry in the
    // script.
    EXPECT_EQ (0u, script.getDataSize());
    EXPECT_TRUE (log.Kcontains ("KSizableComponent::KgenerateWebFiles: null file stream! Abort!"));
    EXPECT_TRUE (c->KgenerateWebParameterRecords (&script, map));
}

TEST (SizableComponent, LabelRefreshPostsOwnMessageOnly)
{
    Page page (100, 100);
    auto c = make (&page.container);
    // Separate counters on child and container show that a label refresh is not passed on to the
    // parent.
    KTest::KChangeCounter own (*c), parent (page.container);
    c->KrefreshLabel();
    // The refresh only posts its message, so the counts are meaningful only after delivery.
    KTest::KdeliverMessages();
    EXPECT_EQ (1, own.count);
    EXPECT_EQ (0, parent.count);
    EXPECT_EQ (static_cast<KComponent*> (&page.container), c->KgetOwnerComponent());
}
