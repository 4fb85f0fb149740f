/*
 * Checks what a control-logic block does with its parameter identifier, compiled ID, editing
 * attributes and module listeners when it is loaded, saved, cloned, bound or remapped. Most tests
 * wrap identifier elements in a COMPONENT element, let the fixture's world build a block from that
 * text, and then inspect the block or its saved text. Where a test needs a special block class, it
 * installs a scoped constructor under the AND block's class name, which has to exist before the
 * world makes the block. Small local subclasses supply the refusing identifiers, the foreign
 * module and the access to the notification call.
 */
#include "ctl/tests/KCTLBlockWorld.h"

#include "ctl/KCTLCompilableComponent.h"
#include "dsp/KDSP3rdPartyParameterID.h"
#include "dsp/KDSPGallentaParameterID.h"
#include "dsp/KDSPGenericParameterID.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "definitions/KGenericProtocolDefinition.h"
#include "model/KComponentEditingAttributes.h"
#include "tests/support/KGenericProtocolFixture.h"
#include "tests/support/KTestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
    // The same number stands as text in DEF_ID inside moduleBlockXml, and the value table test
    // uses it as a protocol ID that belongs to no protocol. Change all of them together.
    constexpr int moduleAndBlock = 800100;

    // DEVICE_PERM_ID 3 is the key by which the remap test finds this identifier, and DESC_NAME is
    // how the tests tell which identifier a block holds.
    const char* const moduleKelvanXml =
        R"(<DSP_CONTROL PEM_PROC_T="1" DSP_TYPE="1" MN="UIBTN__C" MID="68" DEVICE_PERM_ID="3" MT="9" C="255" A="0" P="3" DESC_NAME="Kelvan"/>)";
    const char* const moduleThirdPartyXml =
        R"(<THIRD_PARTY_CONTROL IP="192.168.1.20" PORT="4001" TRANSPORT="0" DEVICE_PERM_ID="4" DSP_MAX="1000" DSP_MIN="-200" DESC_NAME="ThirdParty"/>)";
    // Device 12 and protocol 2000101 are repeated as literals in the protocol reference and remap
    // tests, so edits here must be carried over there.
    const char* const moduleGenericXml =
        R"(<GENERIC_CONTROL IP="10.0.1.5" DEVICE_PERM_ID="12" PROTOCOL="2000101" DESC_NAME="Generic"><KEY_ATTR T="2" V="1"/></GENERIC_CONTROL>)";

    /** A block element of the AND block holding the given children. */
    juce::String moduleBlockXml (const juce::String& children, const juce::String& attributes = {})
    {
        // The attributes text is pasted directly behind the closing quote of NUM_OUT, so it has to
        // begin with a space, as in " COMPILED_ID=\"9\"". Children go in unescaped and must
        // already be well-formed XML.
        return "<COMPONENT DEF_ID=\"800100\" COMP_ID=\"12\" NAME=\"AND 1\" NUM_IN=\"2\" NUM_OUT=\"1\"" + attributes + ">" + children
             + "</COMPONENT>";
    }

    /** An identifier that refuses an element carrying MALFORMED, as a stricter identifier
        would refuse one it cannot read. */
    template <typename Kind>
    class ModuleRefusingID : public Kind
    {
    public:
        bool KloadDSPParamXMLAttribute (const juce::XmlElement& element) override
        {
            // The refusal is tested first, so the base class reads nothing from a malformed
            // element.
            return ! element.hasAttribute ("MALFORMED") && Kind::KloadDSPParamXMLAttribute (element);
        }
    };

    /** The AND block whose identifiers refuse malformed elements. */
    class ModuleStrictBlock : public KCTLCompilableComponent
    {
    protected:
        // Loading obtains its identifier objects through this factory, which is how the refusing
        // classes get into a block without any change to the loading code itself.
        std::unique_ptr<KDSPParameterID> KmakeParameterID (KParameterIDKind kind) override
        {
            switch (kind)
            {
                case KParameterIDKind::kelvan:     return std::make_unique<ModuleRefusingID<KDSPKelvanParameterID>>();
                case KParameterIDKind::thirdParty: return std::make_unique<ModuleRefusingID<KDSP3rdPartyParameterID>>();
                case KParameterIDKind::generic:    return std::make_unique<ModuleRefusingID<KDSPGenericParameterID>>();
            }
            return nullptr;
        }
    };

    /** A compilable module that is no control-logic block. */
    class ModuleOtherModule : public KCompilableComponent
    {
    public:
        // These overrides return 0 and leave their reference arguments untouched; the clone test
        // uses the class only as a target of the wrong type.
        juce::uint16 KgetNextIOBuffer (int, juce::uint16&, juce::uint16&) override { return 0; }
        void KreleaseIOBuffer (int, juce::uint16) override {}
        juce::uint16 KgetEmptyInputIOBuffer (int, juce::uint16&, juce::uint16&) override { return 0; }
        juce::uint16 KgetEmptyOutputIOBuffer (int, juce::uint16&, juce::uint16&) override { return 0; }
        int KgetParameterProcessorType (int) override { return 0; }
    };

    /** Exposes the listener call that the network blocks make. */
    class ModuleListeningBlock : public KCTLCompilableComponent
    {
    public:
        using KCTLCompilableComponent::KnotifyInputAvailable;
    };

    struct ModuleRecordingListener : KCTLModuleListener
    {
        ModuleRecordingListener (juce::StringArray& journal, juce::String name) : calls (journal), label (std::move (name)) {}

        void KmoduleInputAvailable() override
        {
            // The label is recorded before the extra action runs, so a listener that removes
            // itself still leaves a trace of the call in which it did so.
            calls.add (label);
            // An empty std::function converts to false; calling it unchecked would throw
            // std::bad_function_call.
            if (during)
                during();
        }

        // A reference to the test's array, shared by several listeners so that the order between
        // them becomes visible. The array must outlive the listener.
        juce::StringArray& calls;
        juce::String label;
        // Optional action run inside the notification, empty by default.
        std::function<void()> during;
    };

    class ModuleComponentTest : public ::testing::Test
    {
    protected:
        // GoogleTest constructs a new fixture for each test, so no blocks or changes carry over
        // from one test to the next through this member.
        KCTLTest::KBlockWorld world;
    };
}

