#pragma once

#include "app/KControlPanel.h"
#include "app/KEditorPanel.h"
#include "app/KProjectEditorPanel.h"
#include "compiler/modules/KDSPCompilableComponent.h"
#include "devices/KBaseDevice.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "pages/KControlBaseComponent.h"
#include "project/KProjectContainer.h"
#include "project/KSchematicContainer.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KUserInput.h"
#include "ui/canvas/KCanvasResources.h"
#include "ui/canvas/KCanvasViewRegistration.h"
#include "ui/canvas/KGUIConnectivityComponent.h"
#include "ui/canvas/KGUIDragableComponent.h"
#include "ui/controlviews/KControlSliderThumb.h"
#include "ui/controlviews/KGUIControlComponent.h"
#include "ui/controlviews/KGUIControlDialComponent.h"
#include "ui/controlviews/KGUIDrawingViews.h"
#include "ui/editors/KControlDisplay.h"
#include "ui/editors/KEditorPropertyPanel.h"
#include "ui/editors/KEditorRegistration.h"
#include "ui/editors/KProjectEditor.h"
#include "ui/editors/KSelectableDisplay.h"
#include "ui/widgets/KProjectTitleBar.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

/** The workspace of a project for the suites that open panels from its editor panel, as the
    console's project view does: the project's editor, its devices' and modules' panels and
    the control pages in them. Message thread. */
namespace KWorkspaceTest
{
    /** An inspector that shows nothing. */
    class KSilentPropertyPanel : public KEditorPropertyPanel
    {
    public:
        void KshowObjectProperties (KUndoableContainer*, bool, bool, const juce::Array<KBaseObject*>&) override {}
        void KsetPaletteMode (int) override {}
    };

    /** The canvas images and the view, control-view and editor constructors the panels make
        their content with; the device and module views of the canvas are stood in for by their
        connectivity base (their own suites draw them) for the life of the returned scopes. */
    inline std::vector<std::unique_ptr<KTest::KScopedConstructor>> KregisterWorkspaceViews()
    {
        KcreateCanvasResources();
        KCanvasViews::KregisterConstructors();
        KControlViews::KregisterConstructors();
        KEditors::KregisterConstructors();
        std::vector<std::unique_ptr<KTest::KScopedConstructor>> standIns;
        for (const char* name : { "KGUIDSPModuleComponent", "KGUIDSPIOModuleComponent", "KDeviceGUIComponent",
                                  "KCalvoriaDeviceGUIComponent", "KPembraDSPDeviceGUIComponent",
                                  "KPembraControlDeviceGUIComponent", "KPembraDeviceGUIComponent" })
            standIns.push_back (std::make_unique<KTest::KScopedConstructor> (name, [] (void* extra) -> std::unique_ptr<KBaseObject>
            {
                return std::make_unique<KGUIModuleConnectivityComponent> (dynamic_cast<KComponent*> (static_cast<KBaseObject*> (extra)));
            }));
        return standIns;
    }

    /** The project's editor panel in the host at (0, 0) in that size, showing the project's
        editor; null when the editor cannot be made. */
    inline std::unique_ptr<KEditorPanel> KmakeProjectPanel (juce::Component& host, KProjectContainer& project, int width, int height)
    {
        auto top = std::make_unique<KEditorPanel> (nullptr, 1);
        host.addAndMakeVisible (*top);
        top->KsetPanelBounds (0, 0, width, height);
        std::unique_ptr<KBaseObject> made (KBaseObject::KcreateObject (220000, nullptr, dynamic_cast<KBaseObject*> (&project)));
        auto* editor = dynamic_cast<KProjectEditor*> (made.get());
        if (editor == nullptr)
            return nullptr;
        made.release();
        top->KsetEditor (editor);
        return top;
    }

    /** The view of a model on a display's canvas (an editor's), as a component; null when
        it shows none. */
    inline juce::Component* KviewOf (KSelectableDisplay& display, const KBaseObject* model)
    {
        for (int i = 0; i < display.KgetNumChildren(); ++i)
            if (auto* view = display.KgetChild (i)->KasGUIComponent(); view != nullptr && view->KgetDataModel() == model)
                return dynamic_cast<juce::Component*> (view);
        return nullptr;
    }

    /** The views of a display that show a control, in child order. */
    inline std::vector<KGUIControlComponent*> KcontrolViewsOf (KSelectableDisplay& display)
    {
        std::vector<KGUIControlComponent*> views;
        for (int i = 0; i < display.KgetNumChildren(); ++i)
            if (auto* view = dynamic_cast<KGUIControlComponent*> (display.KgetChild (i)->KasGUIComponent()))
                if (view->KgetControl() != nullptr)
                    views.push_back (view);
        return views;
    }

    /** Clicks the mode button of the project's title bar (Load Design, or Go Back to Design
        Mode online), as the user does. */
    inline void KclickModeButton (KProjectEditorPanel& projectPanel)
    {
        auto* button = dynamic_cast<juce::Button*> (projectPanel.KgetProjectTitleBar()->findChildWithID ("mode"));
        ASSERT_NE (nullptr, button);
        ASSERT_TRUE (button->isShowing());
        KTest::Kclick (*button, button->getLocalBounds().getCentre());
    }

