#include "devices/KPembraJovIODevice.h"

#include "definitions/KPembraDeviceDefinition.h"
#include "project/KSchematicContainer.h"

KPembraJovIODevice::~KPembraJovIODevice() = default;

KBaseObject* KPembraJovIODevice::KcreateDefaultChild()
{
    // The Dante module only: a Jov unit takes no network-control, network-logic or
    // preset-trigger module whatever its model names.
    auto* design = kcreateDefaultSchematic ("KPembraJovIODevice::KcreateDefaultChild: Error creating child schematic");
    if (design != nullptr)
        kputDefaultDanteCard (*design, *KgetPembraDefinition());
    return design;
}
