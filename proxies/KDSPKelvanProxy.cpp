/*
 * Reads, writes and subscribes to one parameter of a device of the Calvoria or the Pembra family.
 * The protocol type in the copied identifier picks the service: numeric goes to Calvoria, a target
 * path to Pembra, where the processor target further decides between numbers and typed text.
 * Initializing must come first, as it also looks up the data type for that text. Transfers run
 * under the network lock, while the listener list has a lock of its own; subscriptions are counted
 * so that only the first and the last request reach the device.
 */
#include "proxies/KDSPKelvanProxy.h"

#include "dsp/KDSPKelvanParameterID.h"
#include "foundation/KLogger.h"
#include "foundation/KTextConversions.h"
#include "proxies/KCalvoriaDeviceProxyManager.h"
#include "proxies/KDSPProxyManager.h"
#include "proxies/KPembraDeviceProxyManager.h"
#include "services/KCalvoriaService.h"
#include "services/KPembraService.h"

KDSPKelvanProxy::KDSPKelvanProxy() = default;
KDSPKelvanProxy::~KDSPKelvanProxy() = default;

void KDSPKelvanProxy::KinitializeDSPProxyObject (const KDSPParameterID* identifier)
{
    // The base part runs for any identifier, even one refused below; what a refusal holds back is
    // the new copy and the value type.
    KDSPProxy::KinitializeDSPProxyObject (identifier);

    if (dynamic_cast<const KDSPKelvanParameterID*> (identifier) == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KDSPKelvanProxy->KinitializeDSPProxyObject: Invalid DSP Parameter.");
        return;
    }

    auto copy = std::make_unique<KDSPKelvanParameterID>();
    copy->KcopyFrom (identifier);
    parameterID = std::move (copy);

    // The type is looked up once here and kept, because the text conversions in both directions
    // depend on it for control and block targets.
    valueType = KDSPProxyManager::KgetInstance()->KgetParamDataType (identifier->KgetModuleDefinitionName(),
                                                                      (int) identifier->KgetParameterNumber());
}

bool KDSPKelvanProxy::KisSubscriptionCapable() const
{
    const auto* bound = dynamic_cast<const KDSPKelvanParameterID*> (parameterID.get());
    // Subscriptions go through the Pembra service, so a numeric identifier can never have one;
    // among target paths, only module types 1 and 9 qualify.
    if (bound == nullptr || bound->KgetDSPType() != KDSPKelvanParameterID::kDSPTypeTargetPath)
        return false;

    const auto moduleType = bound->KgetModuleType();
    return moduleType == 1 || moduleType == 9;
}

KDeviceID* KDSPKelvanProxy::KgetDeviceIDObject()
{
    const auto* bound = KgetDSPParameterID();
    if (bound == nullptr)
        return nullptr;

    // Only managers that exist are asked: a lookup must not make a family's manager.
    const auto deviceID = bound->KgetDevicePhysicalID();
    // Calvoria is asked first, so its record wins if both managers know the same device ID. A
    // Calvoria manager without the device does not end the search.
    if (auto* calvoria = KProxyManagerInstance<KCalvoriaDeviceProxyManager>::Kfind())
        if (auto* record = calvoria->KgetDeviceID (deviceID))
            return record;

    if (auto* pembra = KProxyManagerInstance<KPembraDeviceProxyManager>::Kfind())
        return pembra->KgetDeviceID (deviceID);

    return nullptr;
}

juce::String KDSPKelvanProxy::KgetTargetText() const
{
    const auto* bound = dynamic_cast<const KDSPKelvanParameterID*> (parameterID.get());
    return bound != nullptr ? bound->KgetTargetPath() : juce::String();
}

