/*
 * Checks how a KSchematicContainer reads itself from XML, writes itself back, and keeps its system
 * components, resource figures, sampling rate, page size and modified marks. Most tests walk a
 * table of cases: they build an element text with KSchematicTest::schematicElement, load it, then
 * compare getters and log lines. Where values left by an earlier load could hide a mistake,
 * world.makeSchematic() supplies another container. Taking the messages from the world also
 * empties them, so a test takes them once before a step whose own lines it wants to see alone.
 * Files go into the fixture's temporary folder.
 */
#include "project/tests/SchematicTestWorld.h"

#include "compiler/modules/KDSPPhysicalIOCardComponent.h"
#include "model/KObjectPropertyList.h"
#include "model/KRefusedObject.h"
#include "project/tests/KProjectFileChecks.h"
#include "tests/support/KFifoOpenProbe.h"
#include "tests/support/KHostileNumbers.h"
#include "tests/support/KTestEnvironment.h"
#include "tests/support/KXmlLint.h"

#include <functional>
#include <limits>

namespace
{
    using KSchematicTest::World;

    // Each system component sits in a wrapper element of its own instead of directly under the
    // schematic, so loading these three leaves the number of children at 0. The lookup test
    // depends on the IDs 1 to 3 and on the names.
    const juce::String schematicSystemElements =
        "<CPU_COMP><COMPONENT DEF_ID=\"65517\" COMP_ID=\"1\" NAME=\"CPU\"/></CPU_COMP>"
        "<HW_COMP><COMPONENT DEF_ID=\"65531\" COMP_ID=\"2\" NAME=\"Hardware\"/></HW_COMP>"
        "<SYS_COMP><COMPONENT DEF_ID=\"65530\" COMP_ID=\"3\" NAME=\"System\"/></SYS_COMP>";

    // Kept apart from the other three so that a test can load a schematic with or without it. The
    // lookup test leaves it out and therefore expects nothing under ID 4.
    const juce::String schematicSecondCore = "<SYS_COMP_CORE2><COMPONENT DEF_ID=\"65530\" COMP_ID=\"4\" NAME=\"System 2\"/></SYS_COMP_CORE2>";

    // Takes the raw bytes and reads them as UTF-8, so line ends stay as they are in the file and a
    // changed one shows up in a comparison. An unreadable file fails the test with its path and
    // gives an empty text; EXPECT is needed here because a fatal gtest assertion compiles only in
    // a function returning void.
    juce::String schematicFileText (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        EXPECT_TRUE (file.loadFileAsData (bytes)) << file.getFullPathName();
        return bytes.toString();
    }

    // A machine without xmllint gives the verdict "unavailable", which passes, so the tests do not
    // depend on the tool being installed. With the tool present, its diagnostics are printed on
    // failure.
    void schematicExpectXmllintAccepts (const juce::File& file)
    {
        juce::String diagnostics;
        const auto verdict = KTest::KcheckWithXmllint (file, diagnostics);
        if (verdict != KTest::KXmlLintResult::unavailable)
        {
            EXPECT_EQ (KTest::KXmlLintResult::wellFormed, verdict) << diagnostics;
        }
    }

    // gtest builds a new fixture object for each test, so neither the schematic nor the files of
    // one test reach the next.
    class SchematicContainerTest : public ::testing::Test
    {
    protected:
        World world;
        // Bound once to the object the world holds at construction, so world must be declared
        // before it, and a test must not put another schematic into world while it still uses this
        // name.
        KSchematicContainer& schematic = *world.schematic;
        KTest::KTemporaryFolder folder;
    };
}

