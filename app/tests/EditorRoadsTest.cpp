#include "app/KMultiPageEditorPanel.h"
#include "app/tests/KSiteConsole.h"
#include "devices/KDSPBaseDevice.h"
#include "model/KNamedComponent.h"
#include "model/KSizableComponent.h"
#include "model/io/KLink.h"
#include "project/KCANControllerContainer.h"
#include "project/KProjectPresetContainer.h"
#include "project/KSchematicContainer.h"
#include "tests/support/KMenuInput.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KWindowManagerSession.h"
#include "ui/canvas/KCalvoriaDeviceGUIComponent.h"
#include "ui/canvas/KGUILink.h"
#include "ui/dialogs/KConsoleDocumentDataDialog.h"
#include "ui/dialogs/KConsoleProjectPrintDialog.h"
#include "ui/widgets/KModalDialogResultListener.h"
#include "ui/widgets/KTextEditor.h"
#include "ui/editors/KEditorCopyBuffer.h"
#include "ui/editors/KObjectPropertyDisplay.h"
#include "ui/editors/KPageSelectionDisplay.h"

#include <gtest/gtest.h>

// Roads of the project view as a user walks them in the whole console, with the sample site
// open: the side panels after a page, an editor or a drawing export goes; the preset entries
// of a processor of the first family; the keys of an editor after its popup commands and
// after a palette drop.
namespace
{
    constexpr int roadsPropertyName = 1;
    constexpr int roadsPropertyType = 2;
    constexpr int roadsPropertyX = 3;
    constexpr int roadsPropertyTimeoutHome = 201;
    constexpr int roadsPropertyDocumentDetails = 159;
    constexpr int roadsNightPreset = 2;

    class EditorRoads : public KTest::KSiteConsole
    {
    protected:
        static KObjectPropertyPanel& inspector() { return *KObjectPropertyPanel::KfindInstance(); }
        static KObjectPropertyDisplay& inspectorDisplay() { return inspector().KgetPropertyDisplay(); }
        static KComponentSelectionDisplay& palette() { return KComponentSelectionPanel::KfindInstance()->KgetPalette(); }

        KComponent* deviceNamed (const juce::String& name) const
        {
            for (int i = 0; i < project()->KgetNumChildren(); ++i)
                if (auto* named = dynamic_cast<KNamedComponent*> (project()->KgetChild (i)); named != nullptr && named->KgetName() == name)
                    return dynamic_cast<KComponent*> (project()->KgetChild (i));
            return nullptr;
        }

        /** Opens the device's panel with a double-click on its view, as the user does: the panel
            once it is in front, else null. */
        KEditorPanel* openDevice (const juce::String& name)
        {
            auto* device = deviceNamed (name);
            auto* view = device != nullptr ? viewOf (projectEditor(), device) : nullptr;
            if (view == nullptr || ! view->isShowing())
                return nullptr;
            KTest::KdoubleClick (*view, { view->getWidth() / 2, 8 });
            KEditorPanel* opened = nullptr;
            KTest::KpumpMessagesUntil ([&] { return (opened = frontPanel (device->KgetComponentID())) != nullptr; });
            return opened;
        }

        /** The Hall Processor's schematic, opened with a double-click and given room: its
            editor, or null. */
        KBaseEditor* openHallSchematic()
        {
            auto* schematicPanel = openDevice ("Hall Processor");
            if (schematicPanel == nullptr)
                return nullptr;
            schematicPanel->KsetPanelBounds (0, 0, 1100, 800);
            KTest::KdeliverMessages();
            return schematicPanel->KgetEditor();
        }

        /** A click on the overview's canvas where no view lies: the inspector shows the project. */
        void clickOverviewBackground()
        {
            auto& editor = projectEditor();
            KTest::Kclick (editor, { 600, 420 });
            KTest::KdeliverMessages();
        }

