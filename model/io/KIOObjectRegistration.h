#pragma once

/** Registers with the object factory the constructors of the plain IO point (KIO, 80000)
    and the plain link (KLink, 90000), and of the points and links of the compiled schematics
    (80001, 80003, 90001, 90003 and the six point and six link kinds of the DSP and
    control-logic schematics). The other point and link kinds register with their own
    subsystems. Part of KregisterCoreObjects. Message thread. */
namespace KObjectFactory
{
    void KregisterIOObjects();
}
