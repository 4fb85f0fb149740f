/*
 * Drives the generic control dialog and the device IP mapping dialog with synthesized keys and
 * clicks and checks what they show and store. Made-up protocols are registered as scoped
 * definitions, and a dial carries an identifier that refers to one of them. Both dialogs edit a
 * copy of what they are given: OK writes it back, Cancel leaves the original alone. The helpers
 * put a dialog on the desktop, focus an editor, type, and pump messages so that the edit has been
 * reported before a test looks. Warnings end up in the scripted answerer, where lastMessage()
 * reads them.
 */
#include "definitions/KDefinitionLibraryManager.h"
#include "definitions/KGenericProtocolDefinition.h"
#include "dsp/KDSPGenericParameterID.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "pages/KControlDialComponent.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KScriptedDialogAnswerer.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KUserInput.h"
#include "thirdparty/KGenericTypedValue.h"
#include "ui/dialogs/KConsoleDeviceIPMappingDialog.h"
#include "ui/dialogs/KConsoleGenericControlDialog.h"
#include "ui/widgets/KModalDialogResultListener.h"

#include <gtest/gtest.h>

#include <iostream>
#include <memory>

namespace
{
    using GenericScreen = KConsoleGenericControlScreen;

    // The same number is the definition's ID and its item ID in the protocol list, which is why
    // tests pass it to setSelectedId.
    constexpr int kFourKeysProtocol = 2500901;
    constexpr int kNoKeysProtocol = 2500902;
    constexpr int kAllTypesProtocol = 2500903;

