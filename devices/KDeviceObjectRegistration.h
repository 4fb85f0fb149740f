#pragma once

/** Registers with the object factory the constructors of the project-device classes that the
    object ID table names. Part of KregisterCoreObjects. Message thread. */
namespace KObjectFactory
{
    void KregisterDeviceObjects();
}