// Goes round twice: save and compare with the golden text, load that file into a new schematic,
// save again and compare the two files. The first half fixes the format, the second shows that
// loading loses nothing the format holds.
TEST_F (SchematicContainerTest, SchematicFilesAreWrittenAsGoldenAndLoadAgainByteForByte)
{
    // systemElements serves only as a switch: its text never reaches the XML, but when it is not
    // empty the second core's system component is added. A phantom of -1.0 equals the default that
    // a schematic has when its element names none.
    const struct { const char* golden; const char* attributes; const char* systemElements; double mips1; double phantom; } cases[] = {
        { "SchematicOneCore.xml", "NAME=\"Amp 1\" DSP_TYPE=\"1\" NUM_DSP_CORE=\"1\"", "", 0.0, -1.0 },
        // Three cores write two cores' figures; a phantom figure of 0 is written.
        { "SchematicTwoCores.xml", "NAME=\"Amp &amp; Zone\" DOC_TITLE=\"Hall\" DSP_TYPE=\"0\" NUM_DSP_CORE=\"3\" SAMPLING_RATE=\"2\" AUDIO_IO_BUFFER=\"40\" LOGIC_IO_BUFFER=\"7\"",
          "second core", 0.000125, 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.golden);
        auto written = world.makeSchematic();
        KSchematicTest::load (*written, KSchematicTest::schematicElement (
            c.attributes, "<COMPONENT DEF_ID=\"21\" COMP_ID=\"5\" X=\"100\" Y=\"80\" WIDTH=\"100\" HEIGHT=\"60\" NAME=\"Gain\"/>"
                          + schematicSystemElements + (juce::String (c.systemElements).isEmpty() ? juce::String() : schematicSecondCore)));
        KSchematicTest::setFigures (*written, 12.5, c.mips1);
        written->KsetPhantomFigure (c.phantom);

        const auto file = folder.KgetFolder().getChildFile (c.golden);
        ASSERT_TRUE (written->KsaveSchematicXML (file.getFullPathName(), 1));
        const auto text = schematicFileText (file);
        EXPECT_EQ (KSchematicTest::golden (c.golden), text);
        schematicExpectXmllintAccepts (file);
        // The save works through a temporary file, as its error messages tell, and a successful
        // one must leave none of them beside the target.
        EXPECT_EQ (juce::StringArray(), KTest::KleftTemporaryFiles (folder.KgetFolder()));

        auto reloaded = world.makeSchematic();
        ASSERT_TRUE (reloaded->KloadSchematicXML (file.getFullPathName()));
        // Only the Gain module counts; the system components loaded from the same file are not
        // children.
        EXPECT_EQ (1, reloaded->KgetNumChildren());
        EXPECT_DOUBLE_EQ (12.5, reloaded->KgetMIPSUsage (0));
        EXPECT_DOUBLE_EQ (c.phantom, reloaded->KgetPhantomFigure());

        // Both saves get the same MIPS figures, so the byte comparison does not hang on how
        // exactly these survive the text. The phantom figure is not set again and has to come from
        // the file.
        KSchematicTest::setFigures (*reloaded, 12.5, c.mips1);
        const auto again = folder.KgetFolder().getChildFile ("again.xml");
        ASSERT_TRUE (reloaded->KsaveSchematicXML (again.getFullPathName(), 1));
        EXPECT_EQ (text, schematicFileText (again));
    }
}

// The name, the two cores, the figures and all four system components are filled in first, so that
// the optional parts of the element are among the writes that get to fail. The lambda saves the
// same unchanged schematic on each call, which keeps its output comparable with the text saved
// beforehand.
TEST_F (SchematicContainerTest, EveryFailedWriteFailsTheElement)
{
    KSchematicTest::load (schematic, KSchematicTest::schematicElement ("NAME=\"Amp\" NUM_DSP_CORE=\"2\"", schematicSystemElements + schematicSecondCore));
    KSchematicTest::setFigures (schematic, 1, 2);
    const auto written = KTest::KsavedXML (schematic);
    KTest::KexpectEveryFailedWriteFails (written, [this] (juce::OutputStream& stream) { return schematic.KsaveXML (stream, 1, 0, 0); });
}

// One text feeds both MIPS and Memory7, so the two attributes are held to the same reading rules.
// Tabs, line ends and runs of blanks separate numbers or surround them without counting as
// entries.
TEST_F (SchematicContainerTest, PerCoreListsReadTheFirstTwoNumbers)
{
    const struct { const char* mips; double core1; double core2; } cases[] = {
        { "1.5 2.5 3.5", 1.5, 2.5 },    // a third number is ignored
        { "", 7, 8 },                   // an empty list leaves both cores alone
        { "\t4\n", 4, 8 },              // one number: the second core keeps its figure
        { "5 \r\n 6", 5, 6 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mips);
        // The starting figures 7 and 8 differ from each other and from the numbers in the lists,
        // so a core that was left alone can be told from one that was written. For "\t4\n" the
        // first core goes from 7 to 4 and the second stays at 8.
        schematic.KsetMIPSUsage (0, 7);
        schematic.KsetMIPSUsage (1, 8);
        // The attribute counts memories from 1 and the getter from 0: Memory7 is index 6.
        schematic.KsetMemoryUsage (0, 6, 7);
        schematic.KsetMemoryUsage (1, 6, 8);
        ASSERT_TRUE (schematic.KloadXMLAttribute (*KTest::KparseXML (
            juce::String ("<SCHEMATIC MIPS=\"") + c.mips + "\" Memory7=\"" + c.mips + "\"/>")));
        EXPECT_DOUBLE_EQ (c.core1, schematic.KgetMIPSUsage (0));
        EXPECT_DOUBLE_EQ (c.core2, schematic.KgetMIPSUsage (1));
        EXPECT_DOUBLE_EQ (c.core1, schematic.KgetMemoryUsage (0, 6));
        EXPECT_DOUBLE_EQ (c.core2, schematic.KgetMemoryUsage (1, 6));
    }

    // Defaults of what the element does not say.
    ASSERT_TRUE (schematic.KloadXMLAttribute (*KTest::KparseXML ("<SCHEMATIC DSP_TYPE=\"x\"/>")));
    // "x" is no number, so the family falls back to 0 instead of failing the load.
    EXPECT_EQ (0, schematic.KgetDSPType());
    EXPECT_EQ (1u, schematic.KgetCoreCount());
    EXPECT_DOUBLE_EQ (-1.0, schematic.KgetPhantomFigure());
}

