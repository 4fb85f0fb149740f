#pragma once

#include "net/KNetworkContext.h"
#include "net/KNetworkThreadCleanupManager.h"
#include "net/KNetworkTimerManager.h"
#include "tests/support/KNetTestSupport.h"

#include <juce_core/juce_core.h>

namespace KTest
{
    /** A network for the device services under test: short transport times, managers of its
        own (a timer manager that never ticks and a clean-up manager), every port the console listens
        on one held for this network alone, and broadcasts sent to a loopback address, so that
        nothing leaves the machine and test programs running side by side never meet.

        Declare it after the process-state reset of a fixture: it stops the device services
        when it goes, before its managers do. Message thread. */
    class KServiceTestNetwork
    {
    public:
        explicit KServiceTestNetwork (const juce::String& broadcastAddress = "127.0.0.1");
        ~KServiceTestNetwork();

        /** The context to start the services with; change its settings before the start. */
        KNetworkContext& KgetContext() noexcept { return context; }

    private:
        KUdpPortReservations ports;
        KNetworkTimerManager timer;
        KNetworkThreadCleanupManager cleanup;
        KNetworkContext context;

        JUCE_DECLARE_NON_COPYABLE (KServiceTestNetwork)
    };

    /** Short transport times, every port the console listens on one of the reservations and
        broadcasts to the given loopback address: settings under which the services send
        nothing beyond the machine. The reservations must outlive the services. */
    KNetworkSettings KserviceTestSettings (KUdpPortReservations& ports, const juce::String& broadcastAddress = "127.0.0.1");

    /** The lines of KDeviceServices::KdescribeDeviceServices that name something running. */
    juce::StringArray KrunningDeviceServices();
}
