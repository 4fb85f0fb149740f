/*
 * Carries the reads and writes of one parameter to a Gallenta device, addressing it by the path in
 * the identifier. Initializing has to come first, since both transfers need the copied identifier
 * and the device record found through it. A write takes the pending value and sends it; a read
 * fetches a text and stores it as the value. The two share the network lock, so they never talk to
 * the device at the same time.
 */
#include "proxies/KDSPGallentaProxy.h"

#include "dsp/KDSPGallentaParameterID.h"
#include "foundation/KLogger.h"
#include "proxies/KGallentaDeviceProxyManager.h"
#include "services/KGallentaService.h"

KDSPGallentaProxy::KDSPGallentaProxy() = default;
KDSPGallentaProxy::~KDSPGallentaProxy() = default;

void KDSPGallentaProxy::KinitializeDSPProxyObject (const KDSPParameterID* identifier)
{
    KDSPProxy::KinitializeDSPProxyObject (identifier);

    if (dynamic_cast<const KDSPGallentaParameterID*> (identifier) == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KDSPGallentaProxy->KinitializeDSPProxyObject: Invalid DSP Parameter.");
        return;
    }

    auto copy = std::make_unique<KDSPGallentaParameterID>();
    copy->KcopyFrom (identifier);
    parameterID = std::move (copy);
}

KDeviceID* KDSPGallentaProxy::KgetDeviceIDObject()
{
    const auto* bound = KgetDSPParameterID();
    // Kfind may return null when there is no manager, which ends in the same null record as an
    // unbound proxy.
    auto* manager = KProxyManagerInstance<KGallentaDeviceProxyManager>::Kfind();
    return bound != nullptr && manager != nullptr ? manager->KgetDeviceID (bound->KgetDevicePhysicalID()) : nullptr;
}

bool KDSPGallentaProxy::kDSPWrite()
{
    kpaceWrite();

    juce::var pending;
    // With no value pending there is nothing to send, and that counts as success, not as a failed
    // write.
    if (! ktakePendingValue (pending))
        return true;

    const auto* identifier = dynamic_cast<const KDSPGallentaParameterID*> (KgetDSPParameterID());
    const auto* record = KgetDeviceIDObject();
    if (identifier == nullptr || record == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KDSPGallentaProxy->kDSPWrite: Null device ID object or Null parameter ID.");
        return false;
    }

    {
        const juce::ScopedLock sl (networkLock);
        // The value goes out as a whole number, so a fraction is cut off: 2.7 is sent as 2.
        if (! KGallentaService::KgetInstance().KsendDSPWriteRequest (record, identifier->KgetPath(), (int) pending))
        {
            KUtility::KwriteLog (K_LOG_ERROR, "KDSPGallentaProxy->kDSPWrite: Error sending Gallenta DSP write command");
            return false;
        }
    }

    // The lock's block has ended here, so the closing steps of the write do not hold up another
    // exchange.
    kcompleteWrite();
    return true;
}

bool KDSPGallentaProxy::kDSPRead()
{
    const auto* identifier = dynamic_cast<const KDSPGallentaParameterID*> (KgetDSPParameterID());
    const auto* record = KgetDeviceIDObject();
    if (identifier == nullptr || record == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KDSPGallentaProxy->kDSPRead: Null device ID object or Null parameter ID.");
        return false;
    }

    juce::String text;
    {
        const juce::ScopedLock sl (networkLock);
        if (! KGallentaService::KgetInstance().KsendDSPControlRequest (record, identifier->KgetPath(), text))
        {
            KUtility::KwriteLog (K_LOG_ERROR, "KDSPGallentaProxy->kDSPRead: Error sending Gallenta DSP read command");
            return false;
        }
    }

    // The value is stored before the proxy is marked as having one and before listeners are told,
    // so whoever reacts to the change message finds the new text.
    KsetValueFromNetwork (text);
    KsetOnlineFlag (true);
    kmarkValueReceived();
    if (kfinishTransfer())
        sendChangeMessage();
    return true;
}

void KDSPGallentaProxy::KobtainDSPReadCommandString (juce::String& commandString)
{
    // The platform's requests are web requests: there is no command text to show.
    if (KgetDSPParameterID() == nullptr || KgetDeviceIDObject() == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KDSPGallentaProxy->KobtainDSPReadCommandString: Null device ID object or Null parameter ID.");
        commandString = {};
    }
}

void KDSPGallentaProxy::KobtainDSPWriteCommandString (juce::var, juce::String& commandString)
{
    if (KgetDSPParameterID() == nullptr || KgetDeviceIDObject() == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KDSPGallentaProxy->KobtainDSPWriteCommandString: Null device ID object or Null parameter ID.");
        commandString = {};
    }
}
