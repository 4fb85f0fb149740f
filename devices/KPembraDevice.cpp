/*
 * Hands the physical device to the KCalvoriaDevice constructor, adding nothing.
 */
#include "devices/KPembraDevice.h"

KPembraDevice::KPembraDevice (KPhysicalDevice* physicalDevice) : KCalvoriaDevice (physicalDevice) {}

KPembraDevice::~KPembraDevice() = default;