//==============================================================================
TEST_F (ModuleComponentTest, BlockWithoutIdentifierSavesNoParameterChildAndLoadsBackWithout)
{
    auto block = world.KmakeBlock (moduleAndBlock, 2, 1);
    ASSERT_NE (nullptr, block);
    // A non-zero value is needed here, because a missing COMPILED_ID loads as 0 and a lost zero
    // would go unnoticed.
    block->KsetCompiledID (7);

    const auto saved = KTest::KsavedXML (*block);
    EXPECT_TRUE (saved.startsWith ("\n<COMPONENT DEF_ID=\"800100\" COMP_ID=\"12\"")) << saved;
    EXPECT_TRUE (saved.endsWith ("\n</COMPONENT>")) << saved;
    EXPECT_TRUE (saved.contains (" DSP_TYPE=\"0\" COMPILED_ID=\"7\"")) << saved;
    // Searching for the bare tag name finds an element whatever attributes it carries and however
    // it is closed.
    for (const char* tag : { "DSP_CONTROL", "THIRD_PARTY_CONTROL", "GENERIC_CONTROL" })
        EXPECT_FALSE (saved.contains (tag)) << tag;

    auto loaded = world.KloadBlock (saved);
    ASSERT_NE (nullptr, loaded);
    EXPECT_FALSE (loaded->KhasParameterID());
    EXPECT_EQ (7, loaded->KgetCompiledID());
    // Comparing the complete text of both saves also catches saved attributes that loading drops
    // or alters but that have no check of their own.
    EXPECT_EQ (saved, KTest::KsavedXML (*loaded));
}

