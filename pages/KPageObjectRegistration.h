#pragma once

/** Registers with the object factory the page controls that the compiled-in page templates
    hold: the mini panel's keys and knob (113000, 113001) as the mini control they share, and
    the CAN panel's button and dial and the wall controller's control (113004, 113005, 113003)
    as the plain control; the button and label of the module and block pages as their classes,
    their dial, meter and lamp as the plain control; until their own classes are built, so
    that a template page loads with its controls. Part of KregisterCoreObjects. Message thread. */
namespace KObjectFactory
{
    void KregisterPageObjects();
}
