/*
 * Tests the card configuration dialog against real device objects built from small in-memory
 * definitions. The fixture registers boards and models and makes a project; place() builds a
 * device and gives it to that project, open() binds the one shared screen to the device, and
 * choose() sets a combo box so that its listeners have run when the call returns. Results are then
 * read from both sides, the device's fields and the texts in the boxes. Questions raised on the
 * way are recorded by the scripted answerer. The dialog is cached beyond a single test, so the
 * fixture releases it before and after each one.
 */
#include "definitions/KIOBoardDefinition.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "devices/KPembraDSPDevice.h"
#include "foundation/KLocalizedText.h"
#include "model/KObjectFactory.h"
#include "project/KProjectContainer.h"
#include "project/KSchematicContainer.h"
#include "foundation/KLogger.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KScriptedDialogAnswerer.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KUserInput.h"
#include "ui/dialogs/KDeviceCardConfigDialog.h"
#include "ui/widgets/KAsyncDialog.h"

#include <gtest/gtest.h>

// The options of a newly placed card-configurable processor: the sections a model shows, the
// lists of the design's sampling rate, the analog limit kept, and the role questions, each
// choice applied to the device at once.

namespace
{
    using OptionScreen = KDeviceCardConfigScreen;

    constexpr int kOptionProject = 130001;
    constexpr int kOptionSchematic = 130005;
    // Each model number is used twice, as the ID its definition is registered under and as the
    // object ID handed to place(), so both uses must keep the same value.
    constexpr int kFullModel = 700700;       // 8 slots, Dante option, scheduler and controller, 16 analog inputs
    constexpr int kSchedulerModel = 701016;  // 2 slots, scheduler only
    constexpr int kPlainModel = 701001;      // no options

    // Every test gets a fresh project and its own set of definitions. The models differ in their
    // attribute text, so a test selects the sections it wants to see by selecting a model.
    class DeviceCardConfigDialogTest : public ::testing::Test
    {
    protected:
        // Definitions are registered before any device exists, because place() rebuilds the I/O
        // points from them. The cached dialogs are dropped as well, so that a test does not start
        // with a dialog still bound to a device of an earlier test.
        DeviceCardConfigDialogTest()
        {
            // The NAME values are the words that SLOT_TYPE and DANTE_TYPE list in the models below
            // and that the device reports as its card. The DESC values are what the boxes display,
            // so choose() must be given exactly these texts.
            const char* boards[] = {
                "<DEFINITION ID=\"600100\" NAME=\"CARD_A\" DESC=\"2 Ch Analog In\" IOFIX=\"TRUE\" NUM_OF_POINTS=\"2\"><IO G_3_T_4_IN=\"2\"/></DEFINITION>",
                "<DEFINITION ID=\"600101\" NAME=\"CARD_B\" DESC=\"4 Ch Analog Out\" IOFIX=\"TRUE\" NUM_OF_POINTS=\"4\"><IO G_3_T_4_OUT=\"4\"/></DEFINITION>",
                "<DEFINITION ID=\"600104\" NAME=\"CARD_BIG\" DESC=\"8 Ch Analog In\" IOFIX=\"TRUE\" NUM_OF_POINTS=\"8\" SUPPORT_RATE=\"0\"><IO G_3_T_4_IN=\"8\"/></DEFINITION>",
                "<DEFINITION ID=\"600110\" NAME=\"CARD_DN_48\" DESC=\"Dante 16x16\" IOFIX=\"TRUE\" NUM_OF_POINTS=\"16\" SUPPORT_RATE=\"0\"><IO G_3_T_2_IN=\"16\" G_3_T_2_OUT=\"16\"/></DEFINITION>",
                "<DEFINITION ID=\"600111\" NAME=\"CARD_DN_96\" DESC=\"Dante 8x8 (96KHz)\" IOFIX=\"TRUE\" NUM_OF_POINTS=\"8\" SUPPORT_RATE=\"1\"><IO G_3_T_2_IN=\"8\" G_3_T_2_OUT=\"8\"/></DEFINITION>",
            };
            for (const char* text : boards)
                definitions.push_back (std::make_unique<KTest::KScopedDefinition> (
                    K_LIBRARY_IO_BOARD, KTest::KloadDefinition (std::make_unique<KIOBoardDefinition>(), text)));
            // MAX_ANALOG_IN is matched to the boards: two CARD_BIG cards of 8 inputs give 8 + 8 =
            // 16, exactly the limit. Changing either number changes what the analog limit test
            // proves.
            definitions.push_back (KTest::KscopedPembraModel (kFullModel, "DSP_OPTIONS",
                " IOCARD_CONFIGURABLE=\"TRUE\" IOCARD_MAX=\"8\" SLOT_TYPE=\"CARD_A CARD_B CARD_BIG\" DANTE_OPTION_AVAILABLE=\"TRUE\""
                " DANTE_TYPE=\"CARD_DN_48 CARD_DN_96\" SCHEDULER=\"TRUE\" CONTROLLER=\"TRUE\" MAX_ANALOG_IN=\"16\""));
            definitions.push_back (KTest::KscopedPembraModel (kSchedulerModel, "DSP_SCHEDULER",
                " IOCARD_CONFIGURABLE=\"TRUE\" IOCARD_MAX=\"2\" SLOT_TYPE=\"CARD_A\" SCHEDULER=\"TRUE\""));
            definitions.push_back (KTest::KscopedPembraModel (kPlainModel, "DSP_PLAIN", ""));
            project = KObjectFactory::KcreateObjectAs<KProjectContainer> (kOptionProject, nullptr, nullptr);
            KBaseDialog::KreleaseCachedDialogs();
        }

