#pragma once

#include "net/KNetworkContext.h"

#include <juce_core/juce_core.h>

/** Brings the device services up with the console and down at exit, in the console's order.
    Message thread. */
namespace KDeviceServices
{
    /** Unless the settings say the computer has no network interface: gives every service the
        context, then starts, in order, the Calvoria clients, servers and thread, the Pembra
        clients, server and thread (started flag set first), the adapter client, server and
        thread, the 3rd-party clients and thread, the generic-protocol clients and thread
        (its processing cleared first), adds the proxy managers to their services' listeners
        (adapter, Dante, Calvoria, Pembra, then the third DSP platform), makes the
        discovered-device manager listen to them (which reads the known-device file), sends
        the first Calvoria discovery, scans the advertised devices of the third DSP platform
        and starts that service's thread, which scans again at its period. A family whose
        ports could not all be bound gets one warning box listing them; the start goes on
        whatever the answer. The system device of the settings is the console's identity; a
        start without one starts nothing. A second start first stops the running services
        and starts them again with the new context; the proxy managers and the
        discovered-device manager made before it (the views sign on to them before the services
        run) stay, with their listeners and devices. True when the services were started. */
    bool KstartDeviceServices (const KNetworkContext& context = {});

    /** Stops the third DSP platform's thread, takes the proxy managers off their services,
        stops, in order, the Calvoria, Pembra, adapter, 3rd-party and generic-protocol services
        (servers, threads and clients; nothing happens for what is not running; calls that
        hold a client end and it is deleted once they let go), stops and deletes the
        discovered-device manager with its devices (writing the known-device file when it
        changed), then deletes the adapter, Dante, Calvoria, Pembra and third-platform proxy
        managers with their proxies. When the console closes (releaseProcessorPool), the
        process-wide proxy processor pool is released after the discovered devices and before
        the proxy managers: it waits for the commands still running and refuses new ones, so
        that the proxies go only once no command runs on them. */
    void KstopDeviceServices (bool releaseProcessorPool = false);

    /** One line per service telling what runs ("thread", "clients", "servers"), in a fixed
        order; all lines end in "-" when nothing runs. For the shutdown check of tests. */
    juce::StringArray KdescribeDeviceServices();

    /** Stops everything and gives every service the console's context back. */
    void KresetDeviceServices();
}