    /** Opens what the device holds (a processor's schematic, a panel's pages) as the user
        does, with a double-click on the device in the editor of the project panel, and gives
        its panel the bounds; the panel, or null. */
    inline KEditorPanel* KopenDevicePanel (KEditorPanel& projectPanel, KBaseDevice& device, juce::Rectangle<int> bounds = { 0, 0, 1300, 850 })
    {
        auto* view = KviewOf (*projectPanel.KgetEditor(), dynamic_cast<KBaseObject*> (&device));
        if (view == nullptr || ! view->isShowing())
            return nullptr;
        KTest::KdoubleClick (*view, { view->getWidth() / 2, 8 });
        KEditorPanel* panel = nullptr;
        const auto key = dynamic_cast<KComponent&> (device).KgetComponentID();
        KTest::KpumpMessagesUntil ([&] {
            panel = dynamic_cast<KEditorPanel*> (projectPanel.KgetChildEditorPanel (key));
            return panel != nullptr && panel->isShowing();
        });
        if (panel != nullptr)
            panel->KsetPanelBounds (bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight());
        return panel;
    }

    /** The schematic a processor's panel shows, or null. */
    inline KSchematicContainer* KschematicIn (KEditorPanel& panel)
    {
        return dynamic_cast<KSchematicContainer*> (panel.KgetEditor()->KgetBoundContainer());
    }

    /** Opens each module's panel with a double-click on the module until one shows a control
        of a parameter of the unit (the maker's own parameter identifier) that the test wants:
        that control's view, or null. */
    inline KGUIControlComponent* KopenModuleControl (KEditorPanel& schematicPanel, KSchematicContainer& schematic,
                                                     const std::function<bool (KGUIControlComponent&)>& wanted)
    {
        for (int i = 0; i < schematic.KgetNumChildren(); ++i)
        {
            auto* module = dynamic_cast<KDSPCompilableComponent*> (schematic.KgetChild (i));
            auto* view = module != nullptr ? KviewOf (*schematicPanel.KgetEditor(), module) : nullptr;
            if (view == nullptr || ! view->isShowing())
                continue;
            KTest::KdoubleClick (*view, view->getLocalBounds().getCentre());
            KControlPanel* panel = nullptr;
            KTest::KpumpMessagesUntil ([&] {
                panel = schematicPanel.KgetModuleControlPanel (module->KgetComponentID());
                return panel != nullptr && panel->isShowing();
            });
            auto* display = panel != nullptr ? panel->KgetDisplay() : nullptr;
            for (int c = 0; display != nullptr && c < display->KgetNumChildren(); ++c)
                if (auto* control = dynamic_cast<KGUIControlComponent*> (display->KgetChild (c)->KasGUIComponent()))
                    if (dynamic_cast<KDSPKelvanParameterID*> (control->KgetControl()->KgetFirstDSPParameterID()) != nullptr && wanted (*control))
                        return control;
        }
        return nullptr;
    }

    /** Opens the module panels as KopenModuleControl does until one shows a fader the user can
        take hold of: that fader's view, or null. */
    inline KGUIControlDialComponent* KopenModuleFader (KEditorPanel& schematicPanel, KSchematicContainer& schematic)
    {
        return dynamic_cast<KGUIControlDialComponent*> (KopenModuleControl (schematicPanel, schematic, [] (KGUIControlComponent& view)
        {
            auto* dial = dynamic_cast<KGUIControlDialComponent*> (&view);
            auto* thumb = dial != nullptr ? dial->KgetMainThumb() : nullptr;
            return thumb != nullptr && thumb->isShowing();
        }));
    }

    /** The user takes the fader's thumb and drags it up and to the right by the distance. */
    inline void KdragFaderBy (KGUIControlDialComponent& fader, int distance)
    {
        auto* thumb = fader.KgetMainThumb();
        const auto grip = thumb->getLocalBounds().getCentre();
        KTest::KmouseDown (*thumb, grip);
        KTest::KmouseDrag (*thumb, grip + juce::Point<int> (1, -1));
        KTest::KmouseDrag (*thumb, grip + juce::Point<int> (distance, -distance));
        KTest::KmouseUp (*thumb, grip + juce::Point<int> (distance, -distance));
    }

    /** The user holds Ctrl, presses on the part of the control at the point (the part's
        coordinates), drags it across to the page and lets go at the point of the page (the
        page's coordinates); then the framework's drag ends, its picture faded out. The host
        shows both and the press must land on the part. */
    inline void KctrlDragOntoPage (juce::Component& host, KGUIControlComponent& control, juce::Component& part,
                                   juce::Point<int> press, juce::Component& page, juce::Point<int> at)
    {
        const juce::ModifierKeys ctrlDrag (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
        ASSERT_EQ (&part, host.getComponentAt (host.getLocalPoint (&part, press))) << "the press lands on that part";
        const auto over = part.getLocalPoint (&page, at);
        const int desktop = juce::Desktop::getInstance().getNumComponents();
        KTest::KmouseMove (part, press);
        KTest::KmouseDown (part, press, ctrlDrag);
        KTest::KmouseDrag (part, press + juce::Point<int> (6, 4), ctrlDrag);
        KTest::KmouseDrag (part, (press + over) / 2, ctrlDrag);
        KTest::KmouseDrag (part, over + juce::Point<int> (2, 1), ctrlDrag);
        KTest::KmouseDrag (part, over, ctrlDrag);
        KTest::KmouseUp (part, over, juce::ModifierKeys::ctrlModifier);
        auto& container = KGUIDragableComponent::KgetDragContainerFor (control);
        // The framework fades the drag's picture out on the desktop after the drop.
        EXPECT_TRUE (KTest::KpumpMessagesUntil ([&container, desktop]
        {
            return ! container.isDragAndDropActive() && juce::Desktop::getInstance().getNumComponents() <= desktop;
        }, 20000));
    }
}