        // The dialog holds a pointer to the device it was bound to, and the project owns that
        // device, so the dialog goes first. The project is reset here, while the definitions its
        // devices were built from are still registered.
        ~DeviceCardConfigDialogTest() override
        {
            KBaseDialog::KreleaseCachedDialogs();
            project.reset();
        }

        // Builds the device as a new one would be, then passes ownership to the project. The
        // returned reference is valid only as long as the project keeps the child;
        // KremoveAllChildren() or the end of the fixture ends it.
        KPembraDSPDevice& place (int objectID)
        {
            auto made = KObjectFactory::KcreateObjectAs<KPembraDSPDevice> (objectID, project.get(), nullptr);
            EXPECT_NE (nullptr, made);
            made->KreConstructIOPointsFromDefinition();
            auto& device = *made;
            project->KaddChild (made.release());
            return device;
        }

        /** The one screen, bound to the device through the dialog. */
        OptionScreen& open (KPembraDSPDevice& device)
        {
            // Dialog and screen are single instances, so a second open() rebinds the same screen.
            // A reference from an earlier call stays usable and then shows the new device.
            auto* dialog = KDeviceCardConfigDialog::KgetInstance();
            dialog->KactivateDialog (&device);
            EXPECT_EQ (&device, dialog->KgetDevice());
            return *KDeviceCardConfigDialog::KgetScreen();
        }

        /** Picks the item with the text as the user would. */
        static void choose (KStringComboBox& box, const juce::String& text)
        {
            auto& combo = box.KgetComboBox();
            for (int i = 0; i < combo.getNumItems(); ++i)
                if (combo.getItemText (i) == text)
                {
                    // The synchronous notification makes the listeners run inside this call,
                    // including a question about a limit or a role. Callers can therefore check
                    // the device on the next line without pumping messages, but must queue an
                    // answer beforehand.
                    combo.setSelectedItemIndex (i, juce::sendNotificationSync);
                    return;
                }
            ADD_FAILURE() << "no item " << text;
        }

        // Collects the entries in display order, leaving out the one that stands for mixed values,
        // since it is not a card the user could install.
        static juce::StringArray items (KStringComboBox& box)
        {
            juce::StringArray texts;
            auto& combo = box.KgetComboBox();
            for (int i = 0; i < combo.getNumItems(); ++i)
                if (combo.getItemId (i) != KPropertyInputBox::kMixedValueID)
                    texts.add (combo.getItemText (i));
            return texts;
        }

