#pragma once

/** Registers with the object factory the constructor of the IO card (KDeviceIOCard, the IO
    board rows), which takes its board definition as the factory's argument. Part of
    KregisterCoreObjects. Message thread. */
namespace KObjectFactory
{
    void KregisterCardObjects();
}
