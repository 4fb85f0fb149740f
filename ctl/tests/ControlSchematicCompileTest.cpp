/*
 * Builds small control schematics out of blocks and checks what a compile makes of them: the saved
 * XML and its MD5, the numbers given to blocks and buffers, the device bindings, the driver list,
 * and the result, report and log of a refusal. The fixture gives each test its own world with an
 * empty schematic, a temporary folder and a target path in it. A test adds blocks first, then
 * binds identifiers and connects points, and only then calls compile(), because numbers and
 * bindings are read back from the blocks afterwards. The later tests use the same world to fill
 * controller netlists, to size the page and to rebuild current values.
 */
#include "ctl/tests/KCTLBlockWorld.h"

#include "compiler/images/KDSPCalvoriaNetlist.h"
#include "compiler/images/KDSPPembraNetlist.h"
#include "ctl/KCTLCompilableUserDefinedComponent.h"
#include "ctl/KCTLIOModuleComponent.h"
#include "definitions/KDSPModuleDefinition.h"
#include "dsp/KDSPGenericParameterID.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "dsp/KDeviceGenericParameterID.h"
#include "dsp/KUniqueLogicIOBufferID.h"
#include "foundation/KHashes.h"
#include "foundation/KLocalizedText.h"
#include "model/modules/KCompilableLoops.h"
#include "tests/support/KTestEnvironment.h"
#include "tests/support/KXmlLint.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
    constexpr int compileLogicIO = 800000;
    constexpr int compileNumericIO = 800001;
    constexpr int compileAnd = 800100;
    constexpr int compileNot = 800102;
    constexpr int compileLogicFeedback = 800600;
    constexpr int compileLua = 800800;
    // Must equal the ID attribute in compileOutputOnlyDefinition, since a block takes on that
    // definition by being given this object ID.
    constexpr int compileOutputOnly = 800990;

    // DEVICE_PERM_ID 12 is the key under which the device maps of the tests list this identifier;
    // compileKelvanXml uses 3.
    const char* const compileGenericXml =
        R"(<GENERIC_CONTROL IP="10.0.1.5" DEVICE_PERM_ID="12" PROTOCOL="2000101" DESC_NAME="Door contact"><KEY_ATTR T="2" V="1"/></GENERIC_CONTROL>)";
    const char* const compileKelvanXml =
        R"(<DSP_CONTROL PEM_PROC_T="0" DSP_TYPE="1" MN="Level__0" MID="7" DEVICE_PERM_ID="3" MT="0" C="255" A="0" P="3" DESC_NAME="Hall level"/>)";

    constexpr juce::uint64 compileHallDevice = 0x00a1b2c3d4e5f601ull;
    // The last byte is 7, while compileGenericXml holds an address that ends in 5. A test can
    // therefore tell an address taken from the device map from the one that was loaded.
    constexpr juce::uint64 compileDoorDevice = 0x0f0000000a000107ull; // 10.0.1.7

    // A block that only takes values out of the schematic: it runs after every other.
    const char* const compileOutputOnlyDefinition = R"(
<DEFINITION ID="800990" NAME="OUTONLYC" DESC="Output only" DRAG_TYPE="KelvanDSPTreeItem" IS_SIGNAL_OUTPUT="TRUE">
  <IO G_1_T_17_IN="1" IN_1_TO_64="TRUE"/>
  <CTL_PARAMETER ID="0" NAME="In State" VT="1" DEFAULT="0" MODTYPE="9" DUPLICATE_POLICY="CHANNEL" NO_PRESET="TRUE"/>
