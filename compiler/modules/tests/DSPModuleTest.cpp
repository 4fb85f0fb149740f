/*
 * Exercises DSP modules from creation by object ID through XML load and save, cloning, band count
 * changes, copy and paste, and validation to their lists of 3rd-party controls. The world supplies
 * modules in three ways: created alone, loaded from XML text, or added to a schematic, where a
 * change can also be seen on the parent. Inserting or erasing a control updates the module's list
 * together with the name registry and control count passed in. Collecting then turns the lists of
 * several modules into one sorted array of numbered export rows. Log lines and listener events
 * serve as evidence wherever a return value alone would not show what happened.
 */
#include "compiler/modules/KDSP3rdPartyControlList.h"
#include "compiler/modules/KDSPComponentEditingAttributes.h"
#include "compiler/modules/tests/DSPModuleTestWorld.h"
#include "dsp/KUniqueName.h"
#include "definitions/KDSPModuleDefinition.h"
#include "model/KObjectIDTable.h"
#include "model/io/KConnectivityComponent.h"
#include "tests/support/KHostileNumbers.h"
#include "tests/support/KTestEnvironment.h"
#include "tests/support/KXmlLint.h"
#include "model/KObjectPropertyList.h"

#include <functional>

namespace
{
    using KDSPModuleTest::kAnalogInputModule;
    using KDSPModuleTest::kFIRFilter;
    using KDSPModuleTest::kGainModule;
    using KDSPModuleTest::kGraphicEQ;
    using KDSPModuleTest::key;
    using KDSPModuleTest::kLoadableFIRFilter;
    using KDSPModuleTest::kRoomCombiner;
    using KDSPModuleTest::kUndefinedModule;
    using KDSPModuleTest::RecordingListener;
    using KDSPModuleTest::saved;

    /** A device as the schematic's parent chain ends in one: records the 3rd-party requests
        that reach it and answers as told. */
    class RecordingDevice : public KComponent
    {
    public:
        // Writes the request as one line, with the key in hex and the IDs in decimal, so that a
        // test can compare whole requests as text. Key (0, 1, 0, 1) from module 42 gives "add
        // 10001 0 42 Stage Mute".
        bool KaddDeviceThirdPartyControl (juce::int64 parameterKey, juce::uint16 deviceID, juce::uint16 moduleID,
                                          const juce::String& name) override
        {
            requests.add ("add " + juce::String::toHexString (parameterKey) + " " + juce::String (deviceID) + " "
                          + juce::String (moduleID) + " " + name);
            return answer;
        }

        bool KremoveDeviceThirdPartyControl (juce::int64 parameterKey, juce::uint16 deviceID, juce::uint16 moduleID) override
        {
            requests.add ("remove " + juce::String::toHexString (parameterKey) + " " + juce::String (deviceID) + " "
                          + juce::String (moduleID));
            return answer;
        }

        juce::StringArray requests;
        // Returned by both overrides. Setting it to false shows whether a refusal by the device
        // comes back to the caller at the module.
        bool answer = true;
    };

    // GoogleTest builds a new fixture for each test, so the log, the registry and the count start
    // afresh and no test depends on another having run.
    class DSPModuleTest : public ::testing::Test
    {
    protected:
        // Modules from create and load are held by the test through an owning pointer, while add
        // hands out a plain pointer that the tests never delete.
        KDSPModuleTest::World world;
        // Goes with deviceCount into every insert and erase. The two must describe the same set of
        // controls, or a name would stay taken after its control had left the count.
        KUniqueName registry;  ///< the device's names
        int deviceCount = 0;   ///< the device's configurations
    };
}

//==============================================================================
TEST_F (DSPModuleTest, FactoryMakesTheModuleClassForEveryRowOfIt)
{
    // Counts object IDs, not table rows: the inner loop raises it once for each ID of a range, and
    // both ends of the range belong to it.
    int rows = 0;
    for (const auto& row : KObjectIDTable::KgetRows())
    {
        if (juce::String (row.className) != "KDSPCompilableComponent")
            continue;

        for (int id = row.first; id <= row.last; ++id, ++rows)
        {
            SCOPED_TRACE (id);
            std::unique_ptr<KBaseObject> made (KBaseObject::KcreateObject (id, nullptr, nullptr));
            // A dynamic_cast of null is null, so this one check covers both a factory that made
            // nothing and one that made another class.
            ASSERT_NE (nullptr, dynamic_cast<KDSPCompilableComponent*> (made.get()));
            EXPECT_EQ (row.guiObjectID, made->KgetGUIObjectID());
        }
    }

    // Without the total the test would pass with nothing checked if no row carried the class name
    // compared above. Adding or removing module IDs in the table means changing this number.
    EXPECT_EQ (129, rows);

    std::unique_ptr<KBaseObject> list (KBaseObject::KcreateObject (230003, nullptr, nullptr));
    EXPECT_NE (nullptr, dynamic_cast<KDSP3rdPartyControlList*> (list.get()));
    std::unique_ptr<KBaseObject> attributes (KBaseObject::KcreateObject (231002, nullptr, nullptr));
    EXPECT_NE (nullptr, dynamic_cast<KDSPComponentEditingAttributes*> (attributes.get()));
}

