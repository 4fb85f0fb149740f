#pragma once

#include "discovery/KDeviceID.h"

/** Identity record of a device of the Calvoria family; the console describes itself with
    one of these (the system device). */
class KCalvoriaDeviceID : public KDeviceID
{
public:
    KCalvoriaDeviceID() = default;
    ~KCalvoriaDeviceID() override = default;

private:
    JUCE_LEAK_DETECTOR (KCalvoriaDeviceID)
};
