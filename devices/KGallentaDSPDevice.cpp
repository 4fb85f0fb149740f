/*
 * Implements the third platform's project devices on top of the module-based device. Model facts
 * are not stored here: they are read from the device's definition, and KgetPembraDefinition is the
 * one place that checks its class. Saving hands the element name to the shared element writer, and
 * the default child is a schematic made from that same definition.
 */
#include "devices/KGallentaDSPDevice.h"

#include "definitions/KPembraDeviceDefinition.h"
#include "foundation/KLogger.h"
#include "devices/KDefaultSchematic.h"
#include "project/KSchematicContainer.h"

namespace
{
    constexpr const char* GALLENTA_DSP_DEVICE = "GALLENTA_DSP_DEVICE";
}

KGallentaBasedDevice::~KGallentaBasedDevice() = default;

// Calls the module part directly, so the device base, which holds the mapping, takes no part in
// the copy.
void KGallentaBasedDevice::KobjectClone (KBaseObject* clone, bool deep)
{
    KModuleConnectivityComponent::KobjectClone (clone, deep);
    if (dynamic_cast<KGallentaBasedDevice*> (clone) == nullptr)
        KUtility::KwriteLog (K_LOG_ERROR, "KGallentaBasedDevice::KobjectClone: Invalid object type!");
}

// Null covers two cases, no definition and one of another class, because dynamic_cast of a null
// pointer is null. Callers therefore need a single test.
KPembraDeviceDefinition* KGallentaBasedDevice::KgetPembraDefinition() const
{
    return dynamic_cast<KPembraDeviceDefinition*> (KgetDefinition());
}

juce::String KGallentaBasedDevice::KgetPhysicalModel()
{
    auto* definition = KgetPembraDefinition();
    return definition != nullptr ? definition->KgetPhysicalModel() : juce::String();
}

bool KGallentaBasedDevice::KhasConfigurationMap()
{
    auto* definition = KgetPembraDefinition();
    return definition != nullptr && definition->KhasConfigurationMap();
}

//==============================================================================
KGallentaDSPDevice::~KGallentaDSPDevice() = default;

void KGallentaDSPDevice::KobjectClone (KBaseObject* clone, bool deep)
{
    KGallentaBasedDevice::KobjectClone (clone, deep);
    if (dynamic_cast<KGallentaDSPDevice*> (clone) == nullptr)
        KUtility::KwriteLog (K_LOG_ERROR, "KGallentaDSPDevice::KobjectClone: Invalid object type!");
}

bool KGallentaDSPDevice::KsaveXML (juce::OutputStream& stream, int a, int b, int c)
{
    return KsaveModuleDeviceElement (stream, GALLENTA_DSP_DEVICE, a, b, c);
}

// The new schematic is handed over to the child list by the move and must not be used through the
// local pointer afterwards. The caller gets the pointer that KaddChild answers.
KBaseObject* KGallentaDSPDevice::KcreateDefaultChild()
{
    auto schematic = KUtility::KmakeDefaultSchematic (this, KgetPembraDefinition());
    if (schematic == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KGallentaDSPDevice::KcreateDefaultChild: Error creating child schematic");
        return nullptr;
    }

    return KaddChild (std::move (schematic));
}
