#pragma once

/** The constructors of the network-view tiles that the object factory makes from the tile IDs
    the discovered devices report (410000 to 410013). */
namespace KDeviceTiles
{
    /** The class names of the tiles, by tile ID from 410000. */
    inline constexpr const char* kTileClassNames[] = {
        "KNVDeviceGUIComponent",
        "KNVCalvoriaDeviceGUIComponent",
        "KNVCalvoriaDSPDeviceGUIComponent",
        "KNVCalvoriaMiniDeviceGUIComponent",
        "KNVCalvoriaTouchDeviceGUIComponent",
        "KNVCalvoriaPCDeviceGUIComponent",
        "KNVCalvoriaSMDeviceGUIComponent",
        "KNVDanteDeviceGUIComponent",
        "KNVPembraDSPDeviceGUIComponent",
        "KNVPembraControlDeviceGUIComponent",
        "KNVVarlinkDeviceGUIComponent",
        "KNVBrastelDeviceGUIComponent",
        "KNVPembraJovIODeviceGUIComponent",
        "KNVGallentaDSPDeviceGUIComponent",
    };

    /** Registers them with the object factory (replacing earlier registrations). A family
        without a tile class of its own yet gets the base tile. Message thread. */
    void KregisterConstructors();
}
