#pragma once

#include "foundation/KLogger.h"
#include "net/KNetworkContext.h"
#include "net/KNetworkTimerListener.h"
#include "net/KNetworkTimerManager.h"
#include "net/KTCPStreamLink.h"

#include <juce_core/juce_core.h>

#include <map>
#include <memory>
#include <vector>

/** The connection table that every request client of the transport keeps: one connection
    (a KTCPStreamLink of the client's kind) per key text, the remotes in their back-off after
    a refused connect, the idle limit, the running flag, and the tick that retires connections
    nobody uses. A client derives from it, names its keys, makes its connections and says what
    becomes of a connection it no longer keeps (kdiscardConnection).

    Lock order: the table's lock, then a connection's user lock or socket lock. The connect of
    a new connection runs under the table's lock, so a slow remote holds up the other callers
    and the tick for up to the connect wait. */
template <typename Connection>
class KTCPClientTable : public KNetworkTimerListener
{
public:
    /** Milliseconds a close-when-idle connection nobody uses may stay idle; -1 drops every
        connection nobody uses at the next tick. Set before the client starts. */
    void KsetIdleLimit (int milliseconds)
    {
        const juce::ScopedLock sl (lock);
        idleLimit = milliseconds;
    }

    /** Makes every connection inactive, so that the tick removes each one. */
    void KinactivateAllConnections()
    {
        kforEachConnection ([] (Connection& connection) { connection.Kinactivate(); });
    }

    /** Lowers the connection's user count; null is ignored. */
    void kreturnConnection (Connection* connection)
    {
        if (connection == nullptr)
            return;

        const juce::ScopedLock sl (lock);
        connection->kleaveUse();
    }

    /** Retires the connections nobody uses that are inactive, idle for longer than the idle
        limit (close-when-idle ones, aged by one tick period) or, with the idle limit -1, all
        of them; counts the refused remotes down. On the message thread, every tick. */
    void KnetworkTimerCallback() override
    {
        const juce::ScopedLock sl (lock);

        for (auto i = table.begin(); i != table.end();)
        {
            if (i->second->kretireAtTick (idleLimit, context.settings.tickPeriodMs))
            {
                kdiscardConnection (std::move (i->second));
                i = table.erase (i);
            }
            else
            {
                ++i;
            }
        }

        refused.KcountDown();
    }

    /** Connections in the table, inactive ones included. */
    int KgetConnectionCount() const
    {
        const juce::ScopedLock sl (lock);
        return (int) table.size();
    }

protected:
    /** className begins the client's lines. */
    KTCPClientTable (const KNetworkContext& c, const char* name)
        : context (c), className (name), idleLimit (c.settings.clientIdleLimitMs)
    {
    }

    /** What becomes of a connection the table no longer keeps: one that did not connect, or
        one the tick retired. Called under the table's lock; by default it is deleted. */
    virtual void kdiscardConnection (std::unique_ptr<Connection>) {}

    /** Registers for the tick and starts taking requests. */
    void kstartTaking()
    {
        if (auto* timer = context.KgetTimerManager())
            timer->KaddTimerListener (this);

        const juce::ScopedLock sl (lock);
        running = true;
    }

    /** Unregisters from the tick and refuses further requests; from then on only the stop
        changes the table. */
    void kstopTaking()
    {
        if (auto* timer = context.KfindTimerManager())
            timer->KremoveTimerListener (this);

        const juce::ScopedLock sl (lock);
        running = false;
    }

    /** After kstopTaking: passes over the connections, outside the lock, until a pass finds
        none in use and none for which settle answers true; a pass that finds one sleeps the
        stop retry (1000 ms) first. Then takes every connection out of the table. */
    template <typename Settle>
    std::map<juce::String, std::unique_ptr<Connection>> kwaitAndTakeAll (Settle&& settle)
    {
        for (;;)
        {
            std::vector<Connection*> connections;
            {
                const juce::ScopedLock sl (lock);
                for (auto& entry : table)
                    connections.push_back (entry.second.get());
            }

            bool again = false;
            for (auto* connection : connections)
                if (settle (*connection) || connection->kgetUserCount() > 0)
                    again = true;

            if (! again)
                break;

            juce::Thread::sleep (context.settings.clientStopRetryMs);
        }

        const juce::ScopedLock sl (lock);
        std::map<juce::String, std::unique_ptr<Connection>> taken;
        taken.swap (table);
        return taken;
    }