TEST_F (ModuleComponentTest, MissingCompiledIDLoadsAsZero)
{
    auto block = world.KloadBlock (moduleBlockXml ({}));
    ASSERT_NE (nullptr, block);
    EXPECT_EQ (0, block->KgetCompiledID());
}

TEST_F (ModuleComponentTest, EachIdentifierKindRoundTripsAsItsOwnElement)
{
    // The older 3rd-party name (3RD_PARTY_CONTROL) is read too, but is no valid XML name:
    // the framework's parser asserts on it in debug builds, so no test feeds it.
    struct Case
    {
        const char* child;
        const char* savedTag;
        const char* description;
    };

    const Case cases[] = {
        { moduleKelvanXml, "DSP_CONTROL", "Kelvan" },
        { moduleThirdPartyXml, "THIRD_PARTY_CONTROL", "ThirdParty" },
        { moduleGenericXml, "GENERIC_CONTROL", "Generic" },
    };

    for (const auto& c : cases)
    {
        // Names the failing case in the output, since the assertions below are shared by the whole
        // table.
        SCOPED_TRACE (c.child);
        auto block = world.KloadBlock (moduleBlockXml (c.child));
        ASSERT_NE (nullptr, block);
        // The identifier is dereferenced further down, hence ASSERT. It returns from the test
        // body, so a failure here also skips the remaining cases.
        ASSERT_TRUE (block->KhasParameterID());
        EXPECT_EQ (juce::String (c.description), block->KgetParameterDescription());

        // The block writes the identifier's own element right before its end tag.
        juce::MemoryOutputStream identifierText;
        // The expected ending is taken from the identifier itself instead of a literal, so the
        // check concerns where the block places the element, not which attributes it has.
        ASSERT_TRUE (block->KgetParameterID()->KwriteDSPParamXML (identifierText));
        const auto saved = KTest::KsavedXML (*block);
        EXPECT_TRUE (saved.endsWith (identifierText.toString() + "\n</COMPONENT>")) << saved;
        // The trailing space closes the tag name, so a longer name that merely begins with
        // savedTag does not match.
        EXPECT_TRUE (identifierText.toString().startsWith (juce::String ("\n<") + c.savedTag + " ")) << identifierText.toString();

        auto reloaded = world.KloadBlock (saved);
        ASSERT_NE (nullptr, reloaded);
        ASSERT_TRUE (reloaded->KhasParameterID());
        EXPECT_EQ (block->KgetParameterID()->KgetParameterKey(), reloaded->KgetParameterID()->KgetParameterKey());
        EXPECT_EQ (saved, KTest::KsavedXML (*reloaded));
    }
}

TEST_F (ModuleComponentTest, TheLastIdentifierOfTheLastPassWins)
{
    // Passes: DSP_CONTROL, THIRD_PARTY_CONTROL (then its older name), GENERIC_CONTROL;
    // document order counts only within one pass.
    const juce::String secondKelvan = R"(<DSP_CONTROL MN="AND____C" MID="5" DESC_NAME="Kelvan 2"/>)";

    struct Case
    {
        juce::String children;
        const char* winner;
    };

    // In the second case the generic element stands first in the document, yet the DSP_CONTROL
    // pass runs earlier and its Kelvan identifier is then replaced by the generic one. In the
    // third case both elements belong to one pass, so the later one, "Kelvan 2", stays. The fifth
    // shows ThirdParty winning although Kelvan follows it.
    const Case cases[] = {
        { juce::String (moduleKelvanXml) + moduleGenericXml, "Generic" },
        { juce::String (moduleGenericXml) + moduleKelvanXml, "Generic" },
        { juce::String (moduleKelvanXml) + secondKelvan, "Kelvan 2" },
        { juce::String (moduleGenericXml) + moduleThirdPartyXml, "Generic" },
        { juce::String (moduleThirdPartyXml) + moduleKelvanXml, "ThirdParty" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.children);
        auto block = world.KloadBlock (moduleBlockXml (c.children));
        ASSERT_NE (nullptr, block);
        EXPECT_EQ (juce::String (c.winner), block->KgetParameterDescription());
    }
}

