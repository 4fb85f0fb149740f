/*
 * Exercises KComponent by loading it from XML text, saving it again and calling it inside small
 * parent chains built by hand. Definitions are registered for the length of a test and must be in
 * place before a component is initialised, because that is when it looks its own up by object ID.
 * Change messages arrive only when the message loop is run, whereas destruction is reported
 * directly from the component's end of life. Requests about devices travel up the parent chain,
 * where FakeDevice records what reached it.
 */
#include "definitions/KSmallDefinitions.h"
#include "dsp/KBOMData.h"
#include "foundation/KLogger.h"
#include "model/KComponent.h"
#include "model/KObjectPropertyList.h"
#include "model/io/KIO.h"
#include "project/KNamedContainer.h"
#include "project/KProjectContainer.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KHostileNumbers.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KScriptedDialogAnswerer.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    constexpr int kObjectID = 70000;

    // Sets the ID with the qualified base call and leaves the definition lookup to
    // KobjectInitialize, so those two steps can't be swapped. The parent is only pointed to, not
    // owned; the tests declare parents before children, so children are destroyed first.
    std::unique_ptr<KComponent> makeComponent (KBaseObject* parent = nullptr, int objectID = kObjectID)
    {
        auto c = std::make_unique<KComponent>();
        c->KsetParent (parent);
        c->KBaseObject::KsetObjectID (objectID);
        c->KobjectInitialize();
        return c;
    }

    // The text is pasted into an element that already has a DEF_ID, so it must not repeat that
    // attribute and its values must already be XML-escaped.
    std::unique_ptr<KComponent> loadedComponent (const juce::String& attributes)
    {
        auto c = makeComponent();
        auto element = KTest::KparseXML ("<COMPONENT DEF_ID=\"70000\" " + attributes + "/>");
        EXPECT_TRUE (c->KloadXML (*element));
        return c;
    }

    /** Records the order in which it was told of a destruction, and may act on the list. */
    struct DestroyedRecorder : KComponentDestroyedListener
    {
        DestroyedRecorder (std::vector<int>& l, int i) : log (l), id (i) {}

        // Logs before it touches the list, so the record shows the order of the calls even when a
        // recorder removes itself or another one.
        void KcomponentDestroyed (KComponent* component) override
        {
            log.push_back (id);
            if (removeSelf)
                component->KremoveComponentDestroyedListener (this);
            if (alsoRemove != nullptr)
                component->KremoveComponentDestroyedListener (alsoRemove);
        }

        // A reference, so that several recorders write to one vector and their relative order can
        // be checked. The vector has to outlive them.
        std::vector<int>& log;
        int id;
        bool removeSelf = false;
        KComponentDestroyedListener* alsoRemove = nullptr;
    };

    /** A device in the parent chain: answers the device requests itself. */
    struct FakeDevice : KComponent
    {
        bool KisDeviceNameFree (juce::uint16 id, const juce::String& name) override
        {
            askedID = id;
            askedName = name;
            return true;
        }

        // 42 differs from the 0 that a component without an owner device reports, so a test can
        // tell which of the two answered.
        juce::uint16 KgetOwnerDeviceID() override { return 42; }

        // Answers the opposite of KComponent's default, which is true. A false result therefore
        // proves that the request got as far as the device.
        bool KlabelApplied (bool, KComponent*, KComponent*, const juce::String&) override { return false; }

        bool KupdateDeviceIOPointLabel (KComponent* sender, KIO* point, KComponent* source, bool matchByType,
                                        const juce::String& label) override
        {
            relabelSender = sender;
            relabelPoint = point;
            relabelSource = source;
            relabelByType = matchByType;
            askedName = label;
            return true;
        }

        bool KupdateModuleIOPointLabel (KComponent* sender, KIO* point, KComponent* source, const juce::String& label) override
        {
            relabelSender = sender;
            relabelPoint = point;
            relabelSource = source;
            askedName = label;
            return true;
        }

        // askedName is shared by the name query and both relabel calls, so a test must check it
        // before it sends the next request.
        juce::uint16 askedID = 0;
        juce::String askedName;
        KComponent* relabelSender = nullptr;
        KIO* relabelPoint = nullptr;
        KComponent* relabelSource = nullptr;
        bool relabelByType = false;
    };
}

