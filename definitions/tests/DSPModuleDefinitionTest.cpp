/*
 * Checks what a module definition takes from its XML: flags, processor and sampling rate limits,
 * costs per processor family, band and delay choices, and numbered parameters. Two tests load
 * fixture documents through the DSP and CTL libraries, which both hand out KDSPModuleDefinition
 * objects; the others build a single element with the module helper and query the result. The
 * fixture has to be registered before its library loads, and a log capture has to exist before the
 * load whose messages it collects. Several cases pin matching rules that are easy to change by
 * accident, such as plain substring searches, exact upper-case TRUE and parameter numbers narrowed
 * to a signed byte.
 */
#include "definitions/KDSPModuleDefinition.h"
#include "definitions/KParameterDefinition.h"
#include "definitions/KSmallDefinitionLibraries.h"
#include "definitions/tests/KDefinitionTestSupport.h"
#include "definitions/tests/KFixtureDocuments.h"
#include "foundation/KLogger.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KLogCapture.h"

#include <gtest/gtest.h>

namespace
{
    // ID and NAME are already in the tag, so attributes should not repeat them. A load that
    // succeeds returns the element's ID, here 5.
    std::unique_ptr<KDSPModuleDefinition> module (const juce::String& attributes, const juce::String& children = {})
    {
        const auto e = KTest::KparseElement ("<DEFINITION ID=\"5\" NAME=\"MODULE05\" " + attributes + ">" + children + "</DEFINITION>");
        auto d = std::make_unique<KDSPModuleDefinition>();
        EXPECT_EQ (5, d->KloadXML (e.get()));
        return d;
    }

    // Builds the seven-entry table, one entry per memory kind, for comparisons. A braced list
    // written straight into EXPECT_EQ would be split at its commas by the preprocessor; the
    // parentheses of a call prevent that.
    KDSPModuleCost::MemoryTable table (int a, int b, int c, int d, int e, int f, int g)
    {
        return { a, b, c, d, e, f, g };
    }
}

TEST (DSPModuleDefinition, FixtureDocumentLoadsDespiteAMisspeltClosingTag)
{
    KTest::KLogCapture log (K_LOG_DEBUG);
    KTest::KFixtureDocuments documents;
    documents.KsetFromFixture ("KelvanDSPComponentConf_xml", "dsp.xml");
    KDSPDefinitionLibrary library;
    // Fatal on failure, since the lookups below need a loaded library.
    ASSERT_TRUE (library.KloadLibraryXML ("KelvanDSPComponentConf_xml"));

    // The cast gives null both for a missing name and for another definition type, so the assert
    // below covers the two cases before gain is used.
    auto* gain = dynamic_cast<KDSPModuleDefinition*> (library.KgetDefinitionByName ("GAIN_MOD"));
    ASSERT_NE (nullptr, gain);
    EXPECT_EQ ("KelvanDSPTreeItem", gain->KgetDragType());
    EXPECT_EQ ("Kelvan", gain->KgetManufacturer());
    EXPECT_TRUE (gain->KisUseAux());
    // Code 2 is in the module's excluded sampling rates and code 0 is not.
    EXPECT_FALSE (gain->KisIDNotExcluded (2));
    EXPECT_TRUE (gain->KisIDNotExcluded (0));

    const auto& calvoria = gain->KgetCost (K_FAMILY_CALVORIA);
    EXPECT_EQ (64, calvoria.perCoreLimit);
    EXPECT_EQ (25, calvoria.mipsFirstChannel);
    EXPECT_EQ (table (4, 0, 12, 0, 0, 0, 0), calvoria.memoryBase);
    const auto& pembra = gain->KgetCost (K_FAMILY_PEMBRA);
    EXPECT_EQ (128, pembra.perCoreLimit);
    EXPECT_EQ (table (4, 0, 8, 0, 0, 0, 0), pembra.memoryBase);

    // The elements after the misspelt closing tag still belong to the module.
    EXPECT_EQ (1, gain->KgetIOObjectID (1, 0, 0));
    EXPECT_EQ ("Out", gain->KgetIOPointLabel (2, 0, 1, 0));
    EXPECT_EQ (64, gain->KgetInputCountList().size());
    EXPECT_EQ (juce::Array<int> ({ 1, 2, 4 }), gain->KgetFrequencyBandList());
    EXPECT_EQ (juce::StringArray ("1", "2", "4"), gain->KgetFrequencyBandTexts());
    EXPECT_EQ (juce::Array<juce::int8> ({ 0, 1, 2 }), gain->KgetParameterNumberList());

    auto* level = gain->KgetParameterDefinition (0);
    ASSERT_NE (nullptr, level);
    EXPECT_EQ ("Gain", level->KgetName());
    EXPECT_EQ ("%.1f", level->KgetDisplayFormat());
    // A cast to a reference throws std::bad_cast on a wrong type instead of giving null, so a
    // parameter of another class fails the test here.
    EXPECT_EQ (K_MINI_CONTROL_DIAL, dynamic_cast<const KDSPParameterDefinition&> (*level).KgetMiniControlType());
    EXPECT_EQ ("Inverted", gain->KgetParameterDefinition (2)->KgetMapString (1));
    // The module has parameters 0, 1 and 2, so 3 is the first number without a definition, and the
    // answer is null.
    EXPECT_EQ (nullptr, gain->KgetParameterDefinition (3));

    // This module is looked up by ID; the lookup above went by name.
    auto* generic = dynamic_cast<KDSPModuleDefinition*> (library.KgetDefinition (65530));
    ASSERT_NE (nullptr, generic);
    EXPECT_TRUE (generic->KisHidden());
    EXPECT_TRUE (generic->KisPhysicalIO());
    EXPECT_EQ (juce::Array<int> ({ 65531 }), generic->KgetExclusiveModuleIDs());
    EXPECT_TRUE (generic->KisProcessorSupported ("SHARC_21569"));
    EXPECT_TRUE (generic->KgetParameterNumberList().isEmpty());

    // The misspelt closing tag must not produce a message either. The collected text is printed if
    // one appears.
    EXPECT_TRUE (log.KgetMessages().isEmpty()) << log.KgetText();
}

