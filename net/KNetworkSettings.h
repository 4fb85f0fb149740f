#pragma once

#include <juce_core/juce_core.h>

/** Every time, size and fixed port of the network transport, in one record.

    The console runs on the defaults below. A test that needs ticks, retirements or stops to
    come quickly hands a record with shortened values to the objects it makes (through a
    KNetworkContext for sockets, directly for the two managers), so that no test waits for
    seconds and no test touches a process-wide value. Later socket classes add their own
    times here rather than writing numbers into their code.

    Times are in milliseconds, sizes in bytes. */
struct KNetworkSettings
{
    //==============================================================================
    // Network timer manager

    /** Period of the housekeeping tick; also the idle time that one tick stands for when
        connections and delivery threads age. */
    int tickPeriodMs = 1000;

    /** How often the watchdog looks at the countdown. */
    int watchdogWakeMs = 1000;

    /** No tick for longer than this makes the watchdog restart the timer. */
    int watchdogLimitMs = 4000;

    /** How long shutdown waits for the watchdog thread. */
    int watchdogStopWaitMs = 2000;

    //==============================================================================
    // Thread clean-up manager

    /** How often the clean-up thread looks at an empty queue. */
    int cleanupIdleWakeMs = 1000;

    /** How long a handed-over thread is given to stop before it is forced down. */
    int cleanupStopWaitMs = 10000;

    /** A handed-over thread that takes longer than this to stop is logged. */
    int slowStopReportMs = 200;

    //==============================================================================
    // Datagrams

    /** The largest datagram the transport sends; a larger send is refused. */
    int maxDatagramSize = 2048;

    /** The receive buffer a datagram server asks the system for (which caps it), so that
        the answers of hundreds of devices to one broadcast are not dropped before the
        server reads them. */
    int serverReceiveBufferSize = 1 << 20;

    /** Every send waits at most this long for the socket to become writable. */
    int writeWaitMs = 3000;

    /** A receive loop that meets a socket error rests this long before it reads again, so
        that a lasting error does not make it spin; and the text-protocol client's readers
        count a reply's silence in steps of this. */
    int receiveWaitMs = 20;

    /** A delivery thread idle for longer than this is retired. */
    int processorIdleLimitMs = 10000;

    /** The most delivery threads one datagram server keeps, however many devices send to it;
        while all are busy, messages wait in the server's queue. */
    int deliveryThreadLimit = 8;

    /** The most messages that wait in a datagram server's queue; one more is dropped. A
        heartbeat of each of 500 devices and the answers to a discovery broadcast fit many
        times over. */
    int deliveryQueueLimit = 8192;

    /** A message that has waited this long in a datagram server's queue behind busy delivery
        threads goes to an idle one, or to a new one below the limit: a slow handler holds up
        what comes after it no longer than this. Shorter, and a stream of messages that one
        thread keeps up with wakes threads it does not need. */
    int deliveryHandOffMs = 2;

    /** The delivery buffer each delivery thread starts with; it grows to the largest message
        and never shrinks. */
    int processorBufferSize = 2048;

    /** A client connection idle for longer than this is closed. */
    int clientIdleLimitMs = 2000;

    /** A stopping client looks again this often for connections still in use. */
    int clientStopRetryMs = 1000;

    /** The receive buffer of the text-protocol and binary-protocol datagram servers; a
        longer datagram is cut to it. */
    int datagramReceiveBufferSize = 2048;

    /** The receive buffer of the control-logic and generic-protocol datagram servers, the
        blocks of the control-logic stream connections, and the receive buffer of the
        generic-protocol and control-logic stream clients' connections, which never grows:
        a longer message cannot be received. */
    int controllerReceiveBufferSize = 1024;

    /** The receive buffer of the IP-to-serial adapter's server. */
    int adapterReceiveBufferSize = 100;

    //==============================================================================
    // Stream connections

    /** How long stopping a stream server or client waits for one of its connection threads. */
    int connectionStopWaitMs = 120000;

    /** The most worker threads that serve the connections of one text-protocol client
        (reading the frames that come, sending keep-alives), however many devices it is
        connected to; one more thread watches all its sockets. */
    int streamWorkerLimit = 4;

    /** How long a connect waits for the remote to accept. */
    int connectWaitMs = 3000;

    /** A stream server tries to listen three times, this long apart. */
    int listenRetryWaitMs = 1000;

    /** The input and reply blocks a text-protocol connection starts with; a grown block
        returns to this size ten frames after it grew. */
    int streamBlockSize = 1024;

    /** The blocks a binary-protocol connection starts with. */
    int binaryStreamBlockSize = 2048;

    /** A refused connect keeps a client from trying that remote again for this many ticks. */
    int refusedRemoteTicks = 30;

    /** The longest a request waits for its reply: the binary-protocol client counts its
        reads against it (one read wait per read), the text-protocol client the silence since
        the last bytes came. */
    int replyBudgetMs = 55000;

    /** A text-protocol device that answers busy is asked once more after this long. */
    int busyBackOffMs = 5000;

