#include "app/KProjectEditorPanel.h"

#include "proxies/KDSPProxyManager.h"

void KProjectEditorPanel::KsetOnlineMode (int mode)
{
    if (mode == online)
        return;
    online = mode;

    // Only a manager that exists is told: an offline console has none and needs none.
    if (auto* dspProxies = KDSPProxyManager::KfindInstance())
        dspProxies->KsetPeriodicReadEnabled (KisOnline());
}
