/*
 * Keeps one device bound to the screen of one tab at a time and listens for that device's end.
 * KsetDevice comes first, since KbindTab and KtabChanged do nothing without a device. A tab change
 * clears the screen being left before the new one is bound, and KunbindAll ends the cycle.
 */
#include "ui/setup/KSetupTabBinding.h"

#include "discovery/KPhysicalDevice.h"
#include "ui/setup/KDeviceSetupScreen.h"

KSetupTabBinding::KSetupTabBinding (KScreenOfTab screenOfTabToUse) : screenOfTab (std::move (screenOfTabToUse)) {}

KSetupTabBinding::~KSetupTabBinding()
{
    // Without this the device would keep a pointer to a destroyed listener.
    kwatch (nullptr);
}

void KSetupTabBinding::kwatch (KPhysicalDevice* newDevice)
{
    // The same device again must not be registered twice.
    if (watched == newDevice)
        return;
    if (watched != nullptr)
        watched->KremoveStatusListener (this);
    watched = newDevice;
    if (watched != nullptr)
        watched->KaddStatusListener (this);
}

bool KSetupTabBinding::KsetDevice (KPhysicalDevice* newDevice)
{
    device = newDevice;
    if (device == nullptr)
        return false;
    kwatch (device);
    return true;
}

void KSetupTabBinding::KbindTab (int index)
{
    if (device == nullptr)
        return;
    currentTab = index;
    if (auto* screen = screenOfTab (currentTab))
        screen->KsetPhysicalDevice (device);
}

void KSetupTabBinding::KtabChanged (int newIndex)
{
    if (device == nullptr)
        return;
    if (auto* left = screenOfTab (currentTab))
        left->KclearPhysicalDevice();
    KbindTab (newIndex);
}

void KSetupTabBinding::KunbindAll (int visibleTab)
{
    // Both screens are cleared before currentTab is reset, because it is needed to find the
    // second. After an earlier unbind that index is -1, so screenOfTab must accept it.
    if (auto* screen = screenOfTab (visibleTab))
        screen->KclearPhysicalDevice();
    // A screen of a tab bound before the bar moved must not stay registered either.
    if (auto* screen = screenOfTab (currentTab))
        screen->KclearPhysicalDevice();
    currentTab = -1;
    device = nullptr;
    kwatch (nullptr);
}

void KSetupTabBinding::KdeviceDestroyed (KPhysicalDevice* gone)
{
    if (gone != watched)
        return;
    // The bound screen lets go by itself; only the pointers are forgotten here.
    watched = nullptr;
    // The device may already be null here, as KsetDevice with null leaves the watch in place.
    if (device == gone)
    {
        device = nullptr;
        currentTab = -1;
    }
}