        /** The user opens the project's document details from the inspector's button and closes
            them again: false when the button is not there or opens nothing. */
        bool openAndCloseDocumentDetails()
        {
            auto* box = inspectorDisplay().KgetPropertyBox (roadsPropertyDocumentDetails);
            auto* button = box != nullptr ? box->KgetComponent() : nullptr;
            if (button == nullptr || ! button->isShowing())
                return false;
            KTest::Kclick (*button, button->getLocalBounds().getCentre());
            auto* dialog = KConsoleDocumentDataDialog::KgetInstance();
            if (! KTest::KpumpMessagesUntil ([dialog] { return dialog->isShowing(); }))
                return false;
            KTest::KcloseWindow (*dialog);
            return KTest::KpumpMessagesUntil ([dialog] { return ! dialog->isShowing(); }, 20000);
        }

        /** The document data dialog once its window shows, or null. */
        static KConsoleDocumentDataDialog* shownDocumentData()
        {
            auto* dialog = KConsoleDocumentDataDialog::KgetInstance();
            return KTest::KpumpMessagesUntil ([dialog] { return dialog->isShowing(); }) ? dialog : nullptr;
        }

        /** What a person checks of the dialog's window: it can be resized, and Escape leaves
            it open. */
        static void expectResizableAndKeptOpenByEscape (KConsoleDocumentDataDialog& dialog)
        {
            auto* shownIn = dynamic_cast<juce::DialogWindow*> (dialog.getTopLevelComponent());
            ASSERT_NE (nullptr, shownIn);
            EXPECT_TRUE (shownIn->isResizable());
            KTest::KpressKey (dialog, juce::KeyPress (juce::KeyPress::escapeKey));
            KTest::KdeliverMessages();
            EXPECT_TRUE (dialog.isShowing());
        }

        /** Clicks into the row's field, selects what it holds and types the text over it. */
        static void typeInto (KConsoleDocumentDataScreen::Row row, const juce::String& text)
        {
            auto& field = KConsoleDocumentDataDialog::KgetCurrentScreen()->KgetEditor (row);
            KTest::Kclick (field, field.getLocalBounds().getCentre());
            ASSERT_TRUE (KTest::KtakeFocus (field));
            field.selectAll();
            for (auto character : text)
                KTest::KpressKey (field, juce::KeyPress (0, juce::ModifierKeys(), character));
            EXPECT_EQ (text, field.getText());
        }

        /** Ok pressed; true once the window has gone. */
        static bool pressOk (KConsoleDocumentDataDialog& dialog)
        {
            auto& ok = dialog.KgetOkButton();
            KTest::Kclick (ok, ok.getLocalBounds().getCentre());
            const bool closed = KTest::KpumpMessagesUntil ([&dialog] { return ! dialog.isShowing(); }, 20000);
            // The answer reaches its receiver through the message loop after the window went.
            KTest::KdeliverMessages();
            return closed;
        }

        static juce::String shownText (int property)
        {
            auto* box = inspectorDisplay().KgetPropertyBox (property);
            auto* field = box != nullptr ? dynamic_cast<juce::TextEditor*> (box->KgetComponent()) : nullptr;
            return field != nullptr && inspectorDisplay().KisPropertyShown (property) ? field->getText() : juce::String ("<hidden>");
        }

        /** Right-clicks the component at the point and chooses the items of the path, submenus
            first; false when a menu or an item was not there. */
        static bool choosePopup (juce::Component& component, juce::Point<int> at, const juce::StringArray& path)
        {
            if (! KTest::KclickToOpenMenu (component, at, juce::ModifierKeys::rightButtonModifier))
                return false;
            for (const auto& text : path)
                if (! KTest::KchooseMenuItem (text))
                    return false;
            KTest::KdeliverMessages();
            return true;
        }

        /** A point of the editor where the link view itself takes a click (its local
            coordinates); (-1, -1) when there is none. */
        static juce::Point<int> pointOnLink (KBaseEditor& editor, KGUILink& link)
        {
            for (int y = 0; y < link.getHeight(); ++y)
                for (int x = 0; x < link.getWidth(); ++x)
                    if (link.hitTest (x, y) && editor.getComponentAt (link.getPosition() + juce::Point<int> (x, y)) == &link)
                        return { x, y };
            return { -1, -1 };
        }

