/*
 * Checks how control panel pages load from XML, save back to it, take property edits, clone,
 * create editors, remap device ids and read pictures and templates. The fixture builds pages
 * through the object factory by numeric id and can load them from a short XML text. Results are
 * mostly compared as saved text, so attribute order and omitted defaults count as much as values.
 * Refusals are checked twice: by return value, and by the message left in the fixture's log
 * capture. Tests share no page; process-wide state such as the working directory is put back by
 * scoped objects.
 */
#include "dsp/KDSPGenericParameterID.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "foundation/KLocalizedText.h"
#include "pages/KControlBaseComponent.h"
#include "pages/KControlButtonComponent.h"
#include "pages/KDrawingLabelComponent.h"
#include "project/KControlPanelCANContainer.h"
#include "project/KControlPanelPCContainer.h"
#include "project/KControlSchematicContainer.h"
#include "project/tests/KProjectFileChecks.h"
#include "project/tests/KProjectTestObjects.h"
#include "tests/support/KFifoOpenProbe.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KTestEnvironment.h"
#include "tests/support/KTestPictures.h"
#include "model/KObjectPropertyList.h"

#include <gtest/gtest.h>

namespace
{
    // The factory id for KControlPanelPCContainer, the same number as the PC_PANEL row in the
    // golden table further down.
    constexpr int panelTestPCPageID = 130003;

    /** The attributes a page writes after its name, as the text between NAME's value and ">". */
    juce::String panelTestPageAttributes (KBaseObject& page)
    {
        // Relies on the saved text starting with the page's own tag, because the cut ends at the
        // first ">" in the whole text.
        const auto saved = KTest::KsavedXML (page);
        // The leading space keeps DEF_NAME from matching. The pattern is 7 characters long, so
        // name + 7 is the first character of the value and the next quote found from there closes
        // it.
        const int name = saved.indexOf (" NAME=\"");
        const int nameEnd = saved.indexOf (name + 7, "\"");
        return saved.substring (nameEnd + 1, saved.indexOf (">"));
    }

    // googletest builds a new fixture for every test, so registrations and captured log lines do
    // not carry over from one test to the next.
    class ControlPanelContainerTest : public ::testing::Test
    {
    protected:
        std::unique_ptr<KControlPanelPCContainer> makePage()
        {
            return KProjectFileTest::make<KControlPanelPCContainer> (panelTestPCPageID);
        }

        // Both texts are pasted into the element as they are, so callers must escape quotes and
        // ampersands themselves. NAME is supplied here, which panelTestPageAttributes needs to
        // find its starting point.
        std::unique_ptr<KControlPanelPCContainer> loadPage (const juce::String& attributes, const juce::String& children = {})
        {
            auto page = makePage();
            // A fatal ASSERT cannot be used in a function that returns a value, so a failed load
            // is recorded and the page is still returned.
            EXPECT_TRUE (page->KloadXML (*KTest::KparseXML ("<PC_PANEL NAME=\"Lobby\" " + attributes + ">" + children + "</PC_PANEL>")));
            return page;
        }

        KProjectTest::EventLog events;
        // Takes events in its initialiser and so must stay declared after it: members are
        // initialised in the order of declaration.
        KProjectTest::Registrations registrations { events };
        KProjectFileTest::ScopedProjectClasses classes;
        KTest::KLogCapture log { 2 };
    };
}

TEST_F (ControlPanelContainerTest, NewPageHasItsDefaults)
{
    auto page = makePage();
    ASSERT_NE (nullptr, page);

    EXPECT_EQ ("transparentBlack", page->KgetBackgroundColour());
    EXPECT_TRUE (page->KisSystemImage());
    EXPECT_EQ (120, page->KgetTimeoutTime());
    EXPECT_FALSE (page->KhasPassword());
    EXPECT_FALSE (page->KisAutoLogout() || page->KisTimeoutLogout() || page->KisTimeoutHome());
    EXPECT_TRUE (page->KgetBackgroundImageName().isEmpty());
    EXPECT_TRUE (page->KgetBackgroundImageData().isEmpty());
    EXPECT_FALSE (page->KisBackgroundImageChanged());
    EXPECT_FALSE (page->KisDocumentContainer());

    // Values at their default are left out of the file: no password, no flags and no time-out of
    // 120 appear. The background colour is written even when it is the default.
    EXPECT_EQ (" BG_COLOR=\"transparentBlack\" SYS=\"TRUE\"", panelTestPageAttributes (*page));

    // A page element that leaves SYS out reads it as false, although a new page has it set.
    auto loaded = loadPage ({});
    EXPECT_FALSE (loaded->KisSystemImage());
    EXPECT_EQ ("transparentBlack", loaded->KgetBackgroundColour());
    EXPECT_EQ (120, loaded->KgetTimeoutTime());
    // A false flag is saved by omitting SYS. Since a missing SYS loads as false, a cleared flag
    // stays cleared on the next load, although the constructor sets it.
    EXPECT_EQ (" BG_COLOR=\"transparentBlack\"", panelTestPageAttributes (*loaded));
}

