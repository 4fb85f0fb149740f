/*
 * Exercises the trip of a module's current values into an XML document and back, with the source
 * being either a written file or a document compiled into the program. Helpers in the unnamed
 * namespace produce the expected error texts, small hand-made documents and the expected key set,
 * and the tests compare whole strings, key lists and saved module state against them. An import
 * has to match in XML type, definition name and counts and must carry preset 1000; a refused one
 * leaves the module as it was. The last three tests tie the compiled-in voice document to the
 * module definition, to the reset that loads it and to the export that reproduces it.
 */
#include "model/modules/tests/KModuleTestWorld.h"

#include "definitions/KDSPModuleDefinition.h"
#include "definitions/KParameterDefinition.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KResources.h"
#include "foundation/KXmlEnvelope.h"
#include "tests/support/KTestEnvironment.h"
#include "tests/support/KXmlLint.h"

namespace
{
    using KModuleTest::currentValue;
    using KModuleTest::key;
    using KModuleTest::keysOf;
    using KModuleTest::valueOf;
    using KModuleTest::TestModule;

    // The tests compare the complete string, so the trailing newline is part of what is expected.
    juce::String internalError (const char* code)
    {
        return "Internal Error. Code=" + juce::String (code) + "\n";
    }

    // Reads the raw bytes so that line endings reach the comparison unchanged. EXPECT is used
    // because ASSERT cannot return from a function with a result; after a failed read the caller
    // goes on with an empty string.
    juce::String fileText (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        EXPECT_TRUE (file.loadFileAsData (bytes)) << file.getFullPathName();
        return bytes.toString();
    }

    // The resource comes with its length in bytes, which bounds the UTF-8 conversion. A missing
    // resource is reported here and yields an empty string instead of a read through null.
    juce::String voiceDocumentText()
    {
        int size = 0;
        const char* data = KUtility::KgetNamedResource ("VOICEM_0_Param_xml", size);
        EXPECT_NE (nullptr, data);
        return data != nullptr ? juce::String::fromUTF8 (data, size) : juce::String();
    }

    // A user file of current values, written as text.
    juce::File writeDocument (const KTest::KTemporaryFolder& folder, const juce::String& name, int xmlType, const juce::String& content)
    {
        const auto file = folder.KgetFolder().getChildFile (name);
        // The two false arguments keep the file in UTF-8 without a byte order mark, and the null
        // line ending leaves each "\n" as written.
        EXPECT_TRUE (file.replaceWithText ("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<KELVAN>\n  <KELVAN_HEADER XML_TYPE=\""
                                               + juce::String (xmlType) + "\"></KELVAN_HEADER>" + content + "\n</KELVAN>",
                                           false, false, nullptr));
        return file;
    }

    // The element holds one value, 55, at module type 0, channel 255, aux 0, parameter 1, which is
    // key (0, 255, 0, 1). The arguments vary only what an import checks: name, counts and preset
    // ID.
    juce::String parameterElement (const char* name, int numIn, int numOut, int numAux, int presetID)
    {
        return "\n<DSP_PARAMETER DSP_DEF_NAME=\"" + juce::String (name) + "\" NUM_IN_GROUP=\"" + juce::String (numIn) + "\" NUM_OUT_GROUP=\""
             + juce::String (numOut) + "\" NUM_AUX=\"" + juce::String (numAux) + "\"><PRESET DEF_ID=\"230000\" ID=\"" + juce::String (presetID)
             + "\"><DSP_V MT=\"0\" C=\"255\" A=\"0\" P=\"1\" V=\"55\"/></PRESET></DSP_PARAMETER>";
    }

    // The 53 values of the compiled-in voice module document: every value of the module as the
    // editor places it (one input, no repeated outputs, eight bands), its one input meter included.
    juce::Array<juce::uint32> voiceDocumentKeys()
    {
        // Four parameters in eight bands give 32 keys, the list at aux 0 adds 20 and the meter of
        // module type 1 adds one: 53.
        juce::Array<juce::uint32> keys;
        for (int aux = 0; aux < 8; ++aux)
            for (int parameter : { 14, 15, 16, 26 })
                keys.add (key (0, 255, aux, parameter));

        for (int parameter : { 0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 17, 18, 19, 20, 21, 22, 24 })
            keys.add (key (0, 255, 0, parameter));

        keys.add (key (1, 0, 0, 23));
        // The loops add all bands before the other parameters of band 0, but a key carries its aux
        // above its parameter number. Sorting puts the whole of aux 0 first and the meter,
        // 0x01000017, last, the order in which keysOf is compared.
        keys.sort();
        return keys;
    }
}

