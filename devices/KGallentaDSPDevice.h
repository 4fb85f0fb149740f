#pragma once

#include "devices/KModuleBasedDevice.h"

class KPembraDeviceDefinition;

/** The project device base of the third DSP platform: a module-based device answering from
    its KPembraDeviceDefinition. It compiles, validates and pushes nothing: the platform's
    devices are controlled over their own service. Never made on its own. Message thread. */
class KGallentaBasedDevice : public KModuleBasedDevice
{
public:
    using KModuleBasedDevice::KModuleBasedDevice;
    ~KGallentaBasedDevice() override;

    /** The module part's clone; a clone of another class is logged. The mapping is not
        copied. */
    void KobjectClone (KBaseObject* clone, bool deep) override;

    /** PHYSICAL_MODEL of the definition; empty without one. */
    juce::String KgetPhysicalModel() override;

    /** CONF_MAP of the definition; false without one. */
    bool KhasConfigurationMap() override;

protected:
    /** The device's definition when it is a KPembraDeviceDefinition, else null. */
    KPembraDeviceDefinition* KgetPembraDefinition() const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KGallentaBasedDevice)
};

/** A processor of the third DSP platform placed in a project, with its default schematic.
    Element GALLENTA_DSP_DEVICE. Message thread. */
class KGallentaDSPDevice : public KGallentaBasedDevice
{
public:
    using KGallentaBasedDevice::KGallentaBasedDevice;
    ~KGallentaDSPDevice() override;

    /** The base's clone; a clone of another class is logged. */
    void KobjectClone (KBaseObject* clone, bool deep) override;

    bool KsaveXML (juce::OutputStream& stream, int a, int b, int c) override;

    /** A schematic from the compiled-in document the definition's CHILD names; null, logged,
        when there is none. */
    KBaseObject* KcreateDefaultChild() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KGallentaDSPDevice)
};