// Saving writes the attributes and the closing bracket but not the element name. Fields at their
// defaults are left out, which keeps an untouched component down to its ID.
TEST (Component, DefaultComponentWritesOnlyItsObjectID)
{
    auto c = makeComponent();
    EXPECT_EQ (" DEF_ID=\"70000\">", KTest::KsavedXML (*c));
    EXPECT_FALSE (c->KisModified());
    EXPECT_TRUE (c->KisEditable());
}

// DISPLAY_ORDER="0" has to be written because the unset value is -1; treating 0 as unset would
// lose the first position on reload.
TEST (Component, AttributesAreWrittenInOrderEscapedAndReadBack)
{
    auto c = loadedComponent ("COMP_ID=\"12\" DISPLAY_ORDER=\"0\" NON_EDITABLE=\"TRUE\" O_MODEL=\"A&amp;B &lt;1&gt;\" "
                              "O_MANUFACTURER=\"K&quot;s\"");
    const auto saved = KTest::KsavedXML (*c);
    EXPECT_EQ (" DEF_ID=\"70000\" COMP_ID=\"12\" DISPLAY_ORDER=\"0\" NON_EDITABLE=\"TRUE\" O_MODEL=\"A&amp;B &lt;1&gt;\""
               " O_MANUFACTURER=\"K&quot;s\">", saved);

    // Trims the saved text to what loadedComponent accepts: the first cut drops the closing
    // bracket after the last quote, the second drops DEF_ID with the quote and space that follow
    // it. What remains starts at COMP_ID.
    auto again = loadedComponent (saved.upToLastOccurrenceOf ("\"", true, false).fromFirstOccurrenceOf ("\" ", false, false));
    EXPECT_EQ (12, again->KgetComponentID());
    EXPECT_EQ (0, again->KgetDisplayOrder());
    EXPECT_FALSE (again->KisEditable());
    EXPECT_EQ ("A&B <1>", again->KgetModel());
    EXPECT_EQ ("K\"s", again->KgetManufacturer());
    EXPECT_EQ (saved, KTest::KsavedXML (*again));
}

TEST (Component, OnlyTheExactTextTRUEMarksNonEditable)
{
    for (const char* text : { "true", "True", "1", "" })
    {
        SCOPED_TRACE (text);
        EXPECT_TRUE (loadedComponent (juce::String ("NON_EDITABLE=\"") + text + "\"")->KisEditable());
    }
    EXPECT_FALSE (loadedComponent ("NON_EDITABLE=\"TRUE\"")->KisEditable());
}

TEST (Component, FailedWriteStopsTheAttributes)
{
    auto c = loadedComponent ("COMP_ID=\"3\" O_MODEL=\"M\"");
    // DEF_ID with its leading space takes 15 characters, COMP_ID the next 12 and O_MODEL another
    // 12. Allowances of 0, 20 and 35 therefore run out inside the first, second and third
    // attribute in turn.
    for (size_t allowance : { (size_t) 0, (size_t) 20, (size_t) 35 })
    {
        SCOPED_TRACE ((int) allowance);
        KTest::KFailingOutputStream out (allowance);
        EXPECT_FALSE (c->KsaveXML (out, 1, 0, 0));
        // A closing bracket after a failed attribute would make the cut-off element look complete.
        EXPECT_FALSE (out.KgetWritten().toString().endsWith (">"));
    }
}

