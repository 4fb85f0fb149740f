/*
 * Exercises a container of third-party control entries together with the entries themselves. The
 * fixture makes each entry through a factory helper, fills it in and hands it to one shared
 * container, so the tests work on borrowed pointers from then on. They then look at the entries
 * from several sides: as lines of text for the device, as XML, as clones and pasted copies, and as
 * sorted lists. The last test drives the container's own add, rename and delete calls, which find
 * an entry by its parameter ID and answer with a localized message when they refuse.
 */
#include "foundation/KLocalizedText.h"
#include "project/KProjectThirdPartyControlComponent.h"
#include "project/KProjectThirdPartyControlContainer.h"
#include "project/tests/KProjectFileChecks.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KTestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
    constexpr int thirdPartyTestContainerID = 130016;
    constexpr int thirdPartyTestEntryID = 78105;

    // An aggregate, so that a test can write a whole parameter as one brace list. The values
    // follow the declaration order: in { 0x1234, 3, "GAIN_2CH", 17, 2, 1, 0, 5 } the 17 is the
    // module ID, the 2 the module type and the 5 the parameter number. Reordering the fields would
    // silently change the meaning of the lists below.
    struct ThirdPartyTestParameter
    {
        juce::uint64 physicalID;
        juce::uint16 permID;
        const char* moduleName;
        juce::uint16 moduleID;
        juce::uint8 moduleType, channel, aux, parameterNumber;
    };

    // The key is updated last, when all the fields it could depend on are in place. A new field
    // belongs above that call.
    void thirdPartyTestFill (KDSPKelvanParameterID& id, const ThirdPartyTestParameter& p)
    {
        id.KsetDevicePhysicalID (p.physicalID);
        id.KsetDevicePermID (p.permID);
        id.KsetModuleDefinitionName (p.moduleName);
        id.KsetModuleID (p.moduleID);
        id.KsetModuleType (p.moduleType);
        id.KsetChannel (p.channel);
        id.KsetAux (p.aux);
        id.KsetParameterNumber (p.parameterNumber);
        id.KupdateParameterKey();
    }

    class ThirdPartyControlTest : public ::testing::Test
    {
    protected:
        // The entry is filled completely before the container gets it. The container may change
        // the name while adding, as it does for one already in use, so a caller that cares about
        // the final name has to ask the returned entry.
        KProjectThirdPartyControlComponent* addEntry (const juce::String& name, const ThirdPartyTestParameter& p, int precision)
        {
            auto entry = KProjectFileTest::make<KProjectThirdPartyControlComponent> (thirdPartyTestEntryID, controls.get());
            entry->KsetName (name);
            KDSPKelvanParameterID id;
            thirdPartyTestFill (id, p);
            entry->KsetParameterID (id);
            entry->KsetPrecision (precision);
            // Taken before release(), which leaves the unique_ptr empty. After KaddChild the
            // pointer is only borrowed and is good for as long as the container holds the entry.
            auto* raw = entry.get();
            controls->KaddChild (entry.release());
            return raw;
        }

        // Uses EXPECT and not ASSERT, because a fatal gtest assertion can only stand in a function
        // returning void. After a failed write the caller still gets whatever text reached the
        // stream.
        static juce::String record (KProjectThirdPartyControlComponent& entry)
        {
            juce::MemoryOutputStream out;
            EXPECT_TRUE (entry.KwriteDSPControlText (out));
            return out.toString();
        }

        // Members are built in this order and destroyed in reverse. The class setup therefore has
        // to stay above controls, whose initializer already makes a container, and it is still
        // there when that container and its entries are deleted.
        KProjectFileTest::ScopedProjectClasses classes;
        KTest::KLogCapture log { 1 };
        std::unique_ptr<KProjectThirdPartyControlContainer> controls
            = KProjectFileTest::make<KProjectThirdPartyControlContainer> (thirdPartyTestContainerID);
    };
}

