#include "compiler/modules/KDSP3rdPartyControlList.h"
#include "definitions/KDSPModuleDefinition.h"
#include "devices/KPembraDSPDevice.h"
#include "dsp/KUniqueName.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KSystemSettings.h"
#include "project/KProjectContainer.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KScriptedDialogAnswerer.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KUserInput.h"
#include "ui/dialogs/KConsole3rdPartyControlManagerDialog.h"
#include "ui/widgets/KBaseTableComponent.h"

#include <gtest/gtest.h>

namespace
{
    // Serves both the model set up for the test and the object ID of each placed processor, so the
    // two must stay equal.
    constexpr int managerDSPModel = 701001;

    // Never returns null: XML that does not parse fails the test but still yields an empty
    // definition, so the pointers handed to modules stay valid.
    std::unique_ptr<KDSPModuleDefinition> managerDefinition (const char* xml)
    {
        auto definition = std::make_unique<KDSPModuleDefinition>();
        const auto element = KTest::KparseXML (xml);
        EXPECT_NE (nullptr, element);
        if (element != nullptr)
            definition->KloadXML (element.get());
        return definition;
    }

    // Packs the channel from bit 16 up, aux into bits 8 to 15 and the parameter into bits 0 to 7.
    // Channel 1, aux 0, parameter 1 gives 65537; channel 0, aux 4, parameter 3 gives 1027. Nothing
    // is masked, so aux and parameter must stay below 256 or they spill into the next part.
    juce::uint32 managerKey (int channel, int aux, int parameter)
    {
        return (juce::uint32) channel << 16 | (juce::uint32) aux << 8 | (juce::uint32) parameter;
    }

    /** A processor whose schematic is a plain chain of modules, each with its real 3rd-party
        list, the device's name registry and entry count kept as a device keeps them. */
    struct ManagerProcessor : KPembraDSPDevice
    {
        struct Module
        {
            juce::uint16 id;
            juce::String name;
            // Not owned: it points to the fixture's gain or equaliser, which has to outlive this
            // module.
            const KDSPModuleDefinition* definition;
            KDSP3rdPartyControlList list;
        };

        // Each module is a heap object of its own, so the returned reference survives later calls;
        // fillSample adds a second module while it still uses the first.
        Module& addModule (juce::uint16 id, const juce::String& name, const KDSPModuleDefinition* definition)
        {
            modules.push_back (std::make_unique<Module>());
            auto& module = *modules.back();
            module.id = id;
            module.name = name;
            module.definition = definition;
            // Far above the few names used here, so the list's own limit plays no part in these
            // tests.
            module.list.KsetMaxConfig (1000);
            return module;
        }

        // Returns null for an unknown ID, which the add and remove overrides turn into a plain
        // false.
        Module* findModule (juce::uint16 id)
        {
            for (auto& module : modules)
                if (module->id == id)
                    return module.get();
            return nullptr;
        }

        void KcollectThirdPartyControls (juce::Array<KDSP3rdPartyConfig*>& table) override
        {
            // One counter runs through all modules of the processor, so numbering continues from
            // module to module. In the sample the two entries of Gain 1 come first and Aux_Mute in
            // the next module gets 3. A local variable makes each processor start again.
            juce::uint32 counter = 0;
            for (auto& module : modules)
                module->list.KcollectConfigs (table, counter, KgetComponentID(), KgetName(), module->id, module->name, module->definition);
        }

        // The registry spans all modules of this processor but no other processor, so the same
        // name may occur once on each device.
        bool KisThirdPartyControlNameFree (const juce::String& name) override { return ! names.KhasName (name); }
        juce::int32 KgetThirdPartyControlCount() override { return count; }

        bool KaddThirdPartyControl (juce::uint16 moduleID, juce::int64 key, const juce::String& name) override
        {
            auto* module = findModule (moduleID);
            // The order of the conditions matters: a refusal or an unknown module ends the
            // expression before the list is touched, so names and count stay as they were. The
            // list receives both and keeps them in step with its entries.
            return ! refuse && module != nullptr && module->list.KsetConfig ((juce::uint32) key, name, names, count);
        }

        bool KremoveThirdPartyControl (juce::uint16 moduleID, juce::int64 key) override
        {
            auto* module = findModule (moduleID);
            return ! refuse && module != nullptr && module->list.KremoveConfigByKey ((juce::uint32) key, names, count);
        }