        static int countLinkViews (KBaseEditor& editor)
        {
            int links = 0;
            for (auto* child : editor.getChildren())
                links += dynamic_cast<KGUILink*> (child) != nullptr ? 1 : 0;
            return links;
        }

        static KTreeLeafItem* paletteLeaf (int dragKind, const juce::String& description)
        {
            return KTest::KfindPaletteLeaf (paletteTree().getRootItem(), [dragKind, &description] (const KDragAndDropData& data)
            {
                const auto* definition = static_cast<const KObjectDefinition*> (data.dragPayload);
                return data.dragKind == dragKind && definition != nullptr && definition->KgetDescription() == description;
            });
        }

        static KTreeLeafItem* moduleLeaf (const juce::String& description)
        {
            return paletteLeaf (KComponentSelectionDisplay::kDragKindDSPModule, description);
        }
    };

    struct PagePanelCase
    {
        const char* name;
        std::function<KMultiPageEditorPanel*()> open;
    };
}

// Deleting the only page of a page panel (New Panel, Delete, Yes) takes it out of the
// inspector with its editor: nothing of it is left to click, and the inspector goes on
// serving the next editor the user turns to.
TEST_F (EditorRoads, DeletingTheLastPageLeavesNothingOfItInTheInspector)
{
    const auto openTouchPanel = [this] { return dynamic_cast<KMultiPageEditorPanel*> (openDevice ("Hall Touch Panel")); };
    const auto openCANController = [this]() -> KMultiPageEditorPanel*
    {
        auto* view = placeProcessor();
        if (view == nullptr || processor->KgetCANController() == nullptr)
            return nullptr;
        // A CAN bus controller with one panel, as the engineer adds it with New Panel.
        processor->KgetCANController()->KcreateSpecificChild ("CAN_K1_xml", "Lobby Panel", 0);
        KTest::Kclick (view->KgetCANButton(), view->KgetCANButton().getLocalBounds().getCentre());
        KTest::KdeliverMessages();
        return dynamic_cast<KMultiPageEditorPanel*> (frontPanel ((juce::uint32) (1 << 16) | processor->KgetComponentID()));
    };
    const PagePanelCase cases[] = { { "touch", openTouchPanel }, { "can", openCANController } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto* pages = c.open();
        ASSERT_NE (nullptr, pages);
        ASSERT_EQ (1, pages->KgetNumPages());
        ASSERT_TRUE (inspector().KservesDisplayIn (*pages)) << "the shown page fills the inspector";
        ASSERT_TRUE (inspectorDisplay().KisPropertyShown (roadsPropertyType));

        answerer->KaddAnswer (0);
        auto& remove = pages->KgetPageList().KgetDeleteButton();
        KTest::Kclick (remove, remove.getLocalBounds().getCentre());
        KTest::KdeliverMessages();
        ASSERT_EQ (0, pages->KgetNumPages());

        EXPECT_FALSE (inspector().KservesDisplayIn (*pages));
        for (int property : { roadsPropertyType, roadsPropertyTimeoutHome })
            EXPECT_FALSE (inspectorDisplay().KisPropertyShown (property)) << property;
        EXPECT_EQ (0, inspectorDisplay().getHeight()) << "no field left to click";
        KTest::KwriteSnapshot (*window, juce::String ("editor-roads-last-page-deleted-") + c.name);

        // The inspector goes on with the overview, and its button works.
        clickOverviewBackground();
        EXPECT_TRUE (inspector().KservesDisplayIn (*panel()));
        EXPECT_TRUE (openAndCloseDocumentDetails());
        pages->KtitleButtonActionHandler (0); // its title bar's close button
        KTest::KdeliverMessages();
    }
}

