/*
 * Tests KModulePreset, a set of values each stored under a key of four address bytes. The helpers
 * build a preset from key and value pairs or from XML and turn it back into text, so that many
 * tests can compare whole documents. The tests go from preset IDs and value kinds through writing
 * and reading to adding, copying, applying, cloning, taking and listing. Where a refusal is
 * expected, a log capture is set up before the call so that the message can be checked as well as
 * the unchanged data.
 */
#include "model/modules/tests/KModuleTestWorld.h"

#include "definitions/KDSPModuleDefinition.h"
#include "definitions/KDefinitionLibraryManager.h"
#include "tests/support/KTestEnvironment.h"
#include "tests/support/KXmlLint.h"

namespace
{
    using KModuleTest::key;
    using KModuleTest::keysOf;
    using KModuleTest::valueOf;

    // A preset as its module's factory makes one.
    std::unique_ptr<KModulePreset> presetWithID (int id)
    {
        auto preset = std::make_unique<KModulePreset>();
        // This number reappears as DEF_ID in the written element, so the expected texts below
        // depend on it.
        preset->KsetObjectID (230000);
        preset->KobjectInitialize();
        preset->KsetPresetID ((juce::uint16) id);
        return preset;
    }

    std::unique_ptr<KModulePreset> presetWith (std::initializer_list<std::pair<juce::uint32, juce::var>> values)
    {
        // 1000 is the ID of the current-value list, which the setter accepts and which the
        // expected texts contain.
        auto preset = presetWithID (1000);
        for (const auto& [k, v] : values)
            EXPECT_TRUE (preset->KsetValue (k, v));
        return preset;
    }

    juce::String written (KModulePreset& preset)
    {
        juce::MemoryOutputStream out;
        EXPECT_TRUE (preset.KsaveXML (out, 1, 0, 1));
        return out.toString();
    }

    std::unique_ptr<KModulePreset> readPreset (const juce::String& xml)
    {
        auto element = juce::parseXML (xml);
        EXPECT_NE (nullptr, element) << xml;
        // Starts at ID 0, so an ID seen later must have come from the element. If the text does
        // not parse, the failure is recorded and the caller gets this empty preset, not null.
        auto preset = presetWithID (0);
        if (element != nullptr)
        {
            EXPECT_TRUE (preset->KloadXML (*element));
        }
        return preset;
    }

    juce::var binaryValue()
    {
        // The zero byte shows that a leading zero survives as two hex digits, and 0xa5 that a byte
        // above 0x7f is not sign-extended: the text is 007fa5.
        const juce::uint8 bytes[] = { 0x00, 0x7f, 0xa5 };
        return juce::var (juce::MemoryBlock (bytes, sizeof bytes));
    }
}