TEST (Component, InitialisationFetchesTheDefinitionAndClearsTheFields)
{
    KTest::KScopedDefinition definition (K_LIBRARY_SYSTEM_COMPONENT, kObjectID, "SYSTEM_AUDIO_IN", "Audio input");
    auto c = loadedComponent ("COMP_ID=\"4\" NON_EDITABLE=\"TRUE\" O_MODEL=\"M\" DISPLAY_ORDER=\"3\"");
    c->KsetModified (true);
    // Initialising a second time must bring the component's own fields back to their defaults, not
    // just fill in a new object.
    c->KobjectInitialize();

    EXPECT_EQ (definition.KgetDefinition(), c->KgetDefinition());
    EXPECT_EQ ("SYSTEM_AUDIO_IN", c->KgetDefinitionName());
    EXPECT_FALSE (c->KisModified());
    EXPECT_TRUE (c->KisEditable());
    EXPECT_EQ ("", c->KgetModel());
    EXPECT_EQ (-1, c->KgetDisplayOrder());
    EXPECT_EQ (4, c->KgetComponentID()); // the root's initialisation keeps it

    // Unlike the qualified call in makeComponent, this one refreshes the definition at once. No
    // definition is registered for ID 1, so the old pointer must not linger.
    c->KsetObjectID (1);
    EXPECT_EQ (nullptr, c->KgetDefinition());
    EXPECT_EQ ("", c->KgetDefinitionName());
}

// Properties are checked by position: entry 0 is the component ID and entry 2 the definition's
// descriptive text, not its internal name. Without a definition that text falls back to "Unknown".
// Inserting a property before these would shift the indexes.
TEST (Component, PropertiesOfTheComponent)
{
    KTest::KScopedDefinition definition (K_LIBRARY_SYSTEM_COMPONENT, kObjectID, "SYSTEM_AUDIO_IN", "Audio input");
    auto withDefinition = loadedComponent ("COMP_ID=\"9\"");
    auto without = makeComponent (nullptr, 3);

    KObjectPropertyList list;
    EXPECT_TRUE (withDefinition->KgetPropertyData (list, true, true));
    EXPECT_EQ (juce::var (9), list[0].value);
    EXPECT_TRUE (list[0].readOnly);
    EXPECT_EQ (juce::var ("Audio input"), list[2].value);
    EXPECT_TRUE (list[2].readOnly);

    KObjectPropertyList other;
    EXPECT_TRUE (without->KgetPropertyData (other, true, true));
    EXPECT_EQ (juce::var ("Unknown"), other[2].value);
}

TEST (Component, SettingModelOrManufacturerMarksTheChainUpToTheFirstMarkedAncestor)
{
    auto top = makeComponent();
    auto marked = makeComponent (top.get());
    auto parent = makeComponent (marked.get());
    auto child = makeComponent (parent.get());
    // Marks this component alone. KsetModified doesn't climb to the parent; the climb belongs to
    // changing a property, as the check on top shows.
    marked->KsetModified (true);

    EXPECT_FALSE (child->KsetPropertyData (20, ""));   // the same (empty) text
    EXPECT_FALSE (child->KisModified());

    // KsetPropertyData returns true only when the value changed. Property 20 is the manufacturer
    // and 42 the model; the other IDs tried at the end are refused.
    EXPECT_TRUE (child->KsetPropertyData (20, "Kelvan"));
    EXPECT_EQ ("Kelvan", child->KgetManufacturer());
    EXPECT_TRUE (child->KisModified());
    EXPECT_TRUE (parent->KisModified());
    EXPECT_TRUE (marked->KisModified());
    EXPECT_FALSE (top->KisModified()); // the climb stopped at the marked ancestor

    EXPECT_TRUE (child->KsetPropertyData (42, "PX-100"));
    EXPECT_EQ ("PX-100", child->KgetModel());
    EXPECT_FALSE (child->KsetPropertyData (42, "PX-100"));

    for (int other : { 0, 1, 2, 3, 21, 41, 43, 210 })
        EXPECT_FALSE (child->KsetPropertyData (other, "x"));
}

