#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class KGUIComponent;
class KGUIIO;

/** What a drag-and-drop gesture of the user interface carries: a kind that every drop target
    reads first (ignoring kinds it does not know) and a payload whose meaning the kind gives.
    It travels as the object of the framework's drag description and lives as long as the
    last reference to it. Message thread only. */
class KDragAndDropData : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<KDragAndDropData>;

    /** A canvas view dragged out of a display; payload: gDraggedComponents. */
    static constexpr juce::int32 kDragKindComponents = 7;

    /** IO points dragged to draw links; payload: gDraggedIOPoints. */
    static constexpr juce::int32 kDragKindIOPoints = 8;

    /** A Dante overview view dragging itself; payload: that view. */
    static constexpr juce::int32 kDragKindDanteOverview = 9;

    KDragAndDropData (juce::int32 kind, void* payload) noexcept : dragKind (kind), dragPayload (payload) {}

    /** The data a drag description carries, or null when it carries none. */
    static KDragAndDropData* KfromDescription (const juce::var& description)
    {
        return dynamic_cast<KDragAndDropData*> (description.getObject());
    }

    const juce::int32 dragKind;
    void* const dragPayload; // not owned

private:
    JUCE_DECLARE_NON_COPYABLE (KDragAndDropData)
};

/** Set while a drag-and-drop of a view is under way, so that one gesture starts at most one;
    cleared at the next release. Message thread only. */
extern bool gComponentDragActive;

/** The view being dragged out of its display (the payload of a kind 7 drag). Message thread only. */
extern juce::Array<KGUIComponent*> gDraggedComponents;

/** Set when an IO point drag starts, so that one gesture starts at most one; cleared by a
    left-button release on a point view. Message thread only. */
extern bool gIODragActive;

/** The points being dragged, in point order (the payload of a kind 8 drag). Message thread only. */
extern juce::Array<KGUIIO*> gDraggedIOPoints;

/** The points highlighted as targets of the drag in progress. Message thread only. */
extern juce::Array<KGUIIO*> gDropTargetIOPoints;