// Modules from the CTL document share the class, IO counts and getters of DSP modules. What
// differs is the parameter type, which the last cast checks.
TEST (DSPModuleDefinition, ControlLogicModulesAreTheSameRecordInTheirOwnLibrary)
{
    KTest::KFixtureDocuments documents;
    documents.KsetFromFixture ("KelvanCTLComponentConf_xml", "ctl.xml");
    KCTLDefinitionLibrary library;
    ASSERT_TRUE (library.KloadLibraryXML ("KelvanCTLComponentConf_xml"));

    auto* gate = dynamic_cast<KDSPModuleDefinition*> (library.KgetDefinition (800000));
    ASSERT_NE (nullptr, gate);
    EXPECT_EQ (juce::Array<int> ({ 2, 4, 8 }), gate->KgetInputCountList());
    // Group 2, type 17, direction 1 is the class written as G_2_T_17_OUT, here with one point.
    EXPECT_EQ (1, gate->KgetIOObjectID (2, 17, 1));
    ASSERT_NE (nullptr, gate->KgetParameterDefinition (0));
    EXPECT_NE (nullptr, dynamic_cast<const KCTLParameterDefinition*> (gate->KgetParameterDefinition (0)));
}

// A non-empty supported list decides alone, and the excluded list is consulted only when the
// supported one is empty. With both empty, a named processor is supported.
TEST (DSPModuleDefinition, ProcessorSupport)
{
    struct Case { const char* supported; const char* excluded; const char* name; bool expected; };
    const Case cases[] = {
        { "(P1)(P2)", "(P1)", "P1", true },   // the excluded list is not looked at
        { "(P1)(P2)", "", "P2", true },
        { "(P1)(P2)", "", "P3", false },
        { "(P12)", "", "P1", false },         // the key carries the brackets
        { "(P1)", "", "p1", false },          // case-sensitive
        { "", "(P1)(P2)", "P1", false },
        { "", "(P1)(P2)", "P3", true },
        { "", "", "P3", true },
        { "(P1)", "", "", false },
        { "", "(P1)", "", false },
        { "", "", "", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.supported) + " | " + c.excluded + " | " + c.name);
        auto d = module (juce::String ("SUPPORTED_PROCESSOR=\"") + c.supported + "\" EXCLUDED_PROCESSOR=\"" + c.excluded + "\"");
        EXPECT_EQ (c.expected, d->KisProcessorSupported (c.name));
    }
}

