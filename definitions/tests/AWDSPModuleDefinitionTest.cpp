/*
 * Checks how an AW DSP module reads its parameters and finds them again by number and by handle.
 * The first test goes through the library with a fixture document, while the others feed small XML
 * elements straight to a record. A log capture at debug level runs beside each test, so the first
 * two can also pin down which messages appear. The cases cover duplicate numbers and handles, a
 * refused module, and what saving and copying leave out.
 */
#include "definitions/KAWDSPModuleDefinition.h"
#include "definitions/KParameterDefinition.h"
#include "definitions/KSmallDefinitionLibraries.h"
#include "definitions/tests/KDefinitionTestSupport.h"
#include "definitions/tests/KFixtureDocuments.h"
#include "foundation/KLogger.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KLogCapture.h"

#include <gtest/gtest.h>

TEST (AWDSPModuleDefinition, FixtureDocumentLoads)
{
    KTest::KLogCapture log (K_LOG_DEBUG);
    KTest::KFixtureDocuments documents;
    // The fixture has to be registered under the document name before KloadLibraryXML asks for
    // that same name.
    documents.KsetFromFixture ("KelvanAWDSPComponentConf_xml", "awdsp.xml");
    KAWDSPDefinitionLibrary library;
    ASSERT_TRUE (library.KloadLibraryXML ("KelvanAWDSPComponentConf_xml"));

    auto* trim = dynamic_cast<KAWDSPModuleDefinition*> (library.KgetDefinition (2057));
    ASSERT_NE (nullptr, trim);
    EXPECT_EQ ("trimGain", trim->KgetChannelParameterHandle());
    EXPECT_EQ (juce::Array<juce::int8> ({ 0, 1 }), trim->KgetParameterNumberList());
    // The channel parameter is held as a handle, not as a pointer, so reaching it takes a second
    // lookup; here \"trimGain\" must lead to the very object stored under number 0.
    auto* gain = trim->KgetParameterDefinitionByHandle (trim->KgetChannelParameterHandle());
    ASSERT_NE (nullptr, gain);
    EXPECT_EQ (gain, trim->KgetParameterDefinition (0));
    EXPECT_EQ ("Trim", gain->KgetName());
    EXPECT_EQ ("%.1f", gain->KgetDisplayFormat());
    EXPECT_EQ (K_DUPLICATE_CHANNEL, gain->KgetDuplicatePolicy());
    EXPECT_EQ ("polarity", trim->KgetParameterDefinition (1)->KgetHandle());

    auto* level = dynamic_cast<KAWDSPModuleDefinition*> (library.KgetDefinitionByName ("AW_LEVEL"));
    ASSERT_NE (nullptr, level);
    EXPECT_EQ ("", level->KgetChannelParameterHandle());
    EXPECT_TRUE (level->KgetParameterNumberList().isEmpty());
    // The module has no parameters, so its empty channel handle finds nothing. An empty handle is
    // not refused as such: in the next test it finds a parameter that has no handle.
    EXPECT_EQ (nullptr, level->KgetParameterDefinitionByHandle (""));
    EXPECT_EQ (nullptr, level->KgetParameterDefinitionByHandle ("value"));
    EXPECT_EQ (nullptr, level->KgetParameterDefinition (0));

    EXPECT_TRUE (log.KgetMessages().isEmpty()) << log.KgetText();
}