        std::vector<std::unique_ptr<Module>> modules;
        KUniqueName names;
        int count = 0;
        // Makes adding and removing fail for otherwise valid input, which lets a test reach the
        // screen's message for a refusal by the device.
        bool refuse = false;
    };

    /** Records what the manager hands to the workbook writer. */
    struct RecordingListWriter : K3rdPartyControlListWriter
    {
        // Kept apart from the writer, because the factory makes a new writer and hands it over;
        // what was recorded has to outlast it.
        struct Log
        {
            juce::StringArray header;
            std::vector<juce::StringArray> rows;
            juce::File written;
            int prepared = 0;
        };

        explicit RecordingListWriter (Log& target, bool prepareAnswer, bool writeAnswer)
            : log (target), prepareResult (prepareAnswer), writeResult (writeAnswer) {}

        // Header and call count are stored before the answer is given, so a refused preparation is
        // recorded too.
        bool Kprepare3rdPartyTempDocument (const juce::String& project, const juce::String& company, const juce::String& author) override
        {
            ++log.prepared;
            log.header = { project, company, author };
            return prepareResult;
        }

        bool KwriteControlRow (const juce::StringArray& texts) override
        {
            log.rows.push_back (texts);
            return true;
        }

        // Touches no disk: the target is only remembered, even when the answer is false, and tests
        // compare it as a path.
        bool Kgenerate3rdPartyExcelFile (const juce::File& file) override
        {
            log.written = file;
            return writeResult;
        }

        Log& log;
        const bool prepareResult, writeResult;
    };