// KsetModified returns whether the flag changed, but setting it to true posts a message either
// way. The first two calls merge into one delivery because JUCE's change broadcaster combines
// messages that are still pending.
TEST (Component, ChangeMessagesArriveThroughTheMessageLoopCoalesced)
{
    auto c = makeComponent();
    KTest::KChangeCounter counter (*c);

    EXPECT_TRUE (c->KsetModified (true));
    EXPECT_FALSE (c->KsetModified (true)); // unchanged, but a message all the same
    EXPECT_EQ (0, counter.count);          // nothing synchronous
    KTest::KdeliverMessages();
    EXPECT_EQ (1, counter.count);

    EXPECT_FALSE (c->KsetModified (true));
    KTest::KdeliverMessages();
    EXPECT_EQ (2, counter.count);

    EXPECT_TRUE (c->KsetModified (false)); // clearing posts nothing
    KTest::KdeliverMessages();
    EXPECT_EQ (2, counter.count);
}

// A change message from a watched object marks the listening component and makes it post a message
// of its own, but its parent stays unmarked. The count of 1 relies on a single KdeliverMessages
// call also delivering that second message.
TEST (Component, ChangeCallbackMarksOnlyTheListener)
{
    auto parent = makeComponent();
    auto child = makeComponent (parent.get());
    auto source = makeComponent();
    source->addChangeListener (child.get());
    KTest::KChangeCounter counter (*child);

    source->KsetModified (true);
    KTest::KdeliverMessages();

    EXPECT_TRUE (child->KisModified());
    EXPECT_FALSE (parent->KisModified());
    EXPECT_EQ (1, counter.count);
    // A JUCE broadcaster keeps raw listener pointers, so a listener must be removed before it is
    // destroyed.
    source->removeChangeListener (child.get());
}

TEST (Component, DestroyedListenersAreToldLastFirstAndMayRemoveThemselves)
{
    std::vector<int> told;
    // Declared outside the inner block so that they outlive the component, whose destruction at
    // the end of that block sends the notifications.
    DestroyedRecorder first (told, 1), second (told, 2), third (told, 3), fourth (told, 4);
    third.removeSelf = true;
    fourth.alsoRemove = &second;

    {
        // The list ends up as 1, 2, 3, 4, since the repeated and null additions change nothing.
        // Walking it backwards while entries disappear must neither skip 1 nor call the removed 2.
        auto c = makeComponent();
        c->KaddComponentDestroyedListener (&first);
        c->KaddComponentDestroyedListener (&second);
        c->KaddComponentDestroyedListener (&second); // kept once
        c->KaddComponentDestroyedListener (nullptr);
        c->KaddComponentDestroyedListener (&third);
        c->KaddComponentDestroyedListener (&fourth);
    }

    // 4 removed 2 before its turn; 3 removed itself and 1 was still told.
    EXPECT_EQ ((std::vector<int> { 4, 3, 1 }), told);
}

TEST (Component, RemovedDestroyedListenerIsNotTold)
{
    std::vector<int> told;
    DestroyedRecorder first (told, 1), second (told, 2);
    {
        auto c = makeComponent();
        c->KaddComponentDestroyedListener (&first);
        c->KaddComponentDestroyedListener (&second);
        c->KremoveComponentDestroyedListener (&first);
        // Removing a listener that is no longer registered has no effect and leaves the second one
        // in place.
        c->KremoveComponentDestroyedListener (&first);
    }
    EXPECT_EQ ((std::vector<int> { 2 }), told);
}

// A view that watches a component usually outlives it: its guard must let go of the
// component's list without touching it.
TEST (Component, ScopedDestroyedListenerOutlivesItsComponent)
{
    std::vector<int> told;
    DestroyedRecorder watcher (told, 1);
    auto c = makeComponent();
    auto guard = std::make_unique<KScopedListener<KComponentDestroyedListener>> (c->KgetComponentDestroyedListeners(), watcher);

    // The order matters: the component and its list go first, and only then does the guard try to
    // unregister. The single entry in the log shows that the watcher was told exactly once.
    c.reset();
    guard.reset();
    EXPECT_EQ ((std::vector<int> { 1 }), told);
}

