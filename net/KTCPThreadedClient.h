#pragma once

#include "foundation/KConcurrentListenerList.h"
#include "net/KTCPClientTable.h"

#include <juce_core/juce_core.h>

#include <memory>

/** The request clients whose connections read on threads of their own (the text-protocol,
    generic-protocol and control-logic clients): the client is a ListenerType, through which
    its connections hand over what they read, and keeps a list of its own listeners to pass
    it on to. A connection the table lets go leaves the client's listeners, is closed and goes
    to the thread clean-up manager, which stops its thread and deletes it.

    Connection is a KTCPStreamLink and a juce::Thread with KaddListener and KremoveListener
    for ListenerType pointers and kcloseConnection.

    Listener lists may change on any thread; once a removal has returned, the listener is not
    called again. */
template <typename Connection, typename ListenerType>
class KTCPThreadedClient : public KTCPClientTable<Connection>,
                           public ListenerType
{
public:
    /** Null and duplicates are ignored. */
    void KaddListener (ListenerType* listener) { listeners.Kadd (listener); }
    void KremoveListener (ListenerType* listener) { listeners.Kremove (listener); }

    /** Unregisters from the tick and refuses further requests; then stops every connection's
        thread (up to the connection stop wait each) and waits, in steps of the stop retry
        (1000 ms), until no connection is in use; then deletes them all. Telling the threads
        to exit also ends the read of a request in progress. */
    void KstopClient()
    {
        this->kstopTaking();

        // The threads are stopped outside the table's lock: a thread may be delivering a
        // message to a listener that calls this client, which needs the lock.
        auto taken = this->kwaitAndTakeAll ([this] (Connection& connection)
        {
            connection.stopThread (this->context.settings.connectionStopWaitMs);
            return connection.isThreadRunning();
        });

        for (auto& entry : taken)
            entry.second->KremoveListener (this);
    }

protected:
    KTCPThreadedClient (const KNetworkContext& context, const char* className)
        : KTCPClientTable<Connection> (context, className)
    {
    }

    /** Leaves the connection's listeners, closes it and hands it to the clean-up manager. */
    void kdiscardConnection (std::unique_ptr<Connection> connection) override
    {
        // A retired connection takes no new users, so its thread delivers nothing more and
        // the client can leave its listeners now.
        connection->KremoveListener (this);
        connection->kcloseConnection();
        this->context.KhandOverThread (std::move (connection));
    }

    /** The connection for the key, made when missing (see kfindConnection); a new one gets
        the client as its listener, and the thread of the connection handed out runs. */
    template <typename Make, typename Fits>
    Connection* kfindStartedConnection (const juce::String& key, bool closeWhenIdle, bool create, bool& created,
                                        Make&& make, Fits&& fits)
    {
        auto* connection = this->kfindConnection (key, closeWhenIdle, create, created, make,
                                                  [this] (Connection& made) { made.KaddListener (this); }, fits);

        // Starting a thread that runs already does nothing.
        if (connection != nullptr)
            connection->startThread();

        return connection;
    }

    /** The same for a client whose connections fit every caller. */
    template <typename Make>
    Connection* kfindStartedConnection (const juce::String& key, bool closeWhenIdle, bool create, bool& created, Make&& make)
    {
        return kfindStartedConnection (key, closeWhenIdle, create, created, make, [] (const Connection&) { return true; });
    }

    /** Calls call (listener) for every listener, the last added first. */
    template <typename Call>
    void kcallListeners (Call&& call)
    {
        listeners.Kcall (call);
    }

private:
    KConcurrentListenerList<ListenerType> listeners;
};