    class ThirdPartyManager : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            KUtility::KclearModalDialogResultListeners();
            // The model has to exist before the place() calls below, whose devices carry its
            // number when they are initialised.
            model = KTest::KscopedPembraModel (managerDSPModel, "MODEL_701001", "");
            // Level and Mute cover opposite cases in the export: THIRD_TYPE 3 becomes Number and 1
            // becomes Boolean, THIRD_INC puts Yes in the last column and THIRD_TOGGLE puts it in
            // the one before.
            gain = managerDefinition (R"(<DEFINITION ID="41" NAME="GAIN_0" DESC="Gain" DRAG_TYPE="KelvanDSPTreeItem">
                 <DSP_PARAMETER ID="1" NAME="Level" VT="0" D_MIN="-800" D_MAX="120" THIRD_TYPE="3" THIRD_INC="TRUE"/>
                 <DSP_PARAMETER ID="2" NAME="Mute" VT="1" D_MIN="0" D_MAX="1" THIRD_TYPE="1" THIRD_TOGGLE="TRUE"/>
               </DEFINITION>)");
            // IS_USE_AUX gives this module a band column. Modules of the gain definition, which
            // lacks it, show N/A there.
            equaliser = managerDefinition (R"(<DEFINITION ID="42" NAME="PEQ_0" DESC="Equaliser" DRAG_TYPE="KelvanDSPTreeItem" IS_USE_AUX="TRUE">
                 <DSP_PARAMETER ID="3" NAME="Gain" VT="0" D_MIN="-150" D_MAX="150" THIRD_TYPE="3"/>
               </DEFINITION>)");
            left = &place ("Left", 11);
            right = &place ("Right", 12);
            dialog = KConsole3rdPartyControlManagerDialog::KgetInstance();
            // The lambda reads both answers when it runs, not now, so a test may change them and
            // the next writer follows.
            screen().KsetWriterFactory ([this] { return std::make_unique<RecordingListWriter> (written, prepareAnswer, writeAnswer); });
            // createTempFile only picks an unused path, so the folder itself has to be made here.
            ASSERT_TRUE (folder.createDirectory());
            // The setting is shared beyond this fixture and an export changes it, so the old value
            // is kept for TearDown.
            previousFolder = KUtility::KgetSystemSettings().lastBrowseFolder;
            KUtility::KgetSystemSettings().lastBrowseFolder = folder;
        }

        void TearDown() override
        {
            // The dialog goes before the fixture's members, because its rows point into modules
            // that the project owns.
            KBaseDialog::KreleaseCachedDialogs();
            KUtility::KclearModalDialogResultListeners();
            KUtility::KgetSystemSettings().lastBrowseFolder = previousFolder;
            folder.deleteRecursively();
        }

        ManagerProcessor& place (const juce::String& name, juce::uint16 componentID)
        {
            auto device = std::make_unique<ManagerProcessor>();
            device->KsetObjectID (managerDSPModel);
            device->KobjectInitialize();
            device->KsetName (name);
            device->KsetParent (&project);
            auto& placed = *device;
            project.KaddChild (device.release());
            // Set last, once the project has taken the device, so that the number given here is
            // the one that stands. The reference was taken before release() emptied the pointer.
            placed.KsetComponentID (componentID);
            return placed;
        }

        // Writes straight into the list, past the device's override, but passes the same registry
        // and count, so the processor's state stays consistent. A failing ASSERT leaves only this
        // helper.
        static void name (ManagerProcessor& device, ManagerProcessor::Module& module, juce::uint32 key, const juce::String& text)
        {
            ASSERT_TRUE (module.list.KsetConfig (key, text, device.names, device.count)) << text;
        }

        /** Both processors: Left has a gain module (no bands) with two named channels and a
            second module; Right an equaliser with a named band. Named out of table order. */
        void fillSample()
        {
            auto& leftGain = left->addModule (3, "Gain 1", gain.get());
            auto& leftMute = left->addModule (4, "Aux Gain", gain.get());
            // ID 3 is used on Left as well; a module ID needs to be unique only within its
            // processor.
            auto& rightEq = right->addModule (3, "PEQ 1", equaliser.get());
            name (*right, rightEq, managerKey (0, 4, 3), "Band5_Gain");
            name (*left, leftGain, managerKey (1, 0, 1), "Bar_Level");
            name (*left, leftGain, managerKey (0, 0, 1), "Lobby_Level");
            name (*left, leftMute, managerKey (0, 0, 2), "Aux_Mute");
        }

        void open() { KConsole3rdPartyControlManagerScreen::KsetProject (&project); }

        KConsole3rdPartyControlManagerScreen& screen() { return dialog->KgetScreen(); }

        // Reads the names from the row entries and not from the cells, so it works without the
        // table being on screen.
        juce::StringArray shownNames()
        {
            juce::StringArray result;
            for (int row = 0; row < screen().KgetNumRowsShown(); ++row)
                result.add (screen().KgetRowEntry (row)->KgetName());
            return result;
        }

        juce::String lastMessage() const
        {
            return answers.KgetRequests().empty() ? juce::String() : answers.KgetRequests().back().message;
        }

        // Members are destroyed in reverse order, so the core objects, declared first, outlive
        // everything below them. For the same reason the definitions stand before the project,
        // whose modules point to them.
        KTest::KScopedCoreObjects coreObjects;
        std::unique_ptr<KTest::KScopedDefinition> model;
        std::unique_ptr<KDSPModuleDefinition> gain, equaliser;
        KProjectContainer project;
        ManagerProcessor* left = nullptr;
        ManagerProcessor* right = nullptr;
        KConsole3rdPartyControlManagerDialog* dialog = nullptr;
        KTest::KScriptedDialogAnswerer answers;
        juce::File folder = juce::File::createTempFile ("manager-folder");
        juce::File previousFolder;
        RecordingListWriter::Log written;
        bool prepareAnswer = true, writeAnswer = true;
    };
}

TEST_F (ThirdPartyManager, EmptyProjectDisablesExport)
{
    left->addModule (3, "Gain 1", gain.get());
    open();
    EXPECT_EQ (0, screen().KgetNumRowsShown());
    EXPECT_EQ (0, screen().KgetTable().getNumRows());
    EXPECT_FALSE (screen().KgetExportButton().isEnabled());

    // A null project is valid input and is what KgetProject then reports.
    KConsole3rdPartyControlManagerScreen::KsetProject (nullptr);
    EXPECT_EQ (nullptr, screen().KgetProject());
}

// Device, module, in-channel, band, parameter: the rows of the whole project in that order,
// numbered per device as the modules were met.
TEST_F (ThirdPartyManager, RowsAreSortedAcrossDevicesAndModules)
{
    fillSample();
    open();
    // Aux Gain has ID 4 and Gain 1 has ID 3, yet Aux_Mute comes first, so modules go by name.
    // Within Gain 1, channel 0 puts Lobby_Level before Bar_Level although the control names would
    // sort the other way.
    EXPECT_EQ ("Aux_Mute|Lobby_Level|Bar_Level|Band5_Gain", shownNames().joinIntoString ("|"));
    EXPECT_TRUE (screen().KgetExportButton().isEnabled());
    // Serials keep the order of collection and not that of display, which is why the top row shows
    // 3. Band5_Gain has 1 again because Right counts for itself.
    EXPECT_EQ (3u, screen().KgetRowEntry (0)->KgetExportRow().serial);
    EXPECT_EQ (1u, screen().KgetRowEntry (1)->KgetExportRow().serial);
    EXPECT_EQ (1u, screen().KgetRowEntry (3)->KgetExportRow().serial);
}

