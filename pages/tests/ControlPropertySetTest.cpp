/*
 * Drives a control's property interface through tables of cases: KgetPropertyData fills a list
 * that says what is offered and what is read-only, and KsetPropertyData takes an edit by property
 * number and reports whether it changed anything. Every table row builds its own control with
 * propertySetControl, so no edit carries over to the next row. The super-user setting is shared by
 * the whole process, which is why a scope object sets it and puts it back. Before an edit is tried
 * the modified flag is cleared where the row checks it, so that the flag shows the effect of the
 * edit alone.
 */
#include "definitions/KParameterDefinition.h"
#include "dsp/KDSP3rdPartyParameterID.h"
#include "dsp/KDSPGenericParameterID.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KSystemSettings.h"
#include "model/KObjectPropertyList.h"
#include "pages/KControlBaseComponent.h"
#include "project/KProjectContainer.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KScriptedDialogAnswerer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
    /** A control whose NON_EDITABLE flag the test sets. */
    class PropertySetControl : public KControlBaseComponent
    {
    public:
        using KComponent::KsetNonEditable;
    };

    /** Sets the super-user setting and restores it. */
    class PropertySetSuperUser
    {
    public:
        // The old setting is saved in the member initialiser, which runs before the body
        // overwrites it.
        explicit PropertySetSuperUser (bool on) : previous (KUtility::KgetSystemSettings().superUser)
        {
            KUtility::KgetSystemSettings().superUser = on;
        }
        // Runs at the end of each table row, and also when a failed ASSERT returns from the test
        // early, so the setting does not reach later tests.
        ~PropertySetSuperUser() { KUtility::KgetSystemSettings().superUser = previous; }

    private:
        bool previous;
    };

    // Makes an initialised control of the kind with the identifier its rows need. The 3rd-party
    // kind gets a connection, the generic and Lua-driver kinds share one identifier class, and
    // other kinds get no identifier at all. A row that reads KgetDSPParameterID (0) therefore has
    // to use one of those three kinds.
    std::unique_ptr<PropertySetControl> propertySetControl (int kind)
    {
        auto control = std::make_unique<PropertySetControl>();
        control->KobjectInitialize();
        control->KsetParameterKind (kind);
        if (kind == KControlBaseComponent::k3rdPartyParameter)
        {
            auto thirdParty = std::make_unique<KDSP3rdPartyParameterID>();
            thirdParty->KsetIP ("10.0.0.5");
            thirdParty->KsetPort (5000);
            control->KappendDSPParameterID (std::move (thirdParty));
        }
        else if (kind == KControlBaseComponent::kGenericParameter || kind == KControlBaseComponent::kLuaDriverParameter)
            control->KappendDSPParameterID (std::make_unique<KDSPGenericParameterID>());
        return control;
    }

    // Whole raw values from -100 to 100, so that typed limits are the raw values themselves.
    std::unique_ptr<KParameterDefinition> propertySetLevelDefinition()
    {
        // The definition's range is wider than the limits of -10 and 10 that the edit test gives
        // its controls, which leaves room for an edit such as a new maximum of 12.
        auto definition = std::make_unique<KParameterDefinition>();
        auto element = KTest::KparseXML ("<PARAMETER ID=\"4\" D_MAX=\"100\" D_MIN=\"-100\" D_STEP=\"1\" PRECISION=\"0\"/>");
        if (element != nullptr)
            definition->KloadXML (element.get());
        return definition;
    }

    // Reduces the recorded requests to their texts, in recorded order. Comparing the whole list,
    // and not just its first entry, also catches a message that was shown twice.
    juce::StringArray propertySetMessages (const KTest::KScriptedDialogAnswerer& answerer)
    {
        juce::StringArray messages;
        for (const auto& request : answerer.KgetRequests())
            messages.add (request.message);
        return messages;
    }
}

