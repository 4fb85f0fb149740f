#include "tests/support/KServiceTestNetwork.h"

#include "services/KDeviceServices.h"
#include "tests/support/KNetTestSupport.h"

namespace KTest
{
    KServiceTestNetwork::KServiceTestNetwork (const juce::String& broadcastAddress)
        : timer (KshortNetworkSettings()), cleanup (KshortNetworkSettings())
    {
        // The timer manager never ticks: its watchdog would report every test that does not
        // run the message loop, and no test here waits for idle connections to close.
        cleanup.KstartManager();

        context.settings = KserviceTestSettings (ports, broadcastAddress);
        context.timerManager = &timer;
        context.cleanupManager = &cleanup;
    }

    KServiceTestNetwork::~KServiceTestNetwork()
    {
        // The managers go after this body: the services' objects must be gone by then.
        KDeviceServices::KstopDeviceServices();
    }

    KNetworkSettings KserviceTestSettings (KUdpPortReservations& ports, const juce::String& broadcastAddress)
    {
        auto s = KshortNetworkSettings();
        s.broadcastAddress = broadcastAddress;
        for (int* port : { &s.textProtocolDiscoveryPort, &s.binaryProtocolInfoPort, &s.binaryProtocolValuePort, &s.binaryProtocolNoticePort,
                           &s.binaryProtocolDeviceUDPPort, &s.adapterPort, &s.gallentaAdvertisedPort })
            *port = ports.Kreserve();
        return s;
    }

    juce::StringArray KrunningDeviceServices()
    {
        juce::StringArray running;
        for (const auto& line : KDeviceServices::KdescribeDeviceServices())
            if (line.endsWith ("thread") || line.contains ("clients") || line.contains ("servers"))
                running.add (line);
        return running;
    }
}