// The code is turned into decimal text and searched for anywhere in the attribute, without
// splitting it into numbers. So "12" excludes both 1 and 2, and "10" excludes 0, whereas "0" does
// not exclude 10 and "1" does not exclude -1. An empty attribute allows the codes tried here.
TEST (DSPModuleDefinition, SamplingRateExclusionIsASubstringSearch)
{
    struct Case { const char* excluded; int code; bool allowed; };
    const Case cases[] = {
        { "1 2", 1, false }, { "1 2", 2, false }, { "1 2", 0, true },
        { "12", 1, false }, { "12", 2, false }, { "12", 0, true },
        { "", 0, true }, { "", 1, true },
        { "0", 10, true }, { "10", 0, false }, { "1", -1, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.excluded) + " / " + juce::String (c.code));
        EXPECT_EQ (c.allowed, module (juce::String ("EXCLUDED_SAMPLING_RATE=\"") + c.excluded + "\"")->KisIDNotExcluded (c.code));
    }
}

// Flags are on only for the exact text TRUE; "true" and "1" leave them off. Exclusive IDs are a
// blank-separated list of numbers, kept in the order given.
TEST (DSPModuleDefinition, ModuleFlagsAndExclusiveIDs)
{
    auto d = module ("EXCLUSIVE_MOD_ID=\"12 600\" OBSOLETE=\"TRUE\" IS_SIGNAL_SOURCE=\"TRUE\" IS_SIGNAL_OUTPUT=\"TRUE\""
                     " IS_USE_AUX=\"TRUE\" IS_MULTI_FREQUENCY=\"TRUE\" DEFINED_PARAM=\"TRUE\" IS_PHYSICAL_IO=\"TRUE\""
                     " IS_NETWORK_IO=\"TRUE\" IS_ORVO_NETWORK_IO=\"TRUE\" NO_PRESET=\"TRUE\" SUPPORT_EXPORT_CONFIG=\"TRUE\""
                     " IS_SIGNAL_INPUT=\"TRUE\"");
    EXPECT_EQ (juce::Array<int> ({ 12, 600 }), d->KgetExclusiveModuleIDs());
    EXPECT_TRUE (d->KisObsolete());
    EXPECT_TRUE (d->KisSignalSource());
    EXPECT_TRUE (d->KisSignalOutput());
    EXPECT_TRUE (d->KisUseAux());
    EXPECT_TRUE (d->KisMultiFrequency());
    EXPECT_TRUE (d->KisDefinedParameter());
    EXPECT_TRUE (d->KisPhysicalIO());
    EXPECT_TRUE (d->KisNetworkIO());
    EXPECT_TRUE (d->KisOrvoNetworkIO());
    EXPECT_TRUE (d->KisNoPreset());
    EXPECT_TRUE (d->KisExportConfigSupported());

    auto lower = module ("OBSOLETE=\"true\" NO_PRESET=\"1\"");
    EXPECT_FALSE (lower->KisObsolete());
    EXPECT_FALSE (lower->KisNoPreset());
    // A missing attribute gives an empty list, not a list holding 0.
    EXPECT_TRUE (lower->KgetExclusiveModuleIDs().isEmpty());
}

