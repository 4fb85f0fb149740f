#pragma once

#include "foundation/KListenerList.h"
#include "ui/editors/KTopLevelPanelResizeListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class KComponentSelectionDisplay;

/** Base of the two process-wide side panels: their resize listeners. Their contents (the
    palette trees and the inspector) come with the side panels themselves. Message thread. */
class KSidePanel : public juce::Component
{
public:
    void KaddResizeListener (KTopLevelPanelResizeListener* listener) { resizeListeners.Kadd (listener); }
    void KremoveResizeListener (KTopLevelPanelResizeListener* listener) { resizeListeners.Kremove (listener); }
    bool KhasResizeListener (const KTopLevelPanelResizeListener* listener) const { return resizeListeners.Kcontains (listener); }

    void paint (juce::Graphics& g) override;

protected:
    KListenerList<KTopLevelPanelResizeListener> resizeListeners;
};

/** The palette of components on the left. One per process: made on first use, deleted by the
    console at exit. */
class KComponentSelectionPanel : public KSidePanel
{
public:
    static KComponentSelectionPanel* KgetInstance();
    static KComponentSelectionPanel* KfindInstance();
    static void KdeleteInstance();

    /** Writes the open states of the palette's trees into the settings. */
    void KsaveTreeStates();

    /** The palette the panel shows, made with the panel. */
    KComponentSelectionDisplay& KgetPalette() noexcept { return *palette; }

    void resized() override;

private:
    KComponentSelectionPanel();
    ~KComponentSelectionPanel() override;
    friend std::default_delete<KComponentSelectionPanel>;

    std::unique_ptr<KComponentSelectionDisplay> palette;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KComponentSelectionPanel)
};

/** The property inspector on the right. One per process: made on first use, deleted by the
    console at exit. */
class KObjectPropertyPanel : public KSidePanel
{
public:
    static KObjectPropertyPanel* KgetInstance();
    static KObjectPropertyPanel* KfindInstance();
    static void KdeleteInstance();

private:
    KObjectPropertyPanel();
    friend std::default_delete<KObjectPropertyPanel>;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KObjectPropertyPanel)
};
