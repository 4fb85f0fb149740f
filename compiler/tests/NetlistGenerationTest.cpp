/*
 * Runs KgenerateSchematicNetlist over small sets of modules and checks the result code, the
 * report, the log and, in some tests, the decoded netlist bytes. A test calls useFamily first,
 * which empties the inputs and starts a new netlist header, then adds its modules and generates.
 * Modules in the sequence give module records and IO pin words, and those in the sorted list give
 * parameter and meter records. Limits are reached through channel counts, because the definitions
 * decide how many records a module yields. The last test feeds counts straight into the failure
 * analysis.
 */
#include "compiler/KSchematicImageGeneration.h"
#include "compiler/images/KDSPCalvoriaNetlist.h"
#include "compiler/images/KDSPPembraNetlist.h"
#include "compiler/modules/KDSPActionTriggerCompilableComponent.h"
#include "definitions/KObjectDefinition.h"
#include "foundation/KLogger.h"
#include "model/io/KCompilableIO.h"
#include "tests/support/KImageDecoder.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
    // DUPLICATE_POLICY turns channel counts into record counts, which the limit tests rely on. A
    // matrix with 2 inputs and 3 outputs gets 2 * 3 = 6 Cross values and one Master, so 7
    // parameters.
    const char* const netlistGenerationDefinitions[] = {
        // Per input an audio input, per output an audio output; no parameters.
        R"XML(<DEFINITION ID="21" NAME="PASS___0" DESC="Pass" DRAG_TYPE="KelvanDSPTreeItem">
             <IO G_1_T_0_IN="1" G_2_T_0_OUT="1" IN_1="TRUE" OUT_1="TRUE"/>
           </DEFINITION>)XML",
        // One instance per input and output pair, and one for the module.
        R"XML(<DEFINITION ID="22" NAME="MATRIX_0" DESC="Matrix" DRAG_TYPE="KelvanDSPTreeItem">
             <IO G_1_T_0_IN="1" G_2_T_0_OUT="1" IN_1="TRUE" OUT_1="TRUE"/>
             <DSP_PARAMETER ID="0" NAME="Cross" DEFAULT="0" DUPLICATE_POLICY="CHANNEL_AUX"/>
             <DSP_PARAMETER ID="1" NAME="Master" DEFAULT="0" DUPLICATE_POLICY="MODULE"/>
           </DEFINITION>)XML",
        // A meter per input.
        R"XML(<DEFINITION ID="23" NAME="METERS_0" DESC="Meters" DRAG_TYPE="KelvanDSPTreeItem">
             <IO G_1_T_0_IN="1" IN_1="TRUE"/>
             <DSP_PARAMETER ID="0" NAME="Level" MODTYPE="1" DUPLICATE_POLICY="CHANNEL"/>
           </DEFINITION>)XML",
        R"XML(<DEFINITION ID="65517" NAME="PEMCPU_0" DESC="CPU" DRAG_TYPE="KelvanDSPTreeItem">
             <IO G_1_T_1_IN="1" IN_1="TRUE"/>
             <DSP_PARAMETER ID="7" NAME="Enable" MODTYPE="7" DUPLICATE_POLICY="CHANNEL"/>
             <DSP_PARAMETER ID="8" NAME="Value" MODTYPE="7" D_MAX="65535" DUPLICATE_POLICY="CHANNEL"/>
           </DEFINITION>)XML",
    };

    // No definition above has ID 30, so a module built with it makes the parameter writers fail
    // without any count being over its limit.
    constexpr int passModule = 21, matrixModule = 22, meterModule = 23, undefinedModule = 30, actionTriggerModule = 65517;
    constexpr juce::uint64 netlistDeviceID = 1234567890123ull;

    juce::String internalError (const char* code)
    {
        return "Internal Error. Code=" + juce::String (code) + "\n";
    }

    class NetlistGenerationTest : public ::testing::Test
    {
    protected:
        // The scoped definitions are held by pointer, so they stay in place while the vector
        // grows, and they remain registered until the fixture goes away.
        NetlistGenerationTest()
        {
            for (const char* text : netlistGenerationDefinitions)
                definitions.push_back (std::make_unique<KTest::KScopedDefinition> (K_LIBRARY_DSP, KTest::KdspModuleDefinition (text)));
        }

        /** A module of the family with its default values and its points numbered (buffer 5, as
            the pre-compile would have left them), owned by the fixture. */
        KDSPCompilableComponent* make (int objectID, int family, int numIn, int numOut)
        {
            auto object = KTest::KloadObject ("<COMPONENT DEF_ID=\"" + juce::String (objectID) + "\" COMP_ID=\"" + juce::String (++nextComponentID)
                                                  + "\" DSP_TYPE=\"" + juce::String (family) + "\" NUM_IN=\"" + juce::String (numIn)
                                                  + "\" NUM_OUT=\"" + juce::String (numOut) + "\"/>",
                                              nullptr);
            auto* module = dynamic_cast<KDSPCompilableComponent*> (object.get());
            EXPECT_NE (nullptr, module) << objectID;
            if (module == nullptr)
                return nullptr;

            // The module changes hands only after the cast has succeeded. On the early return
            // above, the loaded object still belongs to its own holder and is freed there.
            object.release();
            owned.add (module);
            module->kreGenerateCurrentValueList (true, false, 0);

            // A point with buffer number 0xffff makes the netlist fail with SCH0004, so the points
            // get an ordinary number here. The tests do not depend on it being 5.
            for (int i = 0; i < module->KgetNumInputIO(); ++i)
                if (auto* point = dynamic_cast<KCompilableIO*> (module->KgetInputPoint (i)))
                    point->KsetIOBuffer (5);
            for (int i = 0; i < module->KgetNumOutputIO(); ++i)
                if (auto* point = dynamic_cast<KCompilableIO*> (module->KgetOutputPoint (i)))
                    point->KsetIOBuffer (5);
            return module;
        }

        /** The module in the sequence and the sorted list. */
        KDSPCompilableComponent* add (int objectID, int family, int numIn, int numOut)
        {
            auto* module = make (objectID, family, numIn, numOut);
            inputs.sequence.add (module);
            inputs.sortedModules.add (module);
            return module;
        }

        /** A fresh compile of the family: no modules, an empty netlist, an earlier report line. */
        void useFamily (int family, juce::uint32 cores = 1)
        {
            // The inputs are emptied before the modules are deleted, so their lists do not keep
            // pointers to deleted modules. Component IDs go on counting from the previous case.
            inputs = {};
            owned.clear();
            result = 0;
            report = "earlier\n";
            inputs.family = family;
            inputs.coreCount = cores;
            // Family 0 gets the Calvoria netlist and any other number the Pembra one. The header
            // is given the same core count as the inputs, so both sides agree on how many cores
            // there are.
            netlist = family == 0 ? KDSPKelvanNetlist::Ptr (new KDSPCalvoriaNetlist()) : KDSPKelvanNetlist::Ptr (new KDSPPembraNetlist());
            ASSERT_TRUE (netlist->KinitializeNetlistHeader (netlistDeviceID, cores));
        }

        // Passes the fixture's result and report by reference. After a success the report still
        // holds just its earlier line; after a failure the explanation follows that line.
        bool generate()
        {
            return KSchematicImageGeneration::KgenerateSchematicNetlist (inputs, *netlist, result, report);
        }

        // Reads the buffer back as a Pembra image, so it is meant for netlists made by useFamily
        // with a family other than 0. It also works after a failed generate, which leaves the
        // records written so far in the buffer.
        KImageDecoder::KPembraNetlist decodePembra() const
        {
            juce::uint32 size = 0;
            const auto* data = netlist->KgetEntireNetlistBuffer (size);
            return KImageDecoder::KdecodePembraNetlist (data, size, (int) netlist->KgetCoreCount());
        }

        KTest::KScopedCoreObjects coreObjects;
        KTest::KLogCapture log { K_LOG_ERROR };
        std::vector<std::unique_ptr<KTest::KScopedDefinition>> definitions;
        juce::OwnedArray<KDSPCompilableComponent> owned; // after the definitions, so deleted first
        KSchematicImageInputs inputs;
        KDSPKelvanNetlist::Ptr netlist;
        int result = 0;
        juce::String report { "earlier\n" };
        int nextComponentID = 10;
    };
}