// Project > Print Project, JPEG: the export draws each drawing with an editor of its own and
// deletes it; the palette and the inspector stay on the overview the user sees, whose
// Document Details still open.
TEST_F (EditorRoads, TheDrawingExportLeavesTheSidePanelsOnWhatTheUserSees)
{
    clickOverviewBackground();
    ASSERT_TRUE (inspector().KservesDisplayIn (*panel()));
    ASSERT_EQ ((int) KComponentSelectionDisplay::kModeProject, palette().KgetPaletteMode());

    auto& bar = *dynamic_cast<juce::MenuBarComponent*> (window->getMenuBarComponent());
    ASSERT_TRUE (KTest::KopenBarMenu (bar, "Project"));
    ASSERT_TRUE (KTest::KchooseMenuItem ("Export Project Design Drawings ..."));
    auto* dialog = KConsoleProjectPrintDialog::KgetInstance();
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([dialog] { return dialog->isShowing(); }));
    auto* screen = KConsoleProjectPrintDialog::KgetCurrentScreen();
    ASSERT_NE (nullptr, screen);
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([screen] { return screen->KgetExportButton().getButtonText() == "Export to JPEG files"; }, 30000));

    KTest::KTemporaryFolder drawings;
    answerer->KaddAnswer (0, drawings.KgetFolder().getFullPathName());
    auto& exportButton = screen->KgetExportButton();
    KTest::Kclick (exportButton, exportButton.getLocalBounds().getCentre());
    KTest::KdeliverMessages();
    EXPECT_EQ (1 + KTest::KSampleSiteFigures::processors, drawings.KgetFolder().getNumberOfChildFiles (juce::File::findFiles, "*.jpg"));
    auto& ok = dialog->KgetOkButton();
    KTest::Kclick (ok, ok.getLocalBounds().getCentre());
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([dialog] { return ! dialog->isShowing(); }, 20000));

    EXPECT_TRUE (inspector().KservesDisplayIn (*panel())) << "the inspector still serves the overview";
    EXPECT_EQ ((int) KComponentSelectionDisplay::kModeProject, palette().KgetPaletteMode()) << "the palette still offers devices";
    EXPECT_TRUE (openAndCloseDocumentDetails());
    KTest::KwriteSnapshot (*window, "editor-roads-after-drawing-export");
}

// A processor of the first family (the plain family view) leaves the current preset by its
// popup entry, which its view offers while the processor is in the preset.
TEST_F (EditorRoads, RemoveFromCurrentPresetTakesAFirstFamilyProcessorOutOfThePreset)
{
    auto* presets = project()->KgetProjectPresetContainer();
    ASSERT_TRUE (presets->KaddProjectPresetData (roadsNightPreset, "Night", false));
    auto* processorModel = dynamic_cast<KDSPBaseDevice*> (deviceNamed ("Hall Processor"));
    ASSERT_NE (nullptr, processorModel);
    auto* view = dynamic_cast<KCalvoriaDeviceGUIComponent*> (viewOf (projectEditor(), deviceNamed ("Hall Processor")));
    ASSERT_NE (nullptr, view);
    ASSERT_EQ (typeid (KCalvoriaDeviceGUIComponent), typeid (*view)) << "the family's plain view";
    // The popup as the view fills it for a right click: the entry's text and whether it is enabled.
    const auto removeEntry = [view] () -> juce::String
    {
        juce::PopupMenu menu;
        view->KfillPopupMenu (menu);
        for (juce::PopupMenu::MenuItemIterator entries (menu); entries.next();)
            if (entries.getItem().itemID == KCalvoriaDeviceGUIComponent::kPopupRemoveFromPreset)
                return entries.getItem().text + (entries.getItem().isEnabled ? "" : " (disabled)");
        return "none";
    };

    // What "Copy Device Values to Preset ..." > "(3) - Night" stores; Night is then chosen.
    KTest::Kclick (*view, { view->getWidth() / 2, view->getHeight() - 10 });
    view->KperformPopupAction (KCalvoriaDeviceGUIComponent::kPopupFirstPreset + roadsNightPreset);
    ASSERT_TRUE (processorModel->KisPresetExist (roadsNightPreset));
    presets->KsetLastOfflinePreset (roadsNightPreset);
    ASSERT_EQ (juce::String ("Remove from Current Preset"), removeEntry());

    view->KperformPopupAction (KCalvoriaDeviceGUIComponent::kPopupRemoveFromPreset);
    KTest::KdeliverMessages();
    EXPECT_FALSE (processorModel->KisPresetExist (roadsNightPreset));
    EXPECT_EQ (juce::String ("Remove from Current Preset (disabled)"), removeEntry()) << "nothing left to remove";
}

