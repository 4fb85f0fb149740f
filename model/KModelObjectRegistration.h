#pragma once

/** Registers with the object factory the constructors of the object model's own classes
    that the object ID table names (so far the component editing attributes, 231000, and the module presets, 230000).
    Part of KregisterCoreObjects. Message thread. */
namespace KObjectFactory
{
    void KregisterModelObjects();
}