TEST_F (NetlistGenerationTest, ModuleRecordsStopAtTheFamilysModuleArea)
{
    // Records of a module without points take 8 bytes after the 24-byte header.
    struct Case { int family; int modules; bool fits; };
    // In family 0, 24 + 508 * 8 = 4088 bytes stay below 4092, and one more record gives 24 + 509 *
    // 8 = 4096. In family 1, 24 + 1020 * 8 = 8184 stay below 8188, and the next record brings
    // 8192.
    const Case cases[] = {
        { 0, 508, true },  { 0, 509, false },  // 4088, then 4096 >= 4092
        { 1, 1020, true }, { 1, 1021, false }, // 8184, then 8192 >= 8188
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.family) + " " + juce::String (c.modules));
        useFamily (c.family);

        // A pass module with no channels has neither points nor parameters, so the size of the
        // module area is the one limit these cases can reach.
        for (int i = 0; i < c.modules; ++i)
            add (passModule, c.family, 0, 0);

        EXPECT_EQ (c.fits, generate());
        if (c.fits)
        {
            EXPECT_EQ (0, result);
            EXPECT_EQ ("earlier\n", report);
        }
        else
        {
            EXPECT_EQ (2, result);
            EXPECT_EQ ("earlier\nDesign is too large to fit into the device. Please reduce number of DSP modules.\n", report);
            EXPECT_TRUE (log.Kcontains ("KSchematicContainer::kgenerateSchematicNetlist: Netlist overflow"));
        }
    }
}