TEST_F (ThirdPartyControlTest, ContainerAndEntryObjectIDs)
{
    // Either object ID has to yield the same container class with the same answers. The trace puts
    // the ID into a failure message, as both rounds run the same checks.
    for (int objectID : { 130016, 78104 })
    {
        SCOPED_TRACE (objectID);
        auto container = KProjectFileTest::make<KProjectThirdPartyControlContainer> (objectID);
        ASSERT_NE (nullptr, container);
        EXPECT_EQ (0, container->KgetContainerKind());
        EXPECT_TRUE (container->KhasNameRegistry());
        EXPECT_FALSE (container->KacceptsContainerMask (0xffff));
    }

    // A fresh entry has precision 0 under both IDs, before anything sets it. The second ID,
    // 114000, is the one the older XML form further down uses.
    for (int objectID : { 78105, 114000 })
    {
        SCOPED_TRACE (objectID);
        auto entry = KProjectFileTest::make<KProjectThirdPartyControlComponent> (objectID, controls.get());
        ASSERT_NE (nullptr, entry);
        EXPECT_EQ (0, entry->KgetPrecision());
    }

    // Control IDs are unique within the container, without regard to letter case.
    addEntry ("Gain", { 1, 1, "GAIN", 2, 0, 0, 0, 0 }, 0);
    // "Gain" is held already, so "GAIN" counts as a duplicate and gets a number. The spelling
    // passed in is kept in front of the suffix, which gives "GAIN-1" and not "Gain-1".
    EXPECT_EQ ("GAIN-1", addEntry ("GAIN", { 1, 1, "GAIN", 2, 0, 0, 0, 1 }, 0)->KgetName());
}

