#pragma once

#include "app/KEditorPanel.h"
#include "app/KProjectEditorPanel.h"
#include "app/KQoConsole.h"
#include "app/KSidePanels.h"
#include "app/tests/KConsoleFixture.h"
#include "app/tests/KPaletteLeaf.h"
#include "devices/KPembraDSPDevice.h"
#include "project/KProjectContainer.h"
#include "tests/support/KSampleSite.h"
#include "tests/support/KTestEnvironment.h"
#include "ui/canvas/KPembraDSPDeviceGUIComponent.h"
#include "ui/editors/KBaseEditor.h"

namespace KTest
{
    /** An offline console that has opened the sample site from the user's folder, as a person
        does with File > Open, in a window of 1600 by 1000. */
    class KSiteConsole : public KConsoleFixture
    {
    protected:
        /** A processor of the first family with scheduler, controller and CAN bus controller. */
        static constexpr int kCANProcessorModel = 701010;

        void SetUp() override
        {
            KConsoleFixture::SetUp();
            if (! started)
                return;
            startOffline();
            startConsole();
            window->setBounds (0, 0, 1600, 1000);
            ASSERT_TRUE (KgetSampleSiteFile().copyFileTo (siteFile()));
            answerer->KaddAnswer (0, siteFile().getFullPathName());
            ASSERT_TRUE (console().kopenProject());
            ASSERT_NE (nullptr, panel());
            answerer.emplace();
        }

        void TearDown() override
        {
            if (window != nullptr && project() != nullptr)
                project()->KsetModifiedWithChildren (false);
            KConsoleFixture::TearDown();
        }

        juce::File siteFile() const { return folder.KgetFolder().getChildFile ("Sample Site.pjxml"); }
        KProjectContainer* project() const { return console().kgetProject(); }
        KProjectEditorPanel* panel() const { return console().kgetProjectEditorPanel(); }
        KBaseEditor& projectEditor() const { return *panel()->KgetEditor(); }
        static juce::TreeView& paletteTree() { return KgetPaletteTree(); }

        /** Drags the palette leaf onto the editor at the point (the editor's coordinates) and
            answers what the editor's container has more, or null. */
        KBaseObject* dropFromPalette (KTreeLeafItem& leaf, KBaseEditor& editor, juce::Point<int> at)
        {
            return KdropPaletteLeaf (*window, leaf, editor, at);
        }

        /** Places the CAN processor from the palette on the overview and answers its view. */
        KPembraDSPDeviceGUIComponent* placeProcessor()
        {
            auto* leaf = KfindPaletteLeaf (paletteTree().getRootItem(), [] (const KDragAndDropData& data)
                                           { return KgetDraggedDefinitionID (data) == kCANProcessorModel; });
            EXPECT_NE (nullptr, leaf);
            processor = leaf != nullptr ? dynamic_cast<KPembraDSPDevice*> (dropFromPalette (*leaf, projectEditor(), { 700, 500 }))
                                        : nullptr;
            for (auto* child : projectEditor().getChildren())
                if (auto* view = dynamic_cast<KPembraDSPDeviceGUIComponent*> (child); view != nullptr && view->KgetDataModel() == processor)
                    return view;
            return nullptr;
        }

        /** The child panel of the key when it shows, in front of every other child panel. */
        KEditorPanel* frontPanel (juce::uint32 key) const
        {
            auto* child = dynamic_cast<KEditorPanel*> (panel()->KgetChildEditorPanel (key));
            if (child == nullptr || ! child->isShowing())
                return nullptr;
            const auto& siblings = child->getParentComponent()->getChildren();
            for (int i = siblings.indexOf (child) + 1; i < siblings.size(); ++i)
                if (dynamic_cast<KBaseTitleBarPanel*> (siblings[i]) != nullptr && siblings[i]->isVisible())
                    return nullptr;
            return child;
        }

        /** The view that shows the model on the editor's canvas; null when it shows none. */
        static juce::Component* viewOf (KBaseEditor& editor, const KBaseObject* model)
        {
            for (int i = 0; i < editor.KgetNumChildren(); ++i)
                if (auto* view = editor.KgetChild (i)->KasGUIComponent(); view != nullptr && view->KgetDataModel() == model)
                    return dynamic_cast<juce::Component*> (view);
            return nullptr;
        }

        KTemporaryFolder folder;
        KPembraDSPDevice* processor = nullptr;
    };
}