TEST_F (DSPModuleTest, MultiFrequencyModulesStartWithTheFirstAllowedBandCount)
{
    // An expected count of 0 stands for a module without bands, which must still be created and be
    // valid.
    struct Case { int objectID; int bands; };
    const Case cases[] = {
        { kGraphicEQ, 10 },
        { kFIRFilter, 1 },
        { kLoadableFIRFilter, 1 },
        { kRoomCombiner, 2 },
        { kGainModule, 0 }, // not multi-frequency
        { kUndefinedModule, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.objectID);
        auto module = world.create (c.objectID);
        ASSERT_NE (nullptr, module);
        EXPECT_EQ (c.bands, module->KgetBandCount());
        EXPECT_TRUE (module->KisValid());
    }

    // Loaded without NUM_FRQ, a graphic equaliser has no bands.
    auto loaded = world.load (R"(<COMPONENT DEF_ID="29" NUM_IN="1"/>)");
    // Creation takes the first allowed count from the definition, but loading does not fall back
    // on it: a missing attribute reads as 0 and not as 10.
    ASSERT_NE (nullptr, loaded);
    EXPECT_EQ (0, loaded->KgetBandCount());
}

// The counts a file gives are read within what a definition can offer: a band count beyond
// the most bands a definition lists, or more inputs or outputs than a point array holds, is
// refused with a line and the module keeps the count of a file without it.
TEST_F (DSPModuleTest, CountsFromAFileStayWithinWhatADefinitionOffers)
{
    struct Case
    {
        // One row ties an attribute to its inclusive upper limit and to the getter that shows what
        // the module kept, so all three attributes go through the same checks.
        const char* attribute;
        int largest;
        std::function<int (KDSPCompilableComponent&)> read;
    };
    const Case cases[] = {
        { "NUM_FRQ", KDSPModuleDefinition::kMaxFrequencyBands, [] (KDSPCompilableComponent& m) { return m.KgetBandCount(); } },
        { "NUM_IN", KConnectivityComponent::kMaxPoints, [] (KDSPCompilableComponent& m) { return m.KgetNumInputs(); } },
        { "NUM_OUT", KConnectivityComponent::kMaxPoints, [] (KDSPCompilableComponent& m) { return m.KgetNumOutputs(); } },
    };

    // The points are taken as the file has them, so that no count rebuilds them.
    const juce::String element = "<COMPONENT DEF_ID=\"" + juce::String (kGraphicEQ) + "\" CH_OFFSET_DONE=\"TRUE\" ";
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attribute);
        // The limit itself must be accepted and written out again. This catches a check that
        // refuses one value too early.
        auto largest = world.load (element + c.attribute + "=\"" + juce::String (c.largest) + "\"/>");
        ASSERT_NE (nullptr, largest);
        EXPECT_EQ (c.largest, c.read (*largest));
        EXPECT_TRUE (saved (*largest).contains (juce::String (c.attribute) + "=\"" + juce::String (c.largest) + "\""));

        auto texts = KTest::KhostileIntegerTexts (0, c.largest);
        // The log check below expects exactly one line for each text, and a text tried twice would
        // give two. The comparison keeps case, so texts that differ only in case are both tried.
        texts.removeDuplicates (false);
        for (const auto& text : texts)
        {
            SCOPED_TRACE (text);
            // The log is shared by all passes of both loops, so only its growth says anything
            // about this load.
            const int linesBefore = world.log.KgetMessages().size();
            auto module = world.load (element + c.attribute + "=\"" + text + "\"/>");
            ASSERT_NE (nullptr, module);
            // A refused count reads as 0, the same as a missing attribute. It is not clamped to
            // the nearest limit, and the module itself still loads.
            EXPECT_EQ (0, c.read (*module));
            EXPECT_EQ (linesBefore + 1, world.log.KgetMessages().size()) << world.log.KgetText();
            // The closing quote is part of the search text, so a value that is merely the start of
            // another one is not counted with it.
            EXPECT_EQ (1, world.log.KcountLines ("Attribute " + juce::String (c.attribute) + "=\"" + text + "\"")) << world.log.KgetText();
        }
    }
}

TEST_F (DSPModuleTest, OnlyInvalidTrueInCapitalsMarksAModuleInvalid)
{
    struct Case { const char* attribute; bool valid; };
    const Case cases[] = {
        { R"(INVALID="TRUE")", false },
        { R"(INVALID="true")", true },
        { R"(INVALID="1")", true },
        { "", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attribute);
        auto module = world.load (juce::String (R"(<COMPONENT DEF_ID="21" NUM_IN="1" NUM_OUT="1" )") + c.attribute + "/>");
        ASSERT_NE (nullptr, module);
        EXPECT_EQ (c.valid, module->KisValid());
        // The attribute is written only for an invalid module. A file with INVALID="true"
        // therefore loads as valid and loses the attribute on the next save.
        EXPECT_EQ (! c.valid, saved (*module).contains ("INVALID=\"TRUE\""));
    }
}

