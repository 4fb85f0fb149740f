#pragma once

#include "ui/canvas/KGUISizableComponent.h"

/** The sizable view under the draggable views; it adds nothing of its own. */
class KGUIExpandableComponent : public KGUISizableComponent
{
public:
    explicit KGUIExpandableComponent (KComponent* model) : KGUISizableComponent (model) {}
    ~KGUIExpandableComponent() override = default;
};