    /** A binary-protocol device that answers busy is asked once more after this long. */
    int binaryBusyRetryMs = 2000;

    /** A text-protocol connection sends its keep-alive message this often, the first at once. */
    int keepAlivePeriodMs = 5000;

    /** How long a keep-alive exchange waits for its reply. */
    int keepAliveReplyWaitMs = 3000;

    /** The largest text-protocol frame (ESC to CR) a connection buffers. A peer that sends
        more without the end byte loses the buffered bytes, with a log line, and the
        connection reads on. Files travel in chunks of 1 MiB per frame, stuffed for the
        wire, which can double them; this holds such a frame with margin. */
    int maxTextFrameSize = 4 * 1024 * 1024;

    /** The largest binary-protocol frame a connection accepts, whatever its length field
        says (the extended form can announce up to 4 GiB). The largest frame the services
        send is a touch panel's application package in one extended frame; this leaves a
        wide margin above it. A larger announcement loses the buffered bytes, with a log
        line, and the connection reads on. */
    int maxBinaryFrameSize = 128 * 1024 * 1024;

    /** A generic-protocol or control-logic stream connection polls its socket this long at
        a time; its thread's read of one message gives up after one such poll without a
        message (a begun message stays buffered). */
    int genericPollMs = 10;

    /** A generic-protocol request waits this long, of silence, for its reply. */
    int genericReplyWaitMs = 10000;

    /** The thread of a generic-protocol or control-logic stream connection rests this long
        after every round. */
    int genericRoundWaitMs = 50;

    //==============================================================================
    // HTTP

    /** The largest response body an HTTP request reads, whatever its Content-Length says;
        the devices answer with small JSON documents. A larger body is dropped with a log
        line and the response text stays empty. */
    int maxHTTPBodySize = 4 * 1024 * 1024;

    /** The thread of an HTTP connection rests this long after every request it served. */
    int httpRequestGapMs = 50;

    //==============================================================================
    // Serial ports

    /** The serial threads wait this long for bytes, room or work in one round, so that they
        notice a stop or a closed port within this time. */
    int serialWaitMs = 100;

    /** The largest piece the serial writer hands to the port at once. */
    int serialWriteChunkSize = 128;

    /** How long deleting a serial stream waits for its thread. */
    int serialStopWaitMs = 1000;

    //==============================================================================
    // USB-serial boot loader and boot console

    /** The time one cycle of a USB-serial procedure counts for: time-outs and the erase
        clock go down by it after every cycle. */
    int usbCycleMs = 20;

    /** How long a USB-serial procedure rests at the end of every cycle. */
    int usbCycleSleepMs = 20;

    /** Calvoria boot loader: the first wait for its prompt (after which the user is asked to
        power-cycle the device), the wait for the prompt after that request, the wait for the
        boot command's answer and for each block's answer. */
    int calvoriaPromptWindowMs = 1000;
    int calvoriaPowerCycleWaitMs = 120000;
    int calvoriaBootCommandWaitMs = 4000;
    int calvoriaBlockWaitMs = 10000;

    /** Pembra boot ROM: the waits of the board loads (boot, boot ID, ready byte, each block)
        and the flash erase of the flash-image load. */
    int pembraBootRomWaitMs = 240000;
    int pembraFlashEraseWaitMs = 500000;

    /** Pembra CPU-board recovery: the waits for the board, the loader and the transfer, the
        erase, each block and the reboot. */
    int pembraCPUStepWaitMs = 60000;
    int pembraCPUEraseWaitMs = 600000;
    int pembraCPUBlockWaitMs = 10000;
    int pembraRebootWaitMs = 999000;

    /** How long a recovery or diagnostic boot waits for the device's prompt before it gives
        up; the device is power-cycled by hand, so minutes. */
    int pembraBootPromptWaitMs = 600000;

    /** Pauses inside the steps (an abort request ends them early): before the shell command
        of a recovery boot, after a baud-rate switch to the recovery loader, after a recovery
        boot and after a diagnostic boot started, after the second block of an I/O-board load,
        and after each 4-byte word of the recovery loader program. */
    int pembraShellSettleMs = 3000;
    int pembraLoaderSwitchSettleMs = 3000;
    int pembraRecoveryBootSettleMs = 60000;
    int pembraDiagnosticBootSettleMs = 5000;
    int pembraIOBoardBlockPauseMs = 1000;
    int pembraProgramWordPauseMs = 1;

    //==============================================================================
    // Proxies

    /** A proxy processor whose command has ended waits this long for its next command before
        the pool deletes it; each pool tick takes one tick period off. */
    int proxyProcessorIdleLimitMs = 30000;

    /** The most remote commands that run at once, each on its own processor thread; a
        command started beyond it waits in the pool's queue until one ends, in the order
        the commands were started. */
    int proxyProcessorLimit = 32;

    /** How long releasing the proxy processor pool waits for the commands still running;
        processors whose command outlasts it are left running, with a log line. */
    int proxyPoolStopWaitMs = 10000;

