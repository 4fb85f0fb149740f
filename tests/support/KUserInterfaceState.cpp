/*
 * Registers a pair of functions for the user interface's global state: one describes it as a list
 * of "name=value" strings, the other puts it back to its idle values. Composite values are joined
 * with bars, so that a difference between two descriptions names the part that changed. Describing
 * reads the globals and singletons through their accessors, while resetting clears drags,
 * registrations, shared resources and running animations. A new global of the user interface needs
 * an entry in both functions to be reported and reset.
 */
#include "tests/support/KUserInterfaceState.h"

#include "tests/support/KProcessState.h"
#include "ui/canvas/KCanvasResources.h"
#include "ui/canvas/KGUIDragableComponent.h"
#include "ui/canvas/KGUILink.h"
#include "ui/controlviews/KControlViewDialogs.h"
#include "ui/editors/KEditorCopyBuffer.h"
#include "ui/editors/KEditorPropertyPanel.h"
#include "ui/widgets/KDialogOwner.h"
#include "ui/widgets/KLookAndFeel.h"
#include "ui/widgets/KModalDialogResultListener.h"
#include "ui/widgets/KMouseMoveEventFilter.h"
#include "ui/widgets/KTreeBranchItem.h"

#include <typeinfo>

namespace KTest
{
    namespace
    {
        // Asks for the filter without creating it; otherwise taking the description would itself
        // change the state it describes. "none" is thus distinct from a filter that exists with 0
        // listeners.
        juce::String describeMouseFilter()
        {
            const auto* filter = KMouseMoveEventFilter::KgetInstanceWithoutCreating();
            if (filter == nullptr)
                return "none";

            const auto event = filter->KgetPendingEvent();
            return "listeners " + juce::String (filter->KgetNumListeners()) + ", pending " + juce::String ((int) event.pending)
                   + ", waiting " + juce::String ((int) filter->KisWaiting());
        }

        // Each colour is written in hexadecimal with its alpha, so a change of transparency alone
        // also shows.
        juce::String describeTreeLevelColours()
        {
            juce::StringArray colours;
            for (const auto& colour : gTreeLevelColours)
                colours.add (colour.toDisplayString (true));
            return colours.joinIntoString ("|");
        }
    }

    void KaddUserInterfaceState()
    {
        KaddProcessState (
            [] {
                // Applied to this reference, typeid names the class of the object actually
                // installed, not the base class. A default replaced by another class shows up; two
                // objects of the same class look alike.
                auto& defaultLookAndFeel = juce::LookAndFeel::getDefaultLookAndFeel();
                return juce::StringArray {
                    "ui.fontHeights=" + juce::StringArray { juce::String (gFontScale), juce::String (gFontHeight30), juce::String (gFontHeight18),
                                                            juce::String (gFontHeight15), juce::String (gFontHeight12), juce::String (gFontHeight11),
                                                            juce::String (gFontHeight10) }.joinIntoString ("|"),
                    "ui.topLevelWindows=" + juce::String (juce::TopLevelWindow::getNumTopLevelWindows()),
                    "ui.desktopComponents=" + juce::String (juce::Desktop::getInstance().getNumComponents()),
                    juce::String ("ui.defaultLookAndFeel=") + typeid (defaultLookAndFeel).name(),
                    "ui.mouseFilter=" + describeMouseFilter(),
                    "ui.modalDialogResultListeners=" + juce::String (KUtility::KgetNumModalDialogResultListeners()),
                    "ui.canvasResources=" + juce::String ((int) KareCanvasResourcesCreated()) + "|" + juce::String (gColourModuleFill.getARGB())
                        + "|" + juce::String ((int) (gPathAudioIn != nullptr)) + "|" + juce::String ((int) gImageTile.isValid()),
                    "ui.componentDragActive=" + juce::String ((int) gComponentDragActive),
                    "ui.draggedComponents=" + juce::String (gDraggedComponents.size()),
                    "ui.ioDrag=" + juce::String ((int) gIODragActive) + "|" + juce::String (gDraggedIOPoints.size()) + "|"
                        + juce::String (gDropTargetIOPoints.size()),
                    "ui.linkThumbs=" + juce::String ((int) gLinkThumbDragActive) + "|" + juce::String ((int) gLinkThumbsShown),
                    "ui.treeLevelColours=" + describeTreeLevelColours(),
                    "ui.controlDialogLauncher=" + juce::String ((int) KControlViewDialogs::KhasLauncher()),
                    "ui.editorCopyBuffer=" + juce::String ((int) KEditorCopyBuffer::KgetEntries().size()) + "|"
                        + juce::String (KEditorCopyBuffer::KgetPasteCounter()),
                    "ui.editorPropertyPanel=" + juce::String ((int) (KEditorPanels::KgetPropertyPanel() != nullptr)),
                    "ui.mainWindow=" + juce::String ((int) (KUtility::KgetMainWindow() != nullptr)),
                };
            },
            [] {
                // The open windows and the default look-and-feel are described above but not put
                // back by this function, so whoever opens or installs them has to undo that.
                KUtility::KresetFontScale();
                KMouseMoveEventFilter::KdeleteInstance();
                KUtility::KclearModalDialogResultListeners();
                // Covers the four parts of "ui.canvasResources": the created flag, the module fill
                // colour, the audio input path and the tile image.
                KreleaseCanvasResources();
                gComponentDragActive = false;
                gDraggedComponents.clear();
                // The flag and both lists are reset together, as they are described in one entry:
                // with no drag under way it reads "0|0|0", and a single point left in the first
                // list would make it "0|1|0".
                gIODragActive = false;
                gDraggedIOPoints.clear();
                gDropTargetIOPoints.clear();
                gLinkThumbDragActive = false;
                gLinkThumbsShown = false;
                KTreeBranchItem::KresetTextColours();
                KControlViewDialogs::KsetLauncher ({});
                KEditorCopyBuffer::KclearCopyBuffer();
                KEditorPanels::KsetPropertyPanel (nullptr);
                // Clears only the registered pointer; the call is given no window to close or
                // delete.
                KUtility::KsetMainWindow (nullptr);
                // A drag image dropped on another window fades out through a stand-in window
                // of its own for a moment after the drop.
                juce::Desktop::getInstance().getAnimator().cancelAllAnimations (true);
            });
    }
}
