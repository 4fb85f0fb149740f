#pragma once

#include "net/KLuaNetworkListener.h"
#include "net/KTCPControllerClient.h"

/** The stream client of a Lua device driver: a KTCPControllerClient (every read one message)
    that hands what its connections read to its Lua listeners as
    KluaTCPClientMessageReceived (client number, remote port, ...), after its own generic
    listeners. The driver releases it with KstopConnections, KstopClient and KremoveListener,
    in that order, then deletes it. */
class KTCPLuaClient : public KTCPControllerClient
{
public:
    /** clientNumber: the number the owner gives the client, passed with every message. */
    explicit KTCPLuaClient (int clientNumber, const KNetworkContext& context = {});

    /** Stops the client if it still runs. */
    ~KTCPLuaClient() override;

    /** Null and duplicates are ignored. */
    void KaddListener (KLuaNetworkListener* listener);

    /** Once it has returned the listener is not called again. */
    void KremoveListener (KLuaNetworkListener* listener);

    using KTCPControllerClient::KaddListener;
    using KTCPControllerClient::KremoveListener;

    /** Tells every connection's thread to leave its loop; the connections stay in the table
        until KstopClient. Under the client's lock. */
    void KstopConnections();

    int KgetClientNumber() const noexcept { return clientNumber; }

    void KprocessGenericMessage (int transport, const juce::String& address, int port,
                                 const juce::uint8* data, int size) override;

private:
    const int clientNumber;
    KLuaNetworkListenerList luaListeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KTCPLuaClient)
};
