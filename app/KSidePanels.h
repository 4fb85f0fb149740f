#pragma once

#include "foundation/KListenerList.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The console listens to the side panels' size changes. */
class KTopLevelPanelResizeListener
{
public:
    virtual ~KTopLevelPanelResizeListener() = default;

    /** 0 the component selection panel, 1 the object property panel, 2 the page list of a
        multi-page editor panel changed its width or collapsed state. */
    virtual void KtopLevelPanelResized (int which) = 0;
};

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

    /** Writes the open states of its trees into the settings (kept as they are until the
        trees exist). */
    void KsaveTreeStates();

private:
    KComponentSelectionPanel();
    friend std::default_delete<KComponentSelectionPanel>;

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