// Which properties a control offers and which of them stay editable, by kind, the inspector's
// two flags, NON_EDITABLE and the super-user setting. The range properties ignore NON_EDITABLE;
// kind 3's unit and decimals follow only the super-user setting.
TEST (ControlPropertySetTest, OfferedPropertiesAndTheirReadOnlyFlags)
{
    // The three expected states of a property. Absent is kept apart from read-only because a
    // property that is not in the list has no meaningful read-only flag.
    constexpr int absent = -1, editable = 0, readOnly = 1;
    const struct
    {
        const char* name;
        int kind;
        // The first two go to KgetPropertyData as arguments, nonEditable goes to the control,
        // superUser to the system settings, and inProject decides whether the control gets a
        // parent.
        bool edit, editableFlag, nonEditable, superUser, inProject;
        // The maximum column stands for properties 23, 24 and 25 alike, so a row cannot expect
        // different states for them.
        int decimals, deviceIP, keepConnected, maximum, showUnit;   // 144, 139, 142, 23, 95
    } cases[] = {
        { "3rd party, all allowed", KControlBaseComponent::k3rdPartyParameter, true, true, false, false, true, editable, editable, editable, editable, editable },
        { "3rd party, NON_EDITABLE", KControlBaseComponent::k3rdPartyParameter, true, true, true, false, true, readOnly, readOnly, readOnly, editable, editable },
        { "3rd party, not in edit mode", KControlBaseComponent::k3rdPartyParameter, false, true, false, true, true, readOnly, readOnly, readOnly, readOnly, readOnly },
        { "generic, super user, viewing", KControlBaseComponent::kGenericParameter, false, false, false, true, true, editable, readOnly, absent, readOnly, readOnly },
        { "generic, no super user", KControlBaseComponent::kGenericParameter, true, true, false, false, true, readOnly, absent, absent, editable, editable },
        { "Lua driver", KControlBaseComponent::kLuaDriverParameter, true, true, true, true, true, readOnly, absent, absent, editable, editable },
        { "vendor without identifier", KControlBaseComponent::kVendorParameter, true, false, false, true, true, absent, absent, absent, readOnly, readOnly },
        { "path-addressed", KControlBaseComponent::kGallentaParameter, true, true, false, true, true, absent, absent, absent, editable, editable },
        { "generic outside a project", KControlBaseComponent::kGenericParameter, true, true, false, true, false, absent, absent, absent, editable, editable },
    };

    for (const auto& row : cases)
    {
        SCOPED_TRACE (row.name);
        // Declared first in the row and so destroyed last: the setting holds for the whole life of
        // the control.
        PropertySetSuperUser superUser (row.superUser);
        // Declared before the control, so that it outlives the control that may have it as parent.
        KProjectContainer project;
        auto control = propertySetControl (row.kind);
        control->KsetNonEditable (row.nonEditable);
        // Without the parent a generic control offers no decimals and no device IP, even to a
        // super user in edit mode, although its identifier is there. The last row of the table
        // relies on this.
        if (row.inProject)
            control->KsetParent (&project);

        KObjectPropertyList list;
        ASSERT_TRUE (control->KgetPropertyData (list, row.edit, row.editableFlag));

        // Tests set before readOnly: an entry that is not set gives -1 whatever its other flag
        // says, a set one gives 1 when read-only and 0 when not.
        const auto state = [&list] (int number) { return ! list[number].set ? absent : (list[number].readOnly ? readOnly : editable); };
        EXPECT_EQ (row.decimals, state (144));
        EXPECT_EQ (row.deviceIP, state (139));
        EXPECT_EQ (row.keepConnected, state (142));
        EXPECT_EQ (row.maximum, state (23));
        EXPECT_EQ (row.maximum, state (24));
        EXPECT_EQ (row.maximum, state (25));
        EXPECT_EQ (row.showUnit, state (95));
    }
}