// The core count is unsigned: a negative count is refused with a line and the schematic keeps
// one core, rather than reading as some four thousand million cores.
TEST_F (SchematicContainerTest, CoreCountsOutsideTheUnsignedRangeReadAsOneCore)
{
    // 4294967295 is the largest value of 32 unsigned bits and is taken as it stands; 4294967296 is
    // one more and gives 1. The load itself succeeds in every row, since a bad count is reported
    // but does not refuse the element.
    const struct
    {
        const char* text;
        juce::uint32 cores;
        bool logged;
    } cases[] = {
        { "2", 2, false },
        { "4294967295", 4294967295u, false },
        { "-1", 1, true },
        { "4294967296", 1, true },
    };

    for (const auto& row : cases)
    {
        SCOPED_TRACE (row.text);
        // Empties the log, so that a line left by the row before cannot satisfy the check below.
        world.takeMessages();
        ASSERT_TRUE (schematic.KloadXMLAttribute (*KTest::KparseXML (juce::String ("<SCHEMATIC NUM_DSP_CORE=\"") + row.text + "\"/>")));
        EXPECT_EQ (row.cores, schematic.KgetCoreCount());
        // Compares in both directions: a refused count must be named in the log together with its
        // text, and an accepted one must not be.
        EXPECT_EQ (row.logged, world.takeMessages().joinIntoString ("\n").contains (juce::String ("Attribute NUM_DSP_CORE=\"") + row.text + "\""));
    }
}

// Family, rate code and buffer counts read whole numbers in their range; anything else gives
// the default and names the attribute in the log.
TEST_F (SchematicContainerTest, HostileNumbersGiveTheDefaultsOfFamilyRateAndBufferCounts)
{
    // The limits are 64 bits wide, which leaves room beyond both ends of an int, and read picks
    // the getter that belongs to the attribute.
    struct Field
    {
        const char* attribute;
        juce::int64 minValue, maxValue;
        std::function<int (const KSchematicContainer&)> read;
    };
    // All four attributes default to 0, which lets one expectation serve the whole table. The rate
    // stops at 2 because the codes 0, 1 and 2 are the ones that have a name.
    const Field fields[] = {
        { "DSP_TYPE", std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), [] (const KSchematicContainer& s) { return s.KgetDSPType(); } },
        { "SAMPLING_RATE", 0, 2, [] (const KSchematicContainer& s) { return s.KgetSamplingRate(); } },
        { "AUDIO_IO_BUFFER", 0, std::numeric_limits<int>::max(), [] (const KSchematicContainer& s) { return s.KgetAudioIOBufferCount(); } },
        { "LOGIC_IO_BUFFER", 0, std::numeric_limits<int>::max(), [] (const KSchematicContainer& s) { return s.KgetLogicIOBufferCount(); } },
    };

    for (const auto& f : fields)
    {
        for (const auto& text : KTest::KhostileIntegerTexts (f.minValue, f.maxValue))
        {
            const auto attribute = juce::String (f.attribute) + "=\"" + text + "\"";
            SCOPED_TRACE (attribute);
            world.takeMessages();
            // A new schematic for each text: the 0 read below then cannot be left over from an
            // earlier load.
            auto loaded = world.makeSchematic();
            ASSERT_TRUE (loaded->KloadXMLAttribute (*KTest::KparseXML ("<SCHEMATIC " + attribute + "/>")));
            EXPECT_EQ (0, f.read (*loaded));
            EXPECT_TRUE (world.takeMessages().joinIntoString ("\n").contains ("Attribute " + attribute)) << "logged";
        }

        // The ends of the range read as they stand.
        for (const auto value : { f.minValue, f.maxValue })
        {
            auto loaded = world.makeSchematic();
            ASSERT_TRUE (loaded->KloadXMLAttribute (*KTest::KparseXML ("<SCHEMATIC " + juce::String (f.attribute) + "=\"" + juce::String (value) + "\"/>")));
            // Where the range starts at 0 the lower end equals the default, so there it is the
            // upper end that proves the text was read. For DSP_TYPE both ends differ from 0.
            EXPECT_EQ (value, f.read (*loaded)) << f.attribute;
        }
    }
}

// An ID is looked up among the children first and among the system components after that. The
// first load has no children, so what it finds can only be system components; the second adds a
// child with an ID that a system component also uses.
TEST_F (SchematicContainerTest, SystemComponentsAreFoundByIDButAreNoChildren)
{
    KSchematicTest::load (schematic, KSchematicTest::schematicElement ("", schematicSystemElements));
    EXPECT_EQ (0, schematic.KgetNumChildren());

    // IDs 4 and 9 belong to nothing here; the object is then null and the name empty, with no
    // error to handle.
    const struct { juce::uint16 id; KComponent* expected; const char* name; } lookups[] = {
        { 1, schematic.KgetCPUComponent(), "CPU" },
        { 2, schematic.KgetHardwareComponent(), "Hardware" },
        { 3, schematic.KgetSystemComponent(), "System" },
        { 4, nullptr, "" },
        { 9, nullptr, "" },
    };

    for (const auto& l : lookups)
    {
        SCOPED_TRACE (l.id);
        // The cast gives both sides the same pointer type, and a null expectation stays null
        // through it.
        EXPECT_EQ (static_cast<KBaseObject*> (l.expected), schematic.KgetChildByID (l.id));
        EXPECT_EQ (juce::String (l.name), schematic.KgetChildNameByID (l.id));
    }

    // A child that holds ID 3 is found before the system component.
    KSchematicTest::load (schematic, KSchematicTest::schematicElement ("", "<COMPONENT DEF_ID=\"21\" COMP_ID=\"3\" NAME=\"Gain 3\"/>"));
    EXPECT_NE (static_cast<KBaseObject*> (schematic.KgetSystemComponent()), schematic.KgetChildByID (3));
    EXPECT_EQ ("Gain 3", schematic.KgetChildNameByID (3));

    KComponent* cpu = nullptr;
    KComponent* system = nullptr;
    KComponent* hardware = nullptr;
    // The out parameters come in the order CPU, system, hardware, which differs from the order of
    // the elements in the file. All three have the same type, so the compiler would not notice a
    // swap.
    schematic.KgetDeviceSchematicComponents (cpu, system, hardware);
    EXPECT_EQ (schematic.KgetCPUComponent(), cpu);
    EXPECT_EQ (schematic.KgetSystemComponent(), system);
    EXPECT_EQ (schematic.KgetHardwareComponent(), hardware);
}