TEST (DSPModuleDefinition, CostsPerFamily)
{
    auto d = module ("",
                     "<dsp_pembra_mips PER_CORE_LIMIT=\"8\" CH_ONLY=\"TRUE\" MIPS_HARDCODE=\"TRUE\" MIPS_BASE=\"3\" MIPS_1_CH=\"4\""
                     " MIPS_ADD_CH=\"5\" DM_HARDCODE=\"TRUE\" SINGLE_MIPS=\"TRUE\" SINGLE_MIPS_GROUP=\"6\" SINGLE_DM_GROUP=\"7\""
                     " SINGLE_DM_BASE=\"1 2 3 4 5 6 7 8\" MEM_BASE=\"10 20 30\" MEM_1_CH=\"\" MEM_ADD_CH=\"1  3\" DM_BASE=\"99\"/>");
    const auto& pembra = d->KgetCost (K_FAMILY_PEMBRA);
    EXPECT_EQ (8, pembra.perCoreLimit);
    EXPECT_TRUE (pembra.channelOnly);
    EXPECT_TRUE (pembra.mipsHardcode);
    EXPECT_EQ (3, pembra.mipsBase);
    EXPECT_EQ (4, pembra.mipsFirstChannel);
    EXPECT_EQ (5, pembra.mipsAddChannel);
    EXPECT_TRUE (pembra.dmHardcode);
    EXPECT_TRUE (pembra.singleMips);
    EXPECT_EQ (6, pembra.singleMipsGroup);
    EXPECT_EQ (7, pembra.singleDMGroup);
    EXPECT_EQ (table (1, 2, 3, 4, 5, 6, 7), pembra.singleDMBase);   // pieces after the seventh are ignored
    EXPECT_EQ (table (10, 20, 30, 0, 0, 0, 0), pembra.memoryBase);   // three pieces: kinds 3 to 6 stay 0
    EXPECT_EQ (table (0, 0, 0, 0, 0, 0, 0), pembra.memoryFirstChannel);
    EXPECT_EQ (table (1, 0, 3, 0, 0, 0, 0), pembra.memoryAddChannel); // the empty piece counts

    // A family without an element of its own keeps zero costs and cleared flags; loading Pembra
    // must not touch Calvoria.
    const auto& calvoria = d->KgetCost (K_FAMILY_CALVORIA);
    EXPECT_EQ (0, calvoria.mipsBase);
    EXPECT_FALSE (calvoria.channelOnly);
    // Numbers that name no family read as zero costs, so callers need no range check first.
    EXPECT_EQ (0, d->KgetCost (2).mipsBase);
    EXPECT_EQ (0, d->KgetCost (-1).perCoreLimit);

    // A later element of the family overwrites the values it gives and the scalars it omits;
    // memory kinds it does not reach stay.
    auto twice = module ("",
                         "<DSP_CALVORIA_MIPS MIPS_BASE=\"9\" CH_ONLY=\"TRUE\" MEM_BASE=\"1 2 3 4 5 6 7\"/>"
                         "<DSP_CALVORIA_MIPS MIPS_1_CH=\"2\" MEM_BASE=\"8 9\"/>");
    const auto& c = twice->KgetCost (K_FAMILY_CALVORIA);
    // The first element set 9 and TRUE. The second omits both, which writes 0 and false over them
    // instead of keeping the earlier values.
    EXPECT_EQ (0, c.mipsBase);
    EXPECT_FALSE (c.channelOnly);
    EXPECT_EQ (2, c.mipsFirstChannel);
    EXPECT_EQ (table (8, 9, 3, 4, 5, 6, 7), c.memoryBase);
}

// Bands run from 1 to 32 and delays from 1 to 8; numbers outside those ranges and a lower-case
// true are ignored. A second DSP_FREQUENCY element adds its bands at the end without sorting,
// hence 3 after 32.
TEST (DSPModuleDefinition, BandAndDelayChoicesAppend)
{
    auto d = module ("",
                     "<DSP_FREQUENCY FRQ_1=\"TRUE\" FRQ_32=\"TRUE\" FRQ_33=\"TRUE\" FRQ_0=\"TRUE\" FRQ_2=\"true\"/>"
                     "<DSP_DELAY DELAY_1=\"TRUE\" DELAY_8=\"TRUE\" DELAY_9=\"TRUE\"/>"
                     "<DSP_FREQUENCY FRQ_3=\"TRUE\"/>");
    EXPECT_EQ (juce::Array<int> ({ 1, 32, 3 }), d->KgetFrequencyBandList());
    EXPECT_EQ (juce::StringArray ("1", "32", "3"), d->KgetFrequencyBandTexts());
    EXPECT_EQ (juce::Array<int> ({ 1, 8 }), d->KgetDelayList());
    EXPECT_EQ (juce::StringArray ("1", "8"), d->KgetDelayTexts());
}

