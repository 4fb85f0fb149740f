#pragma once

#include "foundation/KListenerList.h"
#include "net/KServerListener.h"
#include "services/KDeviceService.h"
#include "services/KOtherServiceListeners.h"

#include <juce_core/juce_core.h>

/** The console's own 3rd-party control server, which hands the commands of its clients to
    its listeners. One object for the whole run, made on first use; its thread is "Pembra 3rd
    Party Control Service". Nothing in the console starts it. The listener list belongs to the
    message thread. */
class KPembra3rdPartyControlService : public KDeviceService,
                                      public KServerListener
{
public:
    static KPembra3rdPartyControlService& KgetInstance();

    ~KPembra3rdPartyControlService() override;

    void KaddControlCommandListener (KPembra3rdPartyControlCommandListener* listener) { commandListeners.Kadd (listener); }
    void KremoveControlCommandListener (KPembra3rdPartyControlCommandListener* listener) { commandListeners.Kremove (listener); }

private:
    KPembra3rdPartyControlService();

    KListenerList<KPembra3rdPartyControlCommandListener> commandListeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KPembra3rdPartyControlService)
};
