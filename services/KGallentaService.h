#pragma once

#include "foundation/KListenerList.h"
#include "net/KURLConnectionListener.h"
#include "services/KDeviceService.h"
#include "services/KOtherServiceListeners.h"

#include <juce_core/juce_core.h>

/** The HTTP service of the third DSP platform's devices. One object for the whole run, made
    on first use; its thread is "Gallenta Network Service". The console's start-up neither
    starts it nor gives it transport objects; the family's proxy manager joins its device
    listeners. The listener lists belong to the message thread. */
class KGallentaService : public KDeviceService,
                         public KURLConnectionListener
{
public:
    static KGallentaService& KgetInstance();

    ~KGallentaService() override;

    void KaddDeviceServiceListener (KGallentaDeviceServiceListener* listener) { deviceListeners.Kadd (listener); }
    void KremoveDeviceServiceListener (KGallentaDeviceServiceListener* listener) { deviceListeners.Kremove (listener); }
    void KaddDSPServiceListener (KGallentaDSPServiceListener* listener) { dspListeners.Kadd (listener); }
    void KremoveDSPServiceListener (KGallentaDSPServiceListener* listener) { dspListeners.Kremove (listener); }

    /** The service makes no request yet, so no answer is expected. */
    void KURLCompleted (int connectionNumber, const juce::String& url, bool isGet, int statusCode, bool& isJSON,
                        const juce::String& response) override;

private:
    KGallentaService();

    KListenerList<KGallentaDeviceServiceListener> deviceListeners;
    KListenerList<KGallentaDSPServiceListener> dspListeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KGallentaService)
};
