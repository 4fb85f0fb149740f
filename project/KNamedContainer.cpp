/*
 * Ties the base container's child list to the modified flag: adding a child not yet held, or
 * removing one that is, marks this container and notifies its parent.
 */
#include "project/KNamedContainer.h"

KNamedContainer::KNamedContainer() = default;
KNamedContainer::~KNamedContainer() = default;

void KNamedContainer::KaddChild (KBaseObject* child)
{
    const bool isNew = child != nullptr && ! KisChild (child);
    KBaseContainer::KaddChild (child);

    if (isNew)
        KsetModifiedAndNotifyParent (true);
}

void KNamedContainer::KremoveChild (KBaseObject* child)
{
    // Asked before the removal, since afterwards the child is no longer held.
    const bool wasChild = KisChild (child);
    KBaseContainer::KremoveChild (child);

    if (wasChild)
        KsetModifiedAndNotifyParent (true);
}

bool KNamedContainer::KsetModifiedWithChildren (bool flag)
{
    KsetModified (flag);
    KsetChildrenModified (flag);
    return true;
}