// Edits that are refused show their message and change nothing; an edit that changes nothing
// is silent; only a real change reports true and marks the control modified.
TEST (ControlPropertySetTest, EditsAreCheckedAndOnlyRealChangesMarkTheControl)
{
    // Property and message numbers are separate series: 145 is the display unit as a property, but
    // the text for a refused maximum as a message. Choice properties count from one, so decimals
    // value 5 means four decimals and protocol value 2 is read back as transport 1. Rows that
    // expect no change and no message cover several causes: the value is already there, the text
    // is no number, the choice is out of range, or the kind lacks the property. The "left on" rows
    // depend on the defaults of a new control.
    const struct
    {
        const char* name;
        int kind;
        int property;
        // The range rows pass text, as if typed into a field, while other rows pass numbers, flags
        // or strings.
        juce::var value;
        // Expected both as the return value of KsetPropertyData and as the modified flag
        // afterwards; the two must agree.
        bool changed;
        int message;   // dialog-message row, 0 for none
    } cases[] = {
        { "maximum equal to the minimum", KControlBaseComponent::kVendorParameter, 23, "-10", false, 145 },
        { "maximum below the minimum", KControlBaseComponent::kVendorParameter, 23, "-20", false, 145 },
        { "maximum equal to itself", KControlBaseComponent::kVendorParameter, 23, "10", false, 0 },
        { "new maximum", KControlBaseComponent::kVendorParameter, 23, "12", true, 0 },
        { "maximum no decimal text", KControlBaseComponent::kVendorParameter, 23, "1x", false, 0 },
        { "minimum equal to the maximum", KControlBaseComponent::kVendorParameter, 24, "10", false, 146 },
        { "new minimum", KControlBaseComponent::kVendorParameter, 24, "-5", true, 0 },
        { "new step", KControlBaseComponent::kVendorParameter, 25, "2", true, 0 },
        { "unit switched off", KControlBaseComponent::kVendorParameter, 95, false, true, 0 },
        { "unit left on", KControlBaseComponent::kVendorParameter, 95, true, false, 0 },
        { "network delay", KControlBaseComponent::kVendorParameter, 160, 300, true, 0 },
        { "IP of three numbers", KControlBaseComponent::kGenericParameter, 139, "10.0.0", false, 53 },
        { "IP all zero", KControlBaseComponent::kGenericParameter, 139, "0.0.0.0", false, 53 },
        { "IP as entered", KControlBaseComponent::kGenericParameter, 139, "10.0.0.7", true, 0 },
        { "IP on a vendor control", KControlBaseComponent::kVendorParameter, 139, "10.0.0.7", false, 0 },
        { "decimals none", KControlBaseComponent::kGenericParameter, 144, 1, false, 0 },
        { "decimals four", KControlBaseComponent::kGenericParameter, 144, 5, true, 0 },
        { "decimals five", KControlBaseComponent::kGenericParameter, 144, 6, false, 0 },
        { "display unit", KControlBaseComponent::kLuaDriverParameter, 145, "dB", true, 0 },
        { "description of a generic control", KControlBaseComponent::kGenericParameter, 163, "Hall", true, 0 },
        { "description of a vendor control", KControlBaseComponent::kVendorParameter, 163, "Hall", false, 0 },
        { "3rd-party identifier's description", KControlBaseComponent::k3rdPartyParameter, 138, "Amp", true, 0 },
        { "identifier description of a generic control", KControlBaseComponent::kGenericParameter, 138, "Amp", false, 0 },
        { "unknown property", KControlBaseComponent::kVendorParameter, 210, 1, false, 0 },
        { "port zero", KControlBaseComponent::k3rdPartyParameter, 140, 0, false, 143 },
        { "port above the range", KControlBaseComponent::k3rdPartyParameter, 140, 65536, false, 143 },
        { "present port", KControlBaseComponent::k3rdPartyParameter, 140, 5000, false, 0 },
        { "highest port", KControlBaseComponent::k3rdPartyParameter, 140, 65535, true, 0 },
        { "port of a generic control", KControlBaseComponent::kGenericParameter, 140, 80, false, 0 },
        { "3rd-party IP of three numbers", KControlBaseComponent::k3rdPartyParameter, 139, "10.0.0", false, 53 },
        { "3rd-party IP as entered", KControlBaseComponent::k3rdPartyParameter, 139, "10.0.0.7", true, 0 },
        { "3rd-party present IP", KControlBaseComponent::k3rdPartyParameter, 139, "10.0.0.5", false, 0 },
        { "protocol UDP", KControlBaseComponent::k3rdPartyParameter, 141, 2, true, 0 },
        { "protocol left TCP", KControlBaseComponent::k3rdPartyParameter, 141, 1, false, 0 },
        { "keep connected off", KControlBaseComponent::k3rdPartyParameter, 142, false, true, 0 },
        { "keep connected left on", KControlBaseComponent::k3rdPartyParameter, 142, true, false, 0 },
        { "3rd-party periodic read off", KControlBaseComponent::k3rdPartyParameter, 143, false, true, 0 },
        { "generic periodic read off", KControlBaseComponent::kGenericParameter, 143, false, true, 0 },
        { "generic periodic read left on", KControlBaseComponent::kGenericParameter, 143, true, false, 0 },
        { "Lua-driver periodic read", KControlBaseComponent::kLuaDriverParameter, 143, false, false, 0 },
        { "3rd-party decimals", KControlBaseComponent::k3rdPartyParameter, 144, 3, true, 0 },
        { "3rd-party decimals five", KControlBaseComponent::k3rdPartyParameter, 144, 6, false, 0 },
        { "3rd-party display unit", KControlBaseComponent::k3rdPartyParameter, 145, "ms", true, 0 },
        { "3rd-party display unit left empty", KControlBaseComponent::k3rdPartyParameter, 145, "", false, 0 },
        { "Lua object name without a field to hold it", KControlBaseComponent::kLuaDriverParameter, 202, "Fader", false, 0 },
    };

    // Made once and kept by the test. The controls are handed the plain pointer, so it has to be
    // declared outside the loop to outlive them.
    const auto definition = propertySetLevelDefinition();
    for (const auto& row : cases)
    {
        SCOPED_TRACE (row.name);
        // Has to exist before the edit, to answer the message a refused value brings up. A new one
        // for each row starts with no recorded requests.
        KTest::KScriptedDialogAnswerer answerer;
        auto control = propertySetControl (row.kind);
        control->KsetParameterDefinition (definition.get());
        // The range rows are built around these limits: -10 and -20 are refused as a maximum, 10
        // is the present one and is silent, and 12 is taken. Likewise 10 is refused as a minimum
        // and -5 is taken.
        control->KsetMaximum (10);
        control->KsetMinimum (-10);
        // The setup above goes through setters too, so the flag is cleared here, just before the
        // edit.
        control->KsetModified (false);

        EXPECT_EQ (row.changed, control->KsetPropertyData (row.property, row.value));
        EXPECT_EQ (row.changed, control->KisModified());

        const auto messages = propertySetMessages (answerer);
        if (row.message == 0)
        {
            EXPECT_TRUE (messages.isEmpty()) << messages.joinIntoString ("|");
        }
        else
        {
            // The expected text is looked up by its number, so the test does not depend on the
            // wording. The one-element list demands exactly one message.
            EXPECT_EQ (juce::StringArray (KUtility::KgetLocalizedMessageText (row.message)), messages);
        }

        // Covers the two refused values, the unchanged one and the text "1x": after each of them
        // the maximum must still be 10.
        if (row.property == 23 && ! row.changed)
        {
            EXPECT_EQ (10, control->KgetMaximum());
        }
        if (row.property == 138 && row.changed)
        {
            EXPECT_EQ ("Amp", control->KgetDSPParameterID (0)->KgetDescription());
        }
        if (row.property == 139 && row.changed)
        {
            // The address sits behind a different getter in each class, so both casts are tried
            // and one of them gives null. A new row that expects a changed IP has to use a kind
            // with one of these two identifiers.
            const auto* generic = dynamic_cast<KDSPGenericParameterID*> (control->KgetDSPParameterID (0));
            const auto* thirdParty = dynamic_cast<KDSP3rdPartyParameterID*> (control->KgetDSPParameterID (0));
            EXPECT_EQ ("10.0.0.7", generic != nullptr ? generic->KgetIPText() : thirdParty->KgetIP());
        }
        // Checked after every edit of a 3rd-party control, whatever the property, so an edit of
        // the decimals also proves that port, transport and unit were left alone. The expected
        // values are fixed: another accepted port, protocol or unit would need its own value here.
        if (const auto* thirdParty = dynamic_cast<KDSP3rdPartyParameterID*> (control->KgetFirstDSPParameterID()))
        {
            // A refused or silent edit leaves the connection as it was.
            EXPECT_EQ (row.property == 140 && row.changed ? 65535 : 5000, thirdParty->KgetPort());
            EXPECT_EQ (row.property == 141 && row.changed ? 1 : 0, thirdParty->KgetTransport());
            EXPECT_EQ (juce::String (row.property == 145 && row.changed ? "ms" : ""), thirdParty->KgetUnit());
        }
    }
}

