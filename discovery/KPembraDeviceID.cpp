#include "discovery/KPembraDeviceID.h"

KPembraDeviceID::KPembraDeviceID() = default;

KPembraDeviceID::~KPembraDeviceID() = default;
