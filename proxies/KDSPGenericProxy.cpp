/*
 * Exchanges one parameter with a device through the messages of a user-defined protocol, or
 * accounts for the writes of a Lua driver's parameter; the range of the protocol ID decides which.
 * Initializing copies the identifier and then binds the protocol, its messages and the extra
 * fields of the write message. A write takes the pending value, refreshes those fields from other
 * proxies and sends under the network lock. A read just sends its message and returns without a
 * value.
 */
#include "proxies/KDSPGenericProxy.h"

#include "definitions/KDefinitionLibraryManager.h"
#include "definitions/KGenericProtocolDefinition.h"
#include "dsp/KDSPGenericParameterID.h"
#include "foundation/KLogger.h"
#include "proxies/KDSPProxyManager.h"
#include "services/KGenericDSPService.h"
#include "thirdparty/KGenericFieldDescription.h"
#include "thirdparty/KGenericMessage.h"
#include "thirdparty/KGenericMessageDescription.h"
#include "thirdparty/KGenericProtocolRecord.h"
#include "thirdparty/KLuaDeviceDriverManager.h"

namespace
{
    constexpr int genericProxyTransportTCP = 0;
    constexpr int genericProxyTransportUDP = 1;
}

KDSPGenericProxy::KDSPGenericProxy() = default;

KDSPGenericProxy::~KDSPGenericProxy()
{
    kclearFieldLists();
}

void KDSPGenericProxy::KinitializeDSPProxyObject (const KDSPParameterID* identifier)
{
    KDSPProxy::KinitializeDSPProxyObject (identifier);

    const auto* generic = dynamic_cast<const KDSPGenericParameterID*> (identifier);
    if (generic == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KDSPGenericProxy->KinitializeDSPProxyObject: Invalid DSP Generic Parameter.");
        return;
    }

    auto copy = std::make_unique<KDSPGenericParameterID>();
    copy->KcopyFrom (identifier);
    parameterID = std::move (copy);
    // The ID has to be set before the setup below, which chooses between generic protocol and Lua
    // driver by its range.
    protocolID = (int) generic->KgetProtocol();
    ksetupProtocol();
}

void KDSPGenericProxy::kclearProtocol()
{
    // The definition, descriptions and messages are plain pointers that this class does not own,
    // so dropping them is enough; the field lists are owned and are deleted.
    protocolDefinition = nullptr;
    protocolDescription = nullptr;
    writeMessage = nullptr;
    writeReply = nullptr;
    readMessage = nullptr;
    readReply = nullptr;
    luaDriverDefinition = nullptr;
    kclearFieldLists();
}

void KDSPGenericProxy::kclearFieldLists()
{
    fieldIdentifiers.reset();
    fieldValues.reset();
}

void KDSPGenericProxy::ksetupProtocol()
{
    auto* identifier = dynamic_cast<KDSPGenericParameterID*> (parameterID.get());
    if (identifier == nullptr)
        return;

    auto& definitions = KDefinitionLibraryManager::KgetInstance();
    // An ID outside the generic range, an unknown ID and a definition of another class all give
    // null here and lead to the clearing branch below.
    const auto* generic = kisGenericProtocol() ? dynamic_cast<const KGenericProtocolDefinition*> (definitions.KgetDefinition (protocolID))
                                               : nullptr;
    if (generic != nullptr)
    {
        protocolDefinition = generic;
        protocolDescription = &generic->KgetProtocolDescription();
        luaDriverDefinition = nullptr;

        // An ID of 0 names no message and keeps the one bound before.
        const auto bindMessage = [this] (juce::uint32 id, const KGenericMessageDescription*& message)
        {
            // The cast also turns IDs above 2147483647 negative, so they are skipped like 0.
            if ((int) id > 0)
                message = protocolDescription->KgetMessage ((int) id);
        };
        bindMessage (identifier->KgetWriteMessageID(), writeMessage);
        bindMessage (identifier->KgetWriteReplyID(), writeReply);
        bindMessage (identifier->KgetReadMessageID(), readMessage);
        bindMessage (identifier->KgetReadReplyID(), readReply);

        // The message engine fills one value per proxy field, in field order.
        if (writeMessage != nullptr && ! writeMessage->KgetProxyFields().empty())
        {
            kclearFieldLists();
            fieldIdentifiers = std::make_unique<juce::OwnedArray<KDSPGenericParameterID>>();
            fieldValues = std::make_unique<juce::Array<juce::var>>();

            for (const auto* field : writeMessage->KgetProxyFields())
            {
                auto fieldIdentifier = std::make_unique<KDSPGenericParameterID>();
                // Each field starts as a full copy of the bound parameter's identifier, so it
                // points at the same device; the hardcoded entries of the field's record then
                // replace the parts that differ. A field without a record stays a plain copy.
                fieldIdentifier->KcopyFrom (identifier);
                if (const auto* record = field->KgetFieldProxy())
                    for (const auto& entry : record->KgetHardcodedEntries())
                        KGenericMessage::KsetParameterKeyEntry (fieldIdentifier.get(), entry.dataType, entry.entryNumber,
                                                                entry.bytes.data(), (juce::uint32) entry.bytes.size());
                // The key is brought up to date last, after the entries that set this field apart
                // from the bound parameter are in place.
                fieldIdentifier->KupdateParameterKey();
                fieldIdentifiers->add (fieldIdentifier.release());
                // An empty value is added along with each identifier so that the two lists stay
                // equal in length and share their index; the first refresh fills it.
                fieldValues->add (juce::var());
            }
        }
    }
    else
    {
        // Everything from an earlier generic protocol is dropped first, so a proxy rebound to a
        // Lua driver or an unknown protocol keeps no old message to send.
        kclearProtocol();
        if (kisLuaDriver())
            luaDriverDefinition = definitions.KgetDefinition (protocolID);
    }

    KgetDeviceIDObject();
    kmarkValueReceived();
}