        // Members are destroyed in reverse order, so the core objects, declared first, outlive the
        // project and the definitions. Keep the project below the definitions for the same reason.
        KTest::KScopedCoreObjects coreObjects;
        KTest::KLogCapture log { K_LOG_WARNING };
        KTest::KScriptedDialogAnswerer answerer;
        std::vector<std::unique_ptr<KTest::KScopedDefinition>> definitions;
        std::unique_ptr<KProjectContainer> project;
    };
}

TEST_F (DeviceCardConfigDialogTest, TheModelChoosesTheSectionsAndTheirPlaces)
{
    // The sections stack with gaps of 10: cards run from 80 to 80 + 230 = 310, Dante from 320 to
    // 375, system from 385 to 565, and the screen ends 10 below that at 575.
    auto& full = place (kFullModel);
    auto& screen = open (full);
    EXPECT_EQ (8, screen.KgetSlotCount());
    EXPECT_EQ (80, screen.KgetCardSection().getY());
    EXPECT_EQ (230, screen.KgetCardSection().getHeight());
    EXPECT_EQ (juce::Rectangle<int> (50, 320, screen.getWidth() - 100, 55), screen.KgetDanteSection());
    EXPECT_EQ (juce::Rectangle<int> (50, 385, screen.getWidth() - 100, 180), screen.KgetSystemSection());
    EXPECT_EQ (575, screen.getHeight());
    // Boxes exist for the maximum number of slots, whatever the model has. Those beyond the
    // model's count stay without a parent, which is how they are hidden.
    for (int slot = 0; slot < OptionScreen::kMaxSlots; ++slot)
        EXPECT_EQ (slot < 8 ? &screen : nullptr, screen.KgetSlotBox (slot).KgetComponent()->getParentComponent()) << slot;
    // Slot properties are numbered consecutively from the first, so a slot index is the offset
    // into them.
    EXPECT_EQ (OptionScreen::kFirstSlotProperty + 7, screen.KgetSlotBox (7).KgetPropertyID());
    EXPECT_EQ (&screen, screen.KgetControllerText().getParentComponent());
    // The size matters only to the picture written next. The expected rectangles further down read
    // the screen's width again, so they follow this change.
    KDeviceCardConfigDialog::KgetInstance()->setSize (750, 760);
    KTest::KwriteSnapshot (*KDeviceCardConfigDialog::KgetInstance(), "device-option-configuration");

    // A model with the scheduler alone, bound next: the controller box and its text go.
    auto& schedulerOnly = place (kSchedulerModel);
    // The result is not needed, because the screen reference above already names the same object.
    // With no Dante section the system section moves up to 170, and with one box instead of two it
    // shrinks from 180 to 105: 170 + 105 + 10 = 285.
    open (schedulerOnly);
    EXPECT_EQ (2, screen.KgetSlotCount());
    EXPECT_FALSE (screen.KisDanteSectionShown());
    EXPECT_EQ (juce::Rectangle<int> (50, 170, screen.getWidth() - 100, 105), screen.KgetSystemSection());
    EXPECT_EQ (285, screen.getHeight());
    EXPECT_EQ (nullptr, screen.KgetSlotBox (2).KgetComponent()->getParentComponent());
    EXPECT_EQ (&screen, screen.KgetSchedulerBox().KgetComponent()->getParentComponent());
    EXPECT_EQ (nullptr, screen.KgetControllerBox().KgetComponent()->getParentComponent());
    EXPECT_EQ (nullptr, screen.KgetControllerText().getParentComponent());
    EXPECT_EQ (nullptr, screen.KgetDanteBox().KgetComponent()->getParentComponent());

    // Coming last, this also proves that sections shown for earlier models are taken away again
    // and not merely left out on first use.
    auto& plain = place (kPlainModel);
    open (plain);
    EXPECT_FALSE (screen.KisCardSectionShown() || screen.KisDanteSectionShown() || screen.KisSystemSectionShown());
    EXPECT_EQ (45, screen.getHeight());
    EXPECT_EQ (nullptr, screen.KgetSchedulerBox().KgetComponent()->getParentComponent());
}

