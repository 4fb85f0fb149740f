#pragma once

/** Registers with the object factory the DSP schematic modules, their editing attributes and
    their 3rd-party control lists. Part of the core's registration. */
namespace KObjectFactory
{
    void KregisterDSPModuleObjects();
}
