#pragma once

#include "model/KComponentEditingAttributes.h"

/** The editing-attribute record of a container (object ID 231001): the window of the
    container's editor. It adds nothing to the component's record. */
class KContainerEditingAttributes : public KComponentEditingAttributes
{
public:
    KContainerEditingAttributes() = default;
    ~KContainerEditingAttributes() override = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KContainerEditingAttributes)
};