// The red mark of the current preset's members follows the processor's popup entries: stored
// into the current preset it is marked, taken out again it is not. The mark stayed as it was
// until another preset was chosen.
TEST_F (EditorRoads, ThePresetMarkFollowsAProcessorIntoAndOutOfTheCurrentPreset)
{
    auto* presets = project()->KgetProjectPresetContainer();
    ASSERT_TRUE (presets->KaddProjectPresetData (roadsNightPreset, "Night", false));
    auto* view = dynamic_cast<KCalvoriaDeviceGUIComponent*> (viewOf (projectEditor(), deviceNamed ("Hall Processor")));
    ASSERT_NE (nullptr, view);
    // Night chosen in the project bar: the current preset, its members marked.
    presets->KsetLastOfflinePreset (roadsNightPreset);
    panel()->KmarkPresetMembers ((juce::uint16) roadsNightPreset);
    ASSERT_FALSE (view->KhasPresetMark()) << "Night holds nothing yet";

    KTest::Kclick (*view, { view->getWidth() / 2, view->getHeight() - 10 });
    view->KperformPopupAction (KCalvoriaDeviceGUIComponent::kPopupFirstPreset + roadsNightPreset);
    KTest::KdeliverMessages();
    EXPECT_TRUE (view->KhasPresetMark()) << "stored into the current preset";

    view->KperformPopupAction (KCalvoriaDeviceGUIComponent::kPopupRemoveFromPreset);
    KTest::KdeliverMessages();
    EXPECT_FALSE (view->KhasPresetMark()) << "taken out of it";
}

// Delete from a link's popup, then Ctrl+Z: the editor kept the keys, and the link is back.
TEST_F (EditorRoads, CtrlZAfterAPopupDeleteBringsTheLinkBack)
{
    auto* schematicEditor = openHallSchematic();
    ASSERT_NE (nullptr, schematicEditor);
    auto& editor = *schematicEditor;
    auto* schematic = dynamic_cast<KSchematicContainer*> (editor.KgetBoundContainer());
    ASSERT_NE (nullptr, schematic);

    KGUILink* link = nullptr;
    juce::Point<int> at;
    for (auto* child : editor.getChildren())
        if (auto* candidate = dynamic_cast<KGUILink*> (child); candidate != nullptr && candidate->isShowing())
            if ((at = pointOnLink (editor, *candidate)).x >= 0)
            {
                link = candidate;
                break;
            }
    ASSERT_NE (nullptr, link);
    const int links = countLinkViews (editor);

    ASSERT_TRUE (choosePopup (*link, at, { "Delete" }));
    ASSERT_EQ (links - 1, countLinkViews (editor));
    EXPECT_TRUE (editor.hasKeyboardFocus (false)) << "the editor kept the keys through its popup";

    KTest::KpressKey (*window, juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0));
    KTest::KdeliverMessages();
    EXPECT_EQ (links, countLinkViews (editor)) << "Ctrl+Z put the link back";
}