//==============================================================================
TEST (CurrentValueDocument, TheExportIsWrittenByteForByteAndReadsBackTheSame)
{
    KModuleTest::World world;
    KTest::KTemporaryFolder folder;
    const auto target = folder.KgetFolder().getChildFile ("values.xml");

    auto module = world.makeModule (KModuleTest::kPolicyModule, 1, 1);
    juce::String error;
    ASSERT_TRUE (module->KexportCurrentValueToFile (target, error)) << error;
    EXPECT_EQ ("", error);
    // This compares the full text with the stored golden file, so a change in whitespace or
    // attribute order fails too.
    EXPECT_EQ (KModuleTest::readGolden ("PolicyCurrentValues.xml"), fileText (target));
    EXPECT_EQ (juce::StringArray(), KTest::KleftTemporaryFiles (folder.KgetFolder()));

    juce::String diagnostics;
    EXPECT_NE (KTest::KXmlLintResult::malformed, KTest::KcheckWithXmllint (target, diagnostics)) << diagnostics;

    // Every value kind survives the trip; the list is replaced as a whole.
    const auto saved = KTest::KsavedXML (*module);
    // The module is moved away from the exported state in three ways: a switched value, a number
    // put in parameter 5 of type 2, and a value in stored preset 1 that the import has to leave
    // alone.
    module->KsetCurrentValue (key (0, 0, 0, 2), false);
    module->KsetCurrentValue (key (2, 0, 0, 5), 12);
    module->KsetPresetValue (1, 0, 9, 9, 9, 1);

    juce::StringArray events;
    KModuleTest::RecordingListener listener (events, "L");
    module->KaddModuleComponentListener (&listener);
    // Cleared after the edits above, so that the flag checked below can only come from the import.
    module->KsetModified (false);

    ASSERT_TRUE (module->KimportCurrentValueFromXML (target, error)) << error;
    // Preset 1 did not exist when the state was saved. Cutting its element out of the new state
    // must leave exactly the saved text, which shows that the current values came back and nothing
    // else moved.
    EXPECT_EQ (saved, KTest::KsavedXML (*module).replace ("\n<PRESET DEF_ID=\"230000\" ID=\"1\">\n<DSP_V MT=\"0\" C=\"9\" A=\"9\" P=\"9\" V=\"1\"></DSP_V>\n</PRESET>", ""));

    // The import is taken as it is: presets not trimmed, nobody told, nothing marked.
    EXPECT_TRUE (module->KhasPresetValue (1, key (0, 9, 9, 9)));
    EXPECT_TRUE (events.isEmpty());
    EXPECT_FALSE (module->KisModified());
    // The listener is declared after the module and so is destroyed first; it has to be taken off
    // while both exist.
    module->KremoveModuleComponentListener (&listener);
}

