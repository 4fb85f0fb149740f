#pragma once

#include "discovery/KPhysicalDeviceStatusListener.h"

#include <functional>

class KDeviceSetupScreen;
class KPhysicalDevice;

/** Which screen of a tabbed setup dialog is bound to the dialog's device: only the screen of
    the tab shown, moved along on every tab change, released by every way out. The binding
    watches the device and forgets it when it is destroyed, so that no later tab change hands
    a destroyed device to a screen. Message thread only; the device is not owned. */
class KSetupTabBinding : private KPhysicalDeviceStatusListener
{
public:
    /** The screen of a tab index; null for an index without one. */
    using KScreenOfTab = std::function<KDeviceSetupScreen* (int)>;

    explicit KSetupTabBinding (KScreenOfTab screenOfTab);
    ~KSetupTabBinding() override;

    /** Stores the device and watches it; false (nothing else done) for null. */
    bool KsetDevice (KPhysicalDevice* device);

    /** Makes the index the bound tab and binds its screen (nothing without a device). */
    void KbindTab (int index);

    /** The tab bar moved: releases the bound tab's screen and binds the new one; nothing
        without a device. */
    void KtabChanged (int newIndex);

    /** Releases the screens of the bound and of the visible tab and forgets the device. */
    void KunbindAll (int visibleTab);

    KPhysicalDevice* KgetDevice() const noexcept { return device; }
    int KgetCurrentTab() const noexcept { return currentTab; }

private:
    void KdeviceDestroyed (KPhysicalDevice* device) override;
    void kwatch (KPhysicalDevice* newDevice);

    KScreenOfTab screenOfTab;
    KPhysicalDevice* device = nullptr;
    KPhysicalDevice* watched = nullptr;
    int currentTab = -1;
};