TEST (Component, CloneCopiesTheComponentPartOnly)
{
    KTest::KScopedDefinition definition (K_LIBRARY_SYSTEM_COMPONENT, kObjectID, "SYSTEM_AUDIO_IN", "Audio input");
    auto source = loadedComponent ("COMP_ID=\"8\" DISPLAY_ORDER=\"2\" NON_EDITABLE=\"TRUE\" O_MODEL=\"M\" O_MANUFACTURER=\"F\"");
    source->KsetModified (true);

    // Has a different ID with no definition, so the definition found after cloning must come from
    // the source. The clone keeps its own object ID and stays unmodified although the source is
    // marked.
    auto clone = makeComponent (nullptr, 1);
    source->KobjectClone (clone.get(), true);
    EXPECT_EQ (definition.KgetDefinition(), clone->KgetDefinition());
    EXPECT_EQ (8, clone->KgetComponentID());
    EXPECT_EQ (2, clone->KgetDisplayOrder());
    EXPECT_FALSE (clone->KisEditable());
    EXPECT_EQ ("M", clone->KgetModel());
    EXPECT_EQ ("F", clone->KgetManufacturer());
    EXPECT_FALSE (clone->KisModified());
    EXPECT_EQ (1, clone->KgetObjectID());

    KTest::KLogCapture log (K_LOG_ERROR);
    // A plain KBaseObject can't take the component fields. The part that belongs to the base, such
    // as the component ID, is still copied before the error is logged.
    KBaseObject plain;
    source->KobjectClone (&plain, false);
    EXPECT_EQ (8, plain.KgetComponentID());
    EXPECT_TRUE (log.Kcontains ("KComponent::KobjectClone: Invalid object type!"));
}

TEST (Component, BillOfMaterialRecords)
{
    KTest::KLogCapture log (K_LOG_ERROR);
    auto c = makeComponent();
    juce::OwnedArray<KBOMData> records;
    int first = 0, second = 5;
    bool added = true;

    // added starts as true to show that a null record clears it. The counters are not advanced
    // either: the next main record still gets item number 1.
    c->KfillBOMList (nullptr, true, added, records, true, first, second);
    EXPECT_FALSE (added);
    EXPECT_TRUE (log.Kcontains ("KComponent::KfillBOMList: null bomData"));

    auto main = std::make_unique<KBOMData>();
    c->KfillBOMList (main.get(), true, added, records, true, first, second);
    ASSERT_TRUE (added);
    // The owned array deletes the record once it was added, so the unique_ptr must give it up or
    // it would be deleted twice. The ASSERT comes first so that a record that was not added is
    // still freed here.
    main.release();
    EXPECT_EQ (1, records[0]->itemNumber);
    EXPECT_EQ (5, records[0]->subItemNumber);

    // Lives on the stack, so the owned array must not take it. It keeps item number 1 and moves
    // the sub-item number from 5 to 6, whereas the main record moved the item number and left 5
    // alone.
    KBOMData sub;
    added = false;
    c->KfillBOMList (&sub, false, added, records, false, first, second);
    EXPECT_FALSE (added);
    EXPECT_EQ (1, records.size());
    EXPECT_EQ (1, sub.itemNumber);
    EXPECT_EQ (6, sub.subItemNumber);
}