</DEFINITION>)";

    /** A block whose element cannot be written, as on a full disk. */
    class CompileUnwritableBlock : public KCTLCompilableComponent
    {
    public:
        // Returns false without touching the stream, so the only sign of the failure is the return
        // value, which the compile has to pass on.
        bool KsaveXML (juce::OutputStream&, int, int, int) override { return false; }
    };

    /** What a compile answered. */
    struct CompileOutcome
    {
        bool compiled = false;
        int result = 0;
        juce::String report;
        juce::String md5;
    };

    /** The MD5 of the file by the system's md5sum, a second reader of the bytes. */
    juce::String compileMd5sum (const juce::File& file)
    {
        // Returns the bare hash. The md5sum tool must be installed, otherwise the calling test
        // fails.
        juce::ChildProcess md5sum;
        juce::StringArray arguments;
        arguments.add ("md5sum");
        arguments.add (file.getFullPathName());
        if (! md5sum.start (arguments, juce::ChildProcess::wantStdOut))
        {
            // ADD_FAILURE records the failure and carries on; an ASSERT would not compile here,
            // since it returns without a value. The caller gets an empty string.
            ADD_FAILURE() << "md5sum cannot be run";
            return {};
        }

        // Read before waiting: a child that fills the pipe while nobody reads it would never
        // finish.
        const auto output = md5sum.readAllProcessOutput();
        md5sum.waitForProcessToFinish (10000);
        // md5sum prints the hash, spaces and the file name, so the text before the first space is
        // the hash.
        return output.upToFirstOccurrenceOf (" ", false, false);
    }

    juce::String compileInternalError (const char* code)
    {
        // Builds the expected report line the way the schematic does: the localized row, the code
        // straight after it, then a newline.
        return KUtility::KgetLocalizedMessageText (71) + code + "\n";
    }

    // Googletest constructs a new fixture for each test, so nothing a test adds to the schematic
    // reaches the next one.
    class ControlSchematicCompileTest : public ::testing::Test
    {
    protected:
        // KloadXML answers 0 when it fails. outputOnly then stays null and the constructor reports
        // nothing; the test that needs the definition asserts KisSignalOutput before it relies on
        // it.
        ControlSchematicCompileTest()
        {
            auto definition = std::make_unique<KDSPModuleDefinition>();
            const auto element = KTest::KparseXML (compileOutputOnlyDefinition);
            if (element != nullptr && definition->KloadXML (element.get()) != 0)
                outputOnly = std::make_unique<KTest::KScopedDefinition> (K_LIBRARY_CTL, std::move (definition));
        }

        // The body runs before the members are destroyed, so the check is made while the schematic
        // still exists and covers refused compiles as well as successful ones.
        ~ControlSchematicCompileTest() override
        {
            // No compile leaves its allocators behind.
            EXPECT_EQ (nullptr, gActiveLogicIOBufferID);
        }

        // Both maps are keyed by permanent device ID: one gives the 64-bit device ID, the other a
        // device record. The records are passed as plain pointers, so the caller must keep them
        // alive during the call.
        CompileOutcome compile (const juce::String& path, const std::map<juce::uint16, juce::uint64>& devices = {},
                                const std::map<juce::uint16, const KDeviceGenericParameterID*>& records = {})
        {
            CompileOutcome outcome;
            // Seeded with a value no compile can produce, so that the tests of refused compiles,
            // which expect an empty MD5, prove that it was cleared and not merely left alone.
            outcome.md5 = "stale";
            outcome.compiled = world.schematic.KcompileControlSchematic (path, devices, records, outcome.md5, outcome.result, outcome.report);
            return outcome;
        }

        CompileOutcome compile() { return compile (target.getFullPathName()); }

        /** Binds a block to a copy of the identifier written as XML. */
        static void bind (KCTLCompilableComponent& block, const char* xml)
        {
            // The tag picks the class: GENERIC_CONTROL gives a generic identifier, any other tag a
            // Kelvan one.
            const auto element = KTest::KparseXML (xml);
            // A fatal assertion leaves only this helper, not the calling test, which goes on with
            // an unbound block.
            ASSERT_NE (nullptr, element);

            std::unique_ptr<KDSPParameterID> identifier;
            if (element->hasTagName ("GENERIC_CONTROL"))
                identifier = std::make_unique<KDSPGenericParameterID>();
            else
                identifier = std::make_unique<KDSPKelvanParameterID>();

            ASSERT_TRUE (identifier->KloadDSPParamXML (*element));
            // The local identifier is destroyed on return, so a test that wants to change or
            // inspect the bound one has to go through the block's KgetParameterID().
            ASSERT_TRUE (block.KassignParameterID (identifier.get()));
        }

        /** The reference schematic: a door contact (a logic IO block on a generic protocol) and
            the state the schematic holds ANDed; the result inverted goes back to the AND
            through a logic feedback, so that the schematic toggles while the door is closed;
            a hall level (a numeric IO block on a device) stands apart. */
        void buildReferenceSchematic()
        {
            // The order of these calls fixes the child indexes: door 0, level 1, loop 2, both 3,
            // invert 4. The numbering test reads the blocks by index, and the execution order
            // partly follows from it.
            auto* door = world.KaddBlock (compileLogicIO);
            auto* level = world.KaddBlock (compileNumericIO);
            auto* loop = world.KaddBlock (compileLogicFeedback, 1);
            auto* both = world.KaddBlock (compileAnd, 2, 1);
            auto* invert = world.KaddBlock (compileNot, 1);
            ASSERT_TRUE (door != nullptr && level != nullptr && loop != nullptr && both != nullptr && invert != nullptr);

            // The saved file is compared as a whole with a golden file, so a change to an ID, name
            // or position that gets saved needs a new golden file too.
            world.schematic.KsetObjectID (130022);
            world.schematic.KsetName ("Door logic");
            const struct { KCTLCompilableComponent* block; const char* name; int x, y; } placed[] = {
                { door, "Door", 40, 40 }, { level, "Hall level", 40, 240 }, { loop, "Toggle", 40, 140 },
                { both, "Door and toggle", 200, 60 }, { invert, "Invert", 360, 60 } };
            for (const auto& p : placed)
            {
                p.block->KsetName (p.name);
                p.block->KsetComponentSizeAndPosition (p.x, p.y, 100, 60);
            }

            bind (*door, compileGenericXml);
            bind (*level, compileKelvanXml);
            // Arguments are source, output index, target, input index. The door feeds input 0 of
            // the AND block and the feedback block feeds input 1.
            ASSERT_NE (nullptr, world.Kconnect (*door, 0, *both, 0));
            ASSERT_NE (nullptr, world.Kconnect (*loop, 0, *both, 1));
            ASSERT_NE (nullptr, world.Kconnect (*both, 0, *invert, 0));
            // Closes the cycle AND, NOT, feedback, AND. It compiles only because a feedback block
            // lies on it; the same cycle made of plain blocks is refused.
            ASSERT_NE (nullptr, world.Kconnect (*invert, 0, *loop, 0));
        }

        // Gives null when the child is not a compilable block, so callers assert before they use
        // it.
        KCTLCompilableComponent* child (int index) const
        {
            return dynamic_cast<KCTLCompilableComponent*> (world.schematic.KgetChild (index));
        }

        // Declaration order matters here. The world is constructed before the scoped definition
        // and destroyed after it, and target is initialized from folder, which therefore has to
        // come first.
        KCTLTest::KBlockWorld world;
        std::unique_ptr<KTest::KScopedDefinition> outputOnly;
        KTest::KTemporaryFolder folder;
        const juce::File target = folder.KgetFolder().getChildFile ("ProjectControlSchematic.xml");
    };
}