TEST_F (ControlPanelContainerTest, AttributesAreReadAndWrittenByTheirRules)
{
    // Each row gives the attributes to load and the exact text expected after NAME. The comparison
    // includes order: password and logout flags come before BG_COLOR, image attributes after it.
    // The first row shows that both logout flags need a password while TIMEOUT_HOME does not. In
    // the third row "true", "1" and "True" all read as false.
    const struct
    {
        const char* name;
        const char* attributes;
        const char* written;
    } cases[] = {
        { "flags without password are dropped", "AUTO_LOGOUT=\"TRUE\" TIMEOUT_LOGOUT=\"TRUE\" TIMEOUT_HOME=\"TRUE\"",
          " TIMEOUT_HOME=\"TRUE\" BG_COLOR=\"transparentBlack\"" },
        { "flags with password", "PASSWORD=\"1234\" AUTO_LOGOUT=\"TRUE\" TIMEOUT_LOGOUT=\"TRUE\" SYS=\"TRUE\"",
          " PASSWORD=\"1234\" AUTO_LOGOUT=\"TRUE\" TIMEOUT_LOGOUT=\"TRUE\" BG_COLOR=\"transparentBlack\" SYS=\"TRUE\"" },
        { "only TRUE sets a flag", "PASSWORD=\"x\" AUTO_LOGOUT=\"true\" TIMEOUT_HOME=\"1\" SYS=\"True\"",
          " PASSWORD=\"x\" BG_COLOR=\"transparentBlack\"" },
        { "time-out 120 is not written", "TIMEOUT_TIME=\"120\"", " BG_COLOR=\"transparentBlack\"" },
        { "other time-outs are", "TIMEOUT_TIME=\"45\"", " TIMEOUT_TIME=\"45\" BG_COLOR=\"transparentBlack\"" },
        { "texts with quote and ampersand are escaped",
          "PASSWORD=\"a&quot;b&amp;c\" BG_COLOR=\"x&lt;&quot;y\" BG_IMAGE=\"Hall &amp; Bar.png\"",
          " PASSWORD=\"a&quot;b&amp;c\" BG_COLOR=\"x&lt;&quot;y\" BG_IMAGE=\"Hall &amp; Bar.png\"" },
        { "a compiled-in image writes no data", "BG_IMAGE=\"Transparent_png\" BG_IMAGE_DATA=\"3.AAAA\"",
          " BG_COLOR=\"transparentBlack\" BG_IMAGE=\"Transparent_png\"" },
        { "a file image writes its data", "BG_IMAGE=\"hall.png\" BG_IMAGE_DATA=\"3.AAAA\"",
          " BG_COLOR=\"transparentBlack\" BG_IMAGE=\"hall.png\" BG_IMAGE_DATA=\"3.AAAA\"" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto page = loadPage (c.attributes);
        const auto written = panelTestPageAttributes (*page);
        EXPECT_EQ (juce::String (c.written), written);

        // What was written reads back into the same page.
        auto reread = loadPage (written);
        // Saving the reread page must give the same text again, so one load and save settles the
        // attributes and nothing more is dropped or added later.
        EXPECT_EQ (written, panelTestPageAttributes (*reread));
        // The getters are compared as well, because equal text would not reveal a value that both
        // saves leave out.
        EXPECT_EQ (page->KgetPassword(), reread->KgetPassword());
        EXPECT_EQ (page->KgetBackgroundColour(), reread->KgetBackgroundColour());
        EXPECT_EQ (page->KgetBackgroundImageName(), reread->KgetBackgroundImageName());
        // When no data was written, as for Transparent_png, the reread page had none to load, so
        // comparing the bytes would prove nothing about the round trip.
        if (written.contains ("BG_IMAGE_DATA"))
        {
            EXPECT_EQ (page->KgetBackgroundImageData(), reread->KgetBackgroundImageData());
        }
        KProjectFileTest::expectWellFormedInEnvelope (KTest::KsavedXML (*page));
    }

    // The loop compares pages with pages, so an escape left undecoded on both sides would pass
    // there. This line pins the decoded value itself.
    EXPECT_EQ ("a\"b&c", loadPage ("PASSWORD=\"a&quot;b&amp;c\"")->KgetPassword());
}

TEST_F (ControlPanelContainerTest, ImageDataIsTheFrameworksMemoryBlockText)
{
    // Known answer: the byte count, a full stop, then six bits per character from the
    // framework's own alphabet, least significant bits first (not RFC 4648).
    const juce::uint8 bytes[] = { 0x00, 0x01, 0x02, 0xff, 0x80 };
    // Five bytes are 40 bits, and at six bits per character that takes seven characters, which is
    // the length of the text after the first full stop.
    auto known = loadPage ("BG_IMAGE=\"hall.png\" BG_IMAGE_DATA=\"5..Df.+CH\"");
    EXPECT_EQ (juce::MemoryBlock (bytes, sizeof (bytes)), known->KgetBackgroundImageData());
    EXPECT_TRUE (panelTestPageAttributes (*known).contains (" BG_IMAGE_DATA=\"5..Df.+CH\""));

    // A text without a full stop (also an absent attribute) leaves the data as it was; so do
    // counts that no text of that length can carry, which a damaged file could hold.
    for (auto text : { "", "AQ.A", "-5.AB", "99999999999.AB", "4.AB", "x1.AB" })
    {
        // In turn these are an empty text, a count that is no number, a negative one, one too
        // large for a 32-bit int, one too large for its text (4 bytes need 6 characters, "AB" has
        // 2), and one that starts with a letter.
        SCOPED_TRACE (text);
        // Loads into the page that already holds the five bytes. A fresh page would start empty
        // and could not show that the old data is kept.
        ASSERT_TRUE (known->KloadXMLAttribute (*KTest::KparseXML (juce::String ("<PC_PANEL BG_IMAGE=\"hall.png\" BG_IMAGE_DATA=\"") + text + "\"/>")));
        EXPECT_EQ (juce::MemoryBlock (bytes, sizeof (bytes)), known->KgetBackgroundImageData());
    }
    EXPECT_TRUE (log.Kcontains ("KControlPanelContainer::KloadXMLAttribute: Invalid background image data, image data not loaded"));

    // A count of zero is valid and empties the data, unlike a text without a full stop, which
    // leaves the old bytes in place.
    ASSERT_TRUE (known->KloadXMLAttribute (*KTest::KparseXML ("<PC_PANEL BG_IMAGE_DATA=\"0.\"/>")));
    EXPECT_TRUE (known->KgetBackgroundImageData().isEmpty());
}

TEST_F (ControlPanelContainerTest, EveryKindWritesItsElementAsGoldenAndReadsItBack)
{
    // The extra text is appended straight after SYS, so it must begin with a space when it is not
    // empty. The CAN row uses it for the attributes of that kind.
    const struct
    {
        int objectID;
        const char* element;
        const char* extra;
    } kinds[] = {
        { 130003, "PC_PANEL", "" },
        { 130004, "MINI_PANEL", "" },
        { 130013, "TOUCH_PANEL", "" },
        { 130015, "WEB_PANEL", "" },
        { 130024, "CAN_PANEL", " BUS_ID=\"3\" RESOURCE=\"Kelvan_CAN8_xml\"" },
        { 130027, "LUA_PANEL", "" },
        { 130023, "BRASTEL_PANEL", "" },
        { 130021, "EXPANABLE_PANEL", "" },
        { 130020, "PEMBRA_PANEL", "" },
    };

    for (const auto& kind : kinds)
    {
        SCOPED_TRACE (kind.element);
        const juce::String element (kind.element);
        auto page = KProjectFileTest::make<KControlPanelContainer> (kind.objectID);
        ASSERT_NE (nullptr, page);
        ASSERT_TRUE (page->KloadXML (*KTest::KparseXML (
            "<" + element + " DEF_ID=\"" + juce::String (kind.objectID) + "\" COMP_ID=\"2\" NAME=\"Lobby &amp; Bar\""
            " CONTAINER_WIDTH=\"1000\" CONTAINER_HEIGHT=\"750\" PASSWORD=\"open&quot;sesame\" AUTO_LOGOUT=\"TRUE\""
            " TIMEOUT_LOGOUT=\"TRUE\" TIMEOUT_HOME=\"TRUE\" TIMEOUT_TIME=\"30\" BG_COLOR=\"navy\" BG_IMAGE=\"hall.png\""
            " BG_IMAGE_DATA=\"5..Df.+CH\" SYS=\"TRUE\"" + kind.extra + ">"
            "<COMPONENT DEF_ID=\"112100\" COMP_ID=\"4\" X=\"40\" Y=\"60\" LABEL_TEXT=\"Label\"/>"
            "</" + element + ">")));
        // Checked before the golden comparison, so that a child lost while loading is reported
        // here and not as a difference in the saved text.
        ASSERT_EQ (1, page->KgetNumChildren());

        auto fresh = KProjectFileTest::make<KControlPanelContainer> (kind.objectID);
        // The golden file is named after the element, for example pages/CAN_PANEL.xml. The raw
        // pointer belongs to a temporary string that lives until the end of this statement, so the
        // path must not be kept beyond the call.
        KProjectFileTest::expectGoldenRoundTrip (*page, *fresh, (juce::String ("pages/") + kind.element + ".xml").toRawUTF8());
        EXPECT_EQ (1, fresh->KgetNumChildren());
        EXPECT_EQ (element, juce::String (fresh->KgetPageElementName()));
    }
}

TEST_F (ControlPanelContainerTest, InspectorShowsThePageSettingsThatApply)
{
    auto page = makePage();

    // No name, position, size, colour or font entry; the logout flags only with a password,
    // the time-out time only when a time-out applies.
    EXPECT_EQ ("2,70,201", KProjectFileTest::offeredProperties (*page));

    // Turning on the time-out to home adds 209, the time-out time, even though the page has no
    // password.
    EXPECT_TRUE (page->KsetPropertyData (KControlPanelContainer::kPropertyTimeoutHome, true));
    EXPECT_EQ ("2,70,201,209", KProjectFileTest::offeredProperties (*page));

    // Switching the flag off must take 209 away again. The next list has 152 and 153 from the
    // password but no 209, so a password alone does not bring the time-out time back.
    EXPECT_TRUE (page->KsetPropertyData (KControlPanelContainer::kPropertyTimeoutHome, false));
    EXPECT_TRUE (page->KsetPropertyData (KControlPanelContainer::kPropertyPassword, "1234"));
    EXPECT_EQ ("2,70,152,153,201", KProjectFileTest::offeredProperties (*page));

    EXPECT_TRUE (page->KsetPropertyData (KControlPanelContainer::kPropertyTimeoutLogout, true));
    EXPECT_EQ ("2,70,152,153,201,209", KProjectFileTest::offeredProperties (*page));

    KObjectPropertyList list;
    ASSERT_TRUE (page->KgetPropertyData (list, true, false));
    EXPECT_EQ ("1234", list[70].value.toString());
    // The entry is read-only in the list although KsetPropertyData accepted a new password above,
    // so the mark does not stop the setter.
    EXPECT_TRUE (list[70].readOnly);
    EXPECT_EQ (120, (int) list[209].value);
}

TEST_F (ControlPanelContainerTest, InspectorEditsMarkThePageAndKeepItsRules)
{
    auto page = makePage();
    page->KsetModified (false);

    const struct
    {
        int property;
        juce::var value;
        // The time-out expected after the edit. Zero and negative entries fall back to the default
        // of 120; 45 and 600 are taken as they are.
        int timeout;
    } times[] = { { 209, 45, 45 }, { 209, 0, 120 }, { 209, -3, 120 }, { 209, 600, 600 } };

    for (const auto& t : times)
    {
        SCOPED_TRACE ((int) t.value);
        // Cleared in every pass so that the mark comes from this edit. The row with -3 starts at
        // 120, left by the row before, and ends at 120, yet the page must still count as modified.
        page->KsetModified (false);
        EXPECT_TRUE (page->KsetPropertyData (t.property, t.value));
        EXPECT_EQ (t.timeout, page->KgetTimeoutTime());
        EXPECT_TRUE (page->KisModified());
    }

    ASSERT_TRUE (page->KsetPropertyData (KControlPanelContainer::kPropertyPassword, "secret"));
    ASSERT_TRUE (page->KsetPropertyData (KControlPanelContainer::kPropertyAutoLogout, true));
    ASSERT_TRUE (page->KsetPropertyData (KControlPanelContainer::kPropertyTimeoutLogout, true));
    EXPECT_TRUE (page->KisAutoLogout() && page->KisTimeoutLogout());

    // Clearing the password clears both logout flags, and neither is written.
    ASSERT_TRUE (page->KsetPropertyData (KControlPanelContainer::kPropertyPassword, ""));
    // The flags are really reset, not just hidden on saving: both getters report false once the
    // password is empty.
    EXPECT_FALSE (page->KisAutoLogout() || page->KisTimeoutLogout());
    // The 600 is left from the last row of the loop and is written because it differs from 120.
    // SYS is still set from construction.
    EXPECT_EQ (" TIMEOUT_TIME=\"600\" BG_COLOR=\"transparentBlack\" SYS=\"TRUE\"", panelTestPageAttributes (*page));

    page->KsetModified (false);
    // An id the page does not accept returns false and must neither mark the page as modified nor
    // let the value, here a colour text, reach the background colour.
    EXPECT_FALSE (page->KsetPropertyData (154, "navy"));
    EXPECT_FALSE (page->KsetPropertyData (999, 1));
    EXPECT_FALSE (page->KisModified());
    EXPECT_EQ ("transparentBlack", page->KgetBackgroundColour());

    // The password never reaches the log.
    EXPECT_FALSE (log.KgetText().contains ("secret"));
}

TEST_F (ControlPanelContainerTest, CloneCopiesEveryPageField)
{
    // The values differ from those of a new page, so a field the clone fails to copy keeps its
    // default and shows up in the saved text. SYS is left out on purpose: it loads as false here
    // but is true in the new target.
    auto page = loadPage ("CONTAINER_WIDTH=\"800\" CONTAINER_HEIGHT=\"600\" PASSWORD=\"pw\" AUTO_LOGOUT=\"TRUE\" TIMEOUT_LOGOUT=\"TRUE\" TIMEOUT_HOME=\"TRUE\" TIMEOUT_TIME=\"7\""
                          " BG_COLOR=\"navy\" BG_IMAGE=\"hall.png\" BG_IMAGE_DATA=\"5..Df.+CH\"");
    // Changes the loaded 7 to 8, so the clone has to take the current value and not the one from
    // the XML.
    ASSERT_TRUE (page->KsetPropertyData (KControlPanelContainer::kPropertyTimeoutTime, 8));

    auto clone = makePage();
    // The copy goes from page into the object passed in, which must already exist.
    page->KobjectClone (clone.get(), true);
    EXPECT_EQ (KTest::KsavedXML (*page), KTest::KsavedXML (*clone));
    EXPECT_FALSE (clone->KisSystemImage());
    EXPECT_EQ ("Lobby", clone->KgetName());

    // The clone has its own bytes.
    EXPECT_NE (page->KgetBackgroundImageData().getData(), clone->KgetBackgroundImageData().getData());

    // A target that is another kind of container still receives the name, while the panel's own
    // part is refused with a log message. The call returns nothing that is checked here, so the
    // log is the sign of the mismatch.
    auto other = KProjectFileTest::make<KControlSchematicContainer> (130022);
    page->KobjectClone (other.get(), true);
    EXPECT_EQ ("Lobby", other->KgetName());
    EXPECT_TRUE (log.Kcontains ("KControlPanelContainer::KobjectClone: Invalid object type!"));
}

TEST_F (ControlPanelContainerTest, EditorsAndDisplayComeFromTheFactory)
{
    auto page = loadPage ({}, "<COMPONENT DEF_ID=\"112100\" COMP_ID=\"4\" LABEL_TEXT=\"Label\"/>");
    auto* child = page->KgetChild (0);
    ASSERT_NE (nullptr, child);

    // Starts at -1 so that the 0 seen afterwards must have been set by the call, which happens
    // even when no editor could be made.
    int layout = -1;
    juce::OwnedArray<KBaseObject> editors;
    EXPECT_FALSE (page->KcreateObjectEditor (nullptr, layout, editors));
    EXPECT_EQ (0, layout);
    EXPECT_EQ (nullptr, page->KcreateControlDisplay (nullptr));

    // The lambda below captures this variable by reference, so it has to outlive the registration
    // and is declared first.
    KBaseObject* argument = nullptr;
    KTest::KScopedConstructor editor ("KControlPanelEditor", [&argument] (void* extra)
                                      {
                                          // A void pointer may be cast back only to the type it
                                          // was made from, so this expects the page to be passed
                                          // as a KBaseObject pointer.
                                          argument = static_cast<KBaseObject*> (extra);
                                          return std::make_unique<KNamedComponent>();
                                      });
    KTest::KScopedConstructor display ("KControlDisplay", [] (void*) { return std::make_unique<KNamedComponent>(); });

    layout = -1;
    EXPECT_TRUE (page->KcreateObjectEditor (nullptr, layout, editors));
    EXPECT_EQ (0, layout);
    ASSERT_EQ (1, editors.size());
    // The constructor above returns a bare KNamedComponent, so the id 220008 is given to the
    // object after it was made.
    EXPECT_EQ (220008, editors[0]->KgetObjectID());
    EXPECT_EQ (page.get(), argument);

    // Cleared so that the check below cannot pass on the pointer left by the previous call.
    argument = nullptr;
    // The caller owns the returned editor, hence the unique_ptr. The editor's constructor is given
    // the page, not the child.
    std::unique_ptr<KBaseObject> childEditor (page->KcreateObjectEditorForChild (nullptr, child));
    ASSERT_NE (nullptr, childEditor);
    EXPECT_EQ (page.get(), argument);

    // A valid page that was never added as a child: the lookup must refuse it with null and a
    // message instead of making an editor.
    auto stranger = makePage();
    EXPECT_EQ (nullptr, page->KcreateObjectEditorForChild (nullptr, stranger.get()));
    EXPECT_TRUE (log.Kcontains ("KControlPanelContainer->KcreateObjectEditorForChild: Child not found!"));

    const auto shown = page->KcreateControlDisplay (nullptr);
    ASSERT_NE (nullptr, shown);
    EXPECT_EQ (215000, shown->KgetObjectID());
}

// A page with a control and a drawing item saves a document that parses, and reads back into
// the same items: each is its own COMPONENT element, the control's identifier its child.
TEST_F (ControlPanelContainerTest, PageWithItemsReadsBackToTheSameBytes)
{
    // Both registrations stay in scope to the end, as items are created twice: directly for the
    // first page and again while the second one loads.
    KTest::KScopedConstructor buttons ("KControlButtonComponent", [] (void*) { return std::make_unique<KControlButtonComponent>(); });
    KTest::KScopedConstructor labels ("KDrawingLabelComponent", [] (void*) { return std::make_unique<KDrawingLabelComponent>(); });

    auto page = makePage();
    page->KsetName ("Lobby");
    auto button = KObjectFactory::KcreateObjectAs<KControlButtonComponent> (112005, page.get(), nullptr);
    ASSERT_NE (nullptr, button);
    button->KsetOffLabel ("Mute");
    button->KsetActionValue (1);
    auto identifier = std::make_unique<KDSPKelvanParameterID>();
    identifier->KsetModuleDefinitionName ("Level__0");
    identifier->KsetModuleID (7);
    identifier->KsetDevicePermID (2);
    button->KappendDSPParameterID (std::move (identifier));
    button->KrebuildParameterKeySet();
    // The release passes ownership to the page. Keeping the unique_ptr as owner as well would
    // delete the button twice.
    page->KaddChild (button.release());
    auto label = KObjectFactory::KcreateObjectAs<KDrawingLabelComponent> (112100, page.get(), nullptr);
    ASSERT_NE (nullptr, label);
    page->KaddChild (label.release());

    const auto saved = KTest::KsavedXML (*page);
    auto element = KTest::KparseXML (saved);
    ASSERT_NE (nullptr, element);
    // Two and not three: the identifier sits one level deeper, inside the button's element, and
    // must not appear as an item of the page.
    EXPECT_EQ (2, element->getNumChildElements());

    auto fresh = makePage();
    ASSERT_TRUE (fresh->KloadXML (*element));
    ASSERT_EQ (2, fresh->KgetNumChildren());
    auto* loaded = dynamic_cast<KControlButtonComponent*> (fresh->KgetChild (0));
    ASSERT_NE (nullptr, loaded);
    EXPECT_EQ (juce::String ("Mute"), loaded->KgetOffLabel());
    ASSERT_EQ (1, loaded->KgetNumParameterIDs());
    EXPECT_EQ (2, loaded->KgetFirstDSPParameterID()->KgetDevicePermID());
    EXPECT_NE (nullptr, dynamic_cast<KDrawingLabelComponent*> (fresh->KgetChild (1)));
    // Comparing the whole text also covers attributes without a check of their own above, such as
    // the action value and the module id.
    EXPECT_EQ (saved, KTest::KsavedXML (*fresh));
}

TEST_F (ControlPanelContainerTest, RemapRetargetsEveryControlThroughTheDeviceTables)
{
    auto page = makePage();

    // Every identifier starts with the physical id 0x99, so a result of 0x99 later means that the
    // remap left it alone.
    auto vendor = [] (juce::uint16 permID)
    {
        auto id = std::make_unique<KDSPKelvanParameterID>();
        id->KsetDevicePermID (permID);
        id->KsetDevicePhysicalID (0x99);
        return id;
    };

    // The raw pointer stays usable after KaddChild because the page lives to the end of the test.
    auto* control = new KControlBaseComponent();
    // One identifier for each outcome, with the order matching the expected array below. Of these
    // four ids, only 3 has an entry in the device map.
    for (juce::uint16 perm : { 3, 0, 7, 0xFFFE })
        control->KappendDSPParameterID (vendor (perm));
    page->KaddChild (control);

    auto* generic = new KControlBaseComponent();
    generic->KsetParameterKind (KControlBaseComponent::kGenericParameter);
    auto genericID = std::make_unique<KDSPGenericParameterID>();
    genericID->KsetDevicePermID (3);
    generic->KappendDSPParameterID (std::move (genericID));
    page->KaddChild (generic);

    // The protocol map stores a pointer to this local object, so it must still exist when the
    // remap runs.
    KDeviceGenericParameterID protocol;
    protocol.KaddUInt16 (0x1234);

    // The entry for 5 matches no identifier on the page and must have no effect.
    const KDeviceIDMap devices { { 3, 0xC0A8000A }, { 5, 0x55 } };
    const KGenericProtocolDataMap protocols { { 3, &protocol } };
    int errorCode = 0;
    juce::String errorText;
    EXPECT_TRUE (page->KremapControlDevices (devices, {}, protocols, {}, errorCode, errorText));
    EXPECT_EQ (0, errorCode);
    EXPECT_TRUE (errorText.isEmpty());

    // Mapped, unaddressed (perm 0 keeps its device), unknown (0) and the controller's (kept).
    const juce::uint64 expected[] = { 0xC0A8000A, 0x99, 0, 0x99 };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (expected[i], control->KgetParameterDeviceID (i)) << i;

    auto* remapped = dynamic_cast<KDSPGenericParameterID*> (generic->KgetFirstDSPParameterID());
    ASSERT_NE (nullptr, remapped);
    // The device id holds one byte per part, highest first: 0xC0 is 192, 0xA8 is 168, 0x00 is 0
    // and 0x0A is 10.
    EXPECT_EQ ("192.168.0.10", remapped->KgetIPText());
    juce::uint16 word = 0;
    // The qualified name picks the base class's version of the call. Index 0 is the first word,
    // the 0x1234 that was added to the protocol above.
    EXPECT_TRUE (remapped->KDeviceGenericParameterID::KgetUInt16 (0, word));
    EXPECT_EQ (0x1234, word);
}

namespace
{
    /** Makes the folder the working directory for the life of the object. */
    class PanelTestWorkingDirectory
    {
    public:
        // The old directory is saved in the initialiser list, before the body changes it. The
        // working directory belongs to the whole process, so leaving it changed would affect later
        // tests.
        explicit PanelTestWorkingDirectory (const juce::File& folder)
            : previous (juce::File::getCurrentWorkingDirectory())
        {
            folder.setAsCurrentWorkingDirectory();
        }

        ~PanelTestWorkingDirectory() { previous.setAsCurrentWorkingDirectory(); }

    private:
        juce::File previous;
    };

    /** A picture file of exactly that size. */
    juce::File panelTestFileOfSize (const juce::File& folder, const char* name, size_t size)
    {
        const auto bytes = KTest::KmakePNGOfSize (size);
        const auto file = folder.getChildFile (name);
        EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        return file;
    }
}

TEST_F (ControlPanelContainerTest, ImageFileReaderTakesUpToTwoMebibytes)
{
    KTest::KTemporaryFolder folder;
    // 2097152 is 2 * 1024 * 1024, the largest size accepted; the next file has one byte more and
    // must be refused.
    const auto exact = panelTestFileOfSize (folder.KgetFolder(), "exact.png", 2097152);
    panelTestFileOfSize (folder.KgetFolder(), "over.png", 2097153);
    folder.KgetFolder().getChildFile ("images").createDirectory();
    // The name ends in .png but the content is text, so this is refused only if the reader looks
    // at the content and not at the extension.
    ASSERT_TRUE (folder.KgetFolder().getChildFile ("notes.png").replaceWithText ("a private note, no picture"));
    KTest::KFifoOpenProbe pipe (folder.KgetFolder().getChildFile ("pipe.png"));
    ASSERT_TRUE (pipe.KisReady());
    // Declared after the folder so that it is destroyed first: the old working directory is back
    // before the temporary folder goes.
    PanelTestWorkingDirectory workingDirectory (folder.KgetFolder());

    auto page = makePage();
    // A success must leave this text alone, so callers cannot use the error text alone to tell
    // success from failure.
    juce::String error = "untouched";

    // A relative path is resolved against the working directory.
    ASSERT_TRUE (page->KloadImageFile ("exact.png", error));
    EXPECT_EQ ("untouched", error);
    juce::MemoryBlock expected;
    ASSERT_TRUE (exact.loadFileAsData (expected));
    // The page keeps the bytes of the file exactly as they are on disk, not a re-encoded picture.
    EXPECT_EQ (expected, page->KgetBackgroundImageData());

    const auto notFound = KUtility::KgetLocalizedMessageText (80);
    // Message 81 is followed by the size in bytes, the others by the path as given. Folders and an
    // empty path give message 80; a missing file, a file that is no picture and a pipe give 82.
    const struct
    {
        juce::String path;
        juce::String error;
    } refused[] = {
        { "over.png", KUtility::KgetLocalizedMessageText (81) + "2097153" },
        { "images", notFound + "images" },
        { folder.KgetFolder().getFullPathName(), notFound + folder.KgetFolder().getFullPathName() },
        { "", notFound },
        { "missing.png", KUtility::KgetLocalizedMessageText (82) + "missing.png" },
        // What is no picture is not taken: its bytes would go into the next save.
        { "notes.png", KUtility::KgetLocalizedMessageText (82) + "notes.png" },
        // A named pipe is refused at once, never waited on (the probe would answer a wait).
        { "pipe.png", KUtility::KgetLocalizedMessageText (82) + "pipe.png" },
    };

    for (const auto& r : refused)
    {
        SCOPED_TRACE (r.path);
        EXPECT_FALSE (page->KloadImageFile (r.path, error));
        EXPECT_EQ (r.error, error);
        // Compared after every refusal: a failed load must leave the earlier picture in the page.
        EXPECT_EQ (expected, page->KgetBackgroundImageData());
    }

    // The table builds its expected texts from the same lookup, so a changed wording would pass
    // there. This line fixes the wording.
    EXPECT_EQ ("Image File larger than 2M image size limit, size =", KUtility::KgetLocalizedMessageText (81));
}

namespace
{
    // The page element sits beside a header inside the root, so the loader has to search below the
    // root instead of taking the document element.
    const char* const panelTestTemplate =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KELVAN>\n<KELVAN_HEADER XML_TYPE=\"4\"/>\n"
        "<mini_panel DEF_ID=\"130008\" DEF_NAME=\"MINI_PANEL\" COMP_ID=\"1\" NAME=\"Keys\" CONTAINER_WIDTH=\"400\" CONTAINER_HEIGHT=\"200\">\n"
        "<COMPONENT DEF_ID=\"113000\" COMP_ID=\"2\" X=\"10\" Y=\"10\"/>\n"
        "<COMPONENT DEF_ID=\"113000\" COMP_ID=\"3\" X=\"60\" Y=\"10\"/>\n"
        "</mini_panel>\n</KELVAN>\n";
}

TEST_F (ControlPanelContainerTest, TemplatesLoadTheFirstPageElementOfTheirKind)
{
    auto mini = KProjectFileTest::make<KControlPanelContainer> (130008);
    ASSERT_NE (nullptr, mini);
    ASSERT_TRUE (mini->KloadTemplateText (panelTestTemplate, "Fixture_xml"));
    EXPECT_EQ ("Keys", mini->KgetName());
    EXPECT_EQ (2, mini->KgetNumChildren());
    EXPECT_EQ (400, mini->KgetContainerWidth());

    // A CAN page finds no element of its kind in the same document.
    auto can = KProjectFileTest::make<KControlPanelContainer> (130024);
    EXPECT_FALSE (can->KloadTemplateText (panelTestTemplate, "Fixture_xml"));
    EXPECT_EQ (0, can->KgetNumChildren());
    EXPECT_TRUE (log.KgetMessages().contains ("KControlPanelCANContainer->KloadContainerXMLFromResource: Node NOT found:"));

    // The text breaks off inside a tag, so the failure comes from parsing and not from the search
    // for the element. The second argument does not select a document here; it names the source in
    // the message.
    EXPECT_FALSE (mini->KloadTemplateText ("<KELVAN><MINI_PANEL", "Broken_xml"));
    EXPECT_TRUE (log.Kcontains ("KControlPanelMiniContainer->KloadContainerXMLFromResource: Cannot Parse XML from resource:Broken_xml *** Error : "));
}

TEST_F (ControlPanelContainerTest, KindsWithTemplatesReadCompiledInResources)
{
    const struct
    {
        int objectID;
        // The name that this kind puts at the start of its log messages.
        const char* className;
    } kinds[] = {
        { 130008, "KControlPanelMiniContainer" },
        { 130024, "KControlPanelCANContainer" },
        { 130023, "BrastelPanelContainer" },
        { 130021, "KExpandableControlPanelContainer" },
    };

    for (const auto& kind : kinds)
    {
        SCOPED_TRACE (kind.className);
        // The log keeps growing over the passes. The class name in the prefix ensures that a
        // message from an earlier kind cannot satisfy the checks of a later one.
        const juce::String prefix = juce::String (kind.className) + "->KloadContainerXMLFromResource: ";
        auto page = KProjectFileTest::make<KControlPanelContainer> (kind.objectID);

        // A compiled-in document without the page element, and a name without a document.
        EXPECT_FALSE (page->KloadContainerXMLFromResource ("SystemDevice_xml"));
        EXPECT_TRUE (log.KgetMessages().contains (prefix + "Node NOT found:"));
        EXPECT_FALSE (page->KloadContainerXMLFromResource ("Kelvan_NoSuchPage_xml"));
        EXPECT_TRUE (log.Kcontains (prefix + "Cannot Parse XML from resource:Kelvan_NoSuchPage_xml *** Error : "));
        EXPECT_EQ (0, page->KgetNumChildren());
    }

    // The other kinds keep the container's answer.
    auto pc = makePage();
    // The message starts with KBaseContainer instead of the page's class, which shows that the
    // inherited version answered. The same resource name reached the element search for the kinds
    // above.
    EXPECT_FALSE (pc->KloadContainerXMLFromResource ("SystemDevice_xml"));
    EXPECT_TRUE (log.Kcontains ("KBaseContainer->KloadContainerXMLFromResource: Not implemented for resource:SystemDevice_xml"));
}