    /** Rows of the all-types protocol: codes 1 to 13 in order, then two codes no type has. */
    constexpr int kAllTypeCodes[] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, -1 };

    // Builds the key parameters in entry order. IDs count from 1 while rows count from 0, so the
    // third entry gets ID 3 and shows in row 2. Values go into the XML as they are and must not
    // contain quotes or other markup characters.
    juce::String genericKeyParameters (std::initializer_list<std::tuple<int, const char*, const char*>> entries)
    {
        juce::String xml;
        int id = 1;
        for (const auto& [type, name, value] : entries)
            xml << "<KEY_PARAM_ID ID=\"" << id++ << "\" PARAM_ID_D_TYPE=\"" << type << "\" NAME=\"" << name
                << "\" DEFAULT=\"" << value << "\"></KEY_PARAM_ID>";
        return xml;
    }

    // Builds a definition by parsing and loading XML made from the pieces. It returns a value, so
    // gtest's fatal assertions cannot be used here: a parse or load failure is recorded and the
    // definition is returned anyway.
    std::unique_ptr<KObjectDefinition> genericProtocol (int id, const juce::String& name, const juce::String& messages, const juce::String& keys)
    {
        auto protocol = std::make_unique<KGenericProtocolDefinition>();
        const auto element = KTest::KparseXML ("<DEFINITION ID=\"" + juce::String (id) + "\" NAME=\"" + name + "\" DESC=\"" + name
                                               + "\" MANUFACTURER=\"Acme\" REMOTE_PORT=\"5000\" TRANSPORT=\"0\" FRAME_TYPE=\"4\">"
                                               + messages + keys + "</DEFINITION>");
        EXPECT_NE (nullptr, element);
        if (element != nullptr)
        {
            EXPECT_NE (0, protocol->KloadXML (element.get()));
        }
        return protocol;
    }

    // Each pair becomes a message with one field. The pair 10 and "Set Gain" gets NAME "MSG_10"
    // and DESC "Set Gain", so a list built from the wrong attribute would show up in the item
    // texts.
    juce::String genericMessages (std::initializer_list<std::pair<int, const char*>> messages)
    {
        juce::String xml;
        for (const auto& [id, name] : messages)
            // The NAME is the protocol's own; the dialog lists the DESC, written for the user.
            xml << "<MSG ID=\"" << id << "\" NAME=\"MSG_" << id << "\" DESC=\"" << name
                << "\" IN_OUT=\"0\"><FIELD ID=\"0\" WIDTH=\"1\" FIELD_D_TYPE=\"0\" DEFINED_V=\"02\"></FIELD></MSG>";
        return xml;
    }

    // Writes the identifier as XML text, so two states can be compared as a whole rather than
    // getter by getter.
    juce::String genericIdentifierXML (KDSPGenericParameterID& identifier)
    {
        juce::MemoryOutputStream stream;
        EXPECT_TRUE (identifier.KwriteDSPParamXML (stream));
        return stream.toString();
    }

    // Gives each item as text=ID, for example "Volume=10", so one comparison covers texts, IDs and
    // order.
    juce::StringArray genericItems (juce::ComboBox& box)
    {
        juce::StringArray items;
        for (int i = 0; i < box.getNumItems(); ++i)
            items.add (box.getItemText (i) + "=" + juce::String (box.getItemId (i)));
        return items;
    }

    class GenericDialogsTest : public ::testing::Test
    {
    protected:
        // The members are built before this body runs, so the four-key protocol is already
        // registered. The identifier is filled with the protocol's keys after its IDs are set, and
        // the parameter key is updated last because it follows the key values.
        GenericDialogsTest()
        {
            dial.KsetObjectID (112000);
            dial.KobjectInitialize();
            dial.KsetParameterKind (KControlBaseComponent::kGenericParameter);
            auto identifier = std::make_unique<KDSPGenericParameterID>();
            identifier->KsetIPText ("10.0.0.5");
            identifier->KsetProtocol ((juce::uint32) kFourKeysProtocol);
            bool changed = false;
            identifier->KsetMaximum (100, changed);
            identifier->KsetWriteMessageID (10, changed);
            identifier->KsetWriteReplyID (11, changed);
            identifier->KsetReadMessageID (12, changed);
            identifier->KsetReadReplyID (13, changed);
            fourKeysProtocol().KfillParameterID (identifier.get());
            identifier->KupdateParameterKey();
            // The dial owns the identifier from here; identifier() fetches it back from index 0.
            dial.KappendDSPParameterID (std::move (identifier));
        }

        ~GenericDialogsTest() override
        {
            if (HasFailure())
                std::cerr << log.KgetText() << std::endl;
            // Runs before the members are destroyed, so the cached dialogs go while the dial and
            // the definitions still exist.
            KBaseDialog::KreleaseCachedDialogs();
        }

        const KGenericProtocolDefinition& fourKeysProtocol() const
        {
            return *dynamic_cast<KGenericProtocolDefinition*> (fourKeys.KgetDefinition());
        }

        KDSPGenericParameterID& identifier() { return *dynamic_cast<KDSPGenericParameterID*> (dial.KgetDSPParameterID (0)); }

        // Calling this again reactivates the same instance, so changes made to the identifier in
        // between are loaded and references to the screen's lists stay usable.
        GenericScreen& openGeneric()
        {
            auto* dialog = KConsoleGenericControlDialog::KgetInstance();
            dialog->KactivateDialog (&dial, &identifier());
            show (*dialog);
            return dialog->KgetScreen();
        }

        /** Synthesized keys and clicks need the dialog on the desktop. */
        static void show (juce::Component& dialog)
        {
            dialog.setVisible (true);
            if (! dialog.isOnDesktop())
                dialog.addToDesktop (0);
        }

        /** Runs the loop until a message posted now has arrived: editors hand Return, Escape
            and a loss of focus to their listeners through posted messages. */
        static void settle()
        {
            // The flag is shared with the posted function, which may still run after a timed-out
            // wait has left this method; a local variable would be gone by then.
            auto arrived = std::make_shared<bool> (false);
            juce::MessageManager::callAsync ([arrived] { *arrived = true; });
            ASSERT_TRUE (KTest::KpumpMessagesUntil ([arrived] { return *arrived; }, 20000));
        }

        /** Gives the editor the keyboard focus (the editor that had it takes its edit first). */
        static void focus (juce::TextEditor& editor)
        {
            ASSERT_TRUE (KTest::KtakeFocus (editor));
            settle();
        }

        /** Presses the key in the focused editor and lets the editor report it. */
        static void press (juce::TextEditor& editor, int keyCode)
        {
            KTest::KpressKey (editor, juce::KeyPress (keyCode));
            settle();
        }

        /** Types the text over the editor's text, key by key (a locked editor takes none). */
        static void type (juce::TextEditor& editor, const juce::String& text)
        {
            // Leaves the edit open: Return or a loss of focus takes it, and Escape drops it. An
            // empty text just clears the editor.
            focus (editor);
            editor.selectAll();
            KTest::KpressKey (editor, juce::KeyPress (juce::KeyPress::backspaceKey));
            for (auto c : text)
                KTest::KpressKey (editor, juce::KeyPress ((int) c, juce::ModifierKeys(), c));
        }

        /** Types the text and presses Return. */
        static void enter (juce::TextEditor& editor, const juce::String& text)
        {
            type (editor, text);
            press (editor, juce::KeyPress::returnKey);
        }

        KConsoleDeviceIPMappingScreen& openMapping (const juce::String& ip, KDeviceGenericParameterID* values,
                                                    const KConsoleDeviceIPMappingScreen::KParameterList* list)
        {
            // The dialog keeps edits to itself and writes to values on OK, so values must still
            // exist then.
            KConsoleDeviceIPMappingDialog::KactivateDialog (ip, values, list);
            auto* dialog = KConsoleDeviceIPMappingDialog::KgetInstance();
            show (*dialog);
            return dialog->KgetScreen();
        }

        juce::String lastMessage() const
        {
            // Empty when nothing has been asked yet, so a comparison with a warning fails instead
            // of reading from an empty list.
            return answerer.KgetRequests().empty() ? juce::String() : answerer.KgetRequests().back().message;
        }

        KTest::KScopedProcessStateReset stateReset;
        KTest::KLogCapture log { K_LOG_ERROR };
        KTest::KScriptedDialogAnswerer answerer;
        // The message IDs 10 to 13 are the ones the constructor stores in the identifier. The keys
        // cover a byte list, two integer widths and a text; 260 would not fit in the one byte that
        // holds the zone.
        KTest::KScopedDefinition fourKeys { K_LIBRARY_GENERIC_PROTOCOL,
                                            genericProtocol (kFourKeysProtocol, "Matrix Four",
                                                             genericMessages ({ { 10, "Set Gain" }, { 11, "Gain Ack" }, { 12, "Get Gain" }, { 13, "Gain Reply" } }),
                                                             genericKeyParameters ({ { 1, "Prefix", "a0 0b" }, { 2, "Zone", "3" },
                                                                                     { 3, "Channel", "260" }, { 12, "Label", "Main" } })) };
        // Shares message ID 10 with the four-key protocol but has none of 11 to 13, so a switch
        // shows what happens to IDs the new protocol lacks.
        KTest::KScopedDefinition noKeys { K_LIBRARY_GENERIC_PROTOCOL,
                                          genericProtocol (kNoKeysProtocol, "Plain Amp", genericMessages ({ { 10, "Volume" }, { 20, "Status" } }), {}) };
        // The keys follow the order of kAllTypeCodes, because sharedRowOf takes the position in
        // that table as the row.
        KTest::KScopedDefinition allTypes { K_LIBRARY_GENERIC_PROTOCOL,
                                            genericProtocol (kAllTypesProtocol, "All Types", genericMessages ({ { 1, "Any" } }),
                                                             genericKeyParameters ({ { 1, "T1", "00" }, { 2, "T2", "0" }, { 3, "T3", "0" }, { 4, "T4", "0" },
                                                                                     { 5, "T5", "0" }, { 6, "T6", "0" }, { 7, "T7", "0" }, { 8, "T8", "0" },
                                                                                     { 9, "T9", "0" }, { 10, "T10", "0" }, { 11, "T11", "0" }, { 12, "T12", "x" },
                                                                                     { 13, "T13", "0" }, { 14, "T14", "0" }, { -1, "Tm1", "0" } })) };
        // Declared last and so destroyed before the definitions its identifier refers to.
        KControlDialComponent dial;
    };

    /** One typed case, run through the key rows of both dialogs. */
    struct SharedTypedCase
    {
        // Picks the row through sharedRowOf; typed is keyed in and shown is the editor's text
        // after Return.
        int dataType;
        const char* typed;
        const char* shown;
    };

    // Integers wrap to their width: 300 in 8 bits is 300 - 256 = 44, -1 in 16 unsigned bits is
    // 65535 and -129 in 8 signed bits is 127. In byte lists a blank separates entries, so the
    // doubled and the trailing blank each add a 00; 1A2 keeps its low byte a2, and zz reads as 00.
    // For type 11, 5 counts as 1 and the word as 0. The last two codes belong to no type and show
    // nothing.
    constexpr SharedTypedCase kSharedTypedCases[] = {
        { 1, "0A 1b  ff ", "0a 1b 00 ff 00" },
        { 1, "0x1A", "1a" },
        { 1, "1A2", "a2" },
        { 1, "zz", "00" },
        { 1, "1 2 FF", "01 02 ff" },
        { 2, "300", "44" },
        { 3, "-1", "65535" },
        { 4, "4294967295", "4294967295" },
        { 5, "18446744073709551615", "18446744073709551615" },
        { 6, "-129", "127" },
        { 9, "-9223372036854775808", "-9223372036854775808" },
        { 11, "yes", "0" },
        { 11, "5", "1" },
        { 12, "Stage left", "Stage left" },
        { 14, "7", "" },
        { -1, "7", "" },
    };

    // Gives -1 for a code missing from the table, which the caller rejects. The code -1 is itself
    // in the table and gives row 14.
    int sharedRowOf (int dataType)
    {
        for (int row = 0; row < (int) juce::numElementsInArray (kAllTypeCodes); ++row)
            if (kAllTypeCodes[row] == dataType)
                return row;
        return -1;
    }
}

