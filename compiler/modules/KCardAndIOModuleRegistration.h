#pragma once

/** Registers with the object factory the constructors of the physical card points, the
    physical IO card modules, the IO, feedback and action-trigger modules and the AW modules
    (their rows of the object ID table). Part of the core's registration; message thread. */
namespace KObjectFactory
{
    void KregisterCardAndIOModuleObjects();
}