// The ID is narrowed to a signed byte before it is compared: 200 becomes 200 - 256 = -56, and 259
// becomes 259 - 256 = 3, which clashes with the parameter 3 already taken. The highest usable
// number is therefore 127. The first parameter to claim a number keeps it.
TEST (DSPModuleDefinition, ParameterNumbersAreSignedBytesAndTheFirstWins)
{
    KTest::KLogCapture log (K_LOG_DEBUG);
    auto d = module ("",
                     "<CTL_PARAMETER ID=\"4\" NAME=\"ctl4\"/>"
                     "<DSP_PARAMETER ID=\"3\" NAME=\"first3\"/>"
                     "<DSP_PARAMETER ID=\"3\" NAME=\"second3\"/>"
                     "<DSP_PARAMETER ID=\"200\" NAME=\"negative\"/>"
                     "<CTL_PARAMETER ID=\"0\" NAME=\"ctl0\"/>"
                     "<DSP_PARAMETER ID=\"259\" NAME=\"wrapped\"/>"
                     "<DSP_PARAMETER NAME=\"noID\"/>"
                     "<dsp_parameter ID=\"127\" NAME=\"top\"/>"
                     "<CTL_PARAMETER ID=\"4\" NAME=\"ctl4again\"/>");

    // DSP parameters first in document order, then CTL parameters; "noID" is number 0, so
    // the CTL parameter 0 is dropped.
    EXPECT_EQ (juce::Array<juce::int8> ({ 3, 0, 127, 4 }), d->KgetParameterNumberList());
    EXPECT_EQ ("first3", d->KgetParameterDefinition (3)->KgetName());
    EXPECT_EQ ("noID", d->KgetParameterDefinition (0)->KgetName());
    EXPECT_EQ ("top", d->KgetParameterDefinition (127)->KgetName());
    EXPECT_EQ ("ctl4", d->KgetParameterDefinition (4)->KgetName());
    // DSP and CTL parameters share one number space but keep their own classes, so callers can
    // tell them apart by cast.
    EXPECT_NE (nullptr, dynamic_cast<const KDSPParameterDefinition*> (d->KgetParameterDefinition (3)));
    EXPECT_NE (nullptr, dynamic_cast<const KCTLParameterDefinition*> (d->KgetParameterDefinition (4)));
    // A negative number is refused at load, so looking it up gives null. -128, the lowest signed
    // byte, must be a valid argument too.
    EXPECT_EQ (nullptr, d->KgetParameterDefinition (-56));
    EXPECT_EQ (nullptr, d->KgetParameterDefinition (-128));

    // Messages follow the reading order. The DSP pass reports second3, then 200 as -56, then 259
    // as 3; the CTL pass reports ctl0, whose number noID holds, and then ctl4again. A refused
    // negative number uses the same wording as a real duplicate.
    EXPECT_EQ (juce::StringArray ("KDSPModuleDefinition->KloadXML: Duplicate parameter ID :3",
                                  "KDSPModuleDefinition->KloadXML: Duplicate parameter ID :-56",
                                  "KDSPModuleDefinition->KloadXML: Duplicate parameter ID :3",
                                  "KDSPModuleDefinition->KloadXML: Duplicate parameter ID :0",
                                  "KDSPModuleDefinition->KloadXML: Duplicate parameter ID :4"),
               log.KgetMessages());
}

// The missing ID is detected before the module's own data is read, so flags, lists, parameters and
// bands keep their initial state although the element supplies them.
TEST (DSPModuleDefinition, RefusedElementReadsNothingOfTheModule)
{
    KTest::KLogCapture log (K_LOG_DEBUG);
    const auto e = KTest::KparseElement ("<DEFINITION NAME=\"X\" OBSOLETE=\"TRUE\" EXCLUSIVE_MOD_ID=\"3\">"
                                         "<DSP_PARAMETER ID=\"1\"/><DSP_FREQUENCY FRQ_1=\"TRUE\"/></DEFINITION>");
    KDSPModuleDefinition d;
    EXPECT_EQ (0, d.KloadXML (e.get()));
    EXPECT_FALSE (d.KisObsolete());
    EXPECT_TRUE (d.KgetExclusiveModuleIDs().isEmpty());
    EXPECT_TRUE (d.KgetParameterNumberList().isEmpty());
    EXPECT_TRUE (d.KgetFrequencyBandList().isEmpty());
    // A null element is refused like one without an ID: the result is 0 and nothing is
    // dereferenced.
    EXPECT_EQ (0, d.KloadXML (nullptr));
}