TEST_F (GenericDialogsTest, TypedKeyValuesAreReadAndShownAlikeInBothDialogs)
{
    auto& generic = openGeneric();
    // The synchronous notification rebuilds the key rows before the next line counts them.
    generic.KgetList (GenericScreen::kProtocolList).setSelectedId (kAllTypesProtocol, juce::sendNotificationSync);
    ASSERT_EQ ((int) juce::numElementsInArray (kAllTypeCodes), generic.KgetKeyRowCount());

    const auto& parameters = dynamic_cast<KGenericProtocolDefinition*> (allTypes.KgetDefinition())->KgetProtocolDescription().KgetKeyParameterList();
    KDeviceGenericParameterID values;
    KGenericProtocolDescription::KappendDefaultValues (values, parameters);
    auto& mapping = openMapping ("10.0.0.9", &values, &parameters);
    ASSERT_EQ (generic.KgetKeyRowCount(), mapping.KgetRowCount());

    for (const auto& c : kSharedTypedCases)
    {
        SCOPED_TRACE (juce::String (c.dataType) + " '" + c.typed + "'");
        const int row = sharedRowOf (c.dataType);
        ASSERT_GE (row, 0);
        const bool editable = KGenericTypedValue::KisEditableDataType (c.dataType);

        // Both editors get the same keys and the same expectation, so a difference in how one
        // dialog reads or formats a type fails here. A read-only editor ignores the typing and is
        // expected to stay empty.
        for (auto* editor : { generic.KgetValueEditor (row), mapping.KgetValueEditor (row) })
        {
            EXPECT_EQ (! editable, editor->isReadOnly());
            enter (*editor, c.typed);
            EXPECT_EQ (juce::String (c.shown), editor->getText());
        }
        EXPECT_EQ (KGenericTypedValue::KgetDataTypeName (c.dataType), generic.KgetTypeLabel (row)->getText());
        EXPECT_EQ (generic.KgetTypeLabel (row)->getText(), mapping.KgetTypeLabel (row)->getText());
    }
    EXPECT_EQ ("Unknown", generic.KgetTypeLabel (sharedRowOf (-1))->getText());
    EXPECT_EQ ("Unsigend 16 bit Integer", mapping.KgetTypeLabel (sharedRowOf (3))->getText());
}

