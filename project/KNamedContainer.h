#pragma once

#include "model/KNamedComponent.h"
#include "project/KBaseContainer.h"

/** A container that is itself a named model component: it has a name, a place and size,
    XML attributes, a modified flag and change broadcasting. Adding or removing a child marks
    it modified, and the mark climbs to its parents. The preset, schedule, 3rd-party-control,
    web-server, CAN and Lua-driver containers derive from it. Message thread. */
class KNamedContainer : public KBaseContainer,
                        public KNamedComponent
{
public:
    KNamedContainer();
    ~KNamedContainer() override;

    using KBaseContainer::KaddChild;
    /** The base's add, then the container is marked modified. */
    void KaddChild (KBaseObject* child) override;

    /** The base's removal, then the container is marked modified. */
    void KremoveChild (KBaseObject* child) override;

    /** Sets the flag of the container and of every child component; true. */
    bool KsetModifiedWithChildren (bool flag) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KNamedContainer)
};
