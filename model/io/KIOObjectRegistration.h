#pragma once

/** Registers with the object factory the constructors of the plain IO point (KIO, 80000)
    and the plain link (KLink, 90000). The point and link kinds register with their own
    subsystems. Part of KregisterCoreObjects. Message thread. */
namespace KObjectFactory
{
    void KregisterIOObjects();
}
