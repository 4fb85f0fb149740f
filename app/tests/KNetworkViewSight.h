#pragma once

#include "app/KNetworkViewDisplay.h"
#include "app/KNetworkViewPanel.h"
#include "app/KQoConsole.h"
#include "discovery/KPhysicalDeviceManager.h"
#include "ui/devicetiles/KNVDeviceGUIComponent.h"

/** What a person at the console sees of the network view. Message thread. */
namespace KWorkspaceTest
{
    /** The network view the console shows its units in. */
    inline KNetworkViewDisplay& KnetworkViewOf (const KQoConsole& console)
    {
        return *console.kgetNetworkViewPanel()->KgetNetworkViewDisplay();
    }

    /** The tile that the console's network view shows for the unit of that device ID; null
        while the console has not found the unit or shows no tile for it. */
    inline KNVDeviceGUIComponent* KtileOf (const KQoConsole& console, juce::uint64 deviceID)
    {
        auto* manager = KPhysicalDeviceManager::KfindInstance();
        auto* device = manager != nullptr ? manager->KgetPhysicalDevice (deviceID) : nullptr;
        return device != nullptr ? KnetworkViewOf (console).KgetTileOf (device) : nullptr;
    }
}
