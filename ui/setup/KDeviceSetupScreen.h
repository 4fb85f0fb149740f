#pragma once

#include "discovery/KPhysicalDeviceStatusListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

class KPembraJovIODeviceProxy;
class KPembraJovIOPhysicalDevice;
class KPhysicalDevice;

/** The base of every screen that shows and edits the live settings of one discovered device
    inside a device setup dialog. A dialog makes the screen once and binds it to the device of
    the visible tab; while bound, the screen is registered exactly once as a status listener
    and once as a change listener of that device, and it is registered nowhere while unbound.
    The base repaints on the notifications whose news a screen shows, unbinds by itself when
    its device is destroyed, and unbinds in its destructor.

    Subclasses override KsetPhysicalDevice (call the base first, then fill their controls) and,
    when they keep a timer or other device-bound state, KclearPhysicalDevice (release it, then
    call the base).

    Message thread only. The device is not owned. */
class KDeviceSetupScreen : public KPhysicalDeviceStatusListener,
                           public juce::Component,
                           public juce::ChangeListener,
                           public juce::Button::Listener
{
public:
    KDeviceSetupScreen();

    /** Unbinds as KclearPhysicalDevice does, without the virtual call. */
    ~KDeviceSetupScreen() override;

    // --- status notifications ---

    void KdeviceOnlineStatusChanged (KPhysicalDevice* device, bool online) override;
    void KdeviceStatusValueChanged (KPhysicalDevice* device) override;
    void KdeviceFlagsChanged (KPhysicalDevice* device) override;
    void KdeviceOperationProgress (KPhysicalDevice* device) override;

    /** When the argument is the bound device, calls KclearPhysicalDevice (virtually). */
    void KdeviceDestroyed (KPhysicalDevice* device) override;

    // --- binding ---

    /** Binds the screen to the device (not null), moving both registrations off the device
        bound before; binding the same device again leaves one registration of each kind. */
    virtual void KsetPhysicalDevice (KPhysicalDevice* device);

    /** Unbinds; nothing when unbound. */
    virtual void KclearPhysicalDevice();

    /** The bound device; null while unbound. */
    KPhysicalDevice* KgetPhysicalDevice() const noexcept { return device; }

    /** The bound device's online flag: its proxy's, or its own without a proxy; false while
        unbound. */
    bool KisDeviceOnline() const;

    // --- other listener interfaces (empty here) ---

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void buttonClicked (juce::Button* button) override;

protected:
    /** The bound device when it is a wall-panel I/O device or amplifier, else null. */
    KPembraJovIOPhysicalDevice* kgetJovIODevice() const;

    /** That device's proxy when it is the family's, else null. */
    KPembraJovIODeviceProxy* kgetJovIOProxy() const;

private:
    void kunbind();

    KPhysicalDevice* device = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDeviceSetupScreen)
};