//==============================================================================
TEST_F (ControlSchematicCompileTest, TheReferenceSchematicCompilesToItsGolden)
{
    buildReferenceSchematic();
    // Lives on the stack of the test and is handed over by address, so it has to outlast the
    // compile call.
    KDeviceGenericParameterID doorRecord;
    doorRecord.KaddString ("Hall 2");
    doorRecord.KaddUInt16 (4001);
    // Set on purpose, so that the check after the compile shows that a successful save clears the
    // flag.
    world.schematic.KsetModified (true);

    const auto outcome = compile (target.getFullPathName(), { { 3, compileHallDevice }, { 12, compileDoorDevice } },
                                  { { 12, &doorRecord } });
    ASSERT_TRUE (outcome.compiled) << outcome.report;
    EXPECT_EQ (0, outcome.result);
    EXPECT_EQ ("", outcome.report);
    EXPECT_FALSE (world.schematic.KisModified());

    const auto saved = target.loadFileAsString();
    const auto golden = juce::File (KCTL_GOLDEN_FOLDER).getChildFile ("CompiledControlSchematic.xml").loadFileAsString();
    // A golden file that cannot be read loads as an empty string, which makes this comparison fail
    // instead of passing unnoticed.
    EXPECT_EQ (golden, saved);

    EXPECT_EQ (compileMd5sum (target), outcome.md5);
    // Guards the comparison above: if the file were missing, md5sum would print nothing, and two
    // empty strings would count as equal.
    EXPECT_EQ (32, outcome.md5.length());

    juce::String diagnostics;
    // Only the verdict "malformed" fails the test; any other answer of the checker is accepted.
    EXPECT_NE (KTest::KXmlLintResult::malformed, KTest::KcheckWithXmllint (target, diagnostics)) << diagnostics;
    EXPECT_EQ (juce::StringArray(), KTest::KleftTemporaryFiles (folder.KgetFolder()));

    // The schematic's element is what the file holds between the envelope's header and
    // footer; a write that fails anywhere in it fails the element.
    const auto element = KTest::KsavedXML (world.schematic);
    EXPECT_TRUE (saved.contains (element));
    KTest::KexpectEveryFailedWriteFails (element, [this] (juce::OutputStream& stream) { return world.schematic.KsaveXML (stream, 1, 0, 0); });
}