TEST_F (DSPModuleTest, ComponentElementIsWrittenByteForByteAndReadBack)
{
    auto module = world.create (kGraphicEQ);
    ASSERT_NE (nullptr, module);
    module->KsetComponentID (12);
    module->KsetName ("Hall GEQ");
    // Set before the first insert, because the control list takes its capacity from the type. Type
    // 1 gives the 1000 checked on the copy below, where type 0 would give 100.
    module->KsetDSPType (1);
    module->KsetNumInputs (1);
    // Rebuilds the points after the input count was set, so that the saved element has the points
    // belonging to one input.
    ASSERT_TRUE (module->KreConstructIOPointsFromDefinition());
    module->KsetValid (false);
    module->KsetCore (1);
    module->KsetMIPS (3.5);
    // One third has no exact decimal form and 1.0e6 is large, so the list also tests how numbers
    // are formatted, next to plain zeros and a half.
    module->KsetMemory ({ 12.0, 0.0, 256.5, 0.0, 0.0, 1.0 / 3.0, 1.0e6 });

    auto* attributes = dynamic_cast<KDSPComponentEditingAttributes*> (module->KgetEditingAttributes());
    ASSERT_NE (nullptr, attributes);
    attributes->KsetSize (400, 300);
    attributes->KsetGraphAttributes (1, 0, 20.0, -30.0);

    // Quotes, an ampersand and angle brackets must be escaped inside an attribute. The name comes
    // back unchanged only if saving and loading agree on the escaping.
    ASSERT_TRUE (module->KinsertThirdPartyControl (key (0, 255, 3, 0), "Band \"4\" & <Hall>", registry, deviceCount));
    ASSERT_TRUE (module->KinsertThirdPartyControl (key (0, 0, 0, 1), "Hall Bypass", registry, deviceCount));

    const auto text = saved (*module);
    KDSPModuleTest::expectGolden (text, "dsp_module_component.xml");

    KTest::KTemporaryFolder folder;
    const auto file = folder.KgetFolder().getChildFile ("component.xml");
    ASSERT_TRUE (file.replaceWithText (text.trimStart()));
    juce::String diagnostics;
    // Only a verdict of malformed fails the test; any other result from the check is accepted.
    EXPECT_NE (KTest::KXmlLintResult::malformed, KTest::KcheckWithXmllint (file, diagnostics)) << diagnostics;

    auto copy = world.load (text);
    ASSERT_NE (nullptr, copy);
    // Comparing the second save with the first covers everything that is written. The getters
    // after it show that the values also reached the fields of the copy.
    EXPECT_EQ (text, saved (*copy));
    EXPECT_FALSE (copy->KisValid());
    EXPECT_EQ (10, copy->KgetBandCount());
    EXPECT_EQ (1u, copy->KgetCore());
    EXPECT_EQ (1000, copy->KgetThirdPartyControlList()->KgetMaxConfig());

    KTest::KexpectEveryFailedWriteFails (text, [&] (juce::OutputStream& stream) { return module->KsaveXML (stream, 1, 0, 0); });
    // Neither the setters, the load nor the failed writes may leave a line in the log.
    EXPECT_TRUE (world.log.KgetMessages().isEmpty()) << world.log.KgetText();
}

