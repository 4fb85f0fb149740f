#pragma once

/** Registers with the object factory the constructors of the project document's classes
    that the object ID table names (so far the container editing attributes, 231001; the
    containers follow as they are built). Part of KregisterCoreObjects. Message thread. */
namespace KObjectFactory
{
    void KregisterProjectObjects();
}