TEST_F (ControlSchematicCompileTest, TheBlocksAreNumberedInExecutionOrder)
{
    buildReferenceSchematic();
    ASSERT_TRUE (compile().compiled);

    // Children: door, level, feedback, AND, NOT. The IO blocks have no connected input and the
    // feedback block is a source: they come first, in child order.
    struct Expected
    {
        int compiledID;
        juce::uint32 in0, in1, out0;
    };

    // 0 and 1 stand for unconnected inputs and outputs; numbers are not reused.
    const Expected expected[] = { { 0, 0, 0, 2 }, { 1, 0, 0, 1 }, { 2, 5, 0, 3 }, { 3, 2, 3, 4 }, { 4, 4, 0, 5 } };
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE (i);
        auto* block = child (i);
        ASSERT_NE (nullptr, block);
        EXPECT_EQ (expected[i].compiledID, block->KgetCompiledID());
        EXPECT_EQ (expected[i].compiledID, block->KgetDynamicID());
        EXPECT_EQ (expected[i].in0, block->KgetInputBuffer (0));
        EXPECT_EQ (expected[i].in1, block->KgetInputBuffer (1));
        EXPECT_EQ (expected[i].out0, block->KgetOutputBuffer (0));
    }

    // This is the highest buffer number in use, not a count: four outputs are connected, but
    // numbering starts at 2. A schematic without blocks gives 0.
    EXPECT_EQ (5, world.schematic.KgetMaximumIOBuffer());
}

TEST_F (ControlSchematicCompileTest, AnEmptySchematicCompilesAndIsSaved)
{
    const auto outcome = compile();
    ASSERT_TRUE (outcome.compiled);
    EXPECT_EQ (0, world.schematic.KgetMaximumIOBuffer());
    EXPECT_TRUE (world.schematic.KgetInstalledDrivers().isEmpty());

    const auto saved = target.loadFileAsString();
    // The closing bracket in the searched text shows that nothing follows MAX_IO_BUF in the tag,
    // so an empty driver list leaves out its attribute altogether.
    EXPECT_TRUE (saved.contains (" MAX_IO_BUF=\"0\">")) << saved;
    EXPECT_FALSE (saved.contains ("INSTALLED_DRIVERS"));
    EXPECT_EQ (KUtility::KgetFileMD5Text (target), outcome.md5);
    EXPECT_EQ (compileMd5sum (target), outcome.md5);
}

//==============================================================================
TEST_F (ControlSchematicCompileTest, OnlyTheFirst64InputsOfABlockRecordTheirBuffers)
{
    auto* lua = world.KaddBlock<KCTLCompilableUserDefinedComponent> (compileLua);
    // Two sources are needed to feed 70 inputs: the first gives 64 outputs and the second the
    // other 6.
    auto* first = world.KaddBlock (compileNot, 64);
    auto* second = world.KaddBlock (compileNot, 6);
    ASSERT_TRUE (lua != nullptr && first != nullptr && second != nullptr);
    // The property value is the count plus one, so 71 asks for 70 inputs.
    ASSERT_TRUE (lua->KsetPropertyData (193, 71)); // 70 logic inputs
    ASSERT_EQ (70, lua->KgetNumInputIO());

    // Input 63 comes from output 63 of the first block, input 64 from output 0 of the second, and
    // input 69 from its output 5.
    for (int i = 0; i < 70; ++i)
        ASSERT_NE (nullptr, world.Kconnect (i < 64 ? *first : *second, i % 64, *lua, i));

    ASSERT_TRUE (compile().compiled);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ (first->KgetOutputBuffer (i), lua->KgetInputBuffer (i)) << i;

    // Without this check the comparisons above would also hold if both sides were 0, the number of
    // an unconnected point.
    EXPECT_NE (0u, lua->KgetInputBuffer (63));
    const auto saved = target.loadFileAsString();
    EXPECT_TRUE (saved.contains ("IN_BUF_63=\""));
    // Inputs 64 to 69 are connected like the others, yet their buffers are not written to the
    // file.
    EXPECT_FALSE (saved.contains ("IN_BUF_64=\""));
}