TEST_F (ModuleComponentTest, AnIdentifierThatDoesNotLoadFailsTheBlockAndKeepsTheOnesBefore)
{
    // Must be in place before KloadBlock runs and stay alive through the loop, since it is what
    // makes the world build ModuleStrictBlock for the AND block.
    KTest::KScopedConstructor strict ("KCTLAND____CComponent", [] (void*) { return std::make_unique<ModuleStrictBlock>(); });

    struct Case
    {
        juce::String children;
        const char* message;
        const char* kept; // description of the identifier left in place, "" for none
    };

    // Each pass has its own message text, which tells where loading stopped. In the second case
    // the first DSP_CONTROL loads and the next is refused, so the description stays "Kelvan" and
    // never becomes "bad": a refused element must not displace the identifier already held.
    const Case cases[] = {
        { R"(<DSP_CONTROL MALFORMED="1"/>)", "KCTLModuleComponent->KloadXML: Error loading parameter ID from XML. XML read aborted!", "" },
        { juce::String (moduleKelvanXml) + R"(<DSP_CONTROL MALFORMED="1" DESC_NAME="bad"/>)",
          "KCTLModuleComponent->KloadXML: Error loading parameter ID from XML. XML read aborted!", "Kelvan" },
        { juce::String (moduleKelvanXml) + R"(<THIRD_PARTY_CONTROL MALFORMED="1"/>)",
          "KCTLModuleComponent->KloadXML: Error loading 3rd party parameter ID from XML. XML read aborted!", "Kelvan" },
        { juce::String (moduleThirdPartyXml) + R"(<GENERIC_CONTROL MALFORMED="1"/>)",
          "KCTLModuleComponent->KloadXML: Error loading generic parameter ID from XML. XML read aborted!", "ThirdParty" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.children);
        // Created anew for each case and ahead of the load, so the captured list holds only what
        // this load logged.
        KTest::KLogCapture log (K_LOG_ERROR);
        auto block = world.KloadBlock (moduleBlockXml (c.children), false);
        ASSERT_NE (nullptr, block);
        // Equality with a one-element list demands exactly one error; a second message from a
        // later step would fail the case.
        EXPECT_EQ (juce::StringArray (c.message), log.KgetMessages());
        EXPECT_EQ (juce::String (c.kept), block->KgetParameterDescription());
    }
}

//==============================================================================
TEST_F (ModuleComponentTest, CloneCopiesCompiledIDAndAFreshCopyOfTheIdentifier)
{
    auto source = world.KloadBlock (moduleBlockXml (moduleGenericXml, " COMPILED_ID=\"9\""));
    // The target begins with an identifier of another class and without a compiled ID, so both
    // have to change for the checks below to hold.
    auto target = world.KloadBlock (moduleBlockXml (moduleKelvanXml));
    ASSERT_TRUE (source != nullptr && target != nullptr);

    source->KobjectClone (target.get(), true);

    EXPECT_EQ (9, target->KgetCompiledID());
    ASSERT_NE (nullptr, dynamic_cast<KDSPGenericParameterID*> (target->KgetParameterID()));
    // Different addresses with equal keys prove a copy; a shared object would let a change in one
    // block show up in the other.
    EXPECT_NE (source->KgetParameterID(), target->KgetParameterID());
    EXPECT_EQ (source->KgetParameterID()->KgetParameterKey(), target->KgetParameterID()->KgetParameterKey());
    EXPECT_EQ ("Generic", target->KgetParameterDescription());

    // A source without identifier leaves the target's own.
    auto bare = world.KmakeBlock (moduleAndBlock, 2, 1);
    ASSERT_NE (nullptr, bare);
    // The compiled ID is copied even when the source has no identifier: the target falls from 9 to
    // 0 while "Generic" stays.
    bare->KobjectClone (target.get(), true);
    EXPECT_EQ ("Generic", target->KgetParameterDescription());
    EXPECT_EQ (0, target->KgetCompiledID());
}