// A module dropped from the palette is selected and the editor has the keys: Ctrl+C copies
// it and Del deletes it.
// The project's own data from the console's menu: the dialog shows the project group alone,
// stays open on Escape and can be resized; Ok stores the texts in the project only.
TEST_F (EditorRoads, ProjectInformationFromTheMenuEditsTheProjectAlone)
{
    clickOverviewBackground();
    const auto titleBefore = project()->KgetDocumentTitle();
    auto* bar = dynamic_cast<juce::MenuBarComponent*> (window->getMenuBarComponent());
    ASSERT_NE (nullptr, bar);
    ASSERT_TRUE (KTest::KopenBarMenu (*bar, "Project"));
    ASSERT_TRUE (KTest::KchooseMenuItem ("Project Information ..."));
    auto* dialog = shownDocumentData();
    ASSERT_NE (nullptr, dialog);
    EXPECT_EQ ("Project Information", dialog->getTopLevelComponent()->getName());

    auto* screen = KConsoleDocumentDataDialog::KgetCurrentScreen();
    EXPECT_EQ (project(), dialog->KgetProject());
    EXPECT_EQ (nullptr, dialog->KgetDocument());
    EXPECT_EQ (285, screen->getHeight());
    EXPECT_EQ (10, screen->KgetProjectTop());
    EXPECT_TRUE (screen->KgetEditor (KConsoleDocumentDataScreen::author).isVisible());
    EXPECT_FALSE (screen->KgetEditor (KConsoleDocumentDataScreen::documentName).isVisible());
    expectResizableAndKeptOpenByEscape (*dialog);
    EXPECT_TRUE (KTest::KwriteSnapshot (*dialog, "project-information-from-the-menu").existsAsFile());

    typeInto (KConsoleDocumentDataScreen::author, "Hall Crew");
    ASSERT_TRUE (pressOk (*dialog));
    EXPECT_EQ ("Hall Crew", project()->KgetAuthor());
    EXPECT_EQ (titleBefore, project()->KgetDocumentTitle());
    EXPECT_TRUE (project()->KisModified());
    // The console heard the answer and let go of its registration.
    EXPECT_FALSE (KUtility::KisModalDialogRegistered (&console()));
}

// The document's own data from the inspector's "Document Details": after Ok the inspector's
// Title, Number and Date show what was typed, without another click.
TEST_F (EditorRoads, DocumentDetailsTypedInTheDialogShowInTheInspectorAtOnce)
{
    clickOverviewBackground();
    auto* box = inspectorDisplay().KgetPropertyBox (roadsPropertyDocumentDetails);
    auto* button = box != nullptr ? box->KgetComponent() : nullptr;
    ASSERT_TRUE (button != nullptr && button->isShowing());
    KTest::Kclick (*button, button->getLocalBounds().getCentre());
    auto* dialog = shownDocumentData();
    ASSERT_NE (nullptr, dialog);
    EXPECT_EQ (410, KConsoleDocumentDataDialog::KgetCurrentScreen()->getHeight());
    expectResizableAndKeptOpenByEscape (*dialog);

    struct Field { KConsoleDocumentDataScreen::Row row; int property; const char* text; };
    const Field fields[] = {
        { KConsoleDocumentDataScreen::documentName, 156, "Main Hall Audio" },
        { KConsoleDocumentDataScreen::documentNumber, 157, "D-0042" },
        { KConsoleDocumentDataScreen::documentDate, 158, "2031-05-06" },
    };
    for (const auto& f : fields)
        typeInto (f.row, f.text);
    ASSERT_TRUE (pressOk (*dialog));

    for (const auto& f : fields)
    {
        SCOPED_TRACE (f.property);
        EXPECT_EQ (juce::String (f.text), shownText (f.property));
    }
    EXPECT_EQ ("Main Hall Audio", project()->KgetDocumentTitle());
}

