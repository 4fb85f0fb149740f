#pragma once

/** Registers with the object factory a constructor for every control-logic block row of the
    object ID table (800000 to 800800). Part of KregisterCoreObjects. Message thread. */
namespace KObjectFactory
{
    void KregisterControlLogicObjects();
}