TEST_F (DeviceCardConfigDialogTest, TheListsFollowTheDesignsSamplingRate)
{
    struct Case { int setting; int index; };
    // Settings 0 to 2 map to themselves. Others, whether negative or too large, fall back to index
    // 0: 3, -1 and 7 all give 0.
    for (const auto& c : { Case { 0, 0 }, Case { 1, 1 }, Case { 2, 2 }, Case { 3, 0 }, Case { -1, 0 }, Case { 7, 0 } })
    {
        SCOPED_TRACE (c.setting);
        EXPECT_EQ (c.index, OptionScreen::KrateIndexOf (c.setting));

        auto& device = place (kFullModel);
        auto schematic = KObjectFactory::KcreateObjectAs<KSchematicContainer> (kOptionSchematic, &device, nullptr);
        ASSERT_NE (nullptr, schematic);
        device.KaddChild (schematic.release());
        // The setting is made before the screen is opened, so that binding the device already
        // finds the rate of this case.
        device.KsetChildSchematicSetting (c.setting);

        auto& screen = open (device);
        EXPECT_EQ (c.index, screen.KgetRateIndex());
        const auto* definition = dynamic_cast<const KPembraDeviceDefinition*> (device.KgetDeviceDefinition());
        ASSERT_NE (nullptr, definition);
        // The expected lists come from the definition at the same slot and rate. Blank
        // descriptions are skipped because they must not turn into empty entries in a box, and the
        // comparison covers the order of the entries too.
        juce::StringArray slotTexts, danteTexts;
        for (const auto& text : definition->KgetSlotOptions (1, c.index).descriptions)
            if (text.isNotEmpty())
                slotTexts.add (text);
        for (const auto& text : definition->KgetDanteOptions (c.index).descriptions)
            if (text.isNotEmpty())
                danteTexts.add (text);
        EXPECT_EQ (slotTexts, items (screen.KgetSlotBox (1)));
        EXPECT_EQ (danteTexts, items (screen.KgetDanteBox()));
        // The comparisons above would also pass if the definition itself offered the wrong cards.
        // CARD_BIG has SUPPORT_RATE 0, so it must appear at index 0 and be absent at 1 and 2.
        EXPECT_EQ (c.index == 0, items (screen.KgetSlotBox (1)).contains ("8 Ch Analog In")) << "that card runs at the first rate only";
    }
}

TEST_F (DeviceCardConfigDialogTest, AChoiceGoesToTheDeviceUnlessTheAnalogLimitRefusesIt)
{
    auto& device = place (kFullModel);
    auto& screen = open (device);

    // The two cards add up to 8 + 8 = 16, which equals the limit and is accepted without a
    // message: only going beyond it is refused.
    choose (screen.KgetSlotBox (0), "8 Ch Analog In");
    choose (screen.KgetSlotBox (1), "8 Ch Analog In");
    EXPECT_EQ ("CARD_BIG", device.KgetSlotCardNameField (1));
    EXPECT_TRUE (answerer.KgetRequests().empty());

    // 16 analog inputs are installed: 2 more in slot 2 would make 18.
    choose (screen.KgetSlotBox (2), "2 Ch Analog In");
    ASSERT_EQ (1u, answerer.KgetRequests().size());
    EXPECT_EQ (KUtility::KgetLocalizedMessageText (412) + "16" + KUtility::KgetLocalizedMessageText (414), answerer.KgetRequests()[0].message);
    // A refused choice must leave no trace: the device's field is unchanged, and the box, which
    // had already taken the new text, is set back from the device.
    EXPECT_EQ ("", device.KgetSlotCardNameField (2));
    EXPECT_NE ("2 Ch Analog In", screen.KgetSlotBox (2).KgetComboBox().getText()) << "the box shows the device's card again";

    // An analog output card is not limited by the inputs.
    choose (screen.KgetSlotBox (2), "4 Ch Analog Out");
    EXPECT_EQ ("CARD_B", device.KgetSlotCardNameField (2));
    EXPECT_EQ ("4 Ch Analog Out", screen.KgetSlotBox (2).KgetComboBox().getText());
    // The count is still that of the refused choice, so the output card was accepted silently.
    EXPECT_EQ (1u, answerer.KgetRequests().size());

    choose (screen.KgetDanteBox(), "Dante 16x16");
    EXPECT_EQ ("CARD_DN_48", device.KgetDanteCardName());
}