TEST_F (ThirdPartyManager, CellsHoldTheNameEditorAndTheRowsDeleteButton)
{
    fillSample();
    open();
    KTest::KLogCapture log { 1 };

    std::unique_ptr<juce::Component> nameCell (screen().refreshComponentForCell (1, 7, false, nullptr));
    auto* editor = dynamic_cast<KTextEditorTableComponent*> (nameCell.get());
    ASSERT_NE (nullptr, editor);
    EXPECT_EQ ("Lobby_Level", editor->KgetText());
    // Changes the entry behind the cell's back, so the refresh below has to bring the new text
    // into the existing editor.
    screen().KgetRowEntry (1)->KsetName ("Renamed_Level");
    EXPECT_EQ (nameCell.get(), screen().refreshComponentForCell (1, 7, false, nameCell.get())) << "a cell of its row stays";
    EXPECT_EQ ("Renamed_Level", editor->KgetText()) << "and shows the current name";

    std::unique_ptr<juce::Component> deleteCell (screen().refreshComponentForCell (1, 8, false, nullptr));
    auto* button = dynamic_cast<KButtonTableComponent*> (deleteCell.get());
    ASSERT_NE (nullptr, button);
    EXPECT_EQ ("Delete", button->KgetButton().getButtonText());
    // The unique_ptr keeps ownership here, which is right only because the same cell comes back.
    // Where a replacement is expected, below, the old cell is released to the call.
    EXPECT_EQ (deleteCell.get(), screen().refreshComponentForCell (1, 8, false, deleteCell.get()));

    // A button cell of another row is replaced, never moved: it would delete that row.
    auto* moved = screen().refreshComponentForCell (2, 8, false, deleteCell.release());
    ASSERT_NE (nullptr, dynamic_cast<KButtonTableComponent*> (moved));
    EXPECT_EQ (2, dynamic_cast<KButtonTableComponent*> (moved)->KgetRow());
    delete moved;

    // Column 3 has no component of its own, so null is the normal answer. Row 4 lies past the four
    // rows 0 to 3 and is logged as well.
    EXPECT_EQ (nullptr, screen().refreshComponentForCell (1, 3, false, nullptr));
    EXPECT_EQ (nullptr, screen().refreshComponentForCell (4, 7, false, nullptr));
    EXPECT_TRUE (log.Kcontains ("KConsole3rdPartyControlManagerScreen::refreshComponentForCell: Invalid row number"));

    juce::Image image (juce::Image::ARGB, 100, 20, true);
    juce::Graphics g (image);
    // Row 9 does not exist and gives the one row message. Column 8 belongs to the button cell and
    // 17 is no column, so painting them gives the two column messages.
    screen().paintCell (g, 9, 1, 100, 20, false);
    screen().paintCell (g, 0, 8, 100, 20, false);
    screen().paintCell (g, 0, 17, 100, 20, false);
    EXPECT_EQ (1, log.KcountLines ("KConsole3rdPartyControlManagerScreen::paintCell: Invalid row number"));
    EXPECT_EQ (2, log.KcountLines ("KConsole3rdPartyControlManagerScreen::paintCell: Invalid Column ID"));
}