TEST_F (NetlistGenerationTest, ParameterWriterFailuresAreExplainedByTheCountOverItsLimit)
{
    struct Case
    {
        const char* name;
        int family;
        // Has to run after useFamily, which would otherwise throw away the modules it adds. That
        // is why the table holds a function and not a finished list.
        std::function<void()> build;
        const char* expected;
        const char* logLine;
    };

    // The meter case ends exactly on the failing record: 6 modules * 171 inputs = 1026. Record
    // 1025 still passes, as the 1024 written before it are not over the limit, and record 1026
    // finds 1025 written and fails.
    const Case cases[] = {
        // The writers count a record before testing the count written so far, so the record
        // after the 16385th fails and leaves the count at 16386.
        { "Pembra parameters", 1,
          [this]
          {
              add (matrixModule, 1, 128, 128); // 16384 + 1
              add (matrixModule, 1, 0, 0);     // 1 + 1
          },
          "Parameter count exceed system limit. Count is: 16386\n has reached the maximum: 16384\n",
          "KSchematicContainer::kgenerateSchematicNetlist: Parameter count exceed system limit. Count is:16386" },
        { "Calvoria meters", 0,
          [this]
          {
              // Parameters only: in the sorted list, not the sequence, so no IO pins.
              for (int i = 0; i < 6; ++i)
                  inputs.sortedModules.add (make (meterModule, 0, 171, 0));
          },
          "Meter count exceed system limit. Count is: 1026\n has reached the maximum: 1024\n",
          "KSchematicContainer::kgenerateSchematicNetlist: Meter count exceed system limit. Count is:1026" },
        { "system component without definition", 1,
          [this] { inputs.systemComponents.add (make (undefinedModule, 1, 0, 0)); },
          "Internal Error. Code=SCH0005\n", "KSchematicContainer::kgenerateSchematicNetlist: Unknown compile error!" },
        { "module without definition, counts within their limits", 1,
          [this]
          {
              // 127 * 128 + 1 = 16257 stays under 16384. The undefined module that follows is
              // therefore reported by its code, not blamed on the parameter count.
              add (matrixModule, 1, 127, 128); // 16257 parameters
              inputs.sortedModules.add (make (undefinedModule, 1, 0, 0));
          },
          "Internal Error. Code=SCH0006\n", "KSchematicContainer::kgenerateSchematicNetlist: Unknown compile error!" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The log keeps growing over the cases, and the last two expect the same log line.
        // Searching from this index on keeps a message of an earlier case from satisfying a later
        // one.
        const int logged = log.KgetMessages().size();
        useFamily (c.family);
        c.build();

        EXPECT_FALSE (generate());
        EXPECT_EQ (2, result);
        EXPECT_EQ (juce::String ("earlier\n") + c.expected, report);
        const auto messages = log.KgetMessages();
        bool found = false;
        for (int i = logged; i < messages.size(); ++i)
            found = found || messages[i].contains (c.logLine);
        EXPECT_TRUE (found) << log.KgetText();
    }
}

TEST_F (NetlistGenerationTest, IOPinsPerCoreAreCheckedAfterEveryParameterRecord)
{
    // Point words: inputs + outputs + 1. Three modules of 511 and one of 3 or 4.
    for (const int extraInputs : { 1, 2 })
    {
        SCOPED_TRACE (extraInputs);
        useFamily (1);

        // Each of these takes 255 + 255 + 1 = 511 words, 1533 together. The last module adds 1 + 1
        // + 1 = 3 for 1536, exactly the limit, or 2 + 1 + 1 = 4 for 1537, one over.
        for (int i = 0; i < 3; ++i)
            add (passModule, 1, 255, 255);
        add (passModule, 1, extraInputs, 1);
        // The pass modules have no parameters, so this meter supplies the single parameter record
        // after which the pins are checked. It stays out of the sequence so as not to change the
        // pin total.
        auto* meter = make (meterModule, 1, 1, 0); // parameters only: no pins
        inputs.sortedModules.add (meter);

        const bool fits = extraInputs == 1;
        EXPECT_EQ (fits, generate());

        const auto decoded = decodePembra();
        EXPECT_EQ (1u, decoded.records.size()) << "the meter record is written either way";
        if (fits)
        {
            EXPECT_EQ (1536, decoded.cores[0].numOfIOPin);
            EXPECT_EQ ("earlier\n", report);
        }
        else
        {
            EXPECT_EQ (2, result);
            EXPECT_EQ ("earlier\nNumber of IO pins exceed system limit. Count is: 1537\n has reached the maximum: 1536\n", report);
        }
    }
}

TEST_F (NetlistGenerationTest, AModuleRecordWithoutABufferNumberFailsTheNetlist)
{
    useFamily (1);
    add (passModule, 1, 1, 1);
    auto* unnumbered = add (passModule, 1, 1, 1);
    // Replaces the number that make gave this point; 0xffff stands for a point that was never
    // numbered. The first module is complete, so the failure can only come from this one.
    dynamic_cast<KCompilableIO*> (unnumbered->KgetOutputPoint (0))->KsetIOBuffer (0xffff);

    EXPECT_FALSE (generate());
    EXPECT_EQ (2, result);
    EXPECT_EQ ("earlier\n" + internalError ("SCH0004"), report);
}

TEST_F (NetlistGenerationTest, HeadersCountPerCoreFromTheFamilysBufferBase)
{
    useFamily (1, 2);
    inputs.samplingRate = 2;
    // All three buffer counts are distances from one base, 4095: 4096 - 4095 = 1 audio buffer,
    // 4100 - 4095 = 5 logic buffers and 4107 - 4095 = 12 inter-core buffers. Both core headers
    // carry the same three figures.
    inputs.nextAudioBuffer = 4096; // one buffer: 16-bit arithmetic from the base
    inputs.nextLogicBuffer = 4100;
    inputs.lastAudioBuffer = 4107;
    inputs.multiCore = true;

    add (passModule, 1, 2, 1);
    add (passModule, 1, 1, 1)->KsetCore (1);
    add (passModule, 1, 0, 0)->KsetCore (1);

    ASSERT_TRUE (generate());
    const auto decoded = decodePembra();
    ASSERT_EQ (2u, decoded.cores.size());

    struct Expected { juce::uint16 modules, pins; };
    // Core 0 has one module with 2 + 1 + 1 = 4 pin words. Core 1 has two, with 1 + 1 + 1 = 3 and 0
    // + 0 + 1 = 1, so the pins match while the module counts differ.
    const Expected expected[] = { { 1, 4 }, { 2, 4 } };
    for (int core = 0; core < 2; ++core)
    {
        SCOPED_TRACE (core);
        const auto& header = decoded.cores[(size_t) core];
        EXPECT_EQ (expected[core].modules, header.numOfModule);
        EXPECT_EQ (expected[core].pins, header.numOfIOPin);
        EXPECT_EQ (1, header.numOfAudioIOBuffer);
        EXPECT_EQ (5, header.numOfLogicIOBuffer);
        EXPECT_EQ (12, header.numOfInterCoreAudioBuffer);
        EXPECT_EQ (0, header.numOfEQ + header.numOfBand + header.numOfIIR);
        EXPECT_EQ (0u, header.numOfFIR);
        EXPECT_EQ (2, header.samplingRate);
    }
}

TEST_F (NetlistGenerationTest, ThePembraActionTriggerTableIsWrittenFromTheCPUComponent)
{
    struct Case { int family; int channel; bool succeeds; bool written; };
    // Channels count from 0, so 63 is the last one with a record and 64 the first one without. The
    // family 0 row uses a channel that would fit, so its success says nothing about the range.
    const Case cases[] = {
        { 1, 3, true, true },
        { 0, 3, true, false },   // Calvoria netlists have no table and never ask for one
        { 1, 64, false, false }, // the table has 64 records
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.family) + " " + juce::String (c.channel));
        useFamily (c.family);

        // With 65 inputs the component itself has a channel 64, and setting its values below
        // succeeds. The failure of the last case then comes from writing the table and not from
        // the component.
        auto* cpu = make (actionTriggerModule, c.family, 65, 0);
        ASSERT_NE (nullptr, dynamic_cast<KDSPActionTriggerCompilableComponent*> (cpu));
        // The key bytes are the MODTYPE of the parameter, the channel, 0 and the parameter ID: 7
        // is Enable and 8 is Value in the definition. 300 does not fit in a byte, so reading it
        // back also shows that the table keeps the wider value.
        ASSERT_TRUE (cpu->KsetCurrentValueByKeyBytes (7, (juce::uint8) c.channel, 0, 7, 1));
        ASSERT_TRUE (cpu->KsetCurrentValueByKeyBytes (7, (juce::uint8) c.channel, 0, 8, 300));
        inputs.systemComponents.add (cpu);

        EXPECT_EQ (c.succeeds, generate());
        if (! c.succeeds)
        {
            EXPECT_EQ (2, result);
            EXPECT_EQ ("earlier\n" + internalError ("SCH0008"), report);
            EXPECT_TRUE (log.Kcontains ("KSchematicContainer::kgenerateSchematicNetlist: error generating action trigger parameter!"));
        }
        else if (c.written)
        {
            const auto decoded = decodePembra();
            // One entry comes back although the component has 65 inputs, since just one channel
            // was given values.
            ASSERT_EQ (1u, decoded.actionTriggers.size());
            EXPECT_EQ (3, decoded.actionTriggers[0].channel);
            EXPECT_EQ (1, decoded.actionTriggers[0].enable);
            EXPECT_EQ (300, decoded.actionTriggers[0].value);
        }
    }
}

