#include "proxies/KDSP3rdPartyProxy.h"

#include "dsp/KDSP3rdPartyParameterID.h"
#include "foundation/KLogger.h"

KDSP3rdPartyProxy::KDSP3rdPartyProxy() = default;
KDSP3rdPartyProxy::~KDSP3rdPartyProxy() = default;

void KDSP3rdPartyProxy::KinitializeDSPProxyObject (const KDSPParameterID* identifier)
{
    KDSPProxy::KinitializeDSPProxyObject (identifier);

    const auto* thirdParty = dynamic_cast<const KDSP3rdPartyParameterID*> (identifier);
    if (thirdParty == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KDSP3rdPartyProxy->KinitializeDSPProxyObject: Invalid DSP 3rd party Parameter.");
        return;
    }

    auto copy = std::make_unique<KDSP3rdPartyParameterID>();
    copy->KcopyFrom (identifier);
    parameterID = std::move (copy);

    // Such a parameter is never read, so waiting for a device value would keep its controls
    // disabled for good.
    if (! thirdParty->KgetReadEnable())
        kmarkValueReceived();
}