// The second element of the module's class reads into the same module; one of another class
// would have its values dropped or read as this module's, and refuses the load with its
// element.
TEST_F (SchematicContainerTest, TwoComponentsInOneSystemElementLoadIntoTheSameComponent)
{
    // Both elements carry the same DEF_ID, the number that KgetObjectID returns. The second is
    // read over the first, so the later name wins.
    KSchematicTest::load (schematic, KSchematicTest::schematicElement ("", "<CPU_COMP><COMPONENT DEF_ID=\"65517\" COMP_ID=\"1\" NAME=\"First\"/>"
                                                      "<COMPONENT DEF_ID=\"65517\" COMP_ID=\"1\" NAME=\"Second\"/></CPU_COMP>"));
    auto* cpu = dynamic_cast<KNamedComponent*> (schematic.KgetCPUComponent());
    ASSERT_NE (nullptr, cpu);
    EXPECT_EQ ("Second", cpu->KgetName());
    EXPECT_EQ (65517, cpu->KgetObjectID());

    auto fresh = world.makeSchematic();
    // Must exist before the load starts, because it is asked afterwards which element was refused.
    const KRefusedObjectScope scope;
    EXPECT_FALSE (fresh->KloadXML (*KTest::KparseXML (KSchematicTest::schematicElement (
        "", "<CPU_COMP><COMPONENT DEF_ID=\"65517\" COMP_ID=\"1\" NAME=\"First\"/>"
            "<COMPONENT DEF_ID=\"65531\" COMP_ID=\"1\" NAME=\"Second\"/></CPU_COMP>"))));
    EXPECT_EQ ("COMPONENT \"Second\"", scope.KgetRefusedObject());
    // A refused load is not rolled back: the component made from the first element keeps its
    // values. A caller that gets false holds a partly filled schematic.
    EXPECT_EQ ("First", dynamic_cast<KNamedComponent*> (fresh->KgetCPUComponent())->KgetName());
}

TEST_F (SchematicContainerTest, SystemComponentsThatCannotBeMadeFailTheLoad)
{
    // Each wrapper element has a message of its own, which tells the reader of a log which module
    // failed. The lower-case sys_comp is recognised as the system element, so the case of the tag
    // does not matter.
    const struct { const char* tag; const char* message; } cases[] = {
        { "CPU_COMP", "KSchematicContainer::KloadXML: Error loading in cpu module." },
        { "HW_COMP", "KSchematicContainer::KloadXML: Error loading in hardward module." },
        { "sys_comp", "KSchematicContainer::KloadXML: Error loading in system module." },
        { "SYS_COMP_CORE2", "KSchematicContainer::KloadXML: Error loading in system module core2." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.tag);
        auto fresh = world.makeSchematic();
        const juce::String tag (c.tag);
        // No DEF_ID: the factory builds nothing for 9999999.
        EXPECT_FALSE (fresh->KloadXML (*KTest::KparseXML (KSchematicTest::schematicElement (
            "", "<COMPONENT DEF_ID=\"21\" NAME=\"Gain\"/><" + tag + "><COMPONENT NAME=\"x\"/></" + tag + ">"))));
        // The factory logs its own line first, so only the last message is compared.
        EXPECT_EQ (juce::String (c.message), world.takeMessages().strings.getLast()); // after the factory's own line
        EXPECT_EQ (1, fresh->KgetNumChildren()); // what was read before stays
    }
}