TEST_F (ControlSchematicCompileTest, IOBlocksAreBoundToTheDevicesOfTheMaps)
{
    struct Case
    {
        const char* identifier;
        // Device ID set on the identifier before the compile, chosen so that a changed value
        // differs from one left alone.
        juce::uint64 before;
        juce::uint64 after;
    };

    const Case cases[] = {
        { compileKelvanXml, 0, compileHallDevice },
        // No device: permanent ID 0 is left alone.
        { R"(<DSP_CONTROL PEM_PROC_T="0" DSP_TYPE="1" MN="Level__0" MID="7" DEVICE_PERM_ID="0" MT="0" C="255" A="0" P="3"/>)", 0x55, 0x55 },
        // A device the map does not name is mapped to no device.
        { R"(<DSP_CONTROL PEM_PROC_T="0" DSP_TYPE="1" MN="Level__0" MID="7" DEVICE_PERM_ID="9" MT="0" C="255" A="0" P="3"/>)", 0x66, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.identifier);
        // Leaves a single block in the schematic, so a case cannot be influenced by the
        // identifiers of the one before.
        world.schematic.KremoveAllChildren();
        auto* level = world.KaddBlock (compileNumericIO);
        ASSERT_NE (nullptr, level);
        bind (*level, c.identifier);
        level->KgetParameterID()->KsetDevicePhysicalID (c.before);

        // The entry for permanent ID 0 is a decoy: if the compile looked up 0 like any other ID,
        // the second case would end with 99 instead of 0x55.
        ASSERT_TRUE (compile (target.getFullPathName(), { { 3, compileHallDevice }, { 0, 99 } }).compiled);
        EXPECT_EQ (c.after, level->KgetParameterID()->KgetDevicePhysicalID());
    }

    // A generic identifier takes the device and the device record of its permanent ID.
    world.schematic.KremoveAllChildren();
    auto* door = world.KaddBlock (compileLogicIO);
    ASSERT_NE (nullptr, door);
    bind (*door, compileGenericXml);
    KDeviceGenericParameterID record;
    record.KaddString ("Hall 2");

    ASSERT_TRUE (compile (target.getFullPathName(), { { 12, compileDoorDevice } }, { { 12, &record } }).compiled);
    // Used again after the second compile below, so the compile has to update the block's
    // identifier in place and not replace the object.
    auto* generic = dynamic_cast<KDSPGenericParameterID*> (door->KgetParameterID());
    ASSERT_NE (nullptr, generic);
    EXPECT_EQ ("10.0.1.7", generic->KgetIPText());
    juce::String text;
    // Read through the device record base class, which shows that the record's content was taken
    // over along with the device ID.
    ASSERT_TRUE (static_cast<const KDeviceGenericParameterID&> (*generic).KgetString (0, text));
    EXPECT_EQ ("Hall 2", text);

    // Unmapped, a generic identifier keeps the address it was saved with.
    ASSERT_TRUE (compile (target.getFullPathName(), { { 3, compileHallDevice } }).compiled);
    // Still the address that the previous compile put there. A Kelvan identifier behaves
    // differently: with no entry in the map, its device ID becomes 0, as in the third case above.
    EXPECT_EQ ("10.0.1.7", generic->KgetIPText());
}

TEST_F (ControlSchematicCompileTest, EachGenericProtocolOfTheIOBlocksIsListedOnce)
{
    auto* first = world.KaddBlock (compileLogicIO);
    auto* gate = world.KaddBlock (compileAnd, 2, 1);
    auto* second = world.KaddBlock (compileLogicIO);
    auto* third = world.KaddBlock (compileLogicIO);
    ASSERT_TRUE (first != nullptr && gate != nullptr && second != nullptr && third != nullptr);
    // The first and third IO blocks share a protocol and the second has another, so the expected
    // list has two entries, in the order in which the children first use them.
    bind (*first, R"(<GENERIC_CONTROL IP="10.0.1.5" DEVICE_PERM_ID="12" PROTOCOL="2000300"/>)");
    bind (*gate, R"(<GENERIC_CONTROL IP="10.0.1.6" DEVICE_PERM_ID="13" PROTOCOL="2000999"/>)"); // not an IO block
    bind (*second, R"(<GENERIC_CONTROL IP="10.0.1.7" DEVICE_PERM_ID="14" PROTOCOL="2000101"/>)");
    bind (*third, R"(<GENERIC_CONTROL IP="10.0.1.8" DEVICE_PERM_ID="15" PROTOCOL="2000300"/>)");
    // Added by hand and used by no block. It is gone from the list afterwards, which shows that a
    // compile rebuilds the list and does not add to it.
    world.schematic.KaddInstalledDriver (4000001);

    ASSERT_TRUE (compile().compiled);
    EXPECT_EQ (juce::Array<int> ({ 2000300, 2000101 }), world.schematic.KgetInstalledDrivers());
    EXPECT_TRUE (target.loadFileAsString().contains (" INSTALLED_DRIVERS=\"2000300 2000101\""));

    // The project's protocol map moves an identifier to another protocol.
    world.schematic.KremapGenericProtocols ({ { 14, 2000300 }, { 13, 2000400 }, { 99, 1 } });
    // The 7 put in beforehand shows that collecting appends to the caller's array and does not
    // clear it.
    juce::Array<juce::uint32> protocols { 7u };
    world.schematic.KcollectGenericProtocols (protocols);
    EXPECT_EQ (juce::Array<juce::uint32> ({ 7u, 2000300u }), protocols);
    EXPECT_EQ (2000999u, dynamic_cast<KDSPGenericParameterID*> (gate->KgetParameterID())->KgetProtocol());

    world.schematic.KupdateInstalledDrivers();
    // All three IO blocks now use 2000300, so the rebuilt list shrinks to one entry.
    EXPECT_EQ (juce::Array<int> ({ 2000300 }), world.schematic.KgetInstalledDrivers());
    world.schematic.KclearInstalledDrivers();
    EXPECT_TRUE (world.schematic.KgetInstalledDrivers().isEmpty());
}