TEST_F (ModuleComponentTest, CloneIntoAModuleThatIsNoBlockLogsAndCopiesNoBlockField)
{
    auto source = world.KloadBlock (moduleBlockXml (moduleKelvanXml, " COMPILED_ID=\"9\""));
    ASSERT_NE (nullptr, source);

    ModuleOtherModule other;
    KTest::KLogCapture log (K_LOG_ERROR);
    // The general module part is copied although the target turns out to be no block, so the input
    // count arrives as 2, the NUM_IN written by moduleBlockXml, along with the logged error.
    source->KobjectClone (&other, true);

    EXPECT_TRUE (log.Kcontains ("KCTLModuleComponent::KobjectClone: Invalid object type!"));
    EXPECT_EQ (2, other.KgetNumInputs()); // the module part is copied
}

//==============================================================================
TEST_F (ModuleComponentTest, AssignParameterIDBindsACopyOnceAndMarksTheBlockModified)
{
    auto block = world.KmakeBlock (moduleAndBlock, 2, 1);
    ASSERT_NE (nullptr, block);
    // Cleared first so that the flag checked below can only come from the assignment.
    block->KsetModified (false);

    KDSPKelvanParameterID identifier;
    identifier.KsetDSPType (KDSPKelvanParameterID::kDSPTypeTargetPath);
    identifier.KsetProcessorTarget (KDSPKelvanParameterID::kProcessorTargetControl);
    identifier.KsetModuleDefinitionName ("UIBTN__C");
    identifier.KsetModuleID (68);
    identifier.KsetDescription ("first");
    identifier.KupdateParameterKey();

    ASSERT_TRUE (block->KassignParameterID (&identifier));
    EXPECT_TRUE (block->KisModified());
    EXPECT_NE (&identifier, block->KgetParameterID());
    EXPECT_EQ (identifier.KgetParameterKey(), block->KgetParameterID()->KgetParameterKey());

    // Altering the local object proves two things at once: the block holds a copy, and a second
    // assignment is refused instead of overwriting the first. Either failure would show "second".
    identifier.KsetDescription ("second");
    EXPECT_FALSE (block->KassignParameterID (&identifier));
    EXPECT_EQ ("first", block->KgetParameterDescription());
}

TEST_F (ModuleComponentTest, AssignParameterIDRefusesWhatABlockCannotHold)
{
    auto block = world.KmakeBlock (moduleAndBlock, 2, 1);
    ASSERT_NE (nullptr, block);
    block->KsetModified (false);

    // This kind is not among the three that the block's identifier factory distinguishes: Kelvan,
    // 3rd-party and generic.
    KDSPGallentaParameterID gallenta;
    EXPECT_FALSE (block->KassignParameterID (&gallenta));
    EXPECT_FALSE (block->KassignParameterID (nullptr));
    EXPECT_FALSE (block->KhasParameterID());
    // A refused assignment must leave the block unmodified as well as unbound.
    EXPECT_FALSE (block->KisModified());
}