// The plain parent between child and device has to pass each request on. Without a device the
// answers are false, null or 0, except that KlabelApplied, KisRemovable and KisCopyable answer
// true.
TEST (Component, RequestsClimbToTheDeviceAndDefaultWithoutOne)
{
    FakeDevice device;
    auto parent = makeComponent (&device);
    auto child = makeComponent (parent.get());

    EXPECT_TRUE (child->KisDeviceNameFree (7, "Amp"));
    EXPECT_EQ (7, device.askedID);
    EXPECT_EQ ("Amp", device.askedName);
    EXPECT_FALSE (child->KlabelApplied (true, nullptr, nullptr, "L"));

    // A relabelled connector reaches the device with every argument as sent.
    KIO connector;
    EXPECT_TRUE (child->KupdateDeviceIOPointLabel (child.get(), &connector, parent.get(), true, "Mic 1"));
    EXPECT_EQ (child.get(), device.relabelSender);
    EXPECT_EQ (&connector, device.relabelPoint);
    EXPECT_EQ (parent.get(), device.relabelSource);
    EXPECT_TRUE (device.relabelByType);
    EXPECT_EQ ("Mic 1", device.askedName);

    // So does a relabelled device point on its way to the schematic.
    KIO devicePoint;
    // Sender and source are swapped compared with the call before, so values left over from that
    // call can't satisfy the checks.
    EXPECT_TRUE (child->KupdateModuleIOPointLabel (parent.get(), &devicePoint, child.get(), "Out 2"));
    EXPECT_EQ (parent.get(), device.relabelSender);
    EXPECT_EQ (&devicePoint, device.relabelPoint);
    EXPECT_EQ (child.get(), device.relabelSource);
    EXPECT_EQ ("Out 2", device.askedName);

    auto lonely = makeComponent();
    juce::String message;
    juce::var answer;
    EXPECT_FALSE (lonely->KisDeviceNameFree (1, "x"));
    EXPECT_EQ (nullptr, lonely->KgetDeviceData (1));
    EXPECT_FALSE (lonely->KaddDeviceThirdPartyControl (1, 1, 1, "c"));
    EXPECT_FALSE (lonely->KremoveDeviceThirdPartyControl (1, 1, 1));
    EXPECT_FALSE (lonely->KqueryProjectDevices (0, answer));
    EXPECT_FALSE (lonely->KupdateDeviceIOPointLabel (lonely.get(), nullptr, nullptr, true, "L"));
    EXPECT_FALSE (lonely->KupdateModuleIOPointLabel (lonely.get(), nullptr, nullptr, "L"));
    EXPECT_FALSE (lonely->KcheckLabel (false, nullptr, nullptr, "L", message));
    EXPECT_FALSE (lonely->KapplyLabel (false, nullptr, nullptr, 0, "L"));
    EXPECT_TRUE (lonely->KlabelApplied (false, nullptr, nullptr, "L"));
    EXPECT_EQ (0, lonely->KgetOwnerDeviceID());
    EXPECT_TRUE (lonely->KisRemovable());
    EXPECT_TRUE (lonely->KisCopyable());
}

TEST (Component, OwnerDeviceIDComesFromTheOwnerComponent)
{
    FakeDevice device;
    auto c = makeComponent();
    EXPECT_EQ (0, c->KgetOwnerDeviceID());
    // The component has no parent here; the ID comes through the owner pointer, which is set
    // separately from the parent chain.
    c->KsetOwnerComponent (&device);
    EXPECT_EQ (42, c->KgetOwnerDeviceID());
}

// The search starts with the object itself, so a project container finds itself, and a chain that
// ends without one gives null.
TEST (Component, ProjectContainerIsFoundUpTheParentChain)
{
    KProjectContainer project;
    KNamedContainer page;
    page.KsetParent (&project);
    auto inProject = makeComponent (&page);

    EXPECT_EQ (static_cast<KComponent*> (&project), inProject->KgetProjectContainer());
    EXPECT_EQ (static_cast<KComponent*> (&project), project.KgetProjectContainer());

    KNamedContainer loosePage;
    auto outside = makeComponent (&loosePage);
    EXPECT_EQ (nullptr, outside->KgetProjectContainer());
}