// Pressing a row of the control list removes that identifier; the remaining first one is bound.
// One identifier, or a row outside the list, stays.
TEST (ControlPropertySetTest, ControlListRemovesThePressedRow)
{
    // Rows count from zero, so row 2 of two identifiers is the first one outside the list.
    const struct
    {
        int identifiers;
        int row;
        bool changed;
        int left;
    } cases[] = {
        { 2, 0, true, 1 },
        { 2, 1, true, 1 },
        { 2, 2, false, 2 },
        { 1, 0, false, 1 },
    };

    for (const auto& row : cases)
    {
        SCOPED_TRACE (juce::String (row.identifiers) + " identifiers, row " + juce::String (row.row));
        auto control = propertySetControl (KControlBaseComponent::kGenericParameter);
        // Remembers the identifiers in list order. The control takes ownership, but moving a
        // unique_ptr does not move the object, so these addresses still tell which identifier is
        // which.
        std::vector<KDSPParameterID*> made { control->KgetDSPParameterID (0) };
        // Starts at 1 because propertySetControl has already added the first identifier.
        for (int i = 1; i < row.identifiers; ++i)
        {
            auto identifier = std::make_unique<KDSPGenericParameterID>();
            identifier->KsetDescription ("second");
            // The address has to be taken before the move below, which leaves the pointer null.
            made.push_back (identifier.get());
            control->KappendDSPParameterID (std::move (identifier));
        }

        EXPECT_EQ (row.changed, control->KsetPropertyData (19, row.row));
        EXPECT_EQ (row.left, control->KgetNumParameterIDs());
        if (row.changed)
        {
            // With two identifiers, 1 - row is the index of the one that was not pressed: pressing
            // row 0 leaves made[1], pressing row 1 leaves made[0]. The entry of the removed one is
            // not used again.
            EXPECT_EQ (made[(size_t) (1 - row.row)], control->KgetDSPParameterID (0));
        }
    }
}

