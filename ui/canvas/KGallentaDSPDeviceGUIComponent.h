#pragma once

#include "ui/canvas/KDeviceGUIComponent.h"

/** The view of a processor of the third DSP platform: the base and a "Map Physical Device
    ..." submenu of the discovered devices of its model. Message thread. */
class KGallentaDSPDeviceGUIComponent : public KDeviceGUIComponent
{
public:
    using KDeviceGUIComponent::KDeviceGUIComponent;

    bool KfillPopupMenu (juce::PopupMenu& menu) override;
    void KperformPopupAction (int actionID) override;

private:
    KMappingOptions kmappingOptions();

    JUCE_DECLARE_NON_COPYABLE (KGallentaDSPDeviceGUIComponent)
};

/** IP-to-serial adapters, generic-protocol devices and 3rd-party devices: the base alone. */
class KVarlinkDeviceGUIComponent : public KDeviceGUIComponent
{
public:
    using KDeviceGUIComponent::KDeviceGUIComponent;
};

class KGenericDeviceGUIComponent : public KDeviceGUIComponent
{
public:
    using KDeviceGUIComponent::KDeviceGUIComponent;
};

class K3rdPartyDeviceGUIComponent : public KDeviceGUIComponent
{
public:
    using KDeviceGUIComponent::KDeviceGUIComponent;

    void paint (juce::Graphics& g) override { KDeviceGUIComponent::paint (g); }
};
