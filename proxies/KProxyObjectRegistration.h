#pragma once

/** Registers with the object factory the constructors of the proxy classes that the object
    ID table names (so far the native DSP proxy, 310001). Part of KregisterCoreObjects.
    Message thread. */
namespace KObjectFactory
{
    void KregisterProxyObjects();
}