TEST (AWDSPModuleDefinition, NumbersAndHandles)
{
    KTest::KLogCapture log (K_LOG_DEBUG);
    // Each child tests one rule: a repeated handle, a repeated number, a number beyond the signed
    // 8-bit range, a tag in small letters, missing handles, and a tag of another kind.
    const auto e = KTest::KparseElement ("<DEFINITION ID=\"2068\" NAME=\"AW_GATE\" CHANNEL_PARAM=\"value\">"
                                         "<AW_DSP_PARAMETER ID=\"2\" NAME=\"first\" HANDLE=\"value\"/>"
                                         "<AW_DSP_PARAMETER ID=\"5\" NAME=\"sameHandle\" HANDLE=\"value\"/>"
                                         "<AW_DSP_PARAMETER ID=\"2\" NAME=\"sameNumber\" HANDLE=\"other\"/>"
                                         "<AW_DSP_PARAMETER ID=\"128\" NAME=\"negative\" HANDLE=\"neg\"/>"
                                         "<aw_dsp_parameter ID=\"7\" NAME=\"noHandle\"/>"
                                         "<AW_DSP_PARAMETER ID=\"8\" NAME=\"noHandleEither\"/>"
                                         "<DSP_PARAMETER ID=\"9\" NAME=\"notAW\" HANDLE=\"dsp\"/>"
                                         "</DEFINITION>");
    KAWDSPModuleDefinition d;
    ASSERT_EQ (2068, d.KloadXML (e.get()));

    // Numbers are held as int8 in document order. The second 2 is dropped, 128 wraps to -128 and
    // is dropped as well, and 9 belongs to a DSP_PARAMETER, which is not read.
    EXPECT_EQ (juce::Array<juce::int8> ({ 2, 5, 7, 8 }), d.KgetParameterNumberList());
    // Two parameters share the handle \"value\": both are kept, and the lookup returns the earlier
    // one, number 2. Number 5 can then be reached only by its number.
    EXPECT_EQ ("first", d.KgetParameterDefinitionByHandle ("value")->KgetName());
    EXPECT_EQ ("sameHandle", d.KgetParameterDefinition (5)->KgetName());
    EXPECT_EQ (nullptr, d.KgetParameterDefinitionByHandle ("Value"));   // case-sensitive
    EXPECT_EQ (nullptr, d.KgetParameterDefinitionByHandle ("other"));   // dropped with its number
    EXPECT_EQ (nullptr, d.KgetParameterDefinitionByHandle ("neg"));
    EXPECT_EQ (nullptr, d.KgetParameterDefinitionByHandle ("dsp"));
    EXPECT_EQ ("noHandle", d.KgetParameterDefinitionByHandle ("")->KgetName()); // the first without handle
    EXPECT_EQ (nullptr, d.KgetParameterDefinition (-128));
    EXPECT_EQ (nullptr, d.KgetParameterDefinition (9));

    // The wrapped 128 is reported with the duplicate message although no other parameter has that
    // number. The repeated handle and the foreign tag are passed over without a message.
    EXPECT_EQ (juce::StringArray ("KAWDSPModuleDefinition->KloadXML: Duplicate parameter ID :2",
                                  "KAWDSPModuleDefinition->KloadXML: Duplicate parameter ID :-128"),
               log.KgetMessages());
}

TEST (AWDSPModuleDefinition, ParametersAreReadEvenWhenTheModuleIsRefused)
{
    KTest::KLogCapture log (K_LOG_DEBUG);
    // Without an ID the load returns 0, yet parameter 1 is in the list afterwards while
    // CHANNEL_PARAM is not taken over. A result of 0 therefore does not mean that the record is
    // still empty.
    const auto e = KTest::KparseElement ("<DEFINITION NAME=\"AW_X\" CHANNEL_PARAM=\"value\">"
                                         "<AW_DSP_PARAMETER ID=\"1\" HANDLE=\"value\"/></DEFINITION>");
    KAWDSPModuleDefinition d;
    EXPECT_EQ (0, d.KloadXML (e.get()));
    EXPECT_EQ ("", d.KgetChannelParameterHandle());
    EXPECT_EQ (juce::Array<juce::int8> ({ 1 }), d.KgetParameterNumberList());
    EXPECT_EQ (0, d.KloadXML (nullptr));

    // Saving and copying are the record base's.
    const auto named = KTest::KparseElement ("<DEFINITION ID=\"2057\" NAME=\"AW_TRIM\" DESC=\"Trim\" CAT1=\"AW\" CHANNEL_PARAM=\"trimGain\"/>");
    KAWDSPModuleDefinition trim;
    ASSERT_EQ (2057, trim.KloadXML (named.get()));
    // CAT2 is written as an empty text although the element had none, and CHANNEL_PARAM is not
    // written at all.
    EXPECT_EQ (" ID=\"2057\" NAME=\"AW_TRIM\" DESC=\"Trim\" CAT1=\"AW\" CAT2=\"\"", KTest::KsavedAttributes (trim));
    KAWDSPModuleDefinition copy;
    // The name reaches the copy but the channel handle does not, so a copy cannot stand in for a
    // loaded module.
    trim.KcopyDefinition (&copy);
    EXPECT_EQ ("AW_TRIM", copy.KgetName());
    EXPECT_EQ ("", copy.KgetChannelParameterHandle());
}
