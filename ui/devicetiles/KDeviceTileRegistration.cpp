/*
 * Ties the tile class names to functions that build the tiles, and hands each pair to the object
 * factory. The factory later calls such a function with an untyped pointer to the discovered
 * device, which becomes the tile's model.
 */
#include "ui/devicetiles/KDeviceTileRegistration.h"

#include "model/KObjectFactory.h"
#include "ui/devicetiles/KNVBrastelDeviceGUIComponent.h"
#include "ui/devicetiles/KNVCalvoriaDSPDeviceGUIComponent.h"
#include "ui/devicetiles/KNVCalvoriaDeviceGUIComponent.h"
#include "ui/devicetiles/KNVDanteDeviceGUIComponent.h"
#include "ui/devicetiles/KNVDeviceGUIComponent.h"
#include "ui/devicetiles/KNVGallentaDSPDeviceGUIComponent.h"
#include "ui/devicetiles/KNVPembraControlDeviceGUIComponent.h"
#include "ui/devicetiles/KNVPembraDSPDeviceGUIComponent.h"
#include "ui/devicetiles/KNVPembraJovIODeviceGUIComponent.h"
#include "ui/devicetiles/KNVVarlinkDeviceGUIComponent.h"

namespace
{
    /** The factory hands a tile the discovered device it shows as its extra argument. */
    template <typename Tile>
    KObjectConstructor tileConstructor()
    {
        return [] (void* extra) -> std::unique_ptr<KBaseObject>
        {
            // The pointer must have been a KBaseObject* when it was turned into void*, as the
            // static cast cannot check it. The dynamic cast then gives null for a null pointer or
            // an object that is no KComponent, and the tile is built with a null model.
            auto* model = dynamic_cast<KComponent*> (static_cast<KBaseObject*> (extra));
            return std::make_unique<Tile> (model);
        };
    }
}

namespace KDeviceTiles
{
    void KregisterConstructors()
    {
        // Must stay in the order of kTileClassNames, since the two are paired by index. The
        // assertion below compares only the lengths: two swapped rows would compile and register
        // each tile under the other's name.
        const KObjectConstructor constructors[] = {
            tileConstructor<KNVDeviceGUIComponent>(),
            tileConstructor<KNVCalvoriaDeviceGUIComponent>(),
            tileConstructor<KNVCalvoriaDSPDeviceGUIComponent>(),
            tileConstructor<KNVCalvoriaMiniDeviceGUIComponent>(),
            tileConstructor<KNVCalvoriaTouchDeviceGUIComponent>(),
            tileConstructor<KNVCalvoriaPCDeviceGUIComponent>(),
            tileConstructor<KNVCalvoriaSMDeviceGUIComponent>(),
            tileConstructor<KNVDanteDeviceGUIComponent>(),
            tileConstructor<KNVPembraDSPDeviceGUIComponent>(),
            tileConstructor<KNVPembraControlDeviceGUIComponent>(),
            tileConstructor<KNVVarlinkDeviceGUIComponent>(),
            tileConstructor<KNVBrastelDeviceGUIComponent>(),
            tileConstructor<KNVPembraJovIODeviceGUIComponent>(),
            tileConstructor<KNVGallentaDSPDeviceGUIComponent>(),
        };
        static_assert (std::size (constructors) == std::size (kTileClassNames));
        for (size_t i = 0; i < std::size (kTileClassNames); ++i)
            KObjectFactory::KregisterConstructor (kTileClassNames[i], constructors[i]);
    }
}
