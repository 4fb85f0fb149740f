#include "app/KQoConsole.h"

#include "dsp/KProcessorPresetManager.h"
#include "foundation/KLogger.h"
#include "net/KNetworkThreadCleanupManager.h"
#include "net/KNetworkTimerManager.h"
#include "proxies/KDSPProxyManager.h"
#include "ui/widgets/KMouseMoveEventFilter.h"

KQoConsole::KQoConsole()
{
    KUtility::KwriteLog (K_LOG_INFO, "Console->Console: Starting Pembra System");
    setSize (800, 600);
}

KQoConsole::~KQoConsole()
{
    // The tick goes first, so that no listener is called once it is gone; then every socket
    // thread handed over for clean-up is stopped and deleted before exit.
    KNetworkTimerManager::KdeleteInstance();
    KNetworkThreadCleanupManager::KdeleteInstance();

    // Not left to static destruction, which runs after the leak checks.
    KDSPProxyManager::KdeleteInstance();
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
