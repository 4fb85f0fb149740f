/*
 * Checks a two-step decision: KfactsOf gathers what is known of a device, and KchooseDialog turns
 * those facts into a dialog kind. The first test feeds hand-written facts to the second step
 * alone, so their precedence shows without a device. The second test runs both steps on a
 * simulated device whose definition and card value change from case to case.
 */
#include "definitions/KPembraDeviceDefinition.h"
#include "ui/setup/KDeviceSetupChoice.h"
#include "ui/setup/tests/KSetupScreenTestWorld.h"

// Which setup dialog a device's tile opens: the one for Dante devices once the Dante interface
// is found, the forced Dante setup while a model's Dante interface is missing, else the plain one.

namespace
{
    using Kind = KDeviceSetupChoice::KDialogKind;
    using Facts = KDeviceSetupChoice::KFacts;
}

// The rows fix a precedence. A found interface wins at once. Otherwise the calv and DANTE facts
// must both hold, and a pembra record needs the option and a non-zero card as well: card 5 and
// card -1 give forceDante, card 0 gives plain. Without a pembra record the option and card are not
// needed, as the fourth row shows.
TEST (DeviceSetupChoice, TheDanteFactsPickTheDialog)
{
    struct Case
    {
        const char* what;
        Facts facts;
        Kind kind;
    };
    //                                              found  calv   DANTE  pembra option card
    const Case cases[] = {
        { "nothing known", { false, false, false, false, false, 0 }, Kind::plain },
        { "interface found", { true, false, false, false, false, 0 }, Kind::withDante },
        { "found wins over missing", { true, true, true, true, true, 5 }, Kind::withDante },
        { "Calvoria model with Dante", { false, true, true, false, false, 0 }, Kind::forceDante },
        { "Calvoria model without Dante", { false, true, false, false, true, 5 }, Kind::plain },
        { "no definition", { false, false, true, true, true, 5 }, Kind::plain },
        { "Pembra record with option and card", { false, true, true, true, true, 5 }, Kind::forceDante },
        { "Pembra record, CARD_DANTE 0", { false, true, true, true, true, 0 }, Kind::plain },
        { "Pembra record, no option", { false, true, true, true, false, 5 }, Kind::plain },
        { "Pembra record, negative card", { false, true, true, true, true, -1 }, Kind::forceDante },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (c.kind, KDeviceSetupChoice::KchooseDialog (c.facts));
    }
}

TEST (DeviceSetupChoice, TheFactsAreReadFromTheDevicesProxy)
{
    struct Case
    {
        const char* attributes;
        int cardDante;
        Kind kind;
    };
    const Case cases[] = {
        { "DANTE=\"TRUE\" DANTE_OPTION_AVAILABLE=\"TRUE\"", 3, Kind::forceDante },
        { "DANTE=\"TRUE\" DANTE_OPTION_AVAILABLE=\"TRUE\"", 0, Kind::plain },
        { "DANTE=\"TRUE\"", 3, Kind::plain },
        { "DANTE_OPTION_AVAILABLE=\"TRUE\"", 3, Kind::plain },
    };
    EXPECT_EQ (Kind::plain, KDeviceSetupChoice::KchooseDialog (KDeviceSetupChoice::KfactsOf (nullptr)));
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.attributes) + " card " + juce::String (c.cardDante));
        KSetupScreenTest::KJovIOWorld world (true, "Some Rack");
        // With no definition handed to the proxy yet, the same device gets the plain dialog, so a
        // forceDante further down can only come from the definition and card set below.
        EXPECT_EQ (Kind::plain, KDeviceSetupChoice::KchooseDialog (KDeviceSetupChoice::KfactsOf (world.device.get())));

        KPembraDeviceDefinition definition;
        auto element = juce::parseXML (juce::String ("<DEFINITION ID=\"701903\" NAME=\"DANTE_RACK\" DESC=\"Rack\" MANUFACTURER=\"Kelvan\" ")
                                       + c.attributes + "/>");
        ASSERT_EQ (701903, definition.KloadXML (element.get()));
        world.proxy->KsetDeviceDefinitionCache (&definition);
        world.record().KsetCardDante (c.cardDante);
        const auto facts = KDeviceSetupChoice::KfactsOf (world.device.get());
        EXPECT_TRUE (facts.pembraRecord && facts.calvoriaDefinition);
        EXPECT_EQ (c.kind, KDeviceSetupChoice::KchooseDialog (facts));
        // The proxy holds the address of a local that ends with this loop pass, before world does,
        // so the pointer is taken back first.
        world.proxy->KsetDeviceDefinitionCache (nullptr);
    }
}