TEST_F (DeviceCardConfigDialogTest, TakingAHeldRoleAsksAndNoKeepsTheBox)
{
    struct Case { bool yes; };
    for (const auto& c : { Case { false }, Case { true } })
    {
        SCOPED_TRACE (c.yes);
        // The role belongs to the first device placed in an empty project. Without this step a
        // device of the previous case would still hold it, and the new holder would fail the check
        // below.
        project->KremoveAllChildren();
        auto& holder = place (kFullModel);
        auto& device = place (kFullModel);
        ASSERT_TRUE (holder.KisScheduleOption());
        ASSERT_FALSE (device.KisScheduleOption());
        auto& screen = open (device);
        EXPECT_EQ ("Disable", screen.KgetSchedulerBox().KgetComboBox().getText());

        // The answerer keeps its requests over both cases, so the count is compared with the one
        // taken here: 0 to 1 in the first case, 1 to 2 in the second.
        const auto asked = answerer.KgetRequests().size();
        // Answers are button indexes, 0 for yes and 1 for no. It has to be queued first, since the
        // question comes up inside choose().
        answerer.KaddAnswer (c.yes ? 0 : 1);
        choose (screen.KgetSchedulerBox(), "Enable as Master");
        ASSERT_EQ (asked + 1, answerer.KgetRequests().size());
        EXPECT_EQ (juce::String ("Detected another device has Scheduler turn ON.\n\nDo you want to switch the Scheduler to this device?"),
                   answerer.KgetRequests().back().message);
        // Exactly one of the two devices holds the role afterwards: yes moves it, no leaves it
        // with the holder.
        EXPECT_EQ (c.yes, device.KisScheduleOption());
        EXPECT_EQ (! c.yes, holder.KisScheduleOption());
        EXPECT_EQ (juce::String (c.yes ? "Enable as Master" : "Disable"), screen.KgetSchedulerBox().KgetComboBox().getText());
    }
}

TEST_F (DeviceCardConfigDialogTest, OkClosesTheDialogButEscapeDoesNot)
{
    auto& device = place (kFullModel);
    auto* dialog = KDeviceCardConfigDialog::KgetInstance();
    dialog->KactivateDialog (&device);
    // Taken before the launch, so that the last check can tell that the window has left the
    // desktop too, not only that the dialog is hidden.
    const auto desktopBefore = juce::Desktop::getInstance().getNumComponents();
    // The fourth argument is false here, whereas the launches in DialogFrameTest that end on
    // Escape pass true.
    KUtility::KlaunchAsyncDialog (dialog, KUtility::KgetLocalizedText (674), true, false, 2);
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([dialog] { return dialog->isShowing(); }, 20000));
    // The button is centred with 10 below it. In a dialog of 750 by 760 that would be x = (750 -
    // 70) / 2 = 340 and y = 720.
    EXPECT_EQ (juce::Rectangle<int> ((dialog->getWidth() - 70) / 2, dialog->getHeight() - 40, 70, 30), dialog->KgetOkButton().getBounds());

    KTest::KpressKey (*dialog, juce::KeyPress (juce::KeyPress::escapeKey));
    // Whatever the key posted has run once a message posted after it has.
    auto drained = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([drained] { *drained = true; });
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([drained] { return *drained; }, 20000));
    EXPECT_TRUE (dialog->isShowing());

    KTest::Kclick (dialog->KgetOkButton(), dialog->KgetOkButton().getLocalBounds().getCentre());
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] {
        return ! dialog->isShowing() && juce::Desktop::getInstance().getNumComponents() <= desktopBefore;
    }, 20000));
}
