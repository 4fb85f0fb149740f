#include "proxies/KCalvoriaDeviceProxy.h"

#include "discovery/KDeviceID.h"

KCalvoriaDeviceProxy::KCalvoriaDeviceProxy (std::unique_ptr<KDeviceID> identity) : KDeviceProxy (std::move (identity)) {}

KCalvoriaDeviceProxy::~KCalvoriaDeviceProxy() = default;