TEST_F (GenericDialogsTest, OpeningShowsTheProtocolItsMessagesAndKeyRows)
{
    auto& screen = openGeneric();
    EXPECT_EQ (4, screen.KgetKeyRowCount());
    // Four rows of 25 on top of 330 + 30 make 460; without rows the height is 360, as other tests
    // expect.
    EXPECT_EQ (330 + 4 * 25 + 30, screen.getHeight());
    EXPECT_EQ ("Prefix :", screen.KgetNameLabel (0)->getText());
    EXPECT_EQ ("a0 0b", screen.KgetValueEditor (0)->getText());
    EXPECT_EQ ("3", screen.KgetValueEditor (1)->getText());
    EXPECT_EQ ("260", screen.KgetValueEditor (2)->getText());
    EXPECT_EQ ("Main", screen.KgetValueEditor (3)->getText());
    EXPECT_EQ ("100", screen.KgetEditor (GenericScreen::kMaximumEditor).getText());

    auto& protocols = screen.KgetList (GenericScreen::kProtocolList);
    EXPECT_EQ (KUtility::KgetLocalizedText (453), protocols.getItemText (0));
    EXPECT_EQ (kFourKeysProtocol, protocols.getSelectedId());
    EXPECT_TRUE (genericItems (protocols).contains ("Plain Amp=" + juce::String (kNoKeysProtocol)));

    const auto none = KUtility::KgetLocalizedText (453);
    // The "none" item comes first with ID -1, then the messages in the order of the protocol.
    EXPECT_EQ (none + "=-1 Set Gain=10 Gain Ack=11 Get Gain=12 Gain Reply=13",
               genericItems (screen.KgetList (GenericScreen::kWriteMessageList)).joinIntoString (" "));
    // The IDs 10 to 13 were set in the constructor. The decimal list is expected at item 1
    // although the constructor sets nothing for it.
    const std::pair<GenericScreen::KList, int> selected[] = {
        { GenericScreen::kWriteMessageList, 10 }, { GenericScreen::kWriteReplyList, 11 },
        { GenericScreen::kReadMessageList, 12 }, { GenericScreen::kReadReplyList, 13 }, { GenericScreen::kDecimalList, 1 },
    };
    for (const auto& [list, id] : selected)
        EXPECT_EQ (id, screen.KgetList (list).getSelectedId()) << list;

    // A protocol made after an earlier opening is offered at the next one.
    KTest::KScopedDefinition later (K_LIBRARY_GENERIC_PROTOCOL, genericProtocol (2500904, "Later One", genericMessages ({ { 1, "A" } }), {}));
    openGeneric();
    // The earlier reference still serves, because the second opening refills the list of the same
    // screen.
    EXPECT_TRUE (genericItems (protocols).contains ("Later One=2500904"));
}