// A load from memory fails on a null pointer, on size 0, on text that does not parse and on a
// document without a SCHEMATIC element, each time with a single log line. Loading from a resource
// is checked at the end with a name that does not exist, which is reported as a parse failure.
TEST_F (SchematicContainerTest, ResourceAndDataBufferLoadsLogWhatIsMissing)
{
    // The table below stores raw pointers into these three strings, so they have to live,
    // unchanged, as long as the table is used.
    const juce::String good = "<KELVAN>" + KSchematicTest::schematicElement ("DSP_TYPE=\"1\"", "") + "</KELVAN>";
    const juce::String noSchematic = "<KELVAN><CTL_SCHEMATIC/></KELVAN>";
    const juce::String broken = "<KELVAN><SCHEMATIC>";

    // A null message marks the row that must load. The others give only the start of the line,
    // because details such as the parser's own error follow. The size 19 in the third message is
    // the length of the broken text: 8 characters for the KELVAN tag and 11 for the SCHEMATIC tag.
    const struct { const void* data; size_t size; bool loads; const char* message; } cases[] = {
        { nullptr, 10, false, "KSchematicContainer->KloadContainerXMLFromDataBuffer: No data." },
        { good.toRawUTF8(), 0, false, "KSchematicContainer->KloadContainerXMLFromDataBuffer: No data." },
        { broken.toRawUTF8(), broken.getNumBytesAsUTF8(), false,
          "KSchematicContainer->KloadContainerXMLFromDataBuffer: Cannot Parse XML from buffer. Buffer size:19 *** Error : " },
        { noSchematic.toRawUTF8(), noSchematic.getNumBytesAsUTF8(), false, "KSchematicContainer->KloadContainerXMLFromDataBuffer: Node NOT found:" },
        { good.toRawUTF8(), good.getNumBytesAsUTF8(), true, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.message != nullptr ? c.message : "loads");
        auto fresh = world.makeSchematic();
        EXPECT_EQ (c.loads, fresh->KloadContainerXMLFromDataBuffer (c.data, c.size));
        const auto messages = world.takeMessages();
        if (c.message != nullptr)
        {
            ASSERT_EQ (1, messages.size());
            EXPECT_TRUE (messages[0].startsWith (c.message)) << messages[0];
        }
        else
        {
            // The default family is 0, so a 1 shows that the value came out of the buffer.
            EXPECT_EQ (1, fresh->KgetDSPType());
        }
    }

    EXPECT_FALSE (schematic.KloadContainerXMLFromResource ("No_such_schematic_xml"));
    EXPECT_TRUE (world.log.Kcontains ("KSchematicContainer->KloadContainerXMLFromResource: Cannot Parse XML from resource:No_such_schematic_xml *** Error : "));
}

// The modified mark may go only when the file has really been written: three saves that fail must
// keep it, and the one that succeeds clears it on the schematic and on its module. The second half
// checks that each kind of unusable file gives exactly one message.
TEST_F (SchematicContainerTest, SchematicFileFailuresLeaveTheSchematicModified)
{
    // Adding a module sets the mark that the failed saves must then leave alone.
    world.add (KSchematicTest::kGainModule, 10, 10);
    ASSERT_TRUE (schematic.KisModified());

    // The target's folder does not exist. The save gets as far as the temporary file, fails when
    // copying it to its place, and does not create the folder on the way.
    const auto missingFolder = folder.KgetFolder().getChildFile ("missing").getChildFile ("Amp.xml");
    EXPECT_FALSE (schematic.KsaveSchematicXML (missingFolder.getFullPathName(), 1));
    EXPECT_TRUE (world.log.Kcontains ("KSchematicContainer::KsaveSchematicXML: Error copying temp file"));
    EXPECT_TRUE (schematic.KisModified());
    EXPECT_FALSE (missingFolder.getParentDirectory().exists());

    // A relative path fails one step earlier, when the temporary file is created.
    EXPECT_FALSE (schematic.KsaveSchematicXML ("relative/Amp.xml", 1));
    EXPECT_TRUE (world.log.Kcontains ("KSchematicContainer::KsaveSchematicXML: Error creating temp file"));
    // An existing folder cannot be replaced by a file, so this save fails too.
    EXPECT_FALSE (schematic.KsaveSchematicXML (folder.KgetFolder().getFullPathName(), 1));
    EXPECT_TRUE (schematic.KisModified());

    const auto target = folder.KgetFolder().getChildFile ("Amp.xml");
    ASSERT_TRUE (schematic.KsaveSchematicXML (target.getFullPathName(), 1));
    EXPECT_FALSE (schematic.KisModified());
    EXPECT_FALSE (dynamic_cast<KComponent*> (schematic.KgetChild (0))->KisModified());
    // The number handed to the save comes back as XML_TYPE in the header.
    EXPECT_EQ (1, juce::XmlDocument::parse (target)->getChildByName ("KELVAN_HEADER")->getIntAttribute ("XML_TYPE"));

    const auto notSchematic = folder.KgetFolder().getChildFile ("Other.xml");
    ASSERT_TRUE (notSchematic.replaceWithText ("<KELVAN><CTL_SCHEMATIC/></KELVAN>"));
    // The SCHEMATIC element in this file is in order and comes first, but the deep nesting after
    // it makes the load refuse the whole document. The caller gets the same message as for a file
    // that has no schematic.
    const auto tooDeep = folder.KgetFolder().getChildFile ("Deep.xml");
    ASSERT_TRUE (tooDeep.replaceWithText ("<KELVAN>" + KSchematicTest::schematicElement ("DSP_TYPE=\"1\"", schematicSystemElements)
                                          + KTest::KdeeplyNestedElements()));
    // An empty path, a missing file and a folder all count as "does not exist"; the remaining rows
    // name a file that exists but yields no schematic.
    const struct { juce::String path; const char* message; } loads[] = {
        { tooDeep.getFullPathName(), "KSchematicContainer::KloadSchematicXML: Schematic Node not found, Invalid XML file!" },
        { {}, "KSchematicContainer::KloadSchematicXML: Schematic file does not exists!" },
        { folder.KgetFolder().getChildFile ("none.xml").getFullPathName(), "KSchematicContainer::KloadSchematicXML: Schematic file does not exists!" },
        { folder.KgetFolder().getFullPathName(), "KSchematicContainer::KloadSchematicXML: Schematic file does not exists!" },
        { notSchematic.getFullPathName(), "KSchematicContainer::KloadSchematicXML: Schematic Node not found, Invalid XML file!" },
    };

    // The failed saves above have logged lines of their own. They are dropped here because the
    // loop compares the complete list of messages, so a second line would fail it as well.
    world.takeMessages();
    for (const auto& l : loads)
    {
        SCOPED_TRACE (l.path);
        auto fresh = world.makeSchematic();
        EXPECT_FALSE (fresh->KloadSchematicXML (l.path));
        EXPECT_EQ (juce::StringArray (l.message), world.takeMessages());
    }
}