TEST (ModulePreset, PresetIDsAreStoredPresetsOrTheCurrentValueList)
{
    // The cases sit on both sides of the limits: 199 is the last stored preset, 200 and 999 bound
    // the refused gap, and 1000 stands alone because 1001 is refused again.
    const struct { int id; bool stored; } cases[] = { { 0, true }, { 199, true }, { 1000, true }, { 200, false }, { 999, false }, { 1001, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        KTest::KLogCapture log;
        // 7 is valid and is not among the cases, so finding it afterwards proves that a refused ID
        // changed nothing.
        auto preset = presetWithID (7);
        preset->KsetPresetID ((juce::uint16) c.id);

        EXPECT_EQ (c.stored ? c.id : 7, (int) preset->KgetPresetID());
        // Checked both ways: a refused ID must log this error and an accepted one must not.
        EXPECT_EQ (! c.stored, log.Kcontains ("KModulePreset::KsetPresetID: Error Setting preset ID:" + juce::String (c.id)));
    }
}

TEST (ModulePreset, ValueKindFollowsTheStoredValueAndDecidesHowItIsWritten)
{
    // Both integer widths are kind 0 and are written without VT; the other kinds carry their
    // number there. The text case holds the five characters that XML escapes.
    const struct { const char* name; juce::var value; int kind; const char* attributes; } cases[] = {
        { "integer", 330, 0, " V=\"330\"" },
        { "64-bit integer", juce::var ((juce::int64) -5), 0, " V=\"-5\"" },
        { "boolean", true, 1, " VT=\"1\" V=\"1\"" },
        { "floating point", 0.25, 2, " VT=\"2\" V=\"0.25\"" },
        { "text", "<\"Mic\" & 'Line'>", 3, " VT=\"3\" V=\"&lt;&quot;Mic&quot; &amp; &apos;Line&apos;&gt;\"" },
        { "binary block", binaryValue(), 4, " VT=\"4\" V=\"007fa5\"" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The key starts with an integer, so in the four cases that are not integers the kind has
        // to change along with the value.
        auto preset = presetWith ({ { key (0, 255, 5, 16), 1 } });

        // Replacing the value of a present key replaces its kind too.
        ASSERT_TRUE (preset->KsetValue (key (0, 255, 5, 16), c.value));
        EXPECT_EQ (c.kind, preset->KgetRecord (key (0, 255, 5, 16))->valueKind);
        EXPECT_EQ ("\n<PRESET DEF_ID=\"230000\" ID=\"1000\">\n<DSP_V MT=\"0\" C=\"255\" A=\"5\" P=\"16\"" + juce::String (c.attributes)
                       + "></DSP_V>\n</PRESET>",
                   written (*preset));

        // And what was written reads back as the same kind and value.
        auto reread = readPreset (written (*preset));
        // An assertion, because the next line dereferences the record and a missing one would
        // crash the test.
        ASSERT_NE (nullptr, reread->KgetRecord (key (0, 255, 5, 16)));
        EXPECT_EQ (c.kind, reread->KgetRecord (key (0, 255, 5, 16))->valueKind);
        // The kind does not tell 32-bit from 64-bit integers, so -5 stored as 64-bit may come back
        // in the other width. Kind 0 may therefore match by number alone; the other kinds must
        // match in type as well.
        EXPECT_TRUE (c.value.equalsWithSameType (valueOf (*reread, key (0, 255, 5, 16)))
                     || (c.kind == 0 && (juce::int64) c.value == (juce::int64) valueOf (*reread, key (0, 255, 5, 16))))
            << valueOf (*reread, key (0, 255, 5, 16)).toString();
    }
}

TEST (ModulePreset, TheExampleOfAStoredCurrentValueListIsWrittenByteForByte)
{
    auto preset = presetWith ({ { key (0, 255, 5, 16), 330 } });
    // The whole text is compared, so line breaks, attribute order and the explicit end tag are
    // part of the stored format.
    EXPECT_EQ (KModuleTest::readGolden ("PresetExample.xml"), written (*preset));

    // Read from the golden file and not from the text just written, so that reading is tested
    // apart from writing.
    auto reread = readPreset (KModuleTest::readGolden ("PresetExample.xml"));
    EXPECT_EQ (1000, reread->KgetPresetID());
    EXPECT_EQ (juce::Array<juce::uint32> ({ key (0, 255, 5, 16) }), keysOf (*reread));
    EXPECT_EQ (330, (int) valueOf (*reread, key (0, 255, 5, 16)));
}

TEST (ModulePreset, ValuesAreWrittenInAscendingKeyOrderWhateverTheOrderTheyCameIn)
{
    // Given out of order, with values 0 to 3 naming the expected places. The module type is the
    // top byte and weighs most: 0x000000ff comes before 0x00ff0010, then 0x00ff0710, and
    // 0x01010017 is last, although its channel is lower than 255.
    auto preset = presetWith ({ { key (1, 1, 0, 23), 3 }, { key (0, 255, 7, 16), 2 }, { key (0, 255, 0, 16), 1 }, { key (0, 0, 0, 255), 0 } });

    const auto text = written (*preset);
    EXPECT_EQ ("\n<PRESET DEF_ID=\"230000\" ID=\"1000\">"
               "\n<DSP_V MT=\"0\" C=\"0\" A=\"0\" P=\"255\" V=\"0\"></DSP_V>"
               "\n<DSP_V MT=\"0\" C=\"255\" A=\"0\" P=\"16\" V=\"1\"></DSP_V>"
               "\n<DSP_V MT=\"0\" C=\"255\" A=\"7\" P=\"16\" V=\"2\"></DSP_V>"
               "\n<DSP_V MT=\"1\" C=\"1\" A=\"0\" P=\"23\" V=\"3\"></DSP_V>"
               "\n</PRESET>",
               text);

    KTest::KTemporaryFolder folder;
    const auto file = folder.KgetFolder().getChildFile ("preset.xml");
    // Wrapped in a root element, since the text begins with a line break and is a fragment of a
    // larger document.
    ASSERT_TRUE (file.replaceWithText ("<ROOT>" + text + "</ROOT>", false, false, nullptr));
    juce::String diagnostics;
    // Only a malformed verdict fails, so any other result of the check lets the test pass.
    EXPECT_NE (KTest::KXmlLintResult::malformed, KTest::KcheckWithXmllint (file, diagnostics)) << diagnostics;
}

TEST (ModulePreset, EveryFailedWriteFailsTheSave)
{
    // One integer and one text, so the failing writes also fall within a value that has a VT
    // attribute and one that has none.
    auto preset = presetWith ({ { key (0, 255, 0, 1), 1 }, { key (0, 0, 0, 2), "text" } });
    const auto golden = written (*preset);
    // The save is repeated with the same arguments as in written, as otherwise its output might
    // not match the golden text.
    KTest::KexpectEveryFailedWriteFails (golden, [&preset] (juce::OutputStream& s) { return preset->KsaveXML (s, 1, 0, 1); });
}

TEST (ModulePreset, ReadingTakesEveryDSPValueElementInItsKindAndAnyAddressForm)
{
    // The cases fix the lenient readings: a boolean is true for "true" and "1" but false for
    // "yes", a missing VT means integer, and a missing V gives 0. The long attribute names lead to
    // the same four key bytes as the short ones, and the definition name plays no part in the key.
    const struct { const char* name; const char* element; juce::uint32 k; juce::var value; int kind; } cases[] = {
        { "no VT", "<DSP_V MT=\"0\" C=\"1\" A=\"2\" P=\"3\" V=\"-12\"/>", key (0, 1, 2, 3), -12, 0 },
        { "boolean true", "<DSP_V MT=\"0\" C=\"0\" A=\"0\" P=\"1\" VT=\"1\" V=\"true\"/>", key (0, 0, 0, 1), true, 1 },
        { "boolean 1", "<DSP_V MT=\"0\" C=\"0\" A=\"0\" P=\"1\" VT=\"1\" V=\"1\"/>", key (0, 0, 0, 1), true, 1 },
        { "boolean other", "<DSP_V MT=\"0\" C=\"0\" A=\"0\" P=\"1\" VT=\"1\" V=\"yes\"/>", key (0, 0, 0, 1), false, 1 },
        { "escaped text", "<DSP_V MT=\"2\" C=\"255\" A=\"0\" P=\"9\" VT=\"3\" V=\"&lt;a &amp; b&gt;\"/>", key (2, 255, 0, 9), "<a & b>", 3 },
        { "long form", "<DSP_V MOD_DEF_NAME=\"VOICEM_0\" MOD_TYPE=\"1\" CHNL_ID=\"1\" AUX_ID=\"0\" PARAM_ID=\"23\" V=\"7\"/>", key (1, 1, 0, 23), 7, 0 },
        { "no V", "<DSP_V MT=\"0\" C=\"0\" A=\"0\" P=\"4\"/>", key (0, 0, 0, 4), 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto preset = readPreset (juce::String ("<PRESET DEF_ID=\"230000\" ID=\"12\">") + c.element + "</PRESET>");
        EXPECT_EQ (12, preset->KgetPresetID());
        // Comparing the full key list shows both that the value was stored under the right address
        // and that nothing else was added.
        ASSERT_EQ (juce::Array<juce::uint32> ({ c.k }), keysOf (*preset));
        EXPECT_EQ (c.kind, preset->KgetRecord (c.k)->valueKind);
        // Strict about the type, unlike the round trip above, because the values expected here
        // have the exact type the reader produces.
        EXPECT_TRUE (c.value.equalsWithSameType (valueOf (*preset, c.k))) << valueOf (*preset, c.k).toString();
    }
}

TEST (ModulePreset, ReadingDropsDuplicateKeysIgnoresOtherChildrenAndNeverWrapsAnID)
{
    KTest::KLogCapture log;
    // The first and last elements share key 1 with values 1 and 2, and between them stands an
    // element of another name with a usable address. One key with value 1 must remain.
    auto preset = readPreset ("<PRESET ID=\"66536\"><DSP_V MT=\"0\" C=\"0\" A=\"0\" P=\"1\" V=\"1\"/><OTHER MT=\"0\" C=\"0\" A=\"0\" P=\"2\"/>"
                              "<DSP_V MT=\"0\" C=\"0\" A=\"0\" P=\"1\" V=\"2\"/></PRESET>");

    EXPECT_EQ (juce::Array<juce::uint32> ({ key (0, 0, 0, 1) }), keysOf (*preset));
    EXPECT_EQ (1, (int) valueOf (*preset, key (0, 0, 0, 1)));
    EXPECT_TRUE (log.Kcontains ("KModulePreset::KaddValue: Error adding DSP value to preset"));

    // 66536 would wrap onto 1000, the current-value list.
    EXPECT_EQ (65535, preset->KgetPresetID());
}

TEST (ModulePreset, AddingRefusesNullAndKeysAlreadyThereAndKeepsTheFirst)
{
    KTest::KLogCapture log;
    auto preset = presetWith ({ { key (0, 0, 0, 1), 1 } });

    EXPECT_FALSE (preset->KaddValue (nullptr));
    // Same address but value 2, so the check below can tell whether the stored 1 was replaced.
    EXPECT_FALSE (preset->KaddValue (std::make_unique<KModulePresetValue> (KParameterKeyBytes { 0, 0, 0, 1 }, 2)));
    EXPECT_EQ (1, (int) valueOf (*preset, key (0, 0, 0, 1)));
    // One message for each refused call. The count is taken before the removals, because removing
    // an absent key logs as well.
    EXPECT_EQ (2, log.KgetMessages().size());

    EXPECT_FALSE (preset->KremoveValue (key (0, 0, 0, 2)));
    EXPECT_TRUE (log.Kcontains ("KModulePreset::KremoveValue: Error removing DSP value from preset"));
    EXPECT_TRUE (preset->KremoveValue (key (0, 0, 0, 1)));
    EXPECT_TRUE (preset->KisEmpty());
}

TEST (ModulePreset, CopyTakesTheSourceKeySetAndApplyOnlyChangesKeysTheTargetHas)
{
    KTest::KLogCapture log;

    // Copy: keys {1, 2} over {2, 3} leaves {1, 2} with the source's values.
    auto source = presetWith ({ { 1, 10 }, { 2, 20 } });
    auto copy = presetWith ({ { 2, 200 }, { 3, 300 } });
    copy->KcopyPreset (*source);
    EXPECT_EQ (juce::Array<juce::uint32> ({ 1, 2 }), keysOf (*copy));
    EXPECT_EQ (10, (int) valueOf (*copy, 1));
    EXPECT_EQ (20, (int) valueOf (*copy, 2));
    // Checked before the apply step, so that the single message expected there can only come from
    // applying.
    EXPECT_TRUE (log.KgetMessages().isEmpty());

    // Apply: keys {1, 2} onto {2, 3} changes 2, keeps 3, and logs 1 as missing.
    auto target = presetWith ({ { 2, 200 }, { 3, 300 } });
    source->KapplyPreset (*target);
    EXPECT_EQ (juce::Array<juce::uint32> ({ 2, 3 }), keysOf (*target));
    EXPECT_EQ (20, (int) valueOf (*target, 2));
    EXPECT_EQ (300, (int) valueOf (*target, 3));
    // The whole log is compared, so key 2, which the target has, must not be reported. The key is
    // printed as eight hex digits.
    EXPECT_EQ (juce::StringArray ("KModulePreset::KapplyPreset: Error applying preset value key:00000001"), log.KgetMessages());

    // The source is untouched, and a copied value is not shared with it.
    source->KsetValue (1, 11);
    EXPECT_EQ (10, (int) valueOf (*copy, 1));
    EXPECT_EQ (juce::Array<juce::uint32> ({ 1, 2 }), keysOf (*source));
}

TEST (ModulePreset, CloneCopiesTheIDAndEveryValueIntoAnotherPresetOnly)
{
    KTest::KLogCapture log;
    auto source = presetWith ({ { key (0, 1, 0, 2), true }, { key (0, 255, 3, 4), "x" } });
    source->KsetPresetID (42);

    // Begins with ID 0, so the 42 below must have been copied.
    auto clone = presetWithID (0);
    source->KobjectClone (clone.get(), false);
    EXPECT_EQ (42, clone->KgetPresetID());
    EXPECT_EQ (written (*source), written (*clone));

    KModuleTest::TestModule notAPreset;
    // A target of another class is refused with a log entry; the call has no result that could
    // report it.
    source->KobjectClone (&notAPreset, false);
    EXPECT_TRUE (log.Kcontains ("KModulePreset::KobjectClone: Invalid object type!"));
}

TEST (ModulePreset, TakingAndCountingWorkOnTheKeyBytes)
{
    // Four values of parameter 5 differ only in channel. The count for 5 is 3, because the text
    // "1" counts as one and the integer 2 does not; parameter 6 has its own single value.
    auto preset = presetWith ({ { key (0, 0, 0, 5), 1 }, { key (0, 1, 0, 5), 1 }, { key (0, 2, 0, 5), "1" }, { key (0, 3, 0, 5), 2 },
                                { key (0, 0, 0, 6), 1 } });

    EXPECT_EQ (3, preset->KcountValuesEqualToOne (5));
    EXPECT_EQ (1, preset->KcountValuesEqualToOne (6));
    EXPECT_EQ (0, preset->KcountValuesEqualToOne (7));

    // Taking removes the value from the preset and hands it to the caller, which is why the second
    // attempt with the same address returns null.
    auto taken = preset->KtakeValueByKeyBytes (0, 1, 0, 5);
    ASSERT_NE (nullptr, taken);
    EXPECT_EQ (key (0, 1, 0, 5), taken->KgetKey());
    EXPECT_FALSE (preset->KhasValueByKeyBytes (0, 1, 0, 5));
    EXPECT_EQ (nullptr, preset->KtakeValueByKeyBytes (0, 1, 0, 5));
}

TEST (ModulePreset, CollectedValuesAreDescribedAndSortedForThePresetScreens)
{
    // Must exist before the lookups below, since it installs the definitions they find.
    KModuleTest::World world;
    auto* policy = dynamic_cast<KDSPModuleDefinition*> (KDefinitionLibraryManager::KgetInstance().KgetDefinition (KModuleTest::kPolicyModule));
    auto* limit = dynamic_cast<KDSPModuleDefinition*> (KDefinitionLibraryManager::KgetInstance().KgetDefinition (KModuleTest::kLimitModule));
    ASSERT_NE (nullptr, policy);
    ASSERT_NE (nullptr, limit);

    // Seven values go in and four come out in the list. The meter and the value kept out of
    // presets are matched to their parameters but left out, and 99 matches no parameter at all.
    auto first = presetWith ({ { key (0, 1, 0, 2), 1 }, { key (0, 0, 0, 2), 0 }, { key (0, 255, 2, 3), 4 }, { key (0, 255, 1, 3), 5 },
                               { key (1, 0, 0, 7), 9 },  // a meter: described, not listed
                               { key (0, 0, 0, 8), 80 }, // NO_PRESET: described, not listed
                               { key (0, 0, 0, 99), 1 } }); // no such parameter: skipped
    auto second = presetWith ({ { key (0, 0, 3, 2), 1 } });

    KModulePreset::ValueList list;
    first->KcollectValues (list, "Device B", "Module", policy);
    // Collected second, yet listed first, so sorting spans all collected presets. Its key has aux
    // 3, while the list shows aux -1 for it.
    second->KcollectValues (list, "Device A", "Other", limit);
    first->KcollectValues (list, "Device B", "Module", nullptr); // nothing without a definition

    juce::StringArray lines;
    for (auto* record : list)
        lines.add (record->deviceName + "/" + record->moduleName + " " + juce::String (record->channel) + " " + juce::String (record->aux)
                   + " " + record->parameterName + " = " + record->displayText);

    // Device A precedes Device B. Within the module, lines rise by channel (0, 1, 255) and then by
    // aux, so Band 5 at aux 1 stands before Band 4 at aux 2. Mute shows its mapped strings, Band
    // its number.
    EXPECT_EQ (juce::StringArray ({ "Device A/Other 0 -1 Limited = 1",
                                    "Device B/Module 0 0 Mute = On",
                                    "Device B/Module 1 0 Mute = Muted",
                                    "Device B/Module 255 1 Band = 5",
                                    "Device B/Module 255 2 Band = 4" }),
               lines);

    // Being described depends on finding the parameter in the definition, not on being listed, so
    // the two omitted values are still marked and the unknown one is not.
    EXPECT_TRUE (first->KgetRecord (key (1, 0, 0, 7))->described);
    EXPECT_TRUE (first->KgetRecord (key (0, 0, 0, 8))->described);
    EXPECT_FALSE (first->KgetRecord (key (0, 0, 0, 99))->described);

    // A changed value is listed with its new text.
    first->KsetValue (key (0, 0, 0, 2), 1);
    KModulePreset::ValueList again;
    first->KcollectValues (again, "Device B", "Module", policy);
    // The first entry is Mute on channel 0, the lowest address listed. It showed On before, so a
    // text kept from the earlier collection would be caught here.
    EXPECT_EQ ("Muted", again.getFirst()->displayText);
}