void KDSPGenericProxy::krefreshFieldValues()
{
    // Both lists are null unless the write message has proxy fields, in which case the single
    // pending value is all the message needs.
    if (fieldIdentifiers == nullptr || fieldValues == nullptr)
        return;

    const auto deviceID = KgetDSPParameterID()->KgetDevicePhysicalID();
    auto* manager = KDSPProxyManager::KgetInstance();
    for (int i = 0; i < fieldIdentifiers->size() && i < fieldValues->size(); ++i)
    {
        juce::var current;
        if (! manager->KcopyDSPProxyValue (deviceID, fieldIdentifiers->getUnchecked (i), current))
        {
            KUtility::KwriteLog (K_LOG_ERROR, "Cannot obtain dynamic DSP Proxy for the following proxy object");
            // One missing proxy does not stop the others from being refreshed, nor the write that
            // follows.
            continue;
        }
        fieldValues->getReference (i) = current;
    }
}

void KDSPGenericProxy::kendWriteWithoutSend()
{
    if (kfinishTransfer())
        sendChangeMessage();
}

bool KDSPGenericProxy::kDSPWrite()
{
    kpaceWrite();

    auto* identifier = dynamic_cast<KDSPGenericParameterID*> (KgetDSPParameterID());
    if (identifier == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KDSPGenericProxy->kDSPWrite: Null parameter ID.");
        return false;
    }

    // Only generic protocols need a description and a write message; a Lua driver has neither and
    // passes on to the pending value.
    if (kisGenericProtocol())
    {
        if (protocolDescription == nullptr)
        {
            KUtility::KwriteLog (K_LOG_ERROR, "KDSPGenericProxy->kDSPWrite: Invalid protocol.");
            return false;
        }
        if (writeMessage == nullptr)
            return true;
    }

    juce::var pending;
    if (! ktakePendingValue (pending))
        return true;

    // The other parameters are looked up before the network lock is taken, so the lock covers the
    // exchange and not the manager's work.
    krefreshFieldValues();

    {
        const juce::ScopedLock sl (networkLock);
        if (kisGenericProtocol())
        {
            auto& service = KGenericDSPService::KgetInstance();
            switch (protocolDescription->KgetTransport())
            {
                case genericProxyTransportUDP:
                    // UDP sends the message without a reply description, whereas the TCP call
                    // below also gets the bound write reply.
                    if (! service.KsendDSPUDPCommand (protocolDescription, writeMessage, identifier, fieldValues.get(), pending))
                    {
                        KUtility::KwriteLog (K_LOG_ERROR, "KDSPGenericProxy->kDSPWrite: Error sending Generic DSP UDP write command");
                        return false;
                    }
                    break;

                case genericProxyTransportTCP:
                    if (! service.KsendDSPTCPCommand (protocolDescription, writeMessage, writeReply, identifier, fieldValues.get(), pending))
                    {
                        KUtility::KwriteLog (K_LOG_ERROR, "KDSPGenericProxy->kDSPWrite: Error sending Generic DSP TCP write command");
                        return false;
                    }
                    break;

                default:
                    // Any other transport sends nothing, so the transfer is closed without the
                    // steps that follow a real send.
                    kendWriteWithoutSend();
                    return true;
            }
        }
        else if (! kisLuaDriver() || KLuaDeviceDriverManager::KgetInstance().KgetDeviceDriverProcessor (identifier->KgetIPText()) == nullptr)
        {
            // Nothing goes out; the driver processor takes no values as the system stands, so
            // a device with one only counts as sent.
            kendWriteWithoutSend();
            return true;
        }
    }

    // Reached after a successful UDP or TCP send, or for a Lua driver whose device has a
    // processor.
    kcompleteWrite();
    return true;
}

bool KDSPGenericProxy::kDSPRead()
{
    if (kisLuaDriver())
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KDSPGenericProxy->kDSPRead: Does not support DSP read for Lua Driver parameters");
        return false;
    }

    // This also covers a proxy whose protocol could not be bound, since clearing the protocol
    // nulls the read message; the read then succeeds without any traffic.
    if (readMessage == nullptr)
        return true;

    auto* identifier = dynamic_cast<KDSPGenericParameterID*> (KgetDSPParameterID());
    if (identifier == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KDSPGenericProxy->kDSPRead: Null parameter ID.");
        return false;
    }
    if (protocolDescription == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KDSPGenericProxy->kDSPRead: Invalid protocol.");
        return false;
    }

    // The device's answer reaches the proxy through the service's report to the manager.
    const juce::ScopedLock sl (networkLock);
    auto& service = KGenericDSPService::KgetInstance();
    switch (protocolDescription->KgetTransport())
    {
        case genericProxyTransportUDP:
            // A read carries no value of its own, so an empty one stands where a write passes the
            // pending value. The field values go along as the last write left them, because they
            // are not refreshed here.
            if (! service.KsendDSPUDPCommand (protocolDescription, readMessage, identifier, fieldValues.get(), juce::var()))
            {
                KUtility::KwriteLog (K_LOG_ERROR, "KDSPGenericProxy->kDSPRead: Error sending Generic DSP UDP read command");
                return false;
            }
            return true;

        case genericProxyTransportTCP:
            if (! service.KsendDSPTCPCommand (protocolDescription, readMessage, readReply, identifier, fieldValues.get(), juce::var()))
            {
                KUtility::KwriteLog (K_LOG_ERROR, "KDSPGenericProxy->kDSPRead: Error sending Generic DSP TCP read command");
                return false;
            }
            return true;

        // An unknown transport is not an error: nothing is asked and the answer is still true.
        default:
            return true;
    }
}