// The document type line points to another file, and the name uses an entity that nothing defines.
// The load has to succeed from the project file alone: the entity is reduced to its bare name,
// "xxe", and the other file is never opened.
TEST_F (SchematicContainerTest, ADocumentTypeNamingAnotherFileIsNotFollowedOnLoad)
{
    KTest::KFifoOpenProbe other (folder.KgetFolder().getChildFile ("other"));
    // Without a working probe the last check would pass whatever the load did.
    ASSERT_TRUE (other.KisReady());

    const auto source = folder.KgetFolder().getChildFile ("Amp.xml");
    // The null line end makes JUCE write the text's own line breaks unchanged, and the two false
    // flags choose UTF-8 without a byte order mark.
    ASSERT_TRUE (source.replaceWithText ("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<!DOCTYPE KELVAN SYSTEM \""
                                             + other.KgetFile().getFullPathName() + "\">\n<KELVAN>"
                                             + KSchematicTest::schematicElement ("NAME=\"&xxe;\" DSP_TYPE=\"1\"", schematicSystemElements)
                                             + "</KELVAN>",
                                         false, false, nullptr));

    auto loaded = world.makeSchematic();
    ASSERT_TRUE (loaded->KloadSchematicXML (source.getFullPathName()));
    EXPECT_EQ ("xxe", loaded->KgetName());
    EXPECT_FALSE (other.KwasOpened());
}