TEST_F (ThirdPartyManager, RenamingFollowsTheNameRulesOfTheDevice)
{
    fillSample();
    open();
    // The cases run in this order on one row and build on each other: Lobby_Level becomes
    // Band5_Gain and then the 32 y's. A messageRow of 0 means that no message may appear.
    struct { const char* what; juce::String text; bool accepted; int messageRow; juce::String suffix; } cases[] = {
        { "current name, silently", "Lobby_Level", true, 0, {} },
        { "empty", {}, false, 90, {} },
        { "space", "Lobby Level", false, 154, " " },
        { "quote and equals", "a\"=b", false, 154, "=\"" },
        { "33 characters", juce::String::repeatedString ("x", 33), false, 280, {} },
        { "used in the same device", "Bar_Level", false, 155, {} },
        { "used in another device only", "Band5_Gain", true, 0, {} },
        { "32 characters", juce::String::repeatedString ("y", 32), true, 0, {} },
    };

    for (const auto& c : cases)
    {
        const auto asked = answers.KgetRequests().size();
        // Read anew for each case, because an accepted name changes what a later refusal has to
        // leave in place.
        const auto before = screen().KgetRowEntry (1)->KgetName();
        EXPECT_EQ (c.accepted, screen().KtableTextChanged (1, 7, c.text)) << c.what;
        if (c.messageRow == 0)
            EXPECT_EQ (asked, answers.KgetRequests().size()) << c.what;
        else
        {
            EXPECT_EQ (KUtility::KgetLocalizedMessageText (c.messageRow) + c.suffix, lastMessage()) << c.what;
            EXPECT_EQ (before, screen().KgetRowEntry (1)->KgetName()) << c.what;
        }
        if (c.accepted)
        {
            EXPECT_EQ (c.text, screen().KgetRowEntry (1)->KgetName()) << c.what;
        }
    }
    // Only the last accepted name may still be registered on Left.
    EXPECT_FALSE (left->KisThirdPartyControlNameFree (juce::String::repeatedString ("y", 32)));
    EXPECT_TRUE (left->KisThirdPartyControlNameFree ("Lobby_Level"));

    // The name itself is valid, so message 152 can only come from the device's refusal.
    left->refuse = true;
    EXPECT_FALSE (screen().KtableTextChanged (1, 7, "Refused_Name"));
    EXPECT_EQ (KUtility::KgetLocalizedMessageText (152), lastMessage());
    EXPECT_FALSE (screen().KtableTextChanged (7, 7, "Out_Of_Rows"));
}

// The Control Name cell as the user edits it: typed text and Return, a refusal puts the
// entry's name back in the cell.
TEST_F (ThirdPartyManager, NameCellTakesTypedNames)
{
    fillSample();
    open();
    // Keyboard focus needs a showing component, and the table makes cell components only for rows
    // that are visible, hence the size and the update below.
    KTest::KOnDesktop shown (*dialog);
    dialog->setSize (940, 580);
    screen().KgetTable().updateContent();
    // getCellComponent takes the column first and the row second, the reverse of
    // refreshComponentForCell. This is the name cell of Band5_Gain.
    auto* cell = dynamic_cast<KTextEditorTableComponent*> (screen().KgetTable().getCellComponent (7, 3));
    ASSERT_NE (nullptr, cell);
    auto& editor = cell->KgetEditor();
    ASSERT_TRUE (KTest::KtakeFocus (editor));

    // The editor hands Return on through the message loop.
    editor.setText ("Band_Five", true);
    KTest::KpressKey (editor, juce::KeyPress (juce::KeyPress::returnKey));
    // Waits for the entry instead of the editor, whose text is already the new one before Return
    // is handled.
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] { return screen().KgetRowEntry (3)->KgetName() == "Band_Five"; }));
    EXPECT_FALSE (right->KisThirdPartyControlNameFree ("Band_Five"));

    // A new layout keeps the cell being typed in.
    editor.setText ("Band_Fi", true);
    dialog->setSize (980, 600);
    screen().KgetTable().updateContent();
    EXPECT_EQ (cell, screen().KgetTable().getCellComponent (7, 3));
    EXPECT_EQ ("Band_Fi", editor.getText());

    ASSERT_TRUE (KTest::KtakeFocus (editor));
    editor.setText ("Band Five", true);
    KTest::KpressKey (editor, juce::KeyPress (juce::KeyPress::returnKey));
    // The accepted rename asked nothing, so the first request to arrive is the refusal.
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] { return ! answers.KgetRequests().empty(); }));
    EXPECT_EQ (KUtility::KgetLocalizedMessageText (154) + " ", lastMessage());
    // The cell falls back to the last accepted name, not to the Band5_Gain it started with.
    EXPECT_EQ ("Band_Five", editor.getText());
}

