/*
 * Checks how switched-on phantom inputs are counted and how the count is weighed against what the
 * device can supply. KgetPhantomPowerCount reads the current values of a module, and
 * KcheckPhantomPower turns a count and a maximum into a percentage. Above 100 percent it shows a
 * message and sets the result to 1. The definition has to be registered before the component is
 * loaded.
 */
#include "compiler/KSchematicPhantomCheck.h"
#include "compiler/modules/KDSPCompilableComponent.h"
#include "definitions/KObjectDefinition.h"
#include "foundation/KLogger.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KScriptedDialogAnswerer.h"

#include <gtest/gtest.h>

namespace
{
    // The phantom switch is second in the list, so its values carry parameter byte 1.
    const char* const phantomCheckDefinition =
        R"XML(<DEFINITION ID="21" NAME="MICPRE_0" DESC="Inputs" DRAG_TYPE="KelvanDSPTreeItem">
             <IO G_1_T_0_IN="1" IN_1="TRUE"/>
             <DSP_PARAMETER ID="0" NAME="Gain" DUPLICATE_POLICY="CHANNEL"/>
             <DSP_PARAMETER ID="1" NAME="Phantom" DUPLICATE_POLICY="CHANNEL" LIMIT="TRUE"/>
           </DEFINITION>)XML";
}

TEST (PhantomCheck, CountsTheSwitchedOnPhantomInputsAndWarnsAboveTheDeviceMaximum)
{
    KTest::KScopedCoreObjects coreObjects;
    KTest::KLogCapture log { K_LOG_ERROR };
    KTest::KScopedDefinition definition (K_LIBRARY_DSP, KTest::KdspModuleDefinition (phantomCheckDefinition));

    auto object = KTest::KloadObject ("<COMPONENT DEF_ID=\"21\" COMP_ID=\"1\" DSP_TYPE=\"1\" NUM_IN=\"8\"/>", nullptr);
    auto* cpu = dynamic_cast<KDSPCompilableComponent*> (object.get());
    ASSERT_NE (nullptr, cpu);
    EXPECT_EQ (0, KSchematicPhantomCheck::KgetPhantomPowerCount (cpu)) << "no values yet";
    EXPECT_EQ (0, KSchematicPhantomCheck::KgetPhantomPowerCount (nullptr));

    // Channels 0 to 4 are on, channel 5 has a switch value of 0, and channel 6 has a 1 on the
    // gain. Counting 5 thus needs both the right parameter byte and a value other than 0.
    for (int channel = 0; channel < 5; ++channel)
        ASSERT_TRUE (cpu->KsetCurrentValueByKeyBytes (0, (juce::uint8) channel, 0, 1, 1));
    ASSERT_TRUE (cpu->KsetCurrentValueByKeyBytes (0, 5, 0, 1, 0));
    ASSERT_TRUE (cpu->KsetCurrentValueByKeyBytes (0, 6, 0, 0, 1)); // a gain of 1 is no phantom switch
    ASSERT_EQ (5, KSchematicPhantomCheck::KgetPhantomPowerCount (cpu));

    struct Case { juce::uint16 maxChannels; double figure; bool warns; };
    // A maximum of 0 gives -1 and no message, as there is nothing to divide by. 5 of 5 is 100
    // percent and still fits; 5 of 4 is 125 percent and warns.
    const Case cases[] = { { 0, -1.0, false }, { 5, 100.0, false }, { 4, 125.0, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.maxChannels);
        KTest::KScriptedDialogAnswerer dialogs;
        int result = 0;
        EXPECT_DOUBLE_EQ (c.figure, KSchematicPhantomCheck::KcheckPhantomPower (5, c.maxChannels, "Rack A", result));
        EXPECT_EQ (c.warns ? 1 : 0, result);
        ASSERT_EQ (c.warns ? 1u : 0u, dialogs.KgetRequests().size());
        if (c.warns)
        {
            EXPECT_EQ ("Device Rack A\nEstimated phantom power usage exceeds device maximum of 50mA. To prevent device power shutdown, "
                       "please confirm that total connected microphone power draw is less than 50mA.",
                       dialogs.KgetRequests()[0].message);
        }
    }
}
