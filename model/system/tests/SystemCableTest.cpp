/*
 * Checks how a system cable keeps, writes and hands on its five texts. The fixture makes an output
 * port and hangs a cable on it; the tests then take that cable through saving and loading, the
 * inspector's property list, cloning and the bill of material. Two helpers set and read the texts
 * by property number, so expected values are plain string lists in one fixed order. The ports stay
 * in the fixture and own their cables, while loaded and cloned cables belong to the test.
 */
#include "model/system/tests/KSystemTestWorld.h"

#include "dsp/KBOMData.h"
#include "model/KObjectPropertyList.h"

#include <gtest/gtest.h>

namespace
{
    using KSystemTest::addCable;
    using KSystemTest::make;
    using KSystemTest::port;
    using KSystemTest::setText;

    // The cable texts by property number, in their attribute order.
    const int cableTextProperties[] = { 34, 38, 39, 40, 41 };

    // Reads the texts through the inspector's property list instead of the cable's getters. The
    // result has five entries in the order of cableTextProperties, with an empty string for an
    // unset text.
    juce::StringArray cableTexts (KSystemLink& cable)
    {
        KObjectPropertyList list;
        EXPECT_TRUE (cable.KgetPropertyData (list, true, true));
        juce::StringArray texts;
        for (int property : cableTextProperties)
            texts.add (list[property].value.toString());
        return texts;
    }

    // Pairs texts with property numbers by position: the first goes to 34, the fifth to 41. A
    // shorter list leaves the remaining texts as they were; more than five entries would index
    // past the array.
    void setCableTexts (KSystemLink& cable, const juce::StringArray& texts)
    {
        for (int i = 0; i < texts.size(); ++i)
            setText (cable, cableTextProperties[i], texts[i]);
    }

    class SystemCableTest : public ::testing::Test
    {
    protected:
        // Declared before the ports, so the classes are registered before a port is made and are
        // still there when the ports are destroyed, members being destroyed in reverse order.
        KTest::KScopedCoreObjects coreObjects;

        /** A cable of that kind on an output port of its own kind. */
        KSystemLink* cable (int portObjectID = 280004, int cableObjectID = 290004)
        {
            // The port goes into the fixture before the cable is added, as it owns the cable and
            // the returned pointer stays valid only while it lives. A null port is stored as well,
            // so the next line tests it before use.
            ports.push_back (port (portObjectID, K_IO_OUTPUT));
            return ports.back() != nullptr ? addCable (*ports.back(), cableObjectID) : nullptr;
        }

        KTest::KLogCapture log { K_LOG_WARNING };
        std::vector<std::unique_ptr<KSystemIO>> ports;
    };
}

TEST_F (SystemCableTest, EmptyTextsAreNotWrittenAndReadBackEmpty)
{
    auto* audio = cable();
    ASSERT_NE (nullptr, audio);
    const auto saved = KTest::KsavedXML (*audio);
    EXPECT_EQ ("\n<SA_LNK DEF_ID=\"290004\" SRCID=\"3\" DSTID=\"4\">\n</SA_LNK>", saved);

    auto loaded = make<KSystemLink> (290004);
    ASSERT_NE (nullptr, loaded);
    // Filled with old values first: the saved element has no text attributes, so the empty result
    // below can only come from loading that clears a text whose attribute is absent.
    setCableTexts (*loaded, { "old", "old", "old", "old", "Red" });
    auto element = KTest::KparseXML (saved);
    ASSERT_NE (nullptr, element);
    EXPECT_TRUE (loaded->KloadXML (*element));
    EXPECT_EQ (juce::StringArray ({ "", "", "", "", "" }), cableTexts (*loaded));
}

