#include "ui/devicetiles/KDeviceTileRegistration.h"

#include "model/KObjectFactory.h"
#include "ui/devicetiles/KNVDanteDeviceGUIComponent.h"
#include "ui/devicetiles/KNVDeviceGUIComponent.h"

namespace
{
    /** The factory hands a tile the discovered device it shows as its extra argument. */
    template <typename Tile>
    KObjectConstructor tileConstructor()
    {
        return [] (void* extra) -> std::unique_ptr<KBaseObject>
        {
            auto* model = dynamic_cast<KComponent*> (static_cast<KBaseObject*> (extra));
            return std::make_unique<Tile> (model);
        };
    }
}

namespace KDeviceTiles
{
    void KregisterConstructors()
    {
        for (const auto* name : kTileClassNames)
            KObjectFactory::KregisterConstructor (name, tileConstructor<KNVDeviceGUIComponent>());
        KObjectFactory::KregisterConstructor ("KNVDanteDeviceGUIComponent", tileConstructor<KNVDanteDeviceGUIComponent>());
    }
}
