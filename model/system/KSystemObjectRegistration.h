#pragma once

/** Registers with the object factory the constructors of the system view: the system
    component, the plain system port and cable (80002, 90002) and the twelve port and twelve
    cable kinds. Part of KregisterCoreObjects. Message thread. */
namespace KObjectFactory
{
    void KregisterSystemObjects();
}
