#include "ui/widgets/KDialogOwner.h"

#include "ui/widgets/KNativeWindowOwner.h"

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

    bool KtieDialogToOwner (juce::Component& dialog)
    {
        auto* owner = KgetDialogOwner (dialog);
        auto* peer = dialog.getPeer();
        if (owner == nullptr || peer == nullptr)
            return false;

        return KNativeWindowOwner::KsetTransientFor (peer->getNativeHandle(), owner->getPeer()->getNativeHandle());
    }
}