    /** The ticks a device proxy that KextendOfflineTolerance was called on (a device that
        reports through a slow path) may go without a sign of life, beyond the OFFLINE_TORANCE
        setting. */
    int extendedOfflineToleranceTicks = 10;

    /** Project loads into text-protocol processors that may run at once, process-wide; a
        further load polls this often for a free place, and every load pauses as long after
        taking one. */
    int pembraUploadGateLimit = 50;
    int pembraUploadGatePollMs = 20;

    /** A text-protocol processor's full read when it comes online: attempts, and the wait
        after each failed one. */
    int pembraOnlineReadAttempts = 3;
    int pembraOnlineReadRetryWaitMs = 5000;

    /** A binary-protocol processor's full read when it comes online: the wait after each
        failed attempt. */
    int calvoriaOnlineReadRetryWaitMs = 5000;

    /** After a processor's data was cleared, how long it is given before its sampling rate
        is sent. */
    int pembraClearDataSettleMs = 3000;

    /** How long a load's read-back check waits for an online check of the same device that is
        already running, before it counts as failed. */
    int onlineCheckWaitLimitMs = 120000;

    /** The ticks after which a device's UDP test that got no answer has failed, and after
        which a message of the UDP statistic without an answer counts as lost. */
    int udpTestReplyTicks = 61;
    int udpStatisticsReplyTicks = 4;

    //==============================================================================
    // Fixed ports

    /** The UDP port where devices of the text protocol broadcast their heartbeats. */
    int textProtocolDiscoveryPort = 19153;

    /** The stream port where devices of the binary protocol take requests. */
    int binaryProtocolCommandPort = 10001;

    /** The UDP port of the IP-to-serial adapter: its server listens there, and its client's
        connections send from there. */
    int adapterPort = 1500;

    /** The console's own text-protocol ports, which its heartbeat announces when it plays a
        device: control requests and update connections. */
    int textProtocolControlPort = 19150;
    int textProtocolUpdatePort = 19151;

    /** The console's binary-protocol datagram ports: device information and notices, DSP
        values of monitored devices, and the third port the family answers on. */
    int binaryProtocolInfoPort = 10002;
    int binaryProtocolValuePort = 10006;
    int binaryProtocolNoticePort = 10003;

    /** The UDP port of a binary-protocol device, where requests and discovery go. */
    int binaryProtocolDeviceUDPPort = 10002;

    /** The HTTP port of the third DSP platform's devices. */
    int gallentaHTTPPort = 8000;

    /** The service type and port of the advertisements among which the third DSP
        platform's devices are found. */
    juce::String gallentaServiceType = "GALLENTA_DSP";
    int gallentaAdvertisedPort = 8001;

    /** The start of the addresses on which that platform's devices are taken. Tests point it
        at the loopback block, where their simulated devices answer. */
    juce::String gallentaAddressPrefix = "192.";

    /** Where discovery and other broadcasts go. Tests point it at a loopback device so that
        nothing leaves the machine. */
    juce::String broadcastAddress = "255.255.255.255";

    //==============================================================================
    // Device services

    /** How often each service thread wakes for its periodic work. The third DSP platform's
        service looks for its devices among the advertised services at each wake. */
    int pembraServicePeriodMs = 1000;
    int calvoriaServicePeriodMs = 1000;
    int gallentaServicePeriodMs = 1000;
    int thirdPartyServicePeriodMs = 1000;
    int varlinkServicePeriodMs = 500;
    int genericServicePeriodMs = 200;

    /** The generic-protocol service deletes the message lists it retired this often. */
    int genericCleanupPeriodMs = 60000;
    int thirdPartyControlServicePeriodMs = 100;

    /** The binary-protocol service sends at most one device-information broadcast per this
        window for the requests of units it does not know yet (KInfoRequestCoalescer). */
    int infoRequestWindowMs = 250;

    /** The text-protocol service pauses this long after each request of a batched read. */
    int pembraBatchPauseMs = 20;

    /** How long the shutdown waits for a service thread. */
    int serviceStopWaitMs = 10000;

    /** How long stopping a service waits for the thread of one of its servers. */
    int serviceServerStopWaitMs = 120000;

    /** A reset that a peer asks for on the command connection runs this long after. */
    int resetDelayMs = 5000;

    /** The adapter service's discovery broadcast goes out this often. */
    int adapterDiscoveryPeriodMs = 10000;

    /** After a configuration request the adapter service waits this long before it asks
        the adapters to announce themselves again. */
    int adapterConfigSettleMs = 100;

    /** The idle limits of the stream clients of the 3rd-party and generic-protocol
        services. */
    int thirdPartyClientIdleLimitMs = 100;
    int genericClientIdleLimitMs = 500;

    //==============================================================================
    // Lua device drivers

    /** How long stopping a Lua driver processor waits for its thread. */
    int luaProcessorStopWaitMs = 10000;

    /** How long stopping a Lua driver processor waits for the thread of one of its servers. */
    int luaServerStopWaitMs = 120000;
};
