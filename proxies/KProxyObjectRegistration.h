#pragma once

/** Registers with the object factory the constructors of the proxy classes that the object
    ID table names (so far the native DSP proxy, 310001, the family device proxy, 300001, and
    the control processor's, 300009). The device proxies take over the identity record: the
    factory's extra argument is a std::unique_ptr<KDeviceID>* that they empty. Part of
    KregisterCoreObjects. Message thread. */
namespace KObjectFactory
{
    void KregisterProxyObjects();
}