void KDSPKelvanProxy::KaddListener (KDSPKelvanProxyListener* listener)
{
    const juce::ScopedLock sl (listenerLock);
    // A null listener is ignored and a listener added twice is kept once, so a single removal is
    // enough to take it off the list.
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void KDSPKelvanProxy::KremoveListener (KDSPKelvanProxyListener* listener)
{
    const juce::ScopedLock sl (listenerLock);
    listeners.removeFirstMatchingValue (listener);
}

bool KDSPKelvanProxy::KhasListener (KDSPKelvanProxyListener* listener) const
{
    const juce::ScopedLock sl (listenerLock);
    return listeners.contains (listener);
}

void KDSPKelvanProxy::KsetSubscription (bool subscribe)
{
    if (! KisSubscriptionCapable())
        return;

    if (subscribe)
    {
        // Further subscribers only raise the count. Two subscribe calls followed by two
        // unsubscribe calls take it through 1, 2, 1 and 0, and only the first and the fourth call
        // go on to the device and the listeners.
        if (subscriptionCount > 0)
        {
            ++subscriptionCount;
            return;
        }
        subscriptionCount = 1;
    }
    else
    {
        if (subscriptionCount != 1)
        {
            --subscriptionCount;
            return;
        }
        subscriptionCount = 0;
    }

    const auto target = KgetTargetText();
    const auto deviceID = KgetDSPParameterID()->KgetDevicePhysicalID();
    auto* record = KgetDeviceIDObject();
    // The same call serves both directions and is wrapped up because it may have to run twice,
    // here and at the end of the method.
    const auto send = [&]
    {
        auto& service = KPembraService::KgetInstance();
        return subscribe ? service.KsendDSPSubscriptionMessage (record, { target })
                         : service.KsendDSPUnsubscriptionMessage (record, { target });
    };
    // Without a device record nothing is sent, yet the listeners below are still told, since the
    // wish to subscribe has changed all the same.
    const bool sent = record != nullptr && send();

    // A copy: a listener may leave the list while it is told.
    juce::Array<KDSPKelvanProxyListener*> toTell;
    {
        // The lock covers just the copying. Listeners are called without it, so no other thread
        // that adds or removes one has to wait for their handlers.
        const juce::ScopedLock sl (listenerLock);
        toTell = listeners;
    }
    for (int i = toTell.size(); --i >= 0;)
        toTell.getUnchecked (i)->KDSPSubscriptionStateChangedHandler (deviceID, target, subscribe);

    // A change that reached no update connection (the unit's update port not known yet) goes
    // with the device's subscription list, which a connection sends as it opens; a connection
    // that opened between the send and the list's change took the list without it, so the
    // change is sent once more.
    if (record != nullptr && ! sent)
        send();
}

void KDSPKelvanProxy::KobtainDSPReadCommandString (juce::String& commandString)
{
    const auto* identifier = dynamic_cast<const KDSPKelvanParameterID*> (KgetDSPParameterID());
    const auto* record = KgetDeviceIDObject();
    if (identifier == nullptr || record == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KDSPKelvanProxy->KobtainDSPReadCommandString: Null device ID object or Null parameter ID.");
        // The text is emptied so that a caller reusing its string does not show the command of an
        // earlier parameter.
        commandString = {};
        return;
    }

    // An identifier of neither type leaves the caller's text as it was, unlike the missing device
    // above, which empties it.
    if (identifier->KgetDSPType() == KDSPKelvanParameterID::kDSPTypeNumeric)
        KCalvoriaService::KobtainDSPReadCommandString (record, identifier, commandString);
    else if (identifier->KgetDSPType() == KDSPKelvanParameterID::kDSPTypeTargetPath)
        KPembraService::KgetDSPReadCommandString (identifier->KgetTargetPath(), commandString);
}

void KDSPKelvanProxy::KobtainDSPWriteCommandString (juce::var newValue, juce::String& commandString)
{
    const auto* identifier = dynamic_cast<const KDSPKelvanParameterID*> (KgetDSPParameterID());
    const auto* record = KgetDeviceIDObject();
    if (identifier == nullptr || record == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KDSPKelvanProxy->KobtainDSPWriteCommandString: Null device ID object or Null parameter ID.");
        commandString = {};
        return;
    }

    // The command text is built from the whole number for both families, whatever type the value
    // has: 2.7 appears as 2.
    const int number = (int) newValue;
    if (identifier->KgetDSPType() == KDSPKelvanParameterID::kDSPTypeNumeric)
        KCalvoriaService::KobtainDSPWriteCommandString (record, identifier, (juce::uint32) number, commandString);
    else if (identifier->KgetDSPType() == KDSPKelvanParameterID::kDSPTypeTargetPath)
        KPembraService::KgetDSPWriteCommandString (identifier->KgetTargetPath(), juce::String (number), commandString);
}

bool KDSPKelvanProxy::kDSPWrite()
{
    kpaceWrite();

    juce::var pending;
    // Nothing pending means the write is done before the identifier and the device are even looked
    // at.
    if (! ktakePendingValue (pending))
        return true;

    auto* identifier = dynamic_cast<KDSPKelvanParameterID*> (KgetDSPParameterID());
    auto* record = KgetDeviceIDObject();
    if (identifier == nullptr || record == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KDSPKelvanProxy->kDSPWrite: Null device ID object or Null parameter ID.");
        return false;
    }

    {
        // The block ends the lock before the write is completed, so the steps after a write do not
        // keep a read from the device.
        const juce::ScopedLock sl (networkLock);
        // The failure has been logged by then with the family and target it concerns, so no second
        // line is written here.
        if (! ksendValue (*record, *identifier, pending))
            return false;
    }

    kcompleteWrite();
    return true;
}

bool KDSPKelvanProxy::ksendValue (KDeviceID& record, KDSPKelvanParameterID& identifier, const juce::var& value)
{
    const int number = (int) value;
    if (identifier.KgetDSPType() == KDSPKelvanParameterID::kDSPTypeNumeric)
    {
        // The number travels as 32 unsigned bits, so a negative value wraps: -1 is sent as
        // 4294967295. The read casts back the same way and gets -1 again.
        if (KCalvoriaService::KgetInstance().KsendDSPWriteCommand (&record, &identifier, (juce::uint32) number))
            return true;
        KUtility::KwriteLog (K_LOG_ERROR, "KDSPKelvanProxy->kDSPWrite: Error sending Calvoria DSP write command");
        return false;
    }

    // Another protocol number sends nothing and counts as written.
    if (identifier.KgetDSPType() != KDSPKelvanParameterID::kDSPTypeTargetPath)
        return true;

    auto& service = KPembraService::KgetInstance();
    const auto& target = identifier.KgetTargetPath();
    // A DSP target takes the whole number as text, while control and block targets take the
    // original value converted by the parameter's type. A fraction that the first would cut off
    // therefore reaches the conversion of the second untouched.
    switch (identifier.KgetProcessorTarget())
    {
        case KDSPKelvanParameterID::kProcessorTargetDSP:
            if (service.KsendTCPCommand (&record, target, juce::String (number)))
                return true;
            KUtility::KwriteLog (K_LOG_ERROR, "KDSPKelvanProxy->kDSPWrite: Error sending Pembra DSP write command");
            return false;

        case KDSPKelvanParameterID::kProcessorTargetControl:
        case KDSPKelvanParameterID::kProcessorTargetBlock:
            if (service.KsendTCPStringCommand (&record, KPembraMessage::kCommandSetStr, target, KUtility::KconvertVarToText (value, valueType)))
                return true;
            // Control and block share one command and differ only in the line logged on failure.
            KUtility::KwriteLog (K_LOG_ERROR, identifier.KgetProcessorTarget() == KDSPKelvanParameterID::kProcessorTargetControl
                                                  ? "KDSPKelvanProxy->kDSPWrite: Error sending Pembra CLT write command"
                                                  : "KDSPKelvanProxy->kDSPWrite: Error sending Pembra DSP_BIN write command");
            return false;

        // An unknown processor target is refused with false, unlike an unknown protocol type
        // above, which counts as written.
        default:
            KUtility::KwriteLog (K_LOG_ERROR, "KDSPKelvanProxy->kDSPWrite: Invalid processor type. Operation aborted!");
            return false;
    }
}

bool KDSPKelvanProxy::kDSPRead()
{
    auto* identifier = dynamic_cast<KDSPKelvanParameterID*> (KgetDSPParameterID());
    auto* record = KgetDeviceIDObject();
    if (identifier == nullptr || record == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KDSPKelvanProxy->kDSPRead: Null device ID object or Null parameter ID.");
        return false;
    }

    juce::var value;
    {
        const juce::ScopedLock sl (networkLock);
        // A failed read leaves before anything is stored, so the old value, the online flag and
        // the received mark are not touched.
        if (! kreadValue (*record, *identifier, value))
            return false;
    }

    // A protocol number that reads nothing leaves the stored value as it is.
    const auto dspType = identifier->KgetDSPType();
    // The check repeats the choice made while reading: for another type the value is still empty,
    // and storing it would wipe the one held.
    if (dspType == KDSPKelvanParameterID::kDSPTypeNumeric || dspType == KDSPKelvanParameterID::kDSPTypeTargetPath)
        KsetValueFromNetwork (value);
    // The online flag and the received mark follow the stored value, so the change message below
    // is sent with all three in place.
    KsetOnlineFlag (true);
    kmarkValueReceived();
    if (kfinishTransfer())
        sendChangeMessage();
    return true;
}

bool KDSPKelvanProxy::kreadValue (KDeviceID& record, KDSPKelvanParameterID& identifier, juce::var& value)
{
    if (identifier.KgetDSPType() == KDSPKelvanParameterID::kDSPTypeNumeric)
    {
        juce::uint32 number = 0;
        if (! KCalvoriaService::KgetInstance().KsendDSPReadCommand (&record, &identifier, &number))
        {
            KUtility::KwriteLog (K_LOG_ERROR, "KDSPKelvanProxy->kDSPRead: Error sending Calvoria DSP read command");
            return false;
        }
        // Values above 2147483647 turn negative in this cast: 4294967295 is stored as -1, the
        // counterpart of the cast in the write.
        value = (int) number;
        return true;
    }

    // Another protocol number reads nothing: the read completes with no value, which the
    // caller does not store.
    if (identifier.KgetDSPType() != KDSPKelvanParameterID::kDSPTypeTargetPath)
        return true;

    auto& service = KPembraService::KgetInstance();
    const auto& target = identifier.KgetTargetPath();
    const auto key = identifier.KgetParameterKey();
    switch (identifier.KgetProcessorTarget())
    {
        case KDSPKelvanParameterID::kProcessorTargetDSP:
        {
            int number = 0;
            // The result comes back through the int, and it is copied into the value only after
            // success, so a failed call hands the caller no half-read number.
            if (! service.KsendDSPRead (&record, target, key, number))
            {
                KUtility::KwriteLog (K_LOG_ERROR, "KDSPKelvanProxy->kDSPRead: Error sending Pembra DSP read command");
                return false;
            }
            value = number;
            return true;
        }

        case KDSPKelvanParameterID::kProcessorTargetControl:
        case KDSPKelvanParameterID::kProcessorTargetBlock:
        {
            juce::String text;
            if (! service.KsendCTLRead (&record, target, key, text))
            {
                KUtility::KwriteLog (K_LOG_ERROR, identifier.KgetProcessorTarget() == KDSPKelvanParameterID::kProcessorTargetControl
                                                      ? "KDSPKelvanProxy->kDSPRead: Error sending Pembra CLT read command"
                                                      : "KDSPKelvanProxy->kDSPRead: Error sending Pembra DSP_BIN read command");
                return false;
            }
            // The reply is text, turned into a value by the type looked up at initialization; this
            // reverses the conversion that the write makes for the same targets.
            KUtility::KconvertTextToVar (value, valueType, text);
            return true;
        }

        // As with writing, a target outside these three fails, so the proxy is not marked as
        // having received a value.
        default:
            KUtility::KwriteLog (K_LOG_ERROR, "KDSPKelvanProxy->kDSPRead: Invalid processor type. Operation aborted!");
            return false;
    }
}
