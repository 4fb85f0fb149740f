#include "proxies/KDSPProxyReference.h"

#include "proxies/KDSPProxy.h"

KDSPProxyReference::KDSPProxyReference() noexcept = default;

KDSPProxyReference::KDSPProxyReference (KDSPProxy* proxy)
{
    if (proxy == nullptr)
        return;

    lifeline = proxy->lifeline;
    proxy->KaddReference();
}

KDSPProxyReference::KDSPProxyReference (KDSPProxyReference&& other) noexcept
    : lifeline (std::move (other.lifeline))
{
}

KDSPProxyReference& KDSPProxyReference::operator= (KDSPProxyReference&& other) noexcept
{
    if (this != &other)
    {
        Kreset();
        lifeline = std::move (other.lifeline);
    }
    return *this;
}

KDSPProxyReference::~KDSPProxyReference()
{
    Kreset();
}

void KDSPProxyReference::Kreset() noexcept
{
    if (lifeline == nullptr)
        return;

    {
        // The proxy's destructor takes the same lock before it lets its memory go, so the
        // proxy found here lives until the count is back.
        const std::lock_guard<std::mutex> guard (lifeline->lock);
        if (auto* proxy = lifeline->proxy.load())
            proxy->KremoveReference();
    }
    lifeline.reset();
}

KDSPProxy* KDSPProxyReference::Kget() const noexcept
{
    return lifeline != nullptr ? lifeline->proxy.load() : nullptr;
}