TEST_F (GenericDialogsTest, ProtocolChangesResetTheKeysAndKeepTheMessages)
{
    auto& screen = openGeneric();
    auto& working = screen.KgetWorking();
    // Moves the value away from its default 3, so the later reset can be seen.
    enter (*screen.KgetValueEditor (1), "9");
    ASSERT_EQ ("9", screen.KgetValueEditor (1)->getText());

    // A protocol without keys: no rows, the screen 360 high, the message IDs kept.
    screen.KgetList (GenericScreen::kProtocolList).setSelectedId (kNoKeysProtocol, juce::sendNotificationSync);
    EXPECT_EQ ((juce::uint32) kNoKeysProtocol, working.KgetProtocol());
    EXPECT_EQ (0, screen.KgetKeyRowCount());
    EXPECT_EQ (360, screen.getHeight());
    EXPECT_EQ ("Volume=10 Status=20", genericItems (screen.KgetList (GenericScreen::kWriteMessageList)).joinIntoString (" "));
    EXPECT_EQ (10, screen.KgetList (GenericScreen::kWriteMessageList).getSelectedId());
    EXPECT_EQ (-1, screen.KgetList (GenericScreen::kReadReplyList).getSelectedItemIndex()) << "13 is no message of this protocol";
    // The lists cannot show 11 to 13 for this protocol, yet the working copy keeps them, so
    // switching protocols loses no message choice.
    const juce::uint32 ids[] = { working.KgetWriteMessageID(), working.KgetWriteReplyID(), working.KgetReadMessageID(), working.KgetReadReplyID() };
    EXPECT_EQ ((std::vector<juce::uint32> { 10, 11, 12, 13 }), std::vector<juce::uint32> (std::begin (ids), std::end (ids)));

    // Back to the first protocol: its defaults again, not the value typed before.
    screen.KgetList (GenericScreen::kProtocolList).setSelectedId (kFourKeysProtocol, juce::sendNotificationSync);
    ASSERT_EQ (4, screen.KgetKeyRowCount());
    EXPECT_EQ ("3", screen.KgetValueEditor (1)->getText());

    // "None": no rows and "Unknown" alone in each message list.
    screen.KgetList (GenericScreen::kProtocolList).setSelectedId (GenericScreen::kNoneProtocolItem, juce::sendNotificationSync);
    EXPECT_EQ (0u, working.KgetProtocol());
    EXPECT_EQ (0, screen.KgetKeyRowCount());
    for (auto list : { GenericScreen::kWriteMessageList, GenericScreen::kWriteReplyList, GenericScreen::kReadMessageList, GenericScreen::kReadReplyList })
        EXPECT_EQ (KUtility::KgetLocalizedText (60) + "=-1", genericItems (screen.KgetList (list)).joinIntoString (" ")) << list;

    // A message chosen on the screen is stored; its "none" item stores 0.
    screen.KgetList (GenericScreen::kProtocolList).setSelectedId (kNoKeysProtocol, juce::sendNotificationSync);
    screen.KgetList (GenericScreen::kReadMessageList).setSelectedId (20, juce::sendNotificationSync);
    EXPECT_EQ (20u, working.KgetReadMessageID());
}

TEST_F (GenericDialogsTest, AProtocolTheLibraryLacksShowsNoEarlierProtocolsRowsOrMessages)
{
    // Opens with the four-key protocol first, so rows and messages exist that an incomplete reload
    // would leave standing.
    openGeneric();
    identifier().KsetProtocol (2599999);
    auto& screen = openGeneric();
    EXPECT_EQ (0, screen.KgetKeyRowCount());
    EXPECT_EQ (360, screen.getHeight());
    EXPECT_EQ (KUtility::KgetLocalizedText (60) + "=-1", genericItems (screen.KgetList (GenericScreen::kWriteMessageList)).joinIntoString (" "));
    EXPECT_EQ (-1, screen.KgetList (GenericScreen::kProtocolList).getSelectedItemIndex());

    // Protocol 0 offers "None".
    identifier().KsetProtocol (0);
    openGeneric();
    // Opening with protocol 0 puts text 453 in the lists, whereas choosing "None" on an open
    // screen puts text 60 there, as the previous test expects.
    EXPECT_EQ (KUtility::KgetLocalizedText (453) + "=-1", genericItems (screen.KgetList (GenericScreen::kReadMessageList)).joinIntoString (" "));
    EXPECT_EQ (GenericScreen::kNoneProtocolItem, screen.KgetList (GenericScreen::kProtocolList).getSelectedId());
}