// An amplifier dropped on the overview shows its channel count as its input and output counts.
TEST_F (EditorRoads, AnAmplifierShowsItsChannelsAsItsInputAndOutputCounts)
{
    clickOverviewBackground();
    auto* leaf = paletteLeaf (KComponentSelectionDisplay::kDragKindSystemComponent, "Amplifier, 2 channels");
    ASSERT_NE (nullptr, leaf);
    ASSERT_NE (nullptr, dropFromPalette (*leaf, projectEditor(), { 700, 560 }));
    ASSERT_EQ (1, projectEditor().KgetSelectedComponents().size());

    for (const int property : { 10, 11 })
    {
        SCOPED_TRACE (property);
        auto* box = inspectorDisplay().KgetPropertyBox (property);
        auto* counts = box != nullptr ? dynamic_cast<juce::ComboBox*> (box->KgetComponent()) : nullptr;
        ASSERT_NE (nullptr, counts);
        EXPECT_TRUE (inspectorDisplay().KisPropertyShown (property));
        EXPECT_EQ ("2", counts->getText());
    }
    EXPECT_TRUE (KTest::KwriteSnapshot (inspector(), "inspector-amplifier-counts").existsAsFile());
}

TEST_F (EditorRoads, DelAndCopyKeysWorkAfterAPaletteDrop)
{
    auto* schematicEditor = openHallSchematic();
    ASSERT_NE (nullptr, schematicEditor);
    auto& editor = *schematicEditor;
    auto* leaf = moduleLeaf ("Trim (gain per channel)");
    ASSERT_NE (nullptr, leaf);
    auto* dropped = dropFromPalette (*leaf, editor, { 600, 500 });
    ASSERT_NE (nullptr, dropped);
    ASSERT_EQ (1, editor.KgetSelectedComponents().size());
    const int children = editor.KgetBoundContainer()->KgetNumChildren();

    KEditorCopyBuffer::KclearCopyBuffer();
    KTest::KpressKey (*window, juce::KeyPress ('c', juce::ModifierKeys::ctrlModifier, 0));
    EXPECT_FALSE (KEditorCopyBuffer::KisEmpty()) << "Ctrl+C copied the dropped module";
    KTest::KpressKey (*window, juce::KeyPress (juce::KeyPress::deleteKey));
    KTest::KdeliverMessages();
    EXPECT_EQ (children - 1, editor.KgetBoundContainer()->KgetNumChildren()) << "Del deleted it";
    KEditorCopyBuffer::KclearCopyBuffer();
}