    /** The connection for the key with its user count raised. Not running: null with the
        line "<class>->kgetConnection: TCP client service NOT running or exiting!" (level 2).
        A key in the table gives its connection; a missing key in its back-off, or without
        create, gives null; otherwise make () connects a new one, which enters the table and
        goes to made (created set), or, when it did not come up, puts the key in its back-off
        (30 ticks) and is discarded. An inactive connection gives null. The caller's
        closeWhenIdle becomes the connection's. Give it back with kreturnConnection. */
    template <typename Make, typename Made>
    Connection* kfindConnection (const juce::String& key, bool closeWhenIdle, bool create, bool& created,
                                 Make&& make, Made&& made)
    {
        return kfindConnection (key, closeWhenIdle, create, created, make, made, [] (const Connection&) { return true; });
    }

    /** The same, where a connection found in the table must also fit the caller: when fits
        (connection) answers false the result is null and the connection is left untouched. */
    template <typename Make, typename Made, typename Fits>
    Connection* kfindConnection (const juce::String& key, bool closeWhenIdle, bool create, bool& created,
                                 Make&& make, Made&& made, Fits&& fits)
    {
        created = false;
        const juce::ScopedLock sl (lock);

        if (! running)
        {
            KUtility::KwriteLogText (K_LOG_WARNING, className + "->kgetConnection: TCP client service NOT running or exiting!");
            return nullptr;
        }

        auto found = table.find (key);

        if (found == table.end())
        {
            if (refused.Kcontains (key) || ! create)
                return nullptr;

            std::unique_ptr<Connection> connection = make();

            if (! connection->KisActive())
            {
                refused.Kenter (key, context.settings.refusedRemoteTicks);
                kdiscardConnection (std::move (connection));
                return nullptr;
            }

            found = table.insert_or_assign (key, std::move (connection)).first;
            created = true;
            made (*found->second);
        }
        else if (! fits (*found->second))
        {
            return nullptr;
        }

        auto* connection = found->second.get();

        if (! connection->KisActive() || ! connection->kenterUse())
            return nullptr;

        connection->KsetCloseWhenIdle (closeWhenIdle);
        return connection;
    }

    /** Calls function (connection) for every connection in the table, under the table's
        lock. */
    template <typename Function>
    void kforEachConnection (Function&& function)
    {
        const juce::ScopedLock sl (lock);
        for (auto& entry : table)
            function (*entry.second);
    }

    /** Writes one message through the connection and gives the connection back; without a
        connection writes "<class>->KsendMessage: Failed to get connection! Aborted!" and
        answers false. */
    bool ksendThrough (Connection* connection, const void* data, int size)
    {
        if (connection == nullptr)
        {
            KUtility::KwriteLogText (K_LOG_ERROR, className + "->KsendMessage: Failed to get connection! Aborted!");
            return false;
        }

        const bool sent = connection->KsendMessage (data, size);
        kreturnConnection (connection);
        return sent;
    }

    /** Whether the client runs and its table holds the key. */
    bool khasKey (const juce::String& key) const
    {
        const juce::ScopedLock sl (lock);
        return running && table.count (key) > 0;
    }

    /** The name that begins the client's lines. */
    const juce::String& KgetClassName() const noexcept { return className; }

    const KNetworkContext context;

private:
    const juce::String className;

    // Guards both tables, the idle limit and the running flag.
    mutable juce::CriticalSection lock;
    std::map<juce::String, std::unique_ptr<Connection>> table;
    KTCPRefusedRemotes refused;
    int idleLimit;
    bool running = false;
};