TEST_F (SystemCableTest, TextsAreEscapedAndReadBackUnchanged)
{
    auto* rs485 = cable (280011, 290011);
    ASSERT_NE (nullptr, rs485);
    const juce::StringArray texts { "A&B", "\"CAT6\"", "2 > 1 m", "it's <here>", "Lime" };
    setCableTexts (*rs485, texts);

    const auto saved = KTest::KsavedXML (*rs485);
    EXPECT_EQ ("\n<S485_LNK DEF_ID=\"290011\" SRCID=\"3\" DSTID=\"4\" CABLE=\"A&amp;B\" CABLE_TYPE=\"&quot;CAT6&quot;\""
               " CABLE_LENGTH=\"2 &gt; 1 m\" CABLE_DESC=\"it&apos;s &lt;here&gt;\" CABLE_COLOR=\"Lime\">\n</S485_LNK>",
               saved);
    KSystemTest::expectWellFormed (saved);
    KTest::KexpectEveryFailedWriteFails (saved, [rs485] (juce::OutputStream& stream) { return rs485->KsaveXML (stream, 1, 0, 0); });

    auto loaded = make<KSystemLink> (290011);
    ASSERT_NE (nullptr, loaded);
    auto element = KTest::KparseXML (saved);
    ASSERT_NE (nullptr, element);
    EXPECT_TRUE (loaded->KloadXML (*element));
    EXPECT_EQ (texts, cableTexts (*loaded));
    EXPECT_EQ (saved, KTest::KsavedXML (*loaded));
}

TEST_F (SystemCableTest, InspectorShowsAndSetsTheFiveTexts)
{
    auto* audio = cable();
    ASSERT_NE (nullptr, audio);
    setCableTexts (*audio, { "C1", "CAT5", "12 m", "Stage left", "Navy" });

    struct Case { bool editFlag; bool readOnly; };
    // With the last argument false, the flag before it alone decides: true gives editable entries,
    // false gives the same entries read-only.
    for (const auto& c : { Case { true, false }, Case { false, true } })
    {
        SCOPED_TRACE (c.editFlag);
        KObjectPropertyList list;
        EXPECT_TRUE (audio->KgetPropertyData (list, c.editFlag, false));
        for (int property : cableTextProperties)
        {
            EXPECT_TRUE (list[property].set) << property;
            EXPECT_EQ (c.readOnly, list[property].readOnly) << property;
        }
    }
    EXPECT_EQ (juce::StringArray ({ "C1", "CAT5", "12 m", "Stage left", "Navy" }), cableTexts (*audio));

    // The two names of the default colour store none.
    for (const char* name : { "DEFAULT", "TransparentBlack" })
    {
        setText (*audio, 41, "Navy");
        setText (*audio, 41, name);
        EXPECT_EQ ("", audio->KgetCableColor()) << name;
    }

    // The same text again still marks the cable, and its port, modified.
    audio->KsetModifiedWithChildren (false);
    // The port is cleared separately, because storing the texts above marked it too; without this
    // the check on the port below would hold whatever the next call did.
    ports.back()->KsetModified (false);
    setText (*audio, 34, "C1");
    EXPECT_TRUE (audio->KisModified());
    EXPECT_TRUE (ports.back()->KisModified());

    // A number the cable does not own is left to others.
    EXPECT_FALSE (audio->KsetPropertyData (33, "x"));
    EXPECT_FALSE (audio->KsetPropertyData (35, "x")); // the source label: no source component here
    KTest::KdeliverMessages();
}

TEST_F (SystemCableTest, CloneCopiesTheTextsIntoSystemCablesOnly)
{
    auto* audio = cable();
    ASSERT_NE (nullptr, audio);
    setCableTexts (*audio, { "C1", "CAT5", "12 m", "Stage left", "Navy" });
    audio->KsetStartPoint (10, 20);

    // Into another cable kind: the link and the texts.
    auto copy = make<KSystemLink> (290011);
    ASSERT_NE (nullptr, copy);
    audio->KobjectClone (copy.get(), true);
    EXPECT_EQ (juce::StringArray ({ "C1", "CAT5", "12 m", "Stage left", "Navy" }), cableTexts (*copy));
    EXPECT_EQ (10, copy->KgetStartX());
    EXPECT_EQ (4, copy->KgetDestinationComponentID());

    // Into a plain link: the link part, and a line about the rest.
    struct Case { int objectID; const char* messages; };
    // Object 90000 is a link but no system cable, so only the system part complains. Object 280004
    // is a port and no link at all, so both levels do, the base class first.
    const Case cases[] = {
        { 90000, "KSystemLink::KobjectClone: Invalid object type!" },
        { 280004, "KLink::KobjectClone: Invalid object type!|KSystemLink::KobjectClone: Invalid object type!" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.objectID);
        auto target = make<KComponent> (c.objectID);
        ASSERT_NE (nullptr, target);
        KTest::KLogCapture capture (K_LOG_ERROR);
        audio->KobjectClone (target.get(), true);
        EXPECT_EQ (juce::StringArray::fromTokens (c.messages, "|", ""), capture.KgetMessages());
    }
}