// Only the control definition that says FALSE turns the answer to false. A definition of another
// kind and an ID without any definition both leave it true.
TEST (Component, PembraOnlyComesFromAControlDefinition)
{
    auto control = std::make_unique<KControlDefinition>();
    auto element = KTest::KparseXML ("<DEFINITION ID=\"112000\" NAME=\"CONTROL_FADER\" PEMBRA_ONLY=\"FALSE\"/>");
    ASSERT_EQ (112000, control->KloadXML (element.get()));
    KTest::KScopedDefinition definition (K_LIBRARY_CONTROL, std::move (control));
    KTest::KScopedDefinition other (K_LIBRARY_SYSTEM_COMPONENT, kObjectID, "SYSTEM_AUDIO_IN", "Audio input");

    EXPECT_FALSE (makeComponent (nullptr, 112000)->KisPembraOnly());
    EXPECT_TRUE (makeComponent (nullptr, kObjectID)->KisPembraOnly());
    EXPECT_TRUE (makeComponent (nullptr, 5)->KisPembraOnly());
}

TEST (Component, WarningBoxAndUnhandledActions)
{
    KTest::KScriptedDialogAnswerer answerer;
    // Answer 0 picks the first button, which counts as agreement. The second message finds no
    // answer queued and is taken as declined, yet it is still recorded, so the later question is
    // request 2.
    answerer.KaddAnswer (0);
    EXPECT_TRUE (KComponent::KshowLocalisedMessage ("Careful"));
    EXPECT_FALSE (KComponent::KshowLocalisedMessage ("Again"));
    ASSERT_EQ (2u, answerer.KgetRequests().size());
    EXPECT_EQ ("Warning Detected.", answerer.KgetRequests()[0].title);
    EXPECT_EQ ("Careful", answerer.KgetRequests()[0].message);
    EXPECT_EQ (juce::StringArray ({ "Ok", "Cancel" }), answerer.KgetRequests()[0].buttons);

    answerer.KaddAnswer (0);
    EXPECT_TRUE (KComponent::KaskYesNoQuestion ("Sure?"));
    EXPECT_EQ ("Please Select", answerer.KgetRequests()[2].title);
    EXPECT_EQ (juce::StringArray ({ "Yes", "No" }), answerer.KgetRequests()[2].buttons);

    KTest::KLogCapture log (K_LOG_ERROR);
    makeComponent()->actionListenerCallback ("PING");
    EXPECT_TRUE (log.Kcontains ("KComponent::actionListenerCallback: Unhandled Action:PING"));
}

TEST (Component, IDsAndOrdersOutsideTheirRangeFallBackAndAreLogged)
{
    // The bounds are 64-bit so that one table can hold both the 16-bit ID range and the full int
    // range. A rejected ID becomes 0 and a rejected order -1, the value that means unset.
    struct Field { const char* attribute; juce::int64 minValue, maxValue, fallback; };
    const Field fields[] = {
        { "COMP_ID", 0, 65535, 0 },
        { "DISPLAY_ORDER", std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), -1 },
    };

    for (const auto& f : fields)
        for (const auto& text : KTest::KhostileIntegerTexts (f.minValue, f.maxValue))
        {
            const auto attribute = juce::String (f.attribute) + "=\"" + text + "\"";
            SCOPED_TRACE (attribute);
            // A new capture for each text keeps a log line from an earlier one from satisfying the
            // check. The load itself must still succeed, which loadedComponent expects: a bad
            // number costs only that attribute.
            KTest::KLogCapture log (1);
            auto c = loadedComponent (attribute);
            EXPECT_EQ (f.fallback, juce::String (f.attribute) == "COMP_ID" ? (juce::int64) c->KgetComponentID() : (juce::int64) c->KgetDisplayOrder());
            EXPECT_TRUE (log.Kcontains ("Attribute " + attribute + " of COMPONENT"));
        }
}