// A value typed into the inspector belongs to what the inspector showed while it was typed.
// The user ends the edit with a click on the canvas, which selects something else: the box
// lets the keyboard go only after that click, when the inspector already shows the next
// selection, and the typed value was dropped without a word.
TEST_F (EditorRoads, AValueTypedIntoTheInspectorIsKeptWhenTheUserClicksTheCanvas)
{
    auto* device = deviceNamed ("Hall Processor");
    ASSERT_NE (nullptr, device);
    auto* sizable = dynamic_cast<KSizableComponent*> (device);
    auto* named = dynamic_cast<KNamedComponent*> (device);
    ASSERT_TRUE (sizable != nullptr && named != nullptr);

    struct Case
    {
        const char* name;
        int property;
        const char* typed;
        std::function<juce::String()> stored;
    };
    const Case cases[] = {
        { "the name, in a text box", roadsPropertyName, "Hall Processor B", [named] { return named->KgetName(); } },
        { "the left edge, in a number box", roadsPropertyX, "130", [sizable] { return juce::String (sizable->KgetX()); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto* view = viewOf (projectEditor(), device);
        ASSERT_TRUE (view != nullptr && view->isShowing());
        KTest::Kclick (*view, { view->getWidth() / 2, 8 });
        KTest::KdeliverMessages();
        auto* box = inspectorDisplay().KgetPropertyBox (c.property);
        auto* field = box != nullptr ? dynamic_cast<juce::TextEditor*> (box->KgetComponent()) : nullptr;
        ASSERT_TRUE (field != nullptr && field->isShowing() && field->isEnabled());

        KTest::Kclick (*field, field->getLocalBounds().getCentre());
        ASSERT_TRUE (KTest::KtakeFocus (*field));
        field->selectAll();
        for (auto character : juce::String (c.typed))
            KTest::KpressKey (*field, juce::KeyPress (0, juce::ModifierKeys(), character));
        KTest::KdeliverMessages();
        ASSERT_EQ (juce::String (c.typed), field->getText());

        clickOverviewBackground();
        EXPECT_EQ (juce::String (c.typed), c.stored());
        EXPECT_FALSE (inspectorDisplay().KisPropertyShown (c.property)) << "the inspector shows the project";
    }
}

namespace
{
    /** EditorRoads under a real window manager, the person's drag made by the display's test
        extension: the drag's picture then has a window of its own that takes the keyboard
        focus while it lasts. These run in the child run that
        EditorRoadsUnderAWindowManager.KeysAfterAPaletteDrop starts under one, and are skipped
        anywhere else. */
    class EditorRoadsUnderManager : public EditorRoads
    {
    protected:
        void SetUp() override
        {
            if (! manager.KgetProblem().isEmpty())
                GTEST_SKIP() << "runs in EditorRoadsUnderAWindowManager.KeysAfterAPaletteDrop: " << manager.KgetProblem();
            EditorRoads::SetUp();
            if (! started || HasFatalFailure())
                return;
            ASSERT_TRUE (KTest::KactivateWindow (native()));
        }

        void* native() const { return window->getPeer()->getNativeHandle(); }

        KTest::KWindowManagerSession manager { false };
    };
}

TEST_F (EditorRoadsUnderManager, DelAndCopyKeysWorkAfterAPersonsPaletteDrop)
{
    auto* leaf = KTest::KfindPaletteLeaf (paletteTree().getRootItem(), [] (const KDragAndDropData& data)
                                          { return KTest::KgetDraggedDefinitionID (data) == kCANProcessorModel; });
    ASSERT_NE (nullptr, leaf);
    ASSERT_TRUE (KTest::KshowPaletteLeaf (paletteTree(), *leaf));
    int x = 0, y = 0;
    ASSERT_TRUE (KTest::KgetScreenOrigin (native(), x, y));
    const auto from = juce::Point<int> (x, y) + window->getLocalPoint (&paletteTree(), leaf->getItemPosition (true).getCentre());
    const auto to = juce::Point<int> (x, y) + window->getLocalPoint (&projectEditor(), juce::Point<int> (700, 500));
    const int devices = project()->KgetNumChildren();

    ASSERT_TRUE (KTest::KdragOnScreen (from.x, from.y, to.x, to.y, 8, [] { return KTest::KisPointerSeenOver (paletteTree()); }));
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([&] { return project()->KgetNumChildren() == devices + 1 && ! palette().isDragAndDropActive(); }, 20000));
    // The window takes the keyboard back from the picture's window, and the framework hands
    // it on as that arrives.
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([this] { return KTest::KhasInputFocus (native()); }, 20000));
    KTest::KdeliverMessages();
    KTest::KdeliverMessages();
    EXPECT_TRUE (projectEditor().hasKeyboardFocus (false)) << "the editor that took the drop has the keys";

    KEditorCopyBuffer::KclearCopyBuffer();
    KTest::KpressKey (*window, juce::KeyPress ('c', juce::ModifierKeys::ctrlModifier, 0));
    EXPECT_FALSE (KEditorCopyBuffer::KisEmpty()) << "Ctrl+C copied the dropped processor";
    KTest::KpressKey (*window, juce::KeyPress (juce::KeyPress::deleteKey));
    KTest::KdeliverMessages();
    EXPECT_EQ (devices, project()->KgetNumChildren()) << "Del deleted it";
    KEditorCopyBuffer::KclearCopyBuffer();
}

TEST (EditorRoadsUnderAWindowManager, KeysAfterAPaletteDrop)
{
    KTest::KWindowManagerSession manager (true);
    if (! manager.KgetProblem().isEmpty())
        GTEST_SKIP() << "needs a window manager: " << manager.KgetProblem();

    juce::String output;
    EXPECT_TRUE (manager.KrunTestsUnderIt ("EditorRoadsUnderManager.*", output)) << output;
}