//==============================================================================
TEST_F (ControlSchematicCompileTest, ABlockThatOnlyTakesValuesOutRunsLastAndAFeedbackBlockKeepsItsHop)
{
    // feedback -> NOT -> output-only block; a second chain NOT -> NOT beside it.
    auto* loop = world.KaddBlock (compileLogicFeedback, 1);
    auto* sink = world.KaddBlock (compileNot, 1);
    auto* head = world.KaddBlock (compileNot, 1);
    auto* tail = world.KaddBlock (compileNot, 1);
    auto* invert = world.KaddBlock (compileNot, 1);
    ASSERT_TRUE (loop != nullptr && sink != nullptr && head != nullptr && tail != nullptr && invert != nullptr);
    // Created as a NOT block and then turned into the output-only kind by its object ID, for which
    // the fixture has registered a definition.
    sink->KsetObjectID (compileOutputOnly);
    ASSERT_TRUE (sink->KisSignalOutput());
    // The feedback block is a source and an output at once. The hop checks below show that being
    // an output does not push it to the end.
    ASSERT_TRUE (loop->KisSignalSource() && loop->KisSignalOutput());

    ASSERT_NE (nullptr, world.Kconnect (*loop, 0, *invert, 0));
    ASSERT_NE (nullptr, world.Kconnect (*invert, 0, *sink, 0));
    ASSERT_NE (nullptr, world.Kconnect (*head, 0, *tail, 0));

    ASSERT_TRUE (compile().compiled);
    EXPECT_EQ (1, loop->KgetHopCount());
    EXPECT_EQ (2, invert->KgetHopCount());
    // Counting along the chain would give the sink 3, after 1 for the feedback block and 2 for the
    // NOT block. It gets 5 instead, which puts it behind the separate head and tail chain and
    // gives it the last of the compiled IDs 0 to 4.
    EXPECT_EQ (5, sink->KgetHopCount());
    EXPECT_EQ (0, loop->KgetCompiledID());
    EXPECT_EQ (4, sink->KgetCompiledID());
}

TEST_F (ControlSchematicCompileTest, ALoopThatRunsThroughNoFeedbackBlockIsNoSequence)
{
    // Belongs to no loop; the expected report does not name it, so only the blocks that make up
    // the loop are listed.
    auto* lonely = world.KaddBlock (compileNot, 1);
    auto* first = world.KaddBlock (compileNot, 1);
    auto* second = world.KaddBlock (compileNot, 1);
    ASSERT_TRUE (lonely != nullptr && first != nullptr && second != nullptr);
    ASSERT_NE (nullptr, world.Kconnect (*first, 0, *second, 0));
    ASSERT_NE (nullptr, world.Kconnect (*second, 0, *first, 0));

    // The report names the loop where the user finds it, not an internal code.
    first->KsetName ("First");
    second->KsetName ("Second");
    // The path starts at the loop's first child and repeats that name at the end, so the user sees
    // where it closes.
    const auto loop = KUtility::KgetLocalizedText (720) + ": \"First\" -> \"Second\" -> \"First\"";
    const auto line = KUtility::KgetLocalizedMessageText (KCompilableLoops::kMessageLoopNotCompiled) + loop + "\n";

    int result = 0;
    // Text already in the report must survive: the check appends its line and does not overwrite.
    juce::String report ("earlier\n");
    EXPECT_FALSE (world.schematic.KpreCompileCheck (result, report));
    EXPECT_EQ (2, result);
    EXPECT_EQ ("earlier\n" + line, report);

    // Capturing starts after the direct check above, so the messages compared below come from the
    // compile alone.
    KTest::KLogCapture log (K_LOG_ERROR);
    const auto outcome = compile();
    EXPECT_FALSE (outcome.compiled);
    EXPECT_EQ (2, outcome.result);
    EXPECT_EQ (line, outcome.report);
    EXPECT_EQ ("", outcome.md5);
    EXPECT_FALSE (target.exists());
    // Both lines are expected in this order, since the arrays are compared element by element.
    juce::StringArray logged ("KControlSchematicContainer::kpreCompileSchematic: Invalid Sequence!");
    logged.add ("KControlSchematicContainer::kpreCompileSchematic: Blocks feed each other in a loop: " + loop + ". Compile refused");
    EXPECT_EQ (logged, log.KgetMessages());
}

TEST_F (ControlSchematicCompileTest, ACheckOfASoundSchematicSavesNothing)
{
    // The reference schematic contains a cycle, so this also proves that the check accepts one
    // that passes through a feedback block.
    buildReferenceSchematic();

    int result = 0;
    juce::String report;
    EXPECT_TRUE (world.schematic.KpreCompileCheck (result, report));
    EXPECT_EQ (0, result);
    EXPECT_EQ ("", report);
    EXPECT_FALSE (target.exists());
}