TEST_F (ThirdPartyManager, DeletingAsksThenCollectsTheRowsAgain)
{
    fillSample();
    open();

    answers.KaddAnswer (1);  // No
    EXPECT_FALSE (screen().KtableButtonClicked (0, 8, 0));
    // The question is put together from row 185, the quoted control name and row 36.
    EXPECT_EQ (KUtility::KgetLocalizedMessageText (185) + "\"Aux_Mute\".\n\n" + KUtility::KgetLocalizedMessageText (36), lastMessage());
    EXPECT_EQ (4, screen().KgetNumRowsShown());

    // True although nothing was deleted: a button value other than 0 is passed over without a
    // question, so no answer is queued.
    EXPECT_TRUE (screen().KtableButtonClicked (0, 8, 5));
    EXPECT_EQ (4, screen().KgetNumRowsShown()) << "only the Delete value deletes";

    left->refuse = true;
    // The answer 0 confirms. Here the user agrees and the device does not, so the rows must stay.
    answers.KaddAnswer (0);
    EXPECT_FALSE (screen().KtableButtonClicked (0, 8, 0));
    EXPECT_EQ (KUtility::KgetLocalizedMessageText (152), lastMessage());
    left->refuse = false;

    answers.KaddAnswer (0);
    EXPECT_TRUE (screen().KtableButtonClicked (0, 8, 0));
    EXPECT_EQ ("Lobby_Level|Bar_Level|Band5_Gain", shownNames().joinIntoString ("|"));
    EXPECT_TRUE (left->KisThirdPartyControlNameFree ("Aux_Mute"));
    // Left began with three names. The registry and the count both have to follow the removal.
    EXPECT_EQ (2, left->count);
}

// Deleting the last row by its button leaves an empty table; the export stays enabled and
// then writes a sheet without control rows.
TEST_F (ThirdPartyManager, DeletingTheLastRowKeepsExportEnabled)
{
    auto& module = right->addModule (3, "PEQ 1", equaliser.get());
    name (*right, module, managerKey (0, 0, 3), "Only_Gain");
    open();
    KTest::KOnDesktop shown (*dialog);
    // Lays out the rows so that the button cell exists before it is looked up.
    screen().KgetTable().updateContent();
    auto* cell = dynamic_cast<KButtonTableComponent*> (screen().KgetTable().getCellComponent (8, 0));
    ASSERT_NE (nullptr, cell);

    answers.KaddAnswer (0);
    // The click removes the row its own button sits in, so cell must not be used after this line.
    KTest::Kclick (cell->KgetButton(), cell->KgetButton().getLocalBounds().getCentre());
    EXPECT_EQ (0, screen().KgetNumRowsShown());
    EXPECT_EQ (0, screen().KgetTable().getNumRows());
    EXPECT_TRUE (screen().KgetExportButton().isEnabled());

    // An answer with a path stands for the file chosen in the save dialog.
    answers.KaddAnswer (0, folder.getChildFile ("empty.xlsx").getFullPathName());
    screen().KexportRows();
    EXPECT_EQ (1, written.prepared);
    EXPECT_TRUE (written.rows.empty());
}

TEST_F (ThirdPartyManager, ExportHandsEveryRowToTheWriter)
{
    fillSample();
    project.KsetName ("Hotel");
    project.KsetAuthor ("Ann");
    open();
    KTest::KOnDesktop shown (*dialog);

    // The folder sub is never created, which shows that the remembered browse folder comes from
    // the chosen path alone.
    const auto target = folder.getChildFile ("sub").getChildFile ("list.xlsx");
    answers.KaddAnswer (0, target.getFullPathName());
    KTest::Kclick (screen().KgetExportButton(), screen().KgetExportButton().getLocalBounds().getCentre());

    // No company was set on the project, which leaves the middle field empty.
    EXPECT_EQ ("Hotel||Ann", written.header.joinIntoString ("|"));
    ASSERT_EQ (4u, written.rows.size());
    // Left appears only on its first row; the next row leaves the device cell empty. The channel
    // is counted from 1 here, so channel 0 of the key is written as 1.
    EXPECT_EQ ("Left|3|Aux Gain|1|N/A|Mute|Aux_Mute|Boolean|Read and Write|1|0|1|0|Yes|No", written.rows[0].joinIntoString ("|"));
    EXPECT_EQ ("|1|Gain 1|1|N/A|Level|Lobby_Level|Number|Read and Write|120|-800|120|-800|No|Yes",
               written.rows[1].joinIntoString ("|"));
    // Aux 4 of the key is written as band 5, again counted from 1. A new device brings its name
    // back into the first cell.
    EXPECT_EQ ("Right|1|PEQ 1|1|5|Gain|Band5_Gain|Number|Read and Write|150|-150|150|-150|No|No", written.rows[3].joinIntoString ("|"));

    // The chooser is the first request and the closing message the last. The chooser starts in the
    // folder stored by SetUp, before the export replaces it.
    const auto& chooser = answers.KgetRequests().front();
    EXPECT_EQ (KDialogKind::saveFile, chooser.kind);
    EXPECT_EQ ("*.xlsx", chooser.filePatterns);
    EXPECT_EQ (folder, chooser.startFolder);
    EXPECT_EQ (target, written.written);
    EXPECT_EQ (target.getParentDirectory(), KUtility::KgetSystemSettings().lastBrowseFolder);
    EXPECT_EQ (KUtility::KgetLocalizedMessageText (190) + target.getFullPathName(), lastMessage());
}

