#pragma once

#include "model/KExpandableComponent.h"

/** The base of every item that the user can drag on a control page: the controls and the
    drawing items. It adds nothing to the expandable component. */
class KDragableComponent : public KExpandableComponent
{
public:
    KDragableComponent() = default;
    ~KDragableComponent() override = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDragableComponent)
};