TEST_F (SystemCableTest, ConnectionDetailCableIsNeverClonedAndKeepsItsRemovalRequest)
{
    auto* detail = dynamic_cast<KSystemDanteConnectionDetailLink*> (cable (280013, 290013));
    ASSERT_NE (nullptr, detail);
    EXPECT_FALSE (detail->KisEditable());
    EXPECT_FALSE (detail->KisRemovalRequested());
    EXPECT_TRUE (KTest::KsavedXML (*detail).startsWith ("\n<DD_LNK DEF_ID=\"290013\" NON_EDITABLE=\"TRUE\""));

    setText (*detail, 34, "Rx 3");
    auto target = make<KSystemLink> (290013);
    ASSERT_NE (nullptr, target);
    {
        KTest::KLogCapture capture (K_LOG_ERROR);
        detail->KobjectClone (target.get(), true);
        EXPECT_EQ (juce::StringArray { "KSystemDanteConnectionDetailLink::KobjectClone: Does NOT support object clone for Dante Connection Detail Link!" },
                   capture.KgetMessages());
    }
    EXPECT_EQ ("", target->KgetCableID());
    EXPECT_EQ (0, target->KgetDestinationComponentID());

    // Every request is announced; nothing lowers the flag but a new initialisation.
    KTest::KChangeCounter changes (*detail);
    detail->KsetRemovalRequested();
    detail->KsetRemovalRequested();
    KTest::KdeliverMessages();
    // At least one, not exactly two: the check allows for both requests arriving as one message.
    EXPECT_GE (changes.count, 1);
    EXPECT_TRUE (detail->KisRemovalRequested());

    auto fresh = make<KSystemDanteConnectionDetailLink> (290013);
    ASSERT_NE (nullptr, fresh);
    fresh->KsetRemovalRequested();
    fresh->KobjectInitialize();
    EXPECT_FALSE (fresh->KisRemovalRequested());
    EXPECT_FALSE (fresh->KisEditable());
    KTest::KdeliverMessages();
}

TEST_F (SystemCableTest, BillOfMaterialRecordRefersToTheCablesOwnTexts)
{
    auto* audio = cable();
    ASSERT_NE (nullptr, audio);
    setCableTexts (*audio, { "C1", "CAT5", "12 m", "Stage left", "Navy" });

    struct Case { bool countAsItem; bool add; int item; int sub; int listed; };
    const Case cases[] = {
        { false, false, 4, 8, 0 },   // a cable under its component's item
        { true, true, 5, 8, 1 },     // counted as an item of its own and listed
    };

    // Both counters run on through the cases. The first leaves the item at 4 and takes the
    // sub-item from 7 to 8; the second takes the item from 4 to 5 and leaves the sub-item at 8.
    int item = 4, sub = 7;
    juce::OwnedArray<KBOMData> records;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.countAsItem);
        auto record = std::make_unique<KBOMData>();
        bool added = false;
        audio->KfillBOMList (record.get(), c.add, added, records, c.countAsItem, item, sub);
        // Set in both cases, even where the record was not put in the list, so it tells that the
        // record was filled and not that it was listed.
        EXPECT_TRUE (added);
        EXPECT_EQ (c.item, record->itemNumber);
        EXPECT_EQ (c.sub, record->subItemNumber);
        // Addresses are compared, not contents: the record points at the cable's own strings, so
        // these must not be read through it after the cable is gone.
        EXPECT_EQ (&audio->KgetCableType(), record->wireType);
        EXPECT_EQ (&audio->KgetCableID(), record->cableID);
        EXPECT_EQ ("12 m", *record->cableLength);
        EXPECT_EQ ("Stage left", *record->cableDescription);
        EXPECT_EQ (c.listed, records.size());
        if (c.add)
            record.release(); // the list owns it
    }

    // No record: a line, and nothing counted.
    KTest::KLogCapture capture (K_LOG_ERROR);
    bool added = false;
    // Asks for listing and for an item of its own, the combination that raised the item above, so
    // the unchanged 5 and 8 show that nothing was counted.
    audio->KfillBOMList (nullptr, true, added, records, true, item, sub);
    EXPECT_FALSE (added);
    EXPECT_EQ (5, item);
    EXPECT_EQ (8, sub);
    EXPECT_EQ (juce::StringArray { "KSystemLink::KfillBOMList: null bomData" }, capture.KgetMessages());
}