TEST_F (ThirdPartyManager, ExportStopsWhereTheUserOrTheWriterDoes)
{
    fillSample();
    open();

    // The number of questions shows how far the export got: 0 stops before the chooser, 1 at the
    // cancelled chooser, and 2 adds the failure message after it.
    struct { const char* what; bool prepare, write, choose; size_t questions; int message; } cases[] = {
        { "template not prepared", false, true, true, 0, 0 },
        { "chooser cancelled", true, true, false, 1, 0 },
        { "workbook not written", true, false, true, 2, 191 },
    };
    for (const auto& c : cases)
    {
        // A new answerer for each case starts the count at zero; it receives the requests while it
        // lives.
        KTest::KScriptedDialogAnswerer scripted;
        written = {};
        prepareAnswer = c.prepare;
        writeAnswer = c.write;
        // Without a queued answer the chooser counts as cancelled.
        if (c.choose)
            scripted.KaddAnswer (0, folder.getChildFile ("out.xlsx").getFullPathName());
        screen().KexportRows();
        EXPECT_EQ (c.questions, scripted.KgetRequests().size()) << c.what;
        // The target is expected even when writing fails, because the recorder stores it before it
        // gives its answer.
        EXPECT_EQ (c.prepare && c.choose ? folder.getChildFile ("out.xlsx") : juce::File(), written.written) << c.what;
        if (c.message != 0)
        {
            EXPECT_EQ (KUtility::KgetLocalizedMessageText (c.message), scripted.KgetRequests().back().message) << c.what;
        }
    }
}

// Ok (and closing the window) ends the dialog with 1 and drops the rows, which point into
// the project's modules.
TEST_F (ThirdPartyManager, ClosingDropsTheRows)
{
    fillSample();
    // The second round needs open() again, since closing has cleared the project. It also shows
    // that the dialog can be used once more after Ok.
    for (bool byOk : { true, false })
    {
        open();
        ASSERT_EQ (4, screen().KgetNumRowsShown());
        const auto heard = KTest::KrunDialogInWindow (*dialog, KUtility::KgetLocalizedText (545), 8, [&]
        {
            if (byOk)
                KTest::Kclick (dialog->KgetOkButton(), dialog->KgetOkButton().getLocalBounds().getCentre());
            else
                KTest::KcloseWindow (*dialog);
        });
        EXPECT_EQ ("R:8=1", heard) << (byOk ? "Ok" : "close");
        EXPECT_EQ (0, screen().KgetNumRowsShown());
        EXPECT_EQ (nullptr, screen().KgetProject());
    }
}

TEST_F (ThirdPartyManager, SnapshotOfASampleProject)
{
    fillSample();
    open();
    KUtility::KlaunchAsyncDialog (dialog, KUtility::KgetLocalizedText (545), true, false, 0);
    // The launched dialog is reached through the modal component; the cast gives null if something
    // else is modal.
    auto* window = dynamic_cast<juce::DialogWindow*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (nullptr, window);
    EXPECT_TRUE (KTest::KwriteSnapshot (*window, "thirdparty-manager").existsAsFile());
    KTest::Kclick (dialog->KgetOkButton(), dialog->KgetOkButton().getLocalBounds().getCentre());
    // Waits until the window is really gone, so that TearDown does not release a dialog still on
    // screen.
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([] { return juce::TopLevelWindow::getNumTopLevelWindows() == 0; }));
}
