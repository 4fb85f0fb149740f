#pragma once

#include <atomic>
#include <memory>
#include <mutex>

class KDSPProxy;

/** What a DSP proxy shares with the references to it: the proxy while it lives, and the lock
    that its deletion and a reference's give-back take turns on. Made by the proxy. */
struct KDSPProxyLifeline
{
    explicit KDSPProxyLifeline (KDSPProxy* owner) noexcept : proxy (owner) {}

    std::mutex lock;
    std::atomic<KDSPProxy*> proxy;
};

/** One counted hold on a DSP proxy, which learns when the proxy is deleted before it lets go.

    Whatever keeps a DSP proxy beyond the call that found it (a bound control, a graph band, a
    processor proxy's bound list, a report being applied) keeps it through one of these, never
    as a plain pointer. While a reference holds it the proxy counts it among its holders
    (KDSPProxy::KaddReference), so the DSP proxy manager's release pass leaves it alone. The
    count goes back when the reference is reset, assigned over or destroyed; when the proxy was
    deleted first (deleting the manager deletes every proxy, held or not, and the console's
    shutdown deletes it before the project and its panels) the reference touches nothing.

    Giving the count back is safe on any thread: a proxy's deletion waits until a give-back in
    progress has ended. Kget answers the proxy while it lives, null once it is gone; use what
    it answers only where the proxy cannot be deleted meanwhile: on the message thread, where
    proxies are deleted, or on a thread that the console stops before it deletes the manager.

    Move-only; a moved-from reference holds nothing. */
class KDSPProxyReference
{
public:
    KDSPProxyReference() noexcept;

    /** Takes a hold on the proxy, which must be alive (the manager hands proxies out under its
        lock; the message thread may take one it was given). Null holds nothing. */
    explicit KDSPProxyReference (KDSPProxy* proxy);

    KDSPProxyReference (KDSPProxyReference&& other) noexcept;
    KDSPProxyReference& operator= (KDSPProxyReference&& other) noexcept;

    /** Gives the hold back (Kreset). */
    ~KDSPProxyReference();

    /** Gives the hold back, unless the proxy is gone, and holds nothing afterwards. */
    void Kreset() noexcept;

    /** The proxy while it lives; null when it is gone or nothing is held. */
    KDSPProxy* Kget() const noexcept;
    KDSPProxy* operator->() const noexcept { return Kget(); }
    explicit operator bool() const noexcept { return Kget() != nullptr; }

private:
    std::shared_ptr<KDSPProxyLifeline> lifeline;

    KDSPProxyReference (const KDSPProxyReference&) = delete;
    KDSPProxyReference& operator= (const KDSPProxyReference&) = delete;
};
