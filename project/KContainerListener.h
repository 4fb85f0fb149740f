#pragma once

#include <juce_core/juce_core.h>

class KBaseObject;

/** Told by a container about its children, its size, its background and bulk updates. The
    editors' displays implement it and register with both listener lists of the container
    they show (the container-listener list and the removal-listener list). Containers call
    their listeners the last registered first; a listener may remove itself during the call.
    Message thread. */
class KContainerListener
{
public:
    virtual ~KContainerListener() = default;

    virtual void KchildAdded (KBaseObject* child) = 0;

    /** The child has left the container; it is deleted after the call unless its keep flag is
        set. */
    virtual void KchildRemoved (KBaseObject* child) = 0;

    virtual void KcontainerResized (int width, int height) = 0;

    /** The page's background colour name and image name changed (control pages). */
    virtual void KbackgroundChanged (const juce::String& colour, const juce::String& image) = 0;

    /** Many changes follow (an undo); KendUpdate closes them. */
    virtual void KbeginUpdate() = 0;
    virtual void KendUpdate() = 0;
};
