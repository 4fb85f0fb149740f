#include "ui/widgets/KDialogOwner.h"

#include "ui/widgets/KNativeWindowOwner.h"
#include "ui/widgets/KNativeWindowPlacement.h"

namespace
{
    juce::Component::SafePointer<juce::Component>& mainWindow()
    {
        static juce::Component::SafePointer<juce::Component> window;
        return window;
    }

    /** A window shown on its own by the window manager: not the dialog itself, and not a menu,
        tooltip or drag image, which are shown above everything without it. */
    bool canOwn (const juce::Component* candidate, const juce::Component& dialog)
    {
        if (candidate == nullptr || candidate == &dialog || ! candidate->isShowing())
            return false;
        auto* peer = candidate->getPeer();
        return peer != nullptr && (peer->getStyleFlags() & juce::ComponentPeer::windowIsTemporary) == 0;
    }

    bool hasNativeTitleBar (const juce::Component& window)
    {
        auto* peer = window.getPeer();
        return peer != nullptr && (peer->getStyleFlags() & juce::ComponentPeer::windowHasTitleBar) != 0;
    }

    /** The frame the window manager put round the owner, which a dialog with a title bar of
        its own gets as well; none when the owner has none or it is not known yet. */
    juce::BorderSize<int> frameRoomOf (const juce::Component* owner)
    {
        if (owner == nullptr || ! hasNativeTitleBar (*owner))
            return {};
        if (const auto frame = owner->getPeer()->getFrameSizeIfPresent())
            return *frame;
        return {};
    }

    /** Has the framework read a dialog's place anew once the window manager has shown it. The
        framework reads the place whenever the manager tells it of a move, also while the
        manager frames the window: there, a window without a frame of its own was at times
        last read at the screen's top left, where the framework then moved it back at its
        next paint after a pause. The manager shows the window once it lies in its frame at
        its place, and the framework hears of that, as the window comes to the front. */
    class PlaceReader : private juce::ComponentListener
    {
    public:
        static void KreadWhenShown (juce::Component& dialog)
        {
            readers().add (new PlaceReader (dialog));
        }

        ~PlaceReader() override
        {
            if (auto* dialog = watched.getComponent())
                dialog->removeComponentListener (this);
        }

    private:
        explicit PlaceReader (juce::Component& dialog) : watched (&dialog) { dialog.addComponentListener (this); }

        static juce::OwnedArray<PlaceReader>& readers()
        {
            static juce::OwnedArray<PlaceReader> list;
            return list;
        }

        void componentBroughtToFront (juce::Component& dialog) override
        {
            auto* peer = dialog.getPeer();
            // Brought to the front before it is shown as well, by the program itself.
            if (peer == nullptr || ! KNativeWindowPlacement::KisShown (peer->getNativeHandle()))
                return;

            KNativeWindowPlacement::KannouncePlace (peer->getNativeHandle());
            readers().removeObject (this);
        }

        void componentBeingDeleted (juce::Component&) override { readers().removeObject (this); }

        juce::Component::SafePointer<juce::Component> watched;
    };

    void placeOverOwner (juce::Component& dialog, const juce::Component* owner)
    {
        const auto& displays = juce::Desktop::getInstance().getDisplays();
        const auto* display = owner != nullptr ? displays.getDisplayForRect (owner->getScreenBounds()) : displays.getPrimaryDisplay();
        if (display == nullptr)
            return;

        // The framework moves a window anew when it first paints it, to where its record of the
        // place then says, less the frame it then knows of. Shown first, the window met that
        // move at a time of the window manager's choosing: before the frame was told (the
        // content ended a title bar's height too low), or after a passing record of the place
        // while the manager framed it (at the screen's top left). Painted once now, hidden, the
        // window has had that move before it is placed.
        if (auto* peer = dialog.getPeer())
        {
            peer->repaint (dialog.getLocalBounds());
            peer->performAnyPendingRepaintsNow();
        }

        const auto ownerBounds = owner != nullptr ? owner->getScreenBounds() : display->userArea;
        // A window with a title bar gets the frame its owner has; the frame's top left goes
        // where the content's top left is meant to be less the frame's left and top.
        const auto frame = hasNativeTitleBar (dialog) ? frameRoomOf (owner) : juce::BorderSize<int>();
        dialog.setBounds (KUtility::KgetDialogPlace (dialog.getBounds(), ownerBounds, display->userArea, frame));

        if (auto* peer = dialog.getPeer())
        {
            const auto native = displays.logicalToPhysical (dialog.getScreenBounds().translated (-frame.getLeft(), -frame.getTop()));
            KNativeWindowPlacement::KkeepPosition (peer->getNativeHandle(), native.getX(), native.getY(), native.getWidth(), native.getHeight());
            PlaceReader::KreadWhenShown (dialog);
        }
    }
}

namespace KUtility
{
    void KsetMainWindow (juce::Component* window)
    {
        JUCE_ASSERT_MESSAGE_THREAD
        mainWindow() = window;
    }

    juce::Component* KgetMainWindow()
    {
        return mainWindow().getComponent();
    }

    juce::Component* KgetDialogOwner (const juce::Component& dialog)
    {
        JUCE_ASSERT_MESSAGE_THREAD

        // Index 0 is the front-most modal component.
        auto& modal = *juce::ModalComponentManager::getInstance();
        for (int i = 0; i < modal.getNumModalComponents(); ++i)
            if (auto* component = modal.getModalComponent (i))
                if (auto* window = component->getTopLevelComponent(); canOwn (window, dialog))
                    return window;

        auto* window = KgetMainWindow();
        return canOwn (window, dialog) ? window : nullptr;
    }

    juce::Rectangle<int> KgetDialogPlace (juce::Rectangle<int> size, juce::Rectangle<int> ownerBounds, juce::Rectangle<int> workArea,
                                          juce::BorderSize<int> frameRoom)
    {
        const auto area = frameRoom.subtractedFrom (workArea);
        return size.withCentre (ownerBounds.getCentre()).constrainedWithin (area);
    }

    bool KtieDialogToOwner (juce::Component& dialog)
    {
        JUCE_ASSERT_MESSAGE_THREAD

        auto* owner = KgetDialogOwner (dialog);
        placeOverOwner (dialog, owner);

        auto* peer = dialog.getPeer();
        if (owner == nullptr || peer == nullptr)
            return false;

        return KNativeWindowOwner::KsetTransientFor (peer->getNativeHandle(), owner->getPeer()->getNativeHandle());
    }
}