TEST_F (GenericDialogsTest, AddressAndRangeEditsAreCheckedBeforeTheyAreStored)
{
    auto& screen = openGeneric();
    auto& working = screen.KgetWorking();
    auto& ip = screen.KgetEditor (GenericScreen::kIPEditor);
    auto& maximum = screen.KgetEditor (GenericScreen::kMaximumEditor);
    auto& minimum = screen.KgetEditor (GenericScreen::kMinimumEditor);

    // An empty address is put back without a warning; the bad ones below also raise message 53.
    enter (ip, "");
    EXPECT_EQ ("10.0.0.5", ip.getText()) << "an empty address keeps the stored one";
    EXPECT_TRUE (answerer.KgetRequests().empty());
    for (const char* bad : { "0.0.0.0", "10.0.0", "10.0.0.256" })
    {
        enter (ip, bad);
        EXPECT_EQ ("10.0.0.5", ip.getText()) << bad;
        EXPECT_EQ (KUtility::KgetLocalizedMessageText (53), lastMessage()) << bad;
    }
    enter (ip, "192.168.1.20");
    EXPECT_EQ ("192.168.1.20", working.KgetIPText());

    // The rows build on each other: maximum and minimum are the limits after that row. Halves
    // round up, so 12.5 gives 13 and -2.5 gives -2. "1e3" changes nothing and brings no message.
    // -3 is below the minimum -2 and 14 is above the maximum 13, so both are refused with a
    // message. 99999999999 is held at the largest signed 32-bit value.
    const struct
    {
        juce::TextEditor& editor;
        const char* typed;
        int maximum, minimum;
        int message; // 0: none
    } limits[] = {
        { maximum, "12.5", 13, 0, 0 },
        { minimum, "-2.5", 13, -2, 0 },
        { maximum, "1e3", 13, -2, 0 },
        { maximum, "-3", 13, -2, 145 },
        { minimum, "14", 13, -2, 146 },
        { maximum, "99999999999", 2147483647, -2, 0 },
    };
    for (const auto& c : limits)
    {
        SCOPED_TRACE (c.typed);
        // The count is needed because lastMessage() still returns a warning from an earlier row.
        const auto before = answerer.KgetRequests().size();
        enter (c.editor, c.typed);
        EXPECT_EQ (c.maximum, working.KgetMaximum());
        EXPECT_EQ (c.minimum, working.KgetMinimum());
        EXPECT_EQ (juce::String (&c.editor == &maximum ? c.maximum : c.minimum), c.editor.getText());
        if (c.message != 0)
            EXPECT_EQ (KUtility::KgetLocalizedMessageText (c.message), lastMessage());
        else
            EXPECT_EQ (before, answerer.KgetRequests().size());
    }

    // Escape drops an edit in progress.
    type (maximum, "55");
    press (maximum, juce::KeyPress::escapeKey);
    EXPECT_EQ ("2147483647", maximum.getText());
}

TEST_F (GenericDialogsTest, CancelLeavesTheIdentifierAndOkWritesItBack)
{
    const auto original = genericIdentifierXML (identifier());
    auto& screen = openGeneric();
    auto* dialog = KConsoleGenericControlDialog::KgetInstance();
    // Changes an address, a key value and a list choice, so Cancel has three kinds of edit to
    // drop.
    enter (screen.KgetEditor (GenericScreen::kIPEditor), "10.1.1.1");
    enter (*screen.KgetValueEditor (2), "7");
    screen.KgetList (GenericScreen::kDecimalList).setSelectedId (3, juce::sendNotificationSync);

    // Records results in order as ID=result, to be compared in one go at the end.
    struct ResultTaker : KModalDialogResultListener
    {
        void KmodalDialogResultCallback (int id, int result) override { heard.add (juce::String (id) + "=" + juce::String (result)); }
        juce::StringArray heard;
    } taker;
    dialog->KsetResultID (KConsoleGenericControlDialog::kCallbackID);
    dialog->KaddResultListener (&taker);

    KTest::Kclick (dialog->KgetCancelButton(), { 5, 5 });
    EXPECT_EQ (original, genericIdentifierXML (identifier())) << "byte for byte";
    const auto keyBefore = identifier().KgetParameterKey();

    // Limits all set: Ok changes none and does not mark the control.
    dial.KsetMaximum (50);
    dial.KsetMinimum (5);
    dial.KsetStep (2);
    dial.KsetModifiedAndNotifyParent (false);
    // Loads a fresh working copy from the identifier; the cancelled address and channel are typed
    // again for OK.
    dialog->KactivateDialog (&dial, &identifier());
    enter (screen.KgetEditor (GenericScreen::kIPEditor), "10.1.1.1");
    enter (*screen.KgetValueEditor (2), "7");
    KTest::Kclick (dialog->KgetOkButton(), { 5, 5 });
    EXPECT_EQ ("10.1.1.1", identifier().KgetIPText());
    juce::uint16 channel = 0;
    // Index 2 counts from 0 and is the channel, whose default was 260.
    EXPECT_TRUE (identifier().KgetKeyData().KgetUInt16 (2, channel));
    EXPECT_EQ (7, channel);
    EXPECT_NE (keyBefore, identifier().KgetParameterKey()) << "the key follows the new key values";
    EXPECT_EQ (50, dial.KgetMaximum());
    EXPECT_EQ (5, dial.KgetMinimum());
    EXPECT_EQ (2, dial.KgetStep());
    EXPECT_FALSE (dial.KisModified());

    // Unset limits are filled from the identifier.
    dial.KsetMaximum (KControlBaseComponent::kUnsetMaximum);
    // The minimum stays at 5, so just the two unset limits are to be filled: 100 from the
    // constructor's maximum and 1 for the step.
    dial.KsetStep (KControlBaseComponent::kUnsetStep);
    dialog->KactivateDialog (&dial, &identifier());
    KTest::Kclick (dialog->KgetOkButton(), { 5, 5 });
    EXPECT_EQ (100, dial.KgetMaximum());
    EXPECT_EQ (1, dial.KgetStep());
    EXPECT_TRUE (dial.KisModified());

    // Cancel came first and reports 1, the two OK presses report 0. This is the reverse of the
    // results in the document data dialog's tests.
    EXPECT_EQ ("5=1 5=0 5=0", taker.heard.joinIntoString (" "));
    // The taker is local while the dialog lives on, so it must be removed before the test ends.
    dialog->KremoveResultListener (&taker);
    EXPECT_EQ (KConsoleGenericControlDialog::kCancelResult, dialog->KdialogDismissed());
}