//==============================================================================
TEST_F (ControlSchematicCompileTest, EveryFailedSaveFailsTheCompileAndSaysWhichStep)
{
    // A regular file used as a folder in the first case's path, so no temporary file can be
    // created beneath it.
    const auto plainFile = folder.KgetFolder().getChildFile ("plain");
    ASSERT_TRUE (plainFile.replaceWithText ("plain"));
    // A folder with something in it, used as the target path itself: the temporary file can be
    // written, but cannot take the folder's place.
    const auto occupied = folder.KgetFolder().getChildFile ("occupied");
    ASSERT_TRUE (occupied.getChildFile ("inside.txt").create().wasOk());

    struct Case
    {
        juce::String path;
        bool unwritableBlock;
        const char* line;
    };

    // The cases follow the steps of a save: creating the temporary file, writing the schematic to
    // it, and putting it in place of the target. Each expects the log line of the step that
    // failed.
    const Case cases[] = {
        { plainFile.getChildFile ("ControlSchematic.xml").getFullPathName(), false, "Error creating temp file" },
        { "relative/ControlSchematic.xml", false, "Error creating temp file" },
        { "", false, "Error creating temp file" },
        { target.getFullPathName(), true, "Error writing schematic XML" },
        { occupied.getFullPathName(), false, "Error copying temp file" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        world.schematic.KremoveAllChildren();
        ASSERT_NE (nullptr, world.KaddBlock (compileNot, 1));

        // Declared outside the if so that the replaced constructor stays registered during the
        // compile and goes away at the end of this case.
        std::unique_ptr<KTest::KScopedConstructor> unwritable;
        if (c.unwritableBlock)
        {
            unwritable = std::make_unique<KTest::KScopedConstructor> ("KCTLAND____CComponent",
                                                                      [] (void*) { return std::make_unique<CompileUnwritableBlock>(); });
            // While the replacement is registered, asking for an AND block yields the block whose
            // element cannot be written.
            ASSERT_NE (nullptr, world.KaddBlock (compileAnd, 2, 1));
        }

        KTest::KLogCapture log (K_LOG_ERROR);
        const auto outcome = compile (c.path);
        EXPECT_FALSE (outcome.compiled);
        EXPECT_EQ (2, outcome.result);
        // Unlike a refused loop, a failed save leaves the user's report empty; the step that
        // failed is named only in the log.
        EXPECT_EQ ("", outcome.report);
        EXPECT_EQ ("", outcome.md5);
        EXPECT_EQ (juce::StringArray (juce::String ("KControlSchematicContainer::KsaveControlSchematicXML: ") + c.line),
                   log.KgetMessages());

        // Nothing was replaced, and no temporary file is left behind.
        EXPECT_FALSE (target.exists());
        EXPECT_EQ ("plain", plainFile.loadFileAsString());
        EXPECT_TRUE (occupied.getChildFile ("inside.txt").exists());
        EXPECT_EQ (juce::StringArray(), KTest::KleftTemporaryFiles (folder.KgetFolder()));
    }
}

//==============================================================================
TEST_F (ControlSchematicCompileTest, TheControllerNetlistTakesEveryBlocksParameters)
{
    auto* gate = world.KaddBlock (compileAnd, 2, 1);
    auto* invert = world.KaddBlock (compileNot, 1);
    ASSERT_TRUE (gate != nullptr && invert != nullptr);

    KDSPPembraNetlist netlist;
    ASSERT_TRUE (netlist.KinitializeNetlistHeader (1234, 1));
    // Both counters are running totals that the schematic adds to, so their starting values belong
    // to the input.
    juce::uint32 parameters = 0, meters = 0;
    int result = 0;
    juce::String report;
    EXPECT_TRUE (world.schematic.KgenerateNetlistParam (parameters, meters, &netlist, result, report));

    // AND: two inputs and its output; NOT: one input and one output. All run-time values.
    EXPECT_EQ (5u, parameters);
    EXPECT_EQ (5u, meters);
    EXPECT_EQ (0, result);
    EXPECT_EQ ("", report);
    EXPECT_GT (netlist.KgetParameterTextLength(), 0u);
}

TEST_F (ControlSchematicCompileTest, AFailingBlockStopsTheNetlistWithTheLimitItPassed)
{
    struct Case
    {
        juce::uint32 parameters, meters;
        bool pembra;
        juce::String line, report;
    };

    const auto& row = [] (int r) { return KUtility::KgetLocalizedMessageText (r); };
    // The first two rows start a counter at its limit, so the first values added pass it: 16384
    // becomes 16386 and 2048 becomes 2050. Running through both blocks would have added five, so
    // the totals also show that the run stopped early. The third row passes no limit; there the
    // generation fails because of the kind of netlist it is given.
    const Case cases[] = {
        { 16384, 0, true, "KControlSchematicContainer::KgenerateNetlistParam: Parameter count exceed system limit. Count is:16386",
          row (65) + "16386\n" + row (164) + "16384\n" },
        { 0, 2048, true, "KControlSchematicContainer::KgenerateNetlistParam: Meter count exceed system limit. Count is:2050",
          row (66) + "2050\n" + row (164) + "2048\n" },
        { 0, 0, false, "KControlSchematicContainer::KgenerateNetlistParam: Unknown compile error!", compileInternalError ("SCH0006") },
    };

    auto* gate = world.KaddBlock (compileAnd, 2, 1);
    auto* invert = world.KaddBlock (compileNot, 1);
    ASSERT_TRUE (gate != nullptr && invert != nullptr);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.line);
        KDSPPembraNetlist pembra;
        KDSPCalvoriaNetlist calvoria;
        ASSERT_TRUE (pembra.KinitializeNetlistHeader (1234, 1) && calvoria.KinitializeNetlistHeader (1234, 1));
        // The cast gives both branches a common type; pointers to two sibling classes do not
        // convert to each other.
        KDSPKelvanNetlist* netlist = c.pembra ? static_cast<KDSPKelvanNetlist*> (&pembra) : &calvoria;

        KTest::KLogCapture log (K_LOG_ERROR);
        juce::uint32 parameters = c.parameters, meters = c.meters;
        int result = 0;
        juce::String report;
        EXPECT_FALSE (world.schematic.KgenerateNetlistParam (parameters, meters, netlist, result, report));
        EXPECT_EQ (2, result);
        EXPECT_EQ (c.report, report);
        // The failing block's own line comes first.
        const auto messages = log.KgetMessages();
        // Indexing an empty StringArray gives an empty string, so a missing log fails the
        // comparison and does not crash.
        EXPECT_EQ (c.line, messages[messages.size() - 1]);
    }
}