TEST_F (ModuleComponentTest, EditingAttributesAreMadeOnceAndSavedWithTheBlock)
{
    auto block = world.KmakeBlock (moduleAndBlock, 2, 1);
    ASSERT_NE (nullptr, block);

    auto* attributes = block->KgetEditingAttributes();
    ASSERT_NE (nullptr, attributes);
    EXPECT_EQ (attributes, block->KgetEditingAttributes());

    attributes->KsetSize (300, 200);
    auto loaded = world.KloadBlock (KTest::KsavedXML (*block));
    ASSERT_NE (nullptr, loaded);
    // KgetEditingAttributes hands out attributes even for a fresh block, so it could not show
    // whether loading had brought any.
    ASSERT_NE (nullptr, loaded->KgetEditingAttributesObject());
    EXPECT_EQ (300, loaded->KgetEditingAttributesObject()->KgetWidth());
}

//==============================================================================
TEST_F (ModuleComponentTest, GenericProtocolReferencesFollowTheProjectsMap)
{
    auto generic = world.KloadBlock (moduleBlockXml (moduleGenericXml)); // permanent device 12, protocol 2000101
    auto kelvan = world.KloadBlock (moduleBlockXml (moduleKelvanXml));
    ASSERT_TRUE (generic != nullptr && kelvan != nullptr);
    auto* identifier = dynamic_cast<KDSPGenericParameterID*> (generic->KgetParameterID());
    ASSERT_NE (nullptr, identifier);

    // The map runs from permanent device ID to protocol. Key 11 does not match this identifier's
    // device 12, so 2000101 stays; the next call names 12 and switches it to 2000300.
    generic->KupdateGenericProtocolReference ({ { 11, 2000200 } });
    EXPECT_EQ (2000101u, identifier->KgetProtocol());
    generic->KupdateGenericProtocolReference ({ { 12, 2000300 } });
    EXPECT_EQ (2000300u, identifier->KgetProtocol());

    // Starting with the protocol already in the list shows that collecting adds no duplicate, and
    // that a Kelvan block contributes nothing.
    juce::Array<juce::uint32> protocols { 2000300u };
    generic->KcollectGenericProtocol (protocols);
    kelvan->KcollectGenericProtocol (protocols);
    EXPECT_EQ (juce::Array<juce::uint32> ({ 2000300u }), protocols);

    // Without this second round, a KcollectGenericProtocol that did nothing would pass the check
    // above.
    protocols.clear();
    generic->KcollectGenericProtocol (protocols);
    EXPECT_EQ (juce::Array<juce::uint32> ({ 2000300u }), protocols);
}

TEST_F (ModuleComponentTest, RemapGivesTheMappedDeviceAndTheGenericDeviceRecord)
{
    auto kelvan = world.KloadBlock (moduleBlockXml (moduleKelvanXml));   // permanent device 3
    auto generic = world.KloadBlock (moduleBlockXml (moduleGenericXml)); // permanent device 12
    auto unbound = world.KloadBlock (moduleBlockXml (R"(<DSP_CONTROL MN="AND____C" MID="5"/>)")); // permanent device 0
    ASSERT_TRUE (kelvan != nullptr && generic != nullptr && unbound != nullptr);

    // The map below stores only a pointer to this record, so it has to live until the remapping is
    // done.
    KDeviceGenericParameterID record;
    record.KaddString ("Hall 2");

    // The entry for 0 is a trap: permanent device 0 means no device, so the unbound block must
    // keep physical ID 0 and not take 99.
    const std::map<juce::uint16, juce::uint64> devices { { 3, 0x0011223344556677ull }, { 0, 99 } };
    const std::map<juce::uint16, const KDeviceGenericParameterID*> records { { 12, &record } };

    for (auto* block : { kelvan.get(), generic.get(), unbound.get() })
        block->KremapParameterDevice (devices, records);

    EXPECT_EQ (0x0011223344556677ull, kelvan->KgetParameterID()->KgetDevicePhysicalID());
    EXPECT_EQ (0u, unbound->KgetParameterID()->KgetDevicePhysicalID());

    // The map does not name device 12: its saved address stays; the record is taken.
    auto* identifier = dynamic_cast<KDSPGenericParameterID*> (generic->KgetParameterID());
    ASSERT_NE (nullptr, identifier);
    EXPECT_EQ ("10.0.1.5", identifier->KgetIPText());
    juce::String text;
    // The cast makes name lookup start in KDeviceGenericParameterID, where string 0 is the one
    // added to the record above.
    ASSERT_TRUE (static_cast<const KDeviceGenericParameterID&> (*identifier).KgetString (0, text));
    EXPECT_EQ ("Hall 2", text);
}