// With one core only the even numbers from 44 to 58 are offered; a second core adds the odd ones
// from 45 to 59, and a third adds nothing. Property 210 appears once a phantom figure is present,
// and 0 counts as present while the default -1 does not.
TEST_F (SchematicContainerTest, PropertiesShowTheFiguresOfAtMostTwoCoresAndTheRate)
{
    const struct { const char* attributes; const char* offered; } cases[] = {
        { "NUM_DSP_CORE=\"1\"", "44,46,48,50,52,54,56,58" },
        { "NUM_DSP_CORE=\"3\" Phatom=\"0\"", "44,45,46,47,48,49,50,51,52,53,54,55,56,57,58,59,210" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        auto fresh = world.makeSchematic();
        KSchematicTest::load (*fresh, KSchematicTest::schematicElement (c.attributes, ""));
        KObjectPropertyList list;
        ASSERT_TRUE (fresh->KgetPropertyData (list, true, true));
        juce::StringArray offered;
        // Starts at 43 so that the rate would show up if it were offered. It is in neither
        // expected list, because no supported rates have been set on these schematics.
        for (int p = 43; p <= 210; ++p)
            if (list[p].set && (p < 156 || p > 158)) // the document's own texts aside
                offered.add (juce::String (p));
        EXPECT_EQ (juce::String (c.offered), offered.joinIntoString (","));
    }

    // The rate: choices of the supported codes, value code + 1.
    schematic.KsetDSPResourceLimits (1000, {}, 8, 16, { 0, 1 });
    KObjectPropertyList list;
    ASSERT_TRUE (schematic.KgetPropertyData (list, true, true));
    EXPECT_EQ (juce::StringArray ({ "48KHz", "96KHz" }), list[43].choiceTexts);
    EXPECT_EQ (juce::Array<int> ({ 1, 2 }), list[43].choiceValues);
    EXPECT_EQ (1, (int) list[43].value);

    // Clears the mark, so that finding it set below can only come from the change of the property.
    ASSERT_TRUE (schematic.KsetModifiedWithChildren (false));
    // Value 2 stands for code 1, which is 96KHz. Setting it a second time returns false because
    // nothing changes, and a number that is not a property here, such as 99, returns false as
    // well.
    EXPECT_TRUE (schematic.KsetPropertyData (43, 2));
    EXPECT_EQ (1, schematic.KgetSamplingRate());
    EXPECT_EQ ("96KHz", KSchematicContainer::KgetSamplingRateName (schematic.KgetSamplingRate()));
    EXPECT_TRUE (schematic.KisModified());
    EXPECT_FALSE (schematic.KsetPropertyData (43, 2));
    EXPECT_FALSE (schematic.KsetPropertyData (99, 2));
}

TEST (SchematicSamplingRateNames, RateCodesKeepTheirNamesAndOthersHaveNone)
{
    // Reports and rate choices of stored projects show these texts; they must not change.
    struct Case { int code; const char* name; };
    // Codes 3 and -1 lie just outside the named range on either side and must give an empty text.
    const Case cases[] = { { 0, "48KHz" }, { 1, "96KHz" }, { 2, "192KHz" }, { 3, "" }, { -1, "" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.code);
        EXPECT_EQ (juce::String (c.name), KSchematicContainer::KgetSamplingRateName (c.code));
    }
}

// A rate that the new limits support is kept. One that they do not support is replaced by one from
// the list: 2 becomes 0 with { 0, 1 } and 1 with { 1 }. An empty list restricts nothing, so 2
// stays.
TEST_F (SchematicContainerTest, ResourceLimitsKeepASupportedRate)
{
    const struct { int rate; std::initializer_list<int> supported; int kept; } cases[] = {
        { 1, { 0, 1, 2 }, 1 }, { 2, { 0, 1 }, 0 }, { 2, { 1 }, 1 }, { 2, {}, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        schematic.KsetSamplingRate (c.rate);
        schematic.KsetDSPResourceLimits (500, { 1, 2, 3, 4, 5, 6, 7 }, 8, 16, juce::Array<int> (c.supported));
        EXPECT_EQ (c.kept, schematic.KgetSamplingRate());
        EXPECT_FALSE (schematic.KisResourceUsageOutOfDate());
        // Seven memory limits are handed over, and index 6 is the last of them, so a list cut
        // short would show here.
        EXPECT_EQ (7u, schematic.KgetMaxMemory()[6]);
    }
}

// The page starts at 800 by 700. A module at 900, 1000 reaches past both edges, so each side grows
// to the module's far edge plus a margin, and removing the module does not shrink it again.
TEST_F (SchematicContainerTest, ModulesTakeTheDSPTypeAndThePageGrowsButNeverShrinks)
{
    KSchematicTest::load (schematic, KSchematicTest::schematicElement ("DSP_TYPE=\"1\"", ""));
    schematic.KsetContainerSize (800, 700);
    // A calculation brings the figures up to date. It is repeated before each step below, so that
    // every change has to put them out of date by itself.
    schematic.KcalculateResourceUsage (false, 0, 0);

    auto* far = world.add (KSchematicTest::kGainModule, 900, 1000);
    ASSERT_NE (nullptr, far);
    // The module is added after the load and takes family 1 from the schematic.
    EXPECT_EQ (1, far->KgetDSPType());
    EXPECT_EQ (1300, schematic.KgetContainerWidth());   // 900 + 100 + 300
    EXPECT_EQ (1260, schematic.KgetContainerHeight());  // 1000 + 60 + 200
    EXPECT_TRUE (schematic.KisResourceUsageOutOfDate());

    // A module's cost change puts the figures out of date.
    schematic.KcalculateResourceUsage (false, 0, 0);
    ASSERT_TRUE (far->KsetPropertyData (10, 2));
    EXPECT_TRUE (schematic.KisResourceUsageOutOfDate());

    schematic.KcalculateResourceUsage (false, 0, 0);
    schematic.KremoveChild (far);
    EXPECT_EQ (1300, schematic.KgetContainerWidth());
    EXPECT_TRUE (schematic.KisResourceUsageOutOfDate());
    // The device is asked to drop every 3rd-party entry of the module (key -1, device 0).
    EXPECT_EQ (juce::StringArray ({ "remove -1 0 " + juce::String (far->KgetComponentID()) }), world.device.requests);
}

TEST_F (SchematicContainerTest, CloneCopiesChildrenDSPTypeAndSystemComponentsOnly)
{
    KSchematicTest::load (schematic, KSchematicTest::schematicElement ("DSP_TYPE=\"1\" NUM_DSP_CORE=\"2\" SAMPLING_RATE=\"2\"",
                                                  "<COMPONENT DEF_ID=\"65527\" COMP_ID=\"7\" NAME=\"Card\" Slot=\"1\" PointsPerCard=\"2\"/>"
                                                      + schematicSystemElements));
    // The copy is made by the factory without a parent, so whatever it holds afterwards comes from
    // KcopyChildrenInto or from its own defaults.
    auto clone = KObjectFactory::KcreateObjectAs<KSchematicContainer> (KSchematicTest::kSchematicObjectID, &world.device, nullptr);
    ASSERT_NE (nullptr, clone);
    schematic.KcopyChildrenInto (clone.get());

    EXPECT_EQ (1, clone->KgetNumChildren());
    EXPECT_EQ (1, clone->KgetDSPType());
    // The source has two cores and rate code 2, yet the copy stays at the defaults 1 and 0: a
    // caller that needs these settings has to carry them over itself.
    EXPECT_EQ (1u, clone->KgetCoreCount());
    EXPECT_EQ (0, clone->KgetSamplingRate());
    ASSERT_NE (nullptr, clone->KgetHardwareComponent());
    // The copy gets a hardware component of its own with the same name. Sharing the object would
    // let an edit in one schematic show up in the other.
    EXPECT_NE (schematic.KgetHardwareComponent(), clone->KgetHardwareComponent());
    EXPECT_EQ ("Hardware", dynamic_cast<KNamedComponent*> (clone->KgetHardwareComponent())->KgetName());
    EXPECT_EQ (nullptr, clone->KgetSecondSystemComponent());
}

// System components are no children, so a walk over the children alone would leave their marks set
// after a save. All four are loaded here because the loops use every pointer without a null check.
TEST_F (SchematicContainerTest, SavingClearsTheMarksOfSystemComponentsToo)
{
    KSchematicTest::load (schematic, KSchematicTest::schematicElement ("", schematicSystemElements + schematicSecondCore));
    for (auto* component : { schematic.KgetCPUComponent(), schematic.KgetHardwareComponent(), schematic.KgetSystemComponent(),
                             schematic.KgetSecondSystemComponent() })
        component->KsetModified (true);

    EXPECT_TRUE (schematic.KsetModifiedWithChildren (false));
    for (auto* component : { schematic.KgetCPUComponent(), schematic.KgetHardwareComponent(), schematic.KgetSystemComponent(),
                             schematic.KgetSecondSystemComponent() })
        EXPECT_FALSE (component->KisModified());
}

TEST_F (SchematicContainerTest, KindMaskAndEditors)
{
    EXPECT_EQ (2, schematic.KgetContainerKind());
    EXPECT_TRUE (schematic.KisDocumentContainer());

    // A mask is accepted when it contains the schematic's own kind, 2: 3 is 2 + 1 and passes,
    // while 0, 1 and 256 lack that bit.
    const struct { int mask; bool accepted; } masks[] = { { 2, true }, { 3, true }, { 0, false }, { 1, false }, { 256, false } };
    for (const auto& m : masks)
    {
        SCOPED_TRACE (m.mask);
        EXPECT_EQ (m.accepted, schematic.KacceptsContainerMask (m.mask));
    }

    // Stands in for the real editor class under its registered name for as long as this object
    // lives, so the test needs no user interface.
    KTest::KScopedConstructor editor ("KSchematicEditor", [] (void*) { return std::make_unique<KNamedComponent>(); });
    // Starts at -1, so that the 0 expected below proves the call has written it.
    int layout = -1;
    juce::OwnedArray<KBaseObject> editors;
    EXPECT_TRUE (schematic.KcreateObjectEditor (nullptr, layout, editors));
    EXPECT_EQ (0, layout);
    EXPECT_EQ (1, editors.size());

    auto* gain = world.add (KSchematicTest::kGainModule, 10, 10);
    // The caller owns the returned editor, hence the unique_ptr.
    std::unique_ptr<KBaseObject> forChild (schematic.KcreateObjectEditorForChild (nullptr, gain));
    EXPECT_NE (nullptr, forChild);

    // Never added to the schematic, so asking for its editor gives null and a log line.
    KNamedComponent stranger;
    EXPECT_EQ (nullptr, schematic.KcreateObjectEditorForChild (nullptr, &stranger));
    EXPECT_TRUE (world.log.Kcontains ("KSchematicContainer->KcreateObjectEditorForChild: Child not found!"));
}

// A card loaded with its schematic, or placed in a slot later, is linked to the processor's
// hardware, system and CPU components, also where the system and CPU components are plain
// system boxes that hold no values, as a processor's are: the card's page edits its channels
// in them.
TEST_F (SchematicContainerTest, CardsAreLinkedToTheProcessorsThreeSystemComponents)
{
    // The CPU and system components use other DEF_IDs than schematicSystemElements does; the
    // hardware component is the same class in both.
    const juce::String processorComponents =
        "<CPU_COMP><COMPONENT DEF_ID=\"65532\" COMP_ID=\"1\" NAME=\"CPU\"/></CPU_COMP>"
        "<HW_COMP><COMPONENT DEF_ID=\"65531\" COMP_ID=\"2\" NAME=\"Hardware\"/></HW_COMP>"
        "<SYS_COMP><COMPONENT DEF_ID=\"65533\" COMP_ID=\"3\" NAME=\"System\"/></SYS_COMP>";
    KSchematicTest::load (schematic, KSchematicTest::schematicElement ("DSP_TYPE=\"1\"",
                                                  "<COMPONENT DEF_ID=\"65527\" COMP_ID=\"7\" NAME=\"Card\" Slot=\"1\" PointsPerCard=\"2\"/>"
                                                      + processorComponents));
    // The second card arrives after the load, so both ways of linking are covered: one card from
    // the file, one placed later.
    ASSERT_TRUE (schematic.KreplaceCardModuleToSchematic (65526, 2, 4));
    // The arrays are compared entry by entry, so the order hardware, system, CPU is part of what
    // is checked.
    const juce::Array<KComponent*> expected { schematic.KgetHardwareComponent(), schematic.KgetSystemComponent(),
                                              schematic.KgetCPUComponent() };
    // A missing component would otherwise put a null into the expected list, and a card linked to
    // nothing at that place would match it.
    ASSERT_FALSE (expected.contains (nullptr));

    int cards = 0;
    for (int i = 0; i < schematic.KgetNumChildren(); ++i)
        if (auto* card = dynamic_cast<KDSPPhysicalIOCardComponent*> (schematic.KgetChild (i)))
        {
            SCOPED_TRACE (card->KgetObjectID());
            EXPECT_TRUE (card->KhasPreampParts());
            EXPECT_EQ (expected, card->KgetLinkedComponents());
            ++cards;
        }
    // Without this count the loop would also pass if it found no card at all.
    EXPECT_EQ (2, cards);
}