TEST_F (GenericDialogsTest, IPMappingKeepsTheCallersValuesUntilOk)
{
    const auto& parameters = fourKeysProtocol().KgetProtocolDescription().KgetKeyParameterList();
    KDeviceGenericParameterID values;
    KGenericProtocolDescription::KappendDefaultValues (values, parameters);

    auto& screen = openMapping ("10.0.0.9", &values, &parameters);
    auto* dialog = KConsoleDeviceIPMappingDialog::KgetInstance();
    EXPECT_EQ (4, screen.KgetRowCount());
    // With 65 for no rows, four rows of 35 make 205.
    EXPECT_EQ (205, screen.getHeight());
    EXPECT_EQ (280, KConsoleDeviceIPMappingDialog::KgetDialogHeight (4));
    EXPECT_EQ (130, KConsoleDeviceIPMappingDialog::KgetDialogHeight (0));

    // 0.0.0.0 on Return: the warning, then the accepted address again.
    enter (screen.KgetIPEditor(), "0.0.0.0");
    EXPECT_EQ (KUtility::KgetLocalizedMessageText (53), lastMessage());
    EXPECT_EQ ("10.0.0.9", screen.KgetIPEditor().getText());
    enter (screen.KgetIPEditor(), "10.0.0.10");
    EXPECT_EQ ("10.0.0.10", screen.KgetIPAddressText());

    // Escape in a value editor shows the stored value again.
    auto& zone = *screen.KgetValueEditor (1);
    type (zone, "77");
    press (zone, juce::KeyPress::escapeKey);
    EXPECT_EQ ("3", zone.getText());

    enter (zone, "8");
    // Taken after 8 was accepted on the screen: the edit sits in the dialog's own copy, and this
    // is the caller's value that Cancel must leave alone.
    const auto valuesBefore = juce::String (values.KgetSegmentValueText (1));

    struct ResultTaker : KModalDialogResultListener
    {
        void KmodalDialogResultCallback (int id, int result) override { heard.add (juce::String (id) + "=" + juce::String (result)); }
        juce::StringArray heard;
    } taker;
    dialog->KsetResultID (100);
    dialog->KaddResultListener (&taker);

    KTest::Kclick (dialog->KgetCancelButton(), { 5, 5 });
    EXPECT_EQ (valuesBefore, values.KgetSegmentValueText (1)) << "Cancel copies nothing";
    EXPECT_EQ ("10.0.0.10", screen.KgetIPAddressText());
    EXPECT_EQ (KConsoleDeviceIPMappingDialog::kCancelResult, dialog->KdialogDismissed()) << "a closed window is no confirmation";

    // The clicks do not reopen the dialog, so the 8 entered before Cancel is still in its copy and
    // OK now writes it.
    KTest::Kclick (dialog->KgetOkButton(), { 5, 5 });
    EXPECT_EQ ("8", values.KgetSegmentValueText (1));
    EXPECT_EQ ("100=1 100=0", taker.heard.joinIntoString (" "));
    dialog->KremoveResultListener (&taker);

    // Without a list: no rows, 65 high.
    KConsoleDeviceIPMappingDialog::KactivateDialog ("10.0.0.9", nullptr, nullptr);
    EXPECT_EQ (0, screen.KgetRowCount());
    EXPECT_EQ (65, screen.getHeight());
}

