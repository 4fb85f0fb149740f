#include "proxies/KDSP3rdPartyProxy.h"

#include "dsp/KDSP3rdPartyParameterID.h"
#include "foundation/KLogger.h"
#include "services/K3rdPartyService.h"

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

bool KDSP3rdPartyProxy::kDSPWrite()
{
    kpaceWrite();

    const auto* identifier = dynamic_cast<const KDSP3rdPartyParameterID*> (KgetDSPParameterID());
    if (identifier == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KDSP3rdPartyProxy->kDSPWrite: Null parameter ID.");
        return false;
    }

    juce::var pending;
    if (! ktakePendingValue (pending))
        return true;

    // A value that cannot be encoded still goes out, with the write bytes as they stand: the
    // device then gets the command without the value, as it did before encoders existed.
    juce::MemoryBlock message;
    identifier->KbuildWriteMessage (message, (int) pending);

    {
        const juce::ScopedLock sl (networkLock);
        if (! K3rdPartyService::KgetInstance().KsendDSPWriteCommand (identifier, message))
        {
            KUtility::KwriteLog (K_LOG_ERROR, "KDSP3rdPartyProxy->kDSPWrite: Error sending DSP write command");
            return false;
        }
    }

    kcompleteWrite();
    return true;
}

bool KDSP3rdPartyProxy::kDSPRead()
{
    const auto* identifier = dynamic_cast<const KDSP3rdPartyParameterID*> (KgetDSPParameterID());
    if (identifier == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KDSP3rdPartyProxy->kDSPRead: Null parameter ID.");
        return false;
    }

    if (! identifier->KgetReadEnable())
    {
        kmarkValueReceived();
        return true;
    }

    int number = 0;
    {
        const juce::ScopedLock sl (networkLock);
        if (! K3rdPartyService::KgetInstance().KsendDSPReadCommand (identifier, identifier->KgetReadBytes(), number))
        {
            KUtility::KwriteLog (K_LOG_ERROR, "KDSP3rdPartyProxy->kDSPRead: Error sending DSP read command");
            return false;
        }
    }

    // The proxy counts as online from its creation, so the read leaves the flag alone.
    KsetValueFromNetwork (number);
    kmarkValueReceived();
    if (kfinishTransfer())
        sendChangeMessage();
    return true;
}
