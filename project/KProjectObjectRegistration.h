#pragma once

/** Registers with the object factory the constructors of the project document's classes
    that the object ID table names: the container editing attributes, the preset, schedule
    and 3rd-party control containers with their entries, the control schematic and the nine
    kinds of control page (the other containers follow as they are built). Part of
    KregisterCoreObjects. Message thread. */
namespace KObjectFactory
{
    void KregisterProjectObjects();
}