// Covers three points of failure: creating the temporary file, moving it over the target, and
// having no values to write. The first and last share code DSP0009, the failed move has DSP0008.
TEST (CurrentValueDocument, AFailedExportSaysWhereAndLeavesTheTargetAlone)
{
    KModuleTest::World world;
    KTest::KTemporaryFolder folder;
    auto module = world.makeModule (KModuleTest::kPolicyModule);
    juce::String error;

    // Below a file: no temporary file can be made there.
    const auto plainFile = folder.KgetFolder().getChildFile ("plain");
    ASSERT_TRUE (plainFile.replaceWithText ("plain"));
    EXPECT_FALSE (module->KexportCurrentValueToFile (plainFile.getChildFile ("values.xml"), error));
    EXPECT_EQ (internalError ("DSP0009"), error);

    // Over a folder: everything is written, but the temporary file cannot take the target's place.
    const auto occupied = folder.KgetFolder().getChildFile ("occupied");
    ASSERT_TRUE (occupied.createDirectory().wasOk());
    // A file inside keeps the folder from being empty and later proves that its content outlived
    // the failed move.
    ASSERT_TRUE (occupied.getChildFile ("inside.txt").replaceWithText ("kept"));
    EXPECT_FALSE (module->KexportCurrentValueToFile (occupied, error));
    EXPECT_EQ (internalError ("DSP0008"), error);
    EXPECT_TRUE (world.log.Kcontains ("KCompilableComponent::KexportCurrentValueToFile: Error copying temp file"));
    EXPECT_EQ ("kept", occupied.getChildFile ("inside.txt").loadFileAsString());
    EXPECT_EQ (juce::StringArray(), KTest::KleftTemporaryFiles (folder.KgetFolder()));

    // Without current values there is nothing to export.
    const auto target = folder.KgetFolder().getChildFile ("values.xml");
    // Earlier content in the target shows that a refused export does not truncate the file.
    ASSERT_TRUE (target.replaceWithText ("previous"));
    module->KdeleteCurrentValueList();
    EXPECT_FALSE (module->KexportCurrentValueToFile (target, error));
    EXPECT_EQ (internalError ("DSP0009"), error);
    EXPECT_EQ ("previous", target.loadFileAsString());
}