TEST_F (DSPModuleTest, MemoryFiguresAreReadFromAnyWhiteSpaceAndMissingOnesStayZero)
{
    struct Case { const char* memory; KDSPCompilableComponent::MemoryFigures expected; };
    // Figures fill from the left. A run of white space is one separator, so the second case gives
    // 1.5, 2, 3 and four zeros rather than empty entries in between. In the third case 8 and 9 are
    // beyond the seven figures and are dropped.
    const Case cases[] = {
        { "1 2 3 4 5 6 7 ", { 1, 2, 3, 4, 5, 6, 7 } },
        { "\t1.5\r\n2\n\n3 ", { 1.5, 2, 3, 0, 0, 0, 0 } },
        { "1 2 3 4 5 6 7 8 9", { 1, 2, 3, 4, 5, 6, 7 } },
        { "", {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.memory);
        auto module = world.load (juce::String (R"(<COMPONENT DEF_ID="21" NUM_IN="1" NUM_OUT="1" CORE="1" MIPS="2.25" Memory=")")
                                  + c.memory + "\"/>");
        ASSERT_NE (nullptr, module);
        EXPECT_EQ (c.expected, module->KgetMemory());
        // Exact comparison works here because 2.25 has an exact binary form, as have the other
        // MIPS values used in these tests.
        EXPECT_EQ (2.25, module->KgetMIPS());
    }
}

TEST_F (DSPModuleTest, CloneTakesTheModuleFieldsAndItsOwnCopyOfTheList)
{
    auto source = world.create (kGraphicEQ);
    auto target = world.create (kGraphicEQ);
    ASSERT_NE (nullptr, source);
    ASSERT_NE (nullptr, target);

    // Property 12 is the band count of the equaliser. 31 differs from the 10 that the target
    // starts with, so the check below proves that the count was copied.
    source->KsetPropertyData (12, 31);
    source->KsetValid (false);
    source->KsetCore (1);
    source->KsetMIPS (7.5);
    source->KsetMemory ({ 1, 2, 3, 4, 5, 6, 7 });
    ASSERT_TRUE (source->KinsertThirdPartyControl (key (0, 255, 1, 0), "Band 2", registry, deviceCount));

    source->KobjectClone (target.get(), true);
    EXPECT_FALSE (target->KisValid());
    EXPECT_EQ (31, target->KgetBandCount());
    EXPECT_EQ (1u, target->KgetCore());
    EXPECT_EQ (7.5, target->KgetMIPS());
    EXPECT_EQ (source->KgetMemory(), target->KgetMemory());
    ASSERT_NE (nullptr, target->KgetThirdPartyControlList());
    // The lists must be two objects. With a shared one, a control erased in the source would
    // vanish from the clone as well.
    EXPECT_NE (source->KgetThirdPartyControlList(), target->KgetThirdPartyControlList());
    EXPECT_TRUE (target->KhasThirdPartyControl (key (0, 255, 1, 0)));

    // A source without a list takes the clone's away.
    auto plain = world.create (kGraphicEQ);
    plain->KobjectClone (target.get(), true);
    EXPECT_EQ (nullptr, target->KgetThirdPartyControlList());

    KComponent notAModule;
    // The clone passes through two class levels, and each checks the target's type and logs its
    // own line, hence the two messages expected for one call.
    source->KobjectClone (&notAModule, true);
    EXPECT_TRUE (world.log.Kcontains ("KDSPModuleComponent::KobjectClone: Invalid object type!"));
    EXPECT_TRUE (world.log.Kcontains ("KDSPCompilableComponent::KobjectClone: Invalid object type!"));
}

//==============================================================================
TEST_F (DSPModuleTest, BandCountPropertyRebuildsTheValuesAndTellsEachListenerOnce)
{
    // The last field marks the property that also reaches the module component listeners. For the
    // other two properties only the module listeners are told.
    struct Case { int objectID; int property; bool tellsCompilableListeners; };
    const Case cases[] = {
        { kGraphicEQ, 12, false },
        { kRoomCombiner, 168, false },
        { kFIRFilter, 180, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.property);
        auto* module = world.add (c.objectID, 1, 0);
        ASSERT_NE (nullptr, module);
        // Cleared on the module and on its parent, so that the flags checked later can only come
        // from the property change and its way up to the schematic.
        module->KsetModified (false);
        world.schematic.KsetModified (false);

        // All three listeners write to this one array, which makes the order between them part of
        // the comparison.
        juce::StringArray events;
        RecordingListener own ("own", events), other ("other", events), values ("values", events);
        module->KaddModuleListener (&own);
        module->KaddModuleListener (&other);
        module->KaddModuleListener (&own); // kept once
        module->KaddModuleListener (nullptr);
        module->KaddModuleComponentListener (&values);

        // A module may have no value list before its band count is set, so null counts as no
        // values.
        const int valuesBefore = module->KgetCurrentValueList() != nullptr ? module->KgetCurrentValueList()->KgetNumValues() : 0;
        // The equaliser shows 10, 15 and 31 as its choices, but the setter takes 4 as well: the
        // choices do not limit what can be set. The count also becomes the number of aux paths.
        EXPECT_TRUE (module->KsetPropertyData (c.property, 4));
        EXPECT_EQ (4, module->KgetBandCount());
        EXPECT_EQ (4, module->KgetNumAux());

        // Listeners are told in reverse order of registration, so "other" comes before "own". The
        // second registration of "own" and the null one add no line.
        juce::StringArray expected { "other changed " + juce::String (c.objectID), "own changed " + juce::String (c.objectID) };
        if (c.tellsCompilableListeners)
            expected.add ("values setting 4");
        EXPECT_EQ (expected, events);
        EXPECT_TRUE (module->KisModified());
        EXPECT_TRUE (world.schematic.KisModified());

        if (c.objectID == kGraphicEQ)
        {
            // Ten band gains and the bypass become four band gains and the bypass.
            EXPECT_EQ (11, valuesBefore);
            EXPECT_EQ (5, module->KgetCurrentValueList()->KgetNumValues());
        }

        // A listener removed is told no more.
        module->KremoveModuleListener (&other);
        events.clear();
        module->KsetPropertyData (c.property, 2);
        expected = { "own changed " + juce::String (c.objectID) };
        if (c.tellsCompilableListeners)
            expected.add ("values setting 2");
        EXPECT_EQ (expected, events);
        // The listeners are locals of this pass while the module lives on in the world, so they
        // must be removed before they go out of scope.
        module->KremoveModuleListener (&own);
        module->KremoveModuleComponentListener (&values);
    }
}

TEST_F (DSPModuleTest, PropertiesShowTheBandCountTheFIRCoefficientsAndTheResourceFigures)
{
    auto* equaliser = world.add (kGraphicEQ, 1, 0);
    auto* fir = world.add (kLoadableFIRFilter, 1, 0);
    auto* room = world.add (kRoomCombiner, 2, 0);
    ASSERT_NE (nullptr, fir);

    // Three 32-bit coefficients loaded.
    juce::MemoryBlock coefficients (12, true);
    // Property 182 is derived from the size of this block: 12 bytes at 4 bytes a coefficient give
    // the 3 expected below.
    ASSERT_TRUE (fir->KsetCurrentValue (key (0, 255, 0, 6), juce::var (coefficients)));
    fir->KsetCore (1);
    fir->KsetMIPS (12.5);
    fir->KsetMemory ({ 1, 2, 3, 4, 5, 6, 7 });

    KObjectPropertyList list;
    ASSERT_TRUE (equaliser->KgetPropertyData (list, true, true));
    EXPECT_EQ (10, (int) list[12].value);
    EXPECT_EQ (juce::StringArray ({ "10", "15", "31" }), list[12].choiceTexts);
    EXPECT_FALSE (list[12].readOnly);
    // A property that does not apply to the module stays unset in the list, so the FIR filter's
    // 180 must not appear for an equaliser.
    EXPECT_FALSE (list[180].set);

    // The same list is filled three times. Without clearing, entries of the previous module would
    // still count as set.
    list.KclearProperties();
    ASSERT_TRUE (room->KgetPropertyData (list, true, false));
    EXPECT_EQ (2, (int) list[168].value);
    EXPECT_TRUE (list[168].readOnly);
    EXPECT_FALSE (list[12].set);

    list.KclearProperties();
    ASSERT_TRUE (fir->KgetPropertyData (list, true, true));
    EXPECT_EQ (1, (int) list[180].value);
    EXPECT_EQ ("Load Coefficients", list[181].value.toString());
    EXPECT_EQ (3, (int) list[182].value);
    EXPECT_TRUE (list[182].readOnly);

    struct Figure { int property; double value; };
    // The core is shown counting from one, so core 1 appears as 2 under property 60. Property 61
    // is the MIPS figure, and 62 to 68 are the seven memory figures in their order.
    const Figure figures[] = { { 60, 2 }, { 61, 12.5 }, { 62, 1 }, { 63, 2 }, { 64, 3 }, { 65, 4 }, { 66, 5 }, { 67, 6 }, { 68, 7 } };
    for (const auto& f : figures)
    {
        SCOPED_TRACE (f.property);
        EXPECT_EQ (f.value, (double) list[f.property].value);
        EXPECT_TRUE (list[f.property].readOnly);
    }

    // The load action is the view's: the model does not take it.
    EXPECT_FALSE (fir->KsetPropertyData (181, 1));
}

TEST_F (DSPModuleTest, PastingNeedsACopyFromTheSameDefinitionAndShape)
{
    // Has to stay in scope for the whole test: copy and paste name no partner, so they meet in a
    // buffer that belongs to neither module.
    KTest::KScopedEmptyCopyBuffer keep;
    auto* source = world.add (kGraphicEQ, 1, 0);
    // 60 differs from the value 0 of an untouched band, so reading it in a target proves that the
    // paste happened.
    ASSERT_TRUE (source->KsetCurrentValue (key (0, 255, 2, 0), 60));
    ASSERT_TRUE (source->KcopyParametersToCopyBuffer());

    struct Case { const char* what; int numIn; int bands; bool pasted; };
    const Case cases[] = {
        { "same shape", 1, 10, true },
        { "other band count", 1, 15, false },
        { "other input count", 2, 10, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto* target = world.add (kGraphicEQ, c.numIn, 0);
        // Done before the flag is cleared and the listener added, since setting the band count
        // marks the module modified and would hide what the paste does.
        target->KsetPropertyData (12, c.bands);
        target->KsetModified (false);

        juce::StringArray events;
        RecordingListener values ("values", events);
        target->KaddModuleComponentListener (&values);

        EXPECT_EQ (c.pasted, target->KpasteParamCopyBuffer());
        juce::var value;
        target->KgetCurrentValue (key (0, 255, 2, 0), value);
        EXPECT_EQ (c.pasted ? 60 : 0, (int) value);
        // A paste is announced with a single event for all values, not one for each value. A
        // refused paste sends none and leaves the modified flag alone.
        EXPECT_EQ (c.pasted ? juce::StringArray ("values value 0 all") : juce::StringArray(), events);
        EXPECT_EQ (c.pasted, target->KisModified());
        target->KremoveModuleComponentListener (&values);
    }

    // Nothing to paste into without a definition.
    auto undefined = world.create (kUndefinedModule);
    EXPECT_FALSE (undefined->KpasteParamCopyBuffer());
}

TEST_F (DSPModuleTest, ValidationAsksTheDefinitionAndOnlyAFailureClearsTheMark)
{
    // The check is kept as a function so that the same call can run on a module with a definition
    // and on one without.
    struct Case { const char* what; std::function<bool (KDSPCompilableComponent&)> test; bool answer; bool validAfter; };
    const Case cases[] = {
        { "supported processor", [] (KDSPCompilableComponent& m) { return m.KvalidateProcessorSupported ("P16"); }, true, true },
        { "other processor", [] (KDSPCompilableComponent& m) { return m.KvalidateProcessorSupported ("P8"); }, false, false },
        { "allowed rate", [] (KDSPCompilableComponent& m) { return m.KvalidateIDNotExcluded (1); }, true, true },
        { "excluded rate", [] (KDSPCompilableComponent& m) { return m.KvalidateIDNotExcluded (2); }, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new module for each case, because a failed check clears the valid mark and would carry
        // over into the next case.
        auto module = world.create (kAnalogInputModule);
        EXPECT_EQ (c.answer, c.test (*module));
        EXPECT_EQ (c.validAfter, module->KisValid());

        // Without a definition both answer false and the mark stays.
        auto undefined = world.create (kUndefinedModule);
        EXPECT_FALSE (c.test (*undefined));
        EXPECT_TRUE (undefined->KisValid());
    }
}

TEST_F (DSPModuleTest, EditingAttributesAreMadeOnceOnFirstRequest)
{
    auto module = world.create (kGainModule);
    // This getter only looks and may return null, while KgetEditingAttributes below makes the
    // object when there is none and then keeps returning the same one.
    EXPECT_EQ (nullptr, module->KgetEditingAttributesObject());

    auto* first = module->KgetEditingAttributes();
    ASSERT_NE (nullptr, dynamic_cast<KDSPComponentEditingAttributes*> (first));
    EXPECT_EQ (231002, first->KgetObjectID());
    EXPECT_EQ (first, module->KgetEditingAttributes());
}

TEST_F (DSPModuleTest, ParametersOfBinaryValuesAreAddressedAsBinaryBlocks)
{
    auto module = world.create (kGainModule);
    // Indexed by value type: types 0 to 3 give 0, and only type 4, the binary one, gives 2.
    const int expected[] = { 0, 0, 0, 0, 2 };
    for (int valueType = 0; valueType < 5; ++valueType)
        EXPECT_EQ (expected[valueType], module->KgetParameterProcessorType (valueType)) << valueType;
}

//==============================================================================
TEST_F (DSPModuleTest, ListCapacityFollowsTheProcessorFamily)
{
    struct Case { int dspType; int capacity; };
    const Case cases[] = { { 0, 100 }, { 1, 1000 }, { 7, 1000 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.dspType);
        auto module = world.create (kGainModule);
        // Must come before the insert, which makes the list with the capacity that belongs to the
        // type at that moment.
        module->KsetDSPType (c.dspType);
        // Hides the fixture's registry on purpose of the loop: names are unique within a registry,
        // so a shared one would refuse "Mute" in the second pass.
        KUniqueName registry;
        int deviceCount = 0;
        ASSERT_TRUE (module->KinsertThirdPartyControl (key (0, 0, 0, 1), "Mute", registry, deviceCount));
        EXPECT_EQ (c.capacity, module->KgetThirdPartyControlList()->KgetMaxConfig());
    }
}

TEST_F (DSPModuleTest, DeviceSideOfTheListKeepsRegistryCountAndModifiedFlag)
{
    auto* module = world.add (kGainModule, 2, 1);
    // Starts above zero as if other modules had controls already. Three inserts raise it to 8 and
    // erasing them must bring it back to 5, not to 0.
    deviceCount = 5;

    module->KsetModified (false);
    EXPECT_FALSE (module->KeraseThirdPartyControl (key (0, 0, 0, 1), registry, deviceCount)); // no list yet
    EXPECT_FALSE (module->KhasAnyThirdPartyControl());
    EXPECT_FALSE (module->KisModified());

    ASSERT_TRUE (module->KinsertThirdPartyControl (key (0, 0, 0, 1), "Mute 1", registry, deviceCount));
    ASSERT_TRUE (module->KinsertThirdPartyControl (key (0, 1, 0, 1), "Mute 2", registry, deviceCount));
    ASSERT_TRUE (module->KinsertThirdPartyControl (key (0, 255, 0, 2), "Trim", registry, deviceCount));
    EXPECT_TRUE (module->KisModified());
    EXPECT_EQ (8, deviceCount);

    juce::String name;
    EXPECT_TRUE (module->KgetThirdPartyControlName (key (0, 1, 0, 1), name));
    EXPECT_EQ ("Mute 2", name);
    EXPECT_FALSE (module->KgetThirdPartyControlName (key (0, 2, 0, 1), name));
    // The string still held "Mute 2" from the call before, so a failed lookup must empty it rather
    // than leave the old name.
    EXPECT_EQ ("", name);

    int counter = 10;
    module->KaddNumOfThirdPartyControls (counter);
    // The module adds its three controls to what the counter holds, so one counter can be passed
    // from module to module.
    EXPECT_EQ (13, counter);

    KUniqueName collected;
    module->KcollectThirdPartyControlNames (collected);
    // Names are looked up without regard to case, so "mute 1" finds "Mute 1".
    EXPECT_TRUE (collected.KhasName ("mute 1"));
    EXPECT_TRUE (collected.KhasName ("Trim"));

    // A name refused leaves the module as it was.
    module->KsetModified (false);
    // The key is free, but "TRIM" equals "Trim" when case is ignored, and that alone refuses the
    // insert.
    EXPECT_FALSE (module->KinsertThirdPartyControl (key (0, 0, 0, 0), "TRIM", registry, deviceCount));
    EXPECT_FALSE (module->KisModified());

    // All of them: names gone, the count lowered by three.
    EXPECT_TRUE (module->KeraseThirdPartyControl (0xffffffff, registry, deviceCount));
    EXPECT_EQ (5, deviceCount);
    EXPECT_FALSE (registry.KhasName ("Mute 1"));
    EXPECT_FALSE (module->KhasAnyThirdPartyControl());
    EXPECT_TRUE (module->KisModified());

    // Never below zero.
    ASSERT_TRUE (module->KinsertThirdPartyControl (key (0, 0, 0, 1), "Mute 1", registry, deviceCount));
    // Set below the number of controls in the list, so that plain subtraction would give -1. The
    // count stops at 0 instead.
    deviceCount = 0;
    EXPECT_TRUE (module->KeraseThirdPartyControl (0xffffffff, registry, deviceCount));
    EXPECT_EQ (0, deviceCount);
}

TEST_F (DSPModuleTest, RequestsTravelUpTheParentChainWithTheModuleID)
{
    // Declared before the module, so it is destroyed after it and the parent pointer stays valid
    // for the module's whole life.
    RecordingDevice device;
    std::unique_ptr<KBaseObject> made (KBaseObject::KcreateObject (kGainModule, &device, nullptr));
    auto* module = dynamic_cast<KDSPCompilableComponent*> (made.get());
    ASSERT_NE (nullptr, module);
    module->KsetComponentID (42);

    EXPECT_TRUE (module->KaddThirdPartyControl (key (0, 1, 0, 1), "Stage Mute"));
    EXPECT_TRUE (module->KremoveThirdPartyControl (key (0, 1, 0, 1)));
    device.answer = false;
    EXPECT_FALSE (module->KremoveThirdPartyControl (0xffffffff));
    // In key (0, 1, 0, 1) the channel sits from bit 16 and the parameter in the lowest bits, which
    // gives 10001 in hex. The key for all controls arrives as ffffffff, so it is widened to 64
    // bits without sign extension.
    EXPECT_EQ (juce::StringArray ({ "add 10001 0 42 Stage Mute", "remove 10001 0 42", "remove ffffffff 0 42" }), device.requests);

    // Nothing to ask without a parent.
    auto lonely = world.create (kGainModule);
    EXPECT_FALSE (lonely->KaddThirdPartyControl (key (0, 1, 0, 1), "Stage Mute"));
    EXPECT_FALSE (lonely->KremoveThirdPartyControl (key (0, 1, 0, 1)));
}

//==============================================================================
namespace
{
    // Puts the sort fields of a row into one text, such as "2 Hall/Zone c0 a1 p0", so that a wrong
    // order shows up as a readable difference.
    juce::StringArray rowTexts (const juce::Array<KDSP3rdPartyConfig*>& rows)
    {
        juce::StringArray texts;
        for (auto* config : rows)
        {
            const auto& row = config->KgetExportRow();
            texts.add (juce::String (row.serial) + " " + row.deviceName + "/" + row.moduleName + " c" + juce::String (row.channel)
                       + " a" + juce::String (row.aux) + " p" + juce::String (config->KgetAddress().KgetParameterNumber()));
        }
        return texts;
    }
}

TEST_F (DSPModuleTest, CollectedRowsAreOrderedByDeviceModuleChannelAuxAndParameter)
{
    auto* hall = world.add (kGainModule, 2, 2);
    auto* arena = world.add (kGainModule, 1, 1);
    // Both modules get the same name, so only the device name can separate their rows.
    hall->KsetName ("Zone");
    arena->KsetName ("Zone");

    // Inserted out of order, so that the sorted result cannot come from the order of insertion.
    for (auto k : { key (0, 1, 0, 1), key (0, 0, 1, 0), key (0, 0, 0, 1), key (0, 0, 0, 0), key (0, 1, 0, 0) })
        ASSERT_TRUE (hall->KinsertThirdPartyControl (k, "Hall " + juce::String::toHexString ((juce::int64) k), registry, deviceCount));
    ASSERT_TRUE (arena->KinsertThirdPartyControl (key (0, 0, 0, 1), "Arena Mute", registry, deviceCount));

    juce::Array<KDSP3rdPartyConfig*> rows;
    juce::uint32 counter = 0;
    // Hall is collected first, yet Arena's row must end up in front: the second call places its
    // row among those already there. The counter runs on through both calls, five and one making
    // 6.
    hall->KcollectThirdPartyControls (rows, counter, 3, "Hall");
    arena->KcollectThirdPartyControls (rows, counter, 4, "Arena");

    EXPECT_EQ (6u, counter);
    ASSERT_EQ (6, rows.size());
    auto texts = rowTexts (rows);
    for (auto& text : texts)
        text = text.fromFirstOccurrenceOf (" ", false, false); // serials follow the lists' own order
    // Aux outranks the parameter, so c0 a0 p1 comes before c0 a1 p0, and the channel outranks
    // both.
    EXPECT_EQ (juce::StringArray ({ "Arena/Zone c0 a0 p1", "Hall/Zone c0 a0 p0", "Hall/Zone c0 a0 p1", "Hall/Zone c0 a1 p0",
                                    "Hall/Zone c1 a0 p0", "Hall/Zone c1 a0 p1" }),
               texts);
}

TEST_F (DSPModuleTest, RowsTakeTheirTextsFromTheParameterDefinition)
{
    auto* module = world.add (kGainModule, 2, 2);
    module->KsetName ("Lobby");
    ASSERT_TRUE (module->KinsertThirdPartyControl (key (0, 1, 0, 1), "Mute", registry, deviceCount));
    ASSERT_TRUE (module->KinsertThirdPartyControl (key (0, 255, 0, 2), "Trim", registry, deviceCount));
    ASSERT_TRUE (module->KinsertThirdPartyControl (key (0, 0, 1, 0), "Gain", registry, deviceCount));
    ASSERT_TRUE (module->KinsertThirdPartyControl (key (1, 1, 0, 3), "Level", registry, deviceCount));
    ASSERT_TRUE (module->KinsertThirdPartyControl (key (0, 0, 0, 9), "Unknown", registry, deviceCount));

    juce::Array<KDSP3rdPartyConfig*> rows;
    juce::uint32 counter = 0;
    module->KcollectThirdPartyControls (rows, counter, 3, "Hall");

    struct Expected
    {
        juce::uint32 k;
        const char* parameter;
        const char* maximumText;
        const char* minimumText;
        // The order matters, since the table below fills these by position: maximum and minimum
        // are the unscaled numbers whose texts stand before them.
        int maximum, minimum, aux, thirdType, toggle, increment, meter;
    };
    // The texts are the numbers divided by the parameter's scale: 20000 becomes "20.0" for Trim,
    // while 120 and -800 become "12.0" and "-80.0" for Gain. Mute has texts of its own for its
    // values, so 2 reads "Auto".
    const Expected expected[] = {
        { key (0, 1, 0, 1), "Mute", "Auto", "Off", 2, 0, 0, 2, 1, 0, 0 },               // mapped texts
        { key (0, 255, 0, 2), "Trim", "20.0", "0.0", 20000, 0, 0, 0, 0, 0, 0 },           // scaled by the precision
        { key (0, 0, 1, 0), "Gain", "12.0", "-80.0", 120, -800, 1, 1, 0, 1, 0 },
        { key (1, 1, 0, 3), "Level", "20.0", "-100.0", 200, -1000, 0, 0, 0, 0, 1 },       // a meter
        { key (0, 0, 0, 9), "", "", "", 0, 0, 0, 0, 0, 0, 0 },                             // not in the definition
    };

    for (const auto& e : expected)
    {
        SCOPED_TRACE (e.parameter);
        // Rows are looked up by key because collecting sorts them, so their positions do not
        // follow the order of insertion or of this table.
        KDSP3rdPartyConfig* config = nullptr;
        for (auto* row : rows)
            if (row->KgetKey() == e.k)
                config = row;
        ASSERT_NE (nullptr, config);

        const auto& row = config->KgetExportRow();
        // Holds for parameter 9 too: a control unknown to the definition still gets a row with its
        // device and module, only with empty parameter texts and zeros.
        EXPECT_TRUE (row.filled);
        EXPECT_EQ ("Hall", row.deviceName);
        EXPECT_EQ ("Lobby", row.moduleName);
        EXPECT_EQ (3, row.deviceComponentID);
        EXPECT_EQ (module->KBaseObject::KgetComponentID(), row.moduleComponentID);
        EXPECT_EQ (juce::String (e.parameter), row.parameterName);
        EXPECT_EQ (juce::String (e.maximumText), row.maximumText);
        EXPECT_EQ (juce::String (e.minimumText), row.minimumText);
        EXPECT_EQ (e.maximum, row.maximum);
        EXPECT_EQ (e.minimum, row.minimum);
        EXPECT_EQ (e.aux, row.aux);
        EXPECT_EQ (e.thirdType, row.thirdType);
        EXPECT_EQ (e.toggle, row.toggle);
        EXPECT_EQ (e.increment, row.increment);
        EXPECT_EQ (e.meter, row.meter);
    }

    // Without aux paths in the definition the aux column is -1.
    auto* equaliser = world.add (kGraphicEQ, 1, 0);
    ASSERT_TRUE (equaliser->KinsertThirdPartyControl (key (0, 0, 3, 1), "Bypass", registry, deviceCount));
    // The array holds plain pointers, so clearing it deletes no configuration. It leaves only the
    // equaliser's row for the checks below.
    rows.clear();
    equaliser->KcollectThirdPartyControls (rows, counter, 3, "Hall");
    ASSERT_EQ (1, rows.size());
    EXPECT_EQ (-1, rows[0]->KgetExportRow().aux);
}

TEST_F (DSPModuleTest, CollectingAgainRenumbersAndShowsRenamesButKeepsTheFirstFill)
{
    auto* module = world.add (kGainModule, 2, 2);
    module->KsetName ("Lobby");
    ASSERT_TRUE (module->KinsertThirdPartyControl (key (0, 1, 0, 1), "Mute", registry, deviceCount));

    juce::Array<KDSP3rdPartyConfig*> rows;
    juce::uint32 counter = 0;
    module->KcollectThirdPartyControls (rows, counter, 3, "Hall");
    ASSERT_EQ (1, rows.size());
    EXPECT_EQ (1u, rows[0]->KgetExportRow().serial);

    module->KsetName ("Foyer");
    rows.clear();
    // Any start value will do, as the counter is raised before it is used: 40 gives the row the
    // serial 41.
    counter = 40;
    module->KcollectThirdPartyControls (rows, counter, 9, "Main Hall");
    ASSERT_EQ (1, rows.size());

    const auto& row = rows[0]->KgetExportRow();
    // The serial and both names are written anew on each collection, so a rename shows up in the
    // next export.
    EXPECT_EQ (41u, row.serial);
    EXPECT_EQ ("Main Hall", row.deviceName);
    EXPECT_EQ ("Foyer", row.moduleName);
    // The second call passed 9, but the ID stays 3. It belongs to the part filled once, on the
    // first collection, as do the texts from the definition.
    EXPECT_EQ (3, row.deviceComponentID);
    EXPECT_EQ ("Auto", row.maximumText);
}