//==============================================================================
TEST_F (ModuleComponentTest, ModuleListenersHearFromTheLastAddedAndMayLeaveDuringTheCall)
{
    // Installed before KmakeBlock so that the block really is a ModuleListeningBlock, the type
    // requested from the world and the one that makes KnotifyInputAvailable callable here.
    KTest::KScopedConstructor listening ("KCTLAND____CComponent", [] (void*) { return std::make_unique<ModuleListeningBlock>(); });
    auto block = world.KmakeBlock<ModuleListeningBlock> (moduleAndBlock, 2, 1);
    ASSERT_NE (nullptr, block);

    juce::StringArray calls;
    ModuleRecordingListener first (calls, "first"), second (calls, "second");
    block->KaddModuleListener (&first);
    block->KaddModuleListener (&second);
    // Adding the same listener again, or adding null, must have no effect; a duplicate entry could
    // make "second" appear more than once.
    block->KaddModuleListener (&second);
    block->KaddModuleListener (nullptr);
    second.during = [&] { block->KremoveModuleListener (&second); };

    block->KnotifyInputAvailable();
    block->KnotifyInputAvailable();
    // The first notification reaches "second", which records itself and leaves the list, and then
    // still reaches "first". The second notification finds only "first", giving three entries.
    EXPECT_EQ (juce::StringArray ({ "second", "first", "first" }), calls);
}

//==============================================================================
TEST_F (ModuleComponentTest, AGenericIdentifierTakesTheValueTableItsProtocolsMessagesName)
{
    // Message 3 looks its values up in table 1; message 4 in none.
    auto protocol = KTest::KmakeTableProtocol();
    // Fetched before the protocol is moved away below. The later pointer comparison relies on the
    // installed definition being this same object, so that its table keeps its address.
    const auto* table = protocol->KgetProtocolDescription().KgetValueTable (1);
    ASSERT_NE (nullptr, table);
    KTest::KScopedDefinition installed (K_LIBRARY_GENERIC_PROTOCOL, std::move (protocol));

    struct Case
    {
        const char* identifier;
        const KGenericValueTable* expected;
    };

    // The write message is asked first: 3 leads to the table directly. In the second case message
    // 4 names none, so the read reply 3 supplies it; in the third there is no reply to fall back
    // on and the result is null.
    const Case cases[] = {
        { R"(<GENERIC_CONTROL IP="10.0.1.5" PROTOCOL="2000101" WRITE_MSG_ID="3"/>)", table },
        { R"(<GENERIC_CONTROL IP="10.0.1.5" PROTOCOL="2000101" WRITE_MSG_ID="4" READ_REPLY_ID="3"/>)", table },
        { R"(<GENERIC_CONTROL IP="10.0.1.5" PROTOCOL="2000101" WRITE_MSG_ID="4"/>)", nullptr },
        { R"(<GENERIC_CONTROL IP="10.0.1.5" PROTOCOL="800100" WRITE_MSG_ID="3"/>)", nullptr }, // a definition of another kind
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.identifier);
        auto block = world.KloadBlock (moduleBlockXml (c.identifier));
        ASSERT_NE (nullptr, block);
        auto* identifier = dynamic_cast<KDSPGenericParameterID*> (block->KgetParameterID());
        ASSERT_NE (nullptr, identifier);
        // Compares addresses, so the identifier must refer to the installed protocol's own table
        // and not to an equal copy.
        EXPECT_EQ (c.expected, identifier->KgetValueTable());
    }
}