TEST (CurrentValueDocument, DocumentsOfAnotherKindModuleOrShapeAreRefusedAndChangeNothing)
{
    // The first five rows each differ in one respect from the document accepted at the end of the
    // test: type 12, POLICY_0, counts 1, 0 and 8, preset 1000. A wrong type gives message 291, a
    // wrong name or count 292. DSP0010 stands for a document of the right type without preset
    // 1000, even when the parameter element is absent altogether.
    const struct { const char* name; int xmlType; juce::String content; juce::String error; } cases[] = {
        { "a project file", 4, parameterElement ("POLICY_0", 1, 0, 8, 1000), KUtility::KgetLocalizedMessageText (291) },
        { "another aux count", 12, parameterElement ("POLICY_0", 1, 0, 4, 1000), KUtility::KgetLocalizedMessageText (292) },
        { "another input count", 12, parameterElement ("POLICY_0", 2, 0, 8, 1000), KUtility::KgetLocalizedMessageText (292) },
        { "another module", 12, parameterElement ("LIMIT__0", 1, 0, 8, 1000), KUtility::KgetLocalizedMessageText (292) },
        { "the name in other letter case", 12, parameterElement ("Policy_0", 1, 0, 8, 1000), KUtility::KgetLocalizedMessageText (292) },
        { "only a stored preset", 12, parameterElement ("POLICY_0", 1, 0, 8, 5), internalError ("DSP0010") },
        { "no values at all", 12, "", internalError ("DSP0010") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KModuleTest::World world;
        KTest::KTemporaryFolder folder;
        auto module = world.makeModule (KModuleTest::kPolicyModule, 1, 0, 8);
        const auto before = KTest::KsavedXML (*module);
        // The address is kept as well as the saved text: a refusal must neither swap the list
        // object nor alter its content.
        const auto* list = module->KgetCurrentValueList();

        juce::String error;
        EXPECT_FALSE (module->KimportCurrentValueFromXML (writeDocument (folder, "values.xml", c.xmlType, c.content), error));
        EXPECT_EQ (c.error, error);
        EXPECT_EQ (list, module->KgetCurrentValueList());
        EXPECT_EQ (before, KTest::KsavedXML (*module));
    }

    // The document the refusals are measured against is taken.
    KModuleTest::World world;
    KTest::KTemporaryFolder folder;
    auto module = world.makeModule (KModuleTest::kPolicyModule, 1, 0, 8);
    juce::String error;
    ASSERT_TRUE (module->KimportCurrentValueFromXML (writeDocument (folder, "values.xml", 12, parameterElement ("POLICY_0", 1, 0, 8, 1000)), error));
    // Only the document's single key is left. The import does not merge with the values held
    // before, nor fill up the missing ones from the definition.
    EXPECT_EQ (juce::Array<juce::uint32> ({ key (0, 255, 0, 1) }), keysOf (*module->KgetCurrentValueList()));
    EXPECT_EQ (55, (int) valueOf (*module->KgetCurrentValueList(), key (0, 255, 0, 1)));
}

TEST (CurrentValueDocument, WithoutFileDefinitionOrValuesNothingIsImported)
{
    KModuleTest::World world;
    KTest::KTemporaryFolder folder;
    auto module = world.makeModule (KModuleTest::kPolicyModule);
    juce::String error;

    EXPECT_FALSE (module->KimportCurrentValueFromXML (folder.KgetFolder().getChildFile ("none.xml"), error));
    EXPECT_EQ (internalError ("DSP0010"), error);

    // A compiled-in document that is not there: logged, the error text left alone.
    error = "untouched";
    // A missing resource is told only by the return value and the log, so a caller cannot count on
    // the error text being set.
    EXPECT_FALSE (module->KimportCurrentValueFromResource ("NO_SUCH_0_Param_xml", error));
    EXPECT_EQ ("untouched", error);
    EXPECT_TRUE (world.log.Kcontains ("KCompilableComponent::KimportCurrentValueFromResource: Cannot Parse XML from resource:NO_SUCH_0_Param_xml *** Error : "));

    // A document of another module is refused like a file.
    EXPECT_FALSE (module->KimportCurrentValueFromResource ("VOICEM_0_Param_xml", error));
    EXPECT_EQ (KUtility::KgetLocalizedMessageText (292), error);

    // The same foreign document gave message 292 just above. With the list gone the answer is
    // DSP0010, so the missing list is reported ahead of the module mismatch.
    module->KdeleteCurrentValueList();
    EXPECT_FALSE (module->KimportCurrentValueFromResource ("VOICEM_0_Param_xml", error));
    EXPECT_EQ (internalError ("DSP0010"), error);
}

//==============================================================================
TEST (CurrentValueDocument, TheCompiledInVoiceDocumentHoldsTheStatedValues)
{
    const auto text = voiceDocumentText();
    auto root = juce::parseXML (text);
    ASSERT_NE (nullptr, root);

    const auto* header = root->getChildByName ("KELVAN_HEADER");
    ASSERT_NE (nullptr, header);
    EXPECT_EQ (12, header->getIntAttribute ("XML_TYPE"));

    const auto* parameters = root->getChildByName ("DSP_PARAMETER");
    ASSERT_NE (nullptr, parameters);
    EXPECT_EQ ("VOICEM_0", parameters->getStringAttribute ("DSP_DEF_NAME"));
    EXPECT_EQ (1, parameters->getIntAttribute ("NUM_IN_GROUP", -1));
    // The fallback of -1 matters here: with a fallback of 0 a missing attribute would pass as zero
    // outputs.
    EXPECT_EQ (0, parameters->getIntAttribute ("NUM_OUT_GROUP", -1));
    EXPECT_EQ (8, parameters->getIntAttribute ("NUM_AUX", -1));

    KModulePreset values;
    const auto* element = parameters->getChildByName ("PRESET");
    ASSERT_NE (nullptr, element);
    ASSERT_TRUE (values.KloadXML (*element));
    EXPECT_EQ (1000, values.KgetPresetID());
    EXPECT_EQ (voiceDocumentKeys(), keysOf (values));

    for (auto k : keysOf (values))
    {
        EXPECT_EQ (0, values.KgetRecord (k)->valueKind) << k;
        EXPECT_TRUE (valueOf (values, k).isInt()) << k;
    }

    // A sample of parameter 16, with the band index in aux. Bands 2 and 4 hold the same 750, so
    // the values do not rise with every band.
    const struct { int aux; int hertz; } bandFrequencies[] = { { 0, 330 }, { 1, 500 }, { 2, 750 }, { 4, 750 }, { 7, 2000 } };
    for (const auto& band : bandFrequencies)
        EXPECT_EQ (band.hertz, (int) valueOf (values, key (0, 255, band.aux, 16))) << band.aux;
}

TEST (CurrentValueDocument, EveryVoiceDocumentValueIsWithinItsParameterAndBuiltForTheModule)
{
    KModuleTest::World world;
    auto module = world.makeModule (KModuleTest::kVoiceModule, 1, 0, 8);
    ASSERT_NE (nullptr, module);
    const auto* definition = module->KgetDSPModuleDefinition();
    ASSERT_NE (nullptr, definition);
    ASSERT_EQ (juce::String ("VOICEM_0"), definition->KgetName());

    // The shipped definition places the module with one input, no repeated output and eight
    // bands, as the module above; its defaults come from the document.
    EXPECT_TRUE (definition->KisDefinedParameter());
    EXPECT_EQ (1, definition->KgetInputCountList().getFirst());
    EXPECT_TRUE (definition->KgetOutputCountList().isEmpty());
    EXPECT_EQ (8, definition->KgetFrequencyBandList().getFirst());

    KModulePreset document;
    auto root = juce::parseXML (voiceDocumentText());
    ASSERT_NE (nullptr, root);
    document.KloadXML (*root->getChildByName ("DSP_PARAMETER")->getChildByName ("PRESET"));

    // The list the definition alone gives: the document holds exactly its keys.
    module->KdeleteCurrentValueList();
    module->kreGenerateCurrentValueList (true, false, 0);
    EXPECT_EQ (keysOf (*module->KgetCurrentValueList()), keysOf (document));

    for (auto k : keysOf (document))
    {
        // The trace shows the key in hex, where its fields can be read off: parameter 16 of band 2
        // is ff0210, that is channel 255, aux 2, parameter 0x10.
        SCOPED_TRACE (juce::String::toHexString ((juce::int64) k).toStdString());
        // The lowest byte of a key is the parameter number; the highest one, the module type, is
        // compared at the end of the loop.
        const auto* parameter = definition->KgetParameterDefinition ((juce::int8) (k & 0xff));
        ASSERT_NE (nullptr, parameter);
        const int value = valueOf (document, k);
        EXPECT_GE (value, parameter->KgetRawMinimum()) << parameter->KgetName();
        EXPECT_LE (value, parameter->KgetRawMaximum()) << parameter->KgetName();
        EXPECT_EQ ((int) (k >> 24), (int) parameter->KgetModuleType());
    }
}

TEST (CurrentValueDocument, TheVoiceModuleResetsToItsDocumentAndExportsItAgain)
{
    KModuleTest::World world;

    // Building the points already takes the compiled-in values.
    auto module = world.makeModule (KModuleTest::kVoiceModule, 1, 0, 8);
    EXPECT_EQ (330, (int) currentValue (*module, key (0, 255, 0, 16)));

    // Overwrites every value with 1, so that a value the reset skipped would show up against the
    // document, as in band 0 of parameter 16 with 1 instead of 330.
    for (auto k : keysOf (*module->KgetCurrentValueList()))
        module->KsetCurrentValue (k, 1);

    juce::StringArray events;
    KModuleTest::RecordingListener listener (events, "L");
    module->KaddModuleComponentListener (&listener);
    module->KsetModified (false);
    module->KimportDefaultCurrentValues();

    KModulePreset document;
    auto root = juce::parseXML (voiceDocumentText());
    ASSERT_NE (nullptr, root);
    document.KloadXML (*root->getChildByName ("DSP_PARAMETER")->getChildByName ("PRESET"));
    EXPECT_EQ (keysOf (document), keysOf (*module->KgetCurrentValueList()));
    for (auto k : keysOf (document))
        EXPECT_EQ ((int) valueOf (document, k), (int) currentValue (*module, k)) << k;

    // Unlike a plain import, the reset tells the listeners and marks the module, and it does so
    // with one event for the whole list instead of one per value.
    EXPECT_EQ (juce::StringArray ("L 0 all"), events);
    EXPECT_TRUE (module->KisModified());
    module->KremoveModuleComponentListener (&listener);

    // The document is what the export writes, header aside.
    KTest::KTemporaryFolder folder;
    const auto target = folder.KgetFolder().getChildFile ("voice.xml");
    juce::String error;
    // The export has to follow the reset, as it writes the values held at that moment; before it,
    // the file would have been full of ones.
    ASSERT_TRUE (module->KexportCurrentValueToFile (target, error)) << error;
    // Cuts both texts just behind the closing header tag, so the comparison covers the parameter
    // element and all the values to the end of the document.
    const auto afterHeader = [] (const juce::String& text) { return text.fromFirstOccurrenceOf ("</KELVAN_HEADER>", false, false); };
    EXPECT_EQ (afterHeader (voiceDocumentText()), afterHeader (fileText (target)));
}