//==============================================================================
TEST_F (ControlSchematicCompileTest, AnAddedBlockIsAControlBlockAndThePageOnlyGrows)
{
    world.schematic.KsetContainerSize (5000, 4000);
    auto* gate = world.KaddBlock (compileAnd, 2, 1);
    ASSERT_NE (nullptr, gate);
    EXPECT_TRUE (KTest::KsavedXML (*gate).contains (" DSP_TYPE=\"1\"")) << KTest::KsavedXML (*gate);
    EXPECT_EQ (5000, world.schematic.KgetContainerWidth());
    EXPECT_EQ (4000, world.schematic.KgetContainerHeight());

    // Made outside the schematic so that it can be positioned first: the page is measured when the
    // child is added.
    auto far = world.KmakeBlock (compileNot, 1, 1, 0);
    ASSERT_NE (nullptr, far);
    far->KsetComponentSizeAndPosition (6000, 4500, 100, 60);
    far->KsetParent (&world.schematic);
    // release() hands the block over to the schematic, which owns it from here on.
    world.schematic.KaddChild (far.release());
    // The page ends 300 beyond the block's right edge and 200 below its bottom: 6000 + 100 + 300 =
    // 6400 and 4500 + 60 + 200 = 4760.
    EXPECT_EQ (6400, world.schematic.KgetContainerWidth());
    EXPECT_EQ (4760, world.schematic.KgetContainerHeight());

    // The control schematic belongs to no device, and so do its blocks.
    EXPECT_EQ (65534, world.schematic.KgetOwnerDeviceID());
    EXPECT_EQ (65534, gate->KgetOwnerDeviceID());
}

TEST_F (ControlSchematicCompileTest, CurrentValuesAreRebuiltForEveryBlock)
{
    auto* gate = world.KaddBlock (compileAnd, 2, 1);
    auto* invert = world.KaddBlock (compileNot, 1);
    ASSERT_TRUE (gate != nullptr && invert != nullptr);
    // The two blocks start out differently: the gate has no list at all, while the other holds a
    // value that was set. Rebuilding has to create the first and keep the second.
    gate->KdeleteCurrentValueList();
    ASSERT_TRUE (invert->KsetCurrentValueByKeyBytes (9, 0, 0, 0, true));

    EXPECT_TRUE (world.schematic.KreGenerateCurrentValueList (0));
    ASSERT_NE (nullptr, gate->KgetCurrentValueList());
    juce::var value;
    EXPECT_TRUE (gate->KgetCurrentValueByKeyBytes (9, 1, 0, 0, value));
    EXPECT_TRUE (invert->KgetCurrentValueByKeyBytes (9, 0, 0, 0, value));
    // The second read has overwritten value, so this checks the NOT block's setting, not the
    // gate's.
    EXPECT_EQ (juce::var (true), value);
}
