#include "app/KQoConsole.h"

#include "dsp/KProcessorPresetManager.h"
#include "foundation/KLogger.h"
#include "net/KNetworkThreadCleanupManager.h"
#include "net/KNetworkTimerManager.h"
#include "proxies/KDSPProxyManager.h"
#include "proxies/KProxyProcessorPool.h"
#include "services/KDeviceServices.h"
#include "ui/widgets/KMouseMoveEventFilter.h"

KQoConsole::KQoConsole()
{
    KUtility::KwriteLog (K_LOG_INFO, "Console->Console: Starting Pembra System");
    setSize (800, 600);
}

KQoConsole::~KQoConsole()
{
    // The services' clients and servers are registered with the tick and hand their threads
    // to the clean-up: they stop before either manager goes.
    KDeviceServices::KstopDeviceServices();

    // The tick goes first, so that no listener is called once it is gone; then every socket
    // thread handed over for clean-up is stopped and deleted before exit.
    KNetworkTimerManager::KdeleteInstance();
    KNetworkThreadCleanupManager::KdeleteInstance();

    // Not left to static destruction, which runs after the leak checks.
    KDSPProxyManager::KdeleteInstance();

    // After the proxies: their owners have waited for the commands queued on them.
    KProxyProcessorPool::KreleaseInstance();
    KProcessorPresetManager::KdeleteInstance();
    KMouseMoveEventFilter::KdeleteInstance();

    KUtility::KwriteLog (K_LOG_INFO, "Console->~Console: Exiting Console Application");
}

void KQoConsole::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xffd3d3d3));
    g.setColour (juce::Colours::darkgrey);
    g.setFont (24.0f);
    g.drawText ("Vostra Console", getLocalBounds(), juce::Justification::centred);
}
