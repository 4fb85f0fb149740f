#pragma once

/** Registers with the object factory the discovered-device classes built so far: the plain
    device (320000), the Dante device (320007) and the adapter (320010). Each takes the
    factory's extra argument as its proxy, a KDeviceProxy* (null allowed). Part of
    KregisterCoreObjects. Message thread. */
namespace KObjectFactory
{
    void KregisterDiscoveryObjects();
}