TEST_F (GenericDialogsTest, ClosingTheIPMappingWindowCopiesNothingAndGivesOne)
{
    const auto& parameters = fourKeysProtocol().KgetProtocolDescription().KgetKeyParameterList();
    KDeviceGenericParameterID values;
    KGenericProtocolDescription::KappendDefaultValues (values, parameters);

    struct ResultTaker : KModalDialogResultListener
    {
        void KmodalDialogResultCallback (int id, int result) override { heard.add (juce::String (id) + "=" + juce::String (result)); }
        juce::StringArray heard;
    } taker;
    // Here the listener is registered with KUtility, not with the dialog as in the test above, and
    // must be unregistered before it goes out of scope.
    KUtility::KregisterModalDialog (&taker);

    KConsoleDeviceIPMappingDialog::KactivateDialog ("10.0.0.9", &values, &parameters);
    auto* dialog = KConsoleDeviceIPMappingDialog::KgetInstance();
    dialog->setSize (KConsoleDeviceIPMappingDialog::kDialogWidth, KConsoleDeviceIPMappingDialog::KgetDialogHeight (4));
    KUtility::KlaunchAsyncDialog (dialog, "Device Control IP Setup", false, true, 100);
    // The launch is asynchronous, so typing waits until the window shows.
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([dialog] { return dialog->isShowing(); }, 10000));
    enter (*dialog->KgetScreen().KgetValueEditor (1), "8");
    KTest::KcloseWindow (*dialog);
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([&taker] { return ! taker.heard.isEmpty(); }, 10000));
    // Closing the window gives the same result as Cancel, and the 8 never reaches the caller,
    // whose value stays 3.
    EXPECT_EQ ("100=1", taker.heard.joinIntoString (" "));
    EXPECT_EQ ("3", values.KgetSegmentValueText (1));
    KUtility::KunregisterModalDialog (&taker);
}

TEST_F (GenericDialogsTest, SnapshotsOfTheGenericAndIPMappingDialogs)
{
    // Writes pictures to look at; no result is checked here.
    auto* generic = KConsoleGenericControlDialog::KgetInstance();
    generic->KactivateDialog (&dial, &identifier());
    generic->setSize (845, 610);
    // setSize lays out only when the size changes, and a cached dialog may already have this one.
    generic->resized();
    KTest::KwriteSnapshot (generic->KgetScreen(), "GenericControlDetail");

    const auto& parameters = fourKeysProtocol().KgetProtocolDescription().KgetKeyParameterList();
    KDeviceGenericParameterID values;
    KGenericProtocolDescription::KappendDefaultValues (values, parameters);
    KConsoleDeviceIPMappingDialog::KactivateDialog ("10.0.0.9", &values, &parameters);
    auto* mapping = KConsoleDeviceIPMappingDialog::KgetInstance();
    mapping->setSize (KConsoleDeviceIPMappingDialog::kDialogWidth, KConsoleDeviceIPMappingDialog::KgetDialogHeight (4));
    mapping->resized();
    KTest::KwriteSnapshot (*mapping, "DeviceIPMapping");
}

TEST_F (GenericDialogsTest, WithoutATargetTheEditorsStoreNothing)
{
    // Activates once with a target, so the working copy has keys and limits that the edits below
    // could change.
    openGeneric();
    auto* dialog = KConsoleGenericControlDialog::KgetInstance();
    dialog->KactivateDialog (nullptr, nullptr);
    auto& screen = dialog->KgetScreen();
    auto& working = screen.KgetWorking();
    ASSERT_EQ (4, screen.KgetKeyRowCount()) << "the previous working copy stays";

    // The address and the limit would pass the checks, so it is the absent target that keeps them
    // out, and no warning appears.
    enter (screen.KgetEditor (GenericScreen::kIPEditor), "10.9.9.9");
    enter (screen.KgetEditor (GenericScreen::kMaximumEditor), "50");
    enter (*screen.KgetValueEditor (1), "9");
    EXPECT_EQ ("10.0.0.5", working.KgetIPText());
    EXPECT_EQ (100, working.KgetMaximum());
    EXPECT_TRUE (answerer.KgetRequests().empty());

    // Ok with neither target nor control only ends the dialog.
    const auto original = genericIdentifierXML (identifier());
    KTest::Kclick (dialog->KgetOkButton(), { 5, 5 });
    EXPECT_EQ (original, genericIdentifierXML (identifier()));
}