// The Lua-driver object name lives in the identifier's first text field: offered as
// "Unknown object name" while there is none, and edited only where the field exists.
TEST (ControlPropertySetTest, LuaObjectNameIsTheIdentifiersFirstTextField)
{
    const struct
    {
        const char* name;
        int kind;
        const char* field;   // the identifier's text field 0, null for none
        // Null means that property 202 is not offered at all, which differs from being offered
        // with the placeholder text.
        const char* offered;
        bool changed;
    } cases[] = {
        { "Lua driver with a name", KControlBaseComponent::kLuaDriverParameter, "fader_3", "fader_3", true },
        { "Lua driver without one", KControlBaseComponent::kLuaDriverParameter, nullptr, "Unknown object name", false },
        { "generic protocol with a name", KControlBaseComponent::kGenericParameter, "fader_3", nullptr, false },
    };

    for (const auto& row : cases)
    {
        SCOPED_TRACE (row.name);
        KProjectContainer project;
        auto control = propertySetControl (row.kind);
        control->KsetParent (&project);
        // The cast suits both kinds in the table, as propertySetControl gives them the same
        // identifier class.
        auto* generic = dynamic_cast<KDSPGenericParameterID*> (control->KgetFirstDSPParameterID());
        ASSERT_NE (nullptr, generic);
        if (row.field != nullptr)
            generic->KaddStringData (row.field);

        KObjectPropertyList list;
        ASSERT_TRUE (control->KgetPropertyData (list, true, true));
        // The generic row has a text field and still expects no offer: the kind decides, not the
        // presence of the field.
        EXPECT_EQ (row.offered != nullptr, list[202].set);
        if (row.offered != nullptr)
        {
            EXPECT_EQ (juce::var (row.offered), list[202].value);
        }

        control->KsetModified (false);
        EXPECT_EQ (row.changed, control->KsetPropertyData (202, "main_level"));
        EXPECT_EQ (row.changed, control->KisModified());
        juce::String field;
        generic->KgetFieldString (0, field);
        // After a refused edit the old text must still be there. For the row without a field the
        // expected text is empty, which shows that the edit did not create one.
        EXPECT_EQ (juce::String (row.changed ? "main_level" : (row.field != nullptr ? row.field : "")), field);
        // Detaches the control before both go out of scope. If an ASSERT returns earlier, the
        // declaration order still destroys the control before the project.
        control->KsetParent (nullptr);
    }
}