TEST_F (NetlistGenerationTest, TheLimitAnalysisNamesTheCountOverItsLimitElseTheCode)
{
    struct Case
    {
        juce::uint32 parameters, meters, parameterLimit, meterLimit;
        const char* expected;
        const char* logLine;
    };

    // When both counts are over, the parameters are named and the meters are not mentioned. A
    // count equal to its limit is not over it, so the third row falls through to the code passed
    // in.
    const Case cases[] = {
        { 16385, 0, 16384, 2048, "Parameter count exceed system limit. Count is: 16385\n has reached the maximum: 16384\n",
          "op: Parameter count exceed system limit. Count is:16385" },
        { 16385, 4000, 16384, 2048, "Parameter count exceed system limit. Count is: 16385\n has reached the maximum: 16384\n",
          "op: Parameter count exceed system limit. Count is:16385" },
        { 16384, 2048, 16384, 2048, "Internal Error. Code=SCH0006\n", "op: Unknown compile error!" },
        { 30, 1025, 4094, 1024, "Meter count exceed system limit. Count is: 1025\n has reached the maximum: 1024\n",
          "op: Meter count exceed system limit. Count is:1025" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expected);
        result = 0;
        report = "earlier\n";
        KSchematicImageGeneration::KreportParameterFailure ("op", c.parameters, c.meters, c.parameterLimit, c.meterLimit, "SCH0006",
                                                            result, report);
        EXPECT_EQ (2, result);
        EXPECT_EQ (juce::String ("earlier\n") + c.expected, report);
        // Compares the whole last line, with the caller's prefix in front. The log has no space
        // between "Count is:" and the number, while the report text does, so the two cannot share
        // one string.
        EXPECT_EQ (juce::String (c.logLine), log.KgetMessages().strings.getLast());
    }
}
