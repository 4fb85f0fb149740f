#pragma once

#include "model/KDragableComponent.h"

/** The base of the control-page controls (dials, buttons, meters ...), as far as the
    containers that load control pages use it: the device the control addresses and its
    re-binding when a page is loaded for a device. The controls' parameters, proxies, drawing
    and web entries belong to the control-page subsystem and are not here yet: this base has
    no parameter identifiers, so remapping changes nothing and re-binding finds no shared
    control data. Message thread. */
class KControlBaseComponent : public KDragableComponent
{
public:
    KControlBaseComponent();
    ~KControlBaseComponent() override;

    /** Number of DSP parameter identifiers the control is bound to. */
    virtual int KgetNumParameterIDs() const;

    /** The device physical ID of one parameter identifier; 0 outside the list. */
    virtual juce::uint64 KgetParameterDeviceID (int index) const;

    /** Re-targets the control's parameters to another device. */
    virtual void KremapToNewDevice (juce::uint64 deviceID, int reserved);

    /** Re-binds the first parameter for the device from the shared control data; false when
        that data does not know the parameter. */
    virtual bool KrebindFromControlData (juce::uint64 deviceID);

    /** The 64-bit ID of the device the control addresses. */
    void KsetControlDeviceID (juce::uint64 deviceID) noexcept { controlDeviceID = deviceID; }
    juce::uint64 KgetControlDeviceID() const noexcept { return controlDeviceID; }

private:
    juce::uint64 controlDeviceID = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KControlBaseComponent)
};
