#pragma once

/** Registers with the object factory the constructors of every class of the headless core
    (model components, containers, devices, proxies, discovered devices). Called once at
    start-up, before anything is built, and by tests that build real objects. Message thread.
    The user-interface layer registers its views and editors separately. */
namespace KObjectFactory
{
    void KregisterCoreObjects();
}
