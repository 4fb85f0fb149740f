#pragma once

class KBaseProxy;

/** How a proxy manager announces its proxies: one made for a newly found device, one whose
    identity or family state changed, one about to be deleted. */
class KProxyListener
{
public:
    virtual ~KProxyListener() = default;

    virtual void KproxyAddedHandler (KBaseProxy* proxy) = 0;
    virtual void KproxyRemovedHandler (KBaseProxy* proxy) = 0;
    virtual void KproxyUpdatedHandler (KBaseProxy* proxy) = 0;
};