TEST_F (ThirdPartyControlTest, DSPRecordsOfTheTranslationFile)
{
    // Longer than the 32 characters that names are padded to, which shows that a long name is
    // written whole and not cut. The table below keeps only a raw pointer into this string, so the
    // string has to outlive it.
    const juce::String fortyCharacters ("Zone_1_Main_Output_Level_Left_Channel_40");
    ASSERT_EQ (40, fortyCharacters.length());

    // The expected lines fix the number formats. The device ID is upper-case hexadecimal with at
    // least twelve digits, so 0x1234 is padded to 0x000000001234 while a sixteen-digit value
    // appears in full. The other numbers are plain decimal, and a negative precision keeps its
    // sign. MT comes before MOD in the line although the module ID comes before the type in the
    // parameter list.
    const struct { const char* name; ThirdPartyTestParameter parameter; int precision; const char* line; } cases[] = {
        { "Volume", { 0x1234, 3, "GAIN_2CH", 17, 2, 1, 0, 5 }, 1,
          "<DSP CONTROL_ID=\"Volume                          \" DEV=\"0x000000001234\" NAME=\"GAIN_2CH\" MT=\"2\" MOD=\"17\" CH=\"1\" AUX=\"0\" PARAM=\"5\" PRECISION=\"1\"></DSP>\n" },
        { fortyCharacters.toRawUTF8(), { 0xFEDCBA9876543210ull, 65535, "MIXER", 65535, 255, 255, 255, 255 }, -2,
          "<DSP CONTROL_ID=\"Zone_1_Main_Output_Level_Left_Channel_40\" DEV=\"0xFEDCBA9876543210\" NAME=\"MIXER\" MT=\"255\" MOD=\"65535\" CH=\"255\" AUX=\"255\" PARAM=\"255\" PRECISION=\"-2\"></DSP>\n" },
        { "", { 0, 0, "", 0, 0, 0, 0, 0 }, 0,
          "<DSP CONTROL_ID=\"                                \" DEV=\"0x000000000000\" NAME=\"\" MT=\"0\" MOD=\"0\" CH=\"0\" AUX=\"0\" PARAM=\"0\" PRECISION=\"0\"></DSP>\n" },
        // Names are padded first and escaped afterwards, so the device reads a well-formed
        // line whose control ID still has 32 characters.
        { "A&B \"1\"", { 0xab, 1, "EQ<4>", 1, 2, 3, 4, 5 }, 2,
          "<DSP CONTROL_ID=\"A&amp;B &quot;1&quot;                         \" DEV=\"0x0000000000AB\" NAME=\"EQ&lt;4&gt;\" MT=\"2\" MOD=\"1\" CH=\"3\" AUX=\"4\" PARAM=\"5\" PRECISION=\"2\"></DSP>\n" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto* entry = addEntry ("x", c.parameter, c.precision);
        entry->KsetName (c.name);
        const auto line = record (*entry);
        EXPECT_EQ (juce::String (c.line), line);

        // Parsing undoes the escaping, so the padding can be counted in real characters. A&B "1"
        // has 7 of them and is followed by 25 spaces, whereas its escaped form alone takes 21. For
        // the forty-character name paddedRight adds nothing.
        auto parsed = KTest::KparseXML (line);
        ASSERT_NE (nullptr, parsed);
        EXPECT_EQ (juce::String (c.name).paddedRight (' ', 32), parsed->getStringAttribute ("CONTROL_ID"));
        EXPECT_EQ (juce::String (c.parameter.moduleName), parsed->getStringAttribute ("NAME"));
    }

    // A write error on the stream has to reach the caller as false; otherwise an incomplete
    // translation file would pass for a good one.
    KTest::KFailingOutputStream failing;
    EXPECT_FALSE (addEntry ("Volume", cases[0].parameter, 0)->KwriteDSPControlText (failing));
}

TEST_F (ThirdPartyControlTest, PhysicalIDComesFromThePermanentIDMap)
{
    // Maps permanent IDs to physical IDs. Each entry below starts with physical ID 0x77: a hit
    // such as 9 replaces it with 0x42 and returns true, while a miss such as 4 or 0 returns false
    // and leaves 0x77 alone. The permanent ID is the lookup key and stays unchanged in both cases.
    const std::map<juce::uint16, juce::uint64> devices { { 3, 0x00A0B0C0D0E0ull }, { 9, 0x42 } };
    const struct { juce::uint16 permID; bool updated; juce::uint64 physicalID; } cases[] = {
        { 3, true, 0x00A0B0C0D0E0ull }, { 9, true, 0x42 }, { 4, false, 0x77 }, { 0, false, 0x77 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.permID);
        auto* entry = addEntry ("x", { 0x77, c.permID, "GAIN", 1, 2, 0, 0, 0 }, 0);
        EXPECT_EQ (c.updated, entry->KupdateDevicePhysicalID (devices));
        EXPECT_EQ (c.physicalID, entry->KgetParameterID().KgetDevicePhysicalID());
        EXPECT_EQ (c.permID, entry->KgetParameterID().KgetDevicePermID());
    }
}

TEST_F (ThirdPartyControlTest, ElementIsWrittenAsGoldenAndReadBack)
{
    controls->KsetName ("Site master");
    // The ampersand and the quotes bring XML escaping into the golden comparison; the entry after
    // it covers a parameter whose device IDs are both zero.
    addEntry ("Main & \"Aux\"", { 0x1234, 3, "GAIN_2CH", 17, 2, 1, 0, 5 }, 1);
    addEntry ("Mute", { 0, 0, "MUTE", 0, 4, 0, 0, 0 }, 0);

    auto reloaded = KProjectFileTest::make<KProjectThirdPartyControlContainer> (thirdPartyTestContainerID);
    KProjectFileTest::expectGoldenRoundTrip (*controls, *reloaded, "ThirdPartyControl.xml");
    ASSERT_EQ (2, reloaded->KgetNumChildren());

    auto* first = dynamic_cast<KProjectThirdPartyControlComponent*> (reloaded->KgetChild (0));
    auto* original = dynamic_cast<KProjectThirdPartyControlComponent*> (controls->KgetChild (0));
    ASSERT_NE (nullptr, first);
    EXPECT_TRUE (first->KgetParameterID().KisSameParameter (&original->KgetParameterID()));
    // The physical ID is checked separately, so the test does not rest on whether KisSameParameter
    // takes it into account.
    EXPECT_EQ (0x1234u, first->KgetParameterID().KgetDevicePhysicalID());
    EXPECT_EQ (1, first->KgetPrecision());
}

TEST_F (ThirdPartyControlTest, OlderEntryFormsLoad)
{
    // Without PRECISION the precision is 0; the long parameter form is read and written back
    // in the compact one.
    auto reloaded = KProjectFileTest::make<KProjectThirdPartyControlContainer> (thirdPartyTestContainerID);
    // The long attribute names map onto the compact ones checked at the end: MOD_DEF_NAME to MN,
    // MOD_ID to MID, DEV_ID to DEVICE_PERM_ID, MOD_TYPE to MT, and CHNL_ID, AUX_ID and PARAM_ID to
    // C, A and P.
    ASSERT_TRUE (reloaded->KloadXML (*KTest::KparseXML (
        "<THIRD_PARTY_CONTROL NAME=\"Old\">"
        "<THIRD_PARTY_CONTROL_OBJECT DEF_ID=\"114000\" NAME=\"Level\" MOD_DEF_NAME=\"GAIN_2CH\" MOD_ID=\"17\" DEV_ID=\"3\""
        " MOD_TYPE=\"2\" CHNL_ID=\"1\" AUX_ID=\"0\" PARAM_ID=\"5\"/>"
        "</THIRD_PARTY_CONTROL>")));

    ASSERT_EQ (1, reloaded->KgetNumChildren());
    auto* entry = dynamic_cast<KProjectThirdPartyControlComponent*> (reloaded->KgetChild (0));
    ASSERT_NE (nullptr, entry);
    EXPECT_EQ (0, entry->KgetPrecision());
    // The entry keeps the object ID it was read with and is not turned into a 78105 entry.
    EXPECT_EQ (114000, entry->KgetObjectID());

    KDSPKelvanParameterID expected;
    // DEV_ID is the permanent ID, hence the 3 in second place. The old form carries no physical
    // ID, so the expected parameter has 0 there.
    thirdPartyTestFill (expected, { 0, 3, "GAIN_2CH", 17, 2, 1, 0, 5 });
    EXPECT_TRUE (entry->KgetParameterID().KisSameParameter (&expected));
    // One unbroken string pins the order of the attributes as well as their values, and the
    // closing bracket shows that P is the last of them.
    EXPECT_TRUE (KTest::KsavedXML (*entry).contains (" NAME=\"Level\" PRECISION=\"0\" DSP_TYPE=\"0\" MN=\"GAIN_2CH\" MID=\"17\" DEVICE_PERM_ID=\"3\" MT=\"2\" C=\"1\" A=\"0\" P=\"5\">"));
}

TEST_F (ThirdPartyControlTest, CopiesKeepParameterAndPrecision)
{
    auto* entry = addEntry ("Level", { 0x1234, 3, "GAIN_2CH", 17, 2, 1, 0, 5 }, 3);

    // The clone is given the container as parent but is never added to it, so it can carry the
    // name "Level" beside the original. The test owns it.
    auto clone = KProjectFileTest::make<KProjectThirdPartyControlComponent> (thirdPartyTestEntryID, controls.get());
    entry->KobjectClone (clone.get(), true);
    EXPECT_EQ ("Level", clone->KgetName());
    EXPECT_EQ (3, clone->KgetPrecision());
    EXPECT_TRUE (clone->KgetParameterID().KisSameParameter (&entry->KgetParameterID()));

    // A paste copies the children: the copies keep their precision and get unique names.
    auto target = KProjectFileTest::make<KProjectThirdPartyControlContainer> (thirdPartyTestContainerID);
    controls->KcopyChildrenInto (target.get());
    // Here source and target are the same container, which grows while it is being copied. The
    // copy lands behind the original as child 1 and becomes "Level-1", because "Level" is taken.
    // In the empty target above there is no such clash.
    controls->KcopyChildrenInto (controls.get());
    for (auto* container : { target.get(), controls.get() })
    {
        auto* copy = dynamic_cast<KProjectThirdPartyControlComponent*> (container->KgetChild (container->KgetNumChildren() - 1));
        ASSERT_NE (nullptr, copy);
        EXPECT_EQ (3, copy->KgetPrecision());
        EXPECT_EQ (0x1234u, copy->KgetParameterID().KgetDevicePhysicalID());
    }
    EXPECT_EQ ("Level-1", dynamic_cast<KNamedComponent*> (controls->KgetChild (1))->KgetName());

    // A named component is not a third-party entry, so the clone call has to notice the wrong type
    // and log it.
    KNamedComponent other;
    entry->KobjectClone (&other, true);
    EXPECT_TRUE (log.Kcontains ("KProjectThirdPartyControlComponent::KobjectClone: Invalid object type!"));
}

TEST_F (ThirdPartyControlTest, EditorComesFromTheFactory)
{
    // Starts at a value the call has to overwrite, so that the 0 checked below proves the layout
    // is set even when no editor can be made.
    int layout = -1;
    juce::OwnedArray<KBaseObject> editors;
    EXPECT_FALSE (controls->KcreateObjectEditor (nullptr, layout, editors));
    EXPECT_EQ (0, layout);
    EXPECT_TRUE (editors.isEmpty());
    EXPECT_TRUE (log.Kcontains ("220014"));

    // From here to the end of the test the editor class can be constructed, and the same call now
    // succeeds. The array owns the editor it receives.
    KTest::KScopedConstructor editor ("KSM3rdPartyControlEditor", [] (void*) { return std::make_unique<KNamedComponent>(); });
    layout = -1;
    EXPECT_TRUE (controls->KcreateObjectEditor (nullptr, layout, editors));
    EXPECT_EQ (0, layout);
    EXPECT_EQ (1, editors.size());
}

// Equal device IDs land where the binary search puts them: after the equal entry it meets,
// which is not always child order. Names compare by code point.
TEST_F (ThirdPartyControlTest, ListsAreSortedByNameOrByDeviceAsTheSearchMeetsThem)
{
    auto* a = addEntry ("beta", { 1, 5, "GAIN_0", 1, 2, 0, 0, 1 }, 0);
    auto* b = addEntry ("alpha", { 1, 5, "GAIN_0", 2, 2, 0, 0, 1 }, 0);
    auto* c = addEntry ("Alpha", { 1, 3, "GAIN_0", 3, 2, 0, 0, 1 }, 0);
    auto* d = addEntry ("gamma", { 1, 5, "GAIN_0", 4, 2, 0, 0, 1 }, 0);

    juce::Array<KProjectThirdPartyControlComponent*> byName, byDevice;
    controls->KgetThirdPartyControlList (byName, true);
    controls->KgetThirdPartyControlList (byDevice, false);
    EXPECT_EQ ((juce::Array<KProjectThirdPartyControlComponent*> { c, b, a, d }), byName);
    // The permanent ID is the key here, as the physical IDs are all 1. Entries go in one by one: a
    // gives [a], b meets the equal a and goes after it, c with ID 3 goes to the front, giving [c,
    // a, b]. For d the search looks at the middle entry a first, finds it equal and inserts right
    // behind it, so d ends up before b.
    EXPECT_EQ ((juce::Array<KProjectThirdPartyControlComponent*> { c, a, d, b }), byDevice);
}

TEST_F (ThirdPartyControlTest, AddingRenamingAndDeletingAnswerWithTheirMessages)
{
    const ThirdPartyTestParameter held { 1, 5, "GAIN_0", 1, 2, 0, 0, 1 };
    addEntry ("Main", held, 0);
    addEntry ("Delay", { 1, 5, "DELAY_0", 2, 2, 0, 0, 1 }, 0);

    KDSPKelvanParameterID heldID, newID, logicID;
    thirdPartyTestFill (heldID, held);
    thirdPartyTestFill (newID, { 1, 5, "GAIN_0", 9, 2, 0, 0, 1 });
    thirdPartyTestFill (logicID, { 1, 5, "GAIN_0", 1, 1, 0, 0, 1 }); // control logic, same place as held
    const auto text = [] (int row) { return KUtility::KgetLocalizedMessageText (row); };

    // row is the number of the message expected with a refusal, and 0 where the message has to
    // stay empty.
    struct AddCase { const char* name; const KDSPParameterID* id; bool allowed; int row; };
    for (const auto& c : { AddCase { "no identifier", nullptr, false, 270 }, AddCase { "control logic", &logicID, false, 270 },
                           AddCase { "held already", &heldID, false, 271 }, AddCase { "new", &newID, true, 0 } })
    {
        SCOPED_TRACE (c.name);
        juce::String message;
        // This call only asks. Even the allowed case adds nothing, which is why newID can serve as
        // the parameter that is not found in the renaming and deleting below.
        EXPECT_EQ (c.allowed, controls->KcanAddThirdPartyControl (c.id, message));
        EXPECT_EQ (c.allowed ? juce::String() : text (c.row), message);
    }

    // The cases run in order on the same entry. "Front" has to come last, because the earlier ones
    // expect child 0 to be called "Main" still. Renaming an entry to the name it already has
    // counts as success, although that name is in use.
    struct RenameCase { const char* name; const KDSPParameterID* id; const char* newName; bool renamed; int row; const char* after; };
    for (const auto& c : { RenameCase { "not found", &newID, "Other", false, 273, "Main" },
                           RenameCase { "empty", &heldID, "", false, 274, "Main" },
                           RenameCase { "same name", &heldID, "Main", true, 0, "Main" },
                           RenameCase { "used", &heldID, "Delay", false, 275, "Main" },
                           RenameCase { "free", &heldID, "Front", true, 0, "Front" } })
    {
        SCOPED_TRACE (c.name);
        juce::String message;
        EXPECT_EQ (c.renamed, controls->KrenameThirdPartyControl (c.id, c.newName, message));
        EXPECT_EQ (c.renamed ? juce::String() : text (c.row), message);
        EXPECT_EQ (juce::String (c.after), dynamic_cast<KNamedComponent*> (controls->KgetChild (0))->KgetName());
    }

    juce::String message;
    EXPECT_FALSE (controls->KdeleteThirdPartyControl (&newID, message));
    EXPECT_EQ (text (272), message);
    EXPECT_EQ (2, controls->KgetNumChildren());
    // The parameter ID finds the entry even though it is called "Front" by now. "Delay" then moves
    // up to index 0.
    EXPECT_TRUE (controls->KdeleteThirdPartyControl (&heldID, message));
    ASSERT_EQ (1, controls->KgetNumChildren());
    EXPECT_EQ ("Delay", dynamic_cast<KNamedComponent*> (controls->KgetChild (0))->KgetName());
}
