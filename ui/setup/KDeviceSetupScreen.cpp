/*
 * Ties a screen to at most one device at a time and repaints it when that device reports news.
 * Binding, clearing and destruction all pass through kunbind, so the two listener registrations
 * and the device pointer change together.
 */
#include "ui/setup/KDeviceSetupScreen.h"

#include "discovery/KPembraPhysicalDevice.h"
#include "proxies/KPembraJovIODeviceProxy.h"

KDeviceSetupScreen::KDeviceSetupScreen() = default;

KDeviceSetupScreen::~KDeviceSetupScreen()
{
    kunbind();
}

void KDeviceSetupScreen::KdeviceOnlineStatusChanged (KPhysicalDevice*, bool)
{
    repaint();
}

void KDeviceSetupScreen::KdeviceStatusValueChanged (KPhysicalDevice*)
{
    repaint();
}

void KDeviceSetupScreen::KdeviceFlagsChanged (KPhysicalDevice*)
{
    repaint();
}

void KDeviceSetupScreen::KdeviceOperationProgress (KPhysicalDevice*)
{
    repaint();
}

void KDeviceSetupScreen::KdeviceDestroyed (KPhysicalDevice* destroyed)
{
    // Notices about another device are ignored. The virtual call lets a subclass release its own
    // device-bound state as well.
    if (destroyed != nullptr && destroyed == device)
        KclearPhysicalDevice();
}

void KDeviceSetupScreen::KsetPhysicalDevice (KPhysicalDevice* newDevice)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    jassert (newDevice != nullptr); // unbind with KclearPhysicalDevice
    if (newDevice == nullptr)
        return;

    // Must run before the pointer changes, because kunbind takes the registrations off the device
    // still stored here.
    kunbind();
    device = newDevice;
    device->addChangeListener (this);
    device->KaddStatusListener (this);
}

void KDeviceSetupScreen::KclearPhysicalDevice()
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    kunbind();
}

bool KDeviceSetupScreen::KisDeviceOnline() const
{
    return device != nullptr && device->KisDeviceOnline();
}

KPembraJovIOPhysicalDevice* KDeviceSetupScreen::kgetJovIODevice() const
{
    return dynamic_cast<KPembraJovIOPhysicalDevice*> (device);
}

KPembraJovIODeviceProxy* KDeviceSetupScreen::kgetJovIOProxy() const
{
    auto* io = kgetJovIODevice();
    // Null at either step gives null: no I/O device bound, or a proxy of another class.
    return io != nullptr ? dynamic_cast<KPembraJovIODeviceProxy*> (io->KgetProxy()) : nullptr;
}

void KDeviceSetupScreen::changeListenerCallback (juce::ChangeBroadcaster*) {}

void KDeviceSetupScreen::buttonClicked (juce::Button*) {}

void KDeviceSetupScreen::kunbind()
{
    if (device == nullptr)
        return;

    // Both removals need the old pointer, so it is cleared last; a second call then finds null and
    // returns.
    device->removeChangeListener (this);
    device->KremoveStatusListener (this);
    device = nullptr;
}
