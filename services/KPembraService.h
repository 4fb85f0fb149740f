#pragma once

#include <juce_core/juce_core.h>

#include <functional>

class KDeviceID;
class KPembraMessage;

/** The device service of the Pembra family: commands of the device text protocol, sent to a
    device on its TCP command connection. One object for the whole run.

    So far it sends the one numeric command that the processor presets need. Frames leave
    through the command connection; until the text-protocol client provides that connection,
    whoever carries the frames installs it with KsetCommandConnection (tests record them), and
    without one every command fails.

    Any thread: a send blocks its caller for the round trip; the service takes its lock only
    to read the installed connection. */
class KPembraService
{
public:
    /** Carries one frame to the device and fills in the reply frame; false when the frame
        could not be delivered or no reply came back. */
    using KCommandConnection = std::function<bool (const KDeviceID& device, const juce::MemoryBlock& frame,
                                                    juce::MemoryBlock& reply)>;

    /** The one service of the process. */
    static KPembraService& KgetInstance();

    /** Sends one numeric "Set" frame with the one segment target:value on the device's
        command connection and waits for the reply. True when the device answered "Ok";
        otherwise false with the line "KPembraService->KsendTCPCommand: Error sending
        message" (level 1) after the sender's own line. */
    bool KsendTCPCommand (KDeviceID* device, const juce::String& target, const juce::String& value);

    /** Installs the command connection; an empty one leaves the service without. Returns
        the connection that was installed before, so that it can be put back. */
    KCommandConnection KsetCommandConnection (KCommandConnection connection);

    ~KPembraService();

private:
    KPembraService();

    /** Sends the frame of a built message on the device's command connection and waits for the
        reply; true when the reply is an "Ok" frame. */
    bool ktcpSendControlCommandAndGetReply (KDeviceID* device, const KPembraMessage& message);

    juce::CriticalSection connectionLock;
    KCommandConnection commandConnection;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KPembraService)
};
