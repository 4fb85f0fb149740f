/*
 * Supplies the thread bodies of four kinds of stream connection. Each run() fills a framing record
 * and gives it to the shared krunStream loop, so the kinds differ only in log name, starting block
 * size, cutter, frame limit and left-over report.
 */
#include "net/KTCPProcessorKinds.h"

// Every destructor stops the thread before its kind's part is gone: run() belongs to it.

KTCPControllerProcessor::~KTCPControllerProcessor() { stopThread (KgetSettings().cleanupStopWaitMs); }

void KTCPControllerProcessor::run()
{
    // The cutter captures nothing and the frame limit is 0, since this kind applies no maximum of
    // its own; the block size bounds what one read can deliver.
    krunStream ({ "KTCPControllerProcessor", KgetSettings().controllerReceiveBufferSize,
                  [] (const juce::uint8* data, int size) { return KFraming::KcutWholePacket (data, size, 0); },
                  0, false });
}

KTCPPembraProcessor::~KTCPPembraProcessor() { stopThread (KgetSettings().cleanupStopWaitMs); }

void KTCPPembraProcessor::run()
{
    // Read once and captured by value, so the limit the cutter applies and the one krunStream logs
    // for a refused frame are the same number.
    const int maxFrame = KgetSettings().maxTextFrameSize;
    krunStream ({ "KTCPPembraProcessor", KgetSettings().streamBlockSize,
                  [maxFrame] (const juce::uint8* data, int size) { return KFraming::KcutTextFrame (data, size, maxFrame); },
                  maxFrame, false });
}

KTCPPembra3rdPartyControlProcessor::~KTCPPembra3rdPartyControlProcessor() { stopThread (KgetSettings().cleanupStopWaitMs); }

void KTCPPembra3rdPartyControlProcessor::run()
{
    const int maxFrame = KgetSettings().maxTextFrameSize;
    krunStream ({ "KTCPPembra3rdPartyControlProcessor", KgetSettings().streamBlockSize,
                  [maxFrame] (const juce::uint8* data, int size) { return KFraming::KcutTextLine (data, size, maxFrame); },
                  maxFrame, false });
}

KTCPCalvoriaProcessor::~KTCPCalvoriaProcessor() { stopThread (KgetSettings().cleanupStopWaitMs); }

void KTCPCalvoriaProcessor::run()
{
    // The binary kind has its own limit and block size, apart from the text kinds', and it alone
    // asks for the log line about bytes left after a frame.
    const int maxFrame = KgetSettings().maxBinaryFrameSize;
    krunStream ({ "KTCPCalvoriaProcessor", KgetSettings().binaryStreamBlockSize,
                  [maxFrame] (const juce::uint8* data, int size) { return KFraming::KcutLengthFrame (data, size, true, maxFrame); },
                  maxFrame, true });
}
