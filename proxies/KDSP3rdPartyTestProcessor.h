#pragma once

#include "dsp/KDSP3rdPartyParameterID.h"

#include <juce_core/juce_core.h>

/** A one-shot thread with which the 3rd-party screens test a parameter of another maker's
    device: a read (mode 0), a write of the bytes as they stand (mode 1) or, for any other
    mode, whether the device takes a connection. The results (test status, bytes sent and
    received) go into the identifier under KgetResultLock, which the screens take while they
    show them; the exchange itself runs on a copy taken when the processor is made (on the
    caller's thread, so that the caller's later edits never race with it), and the lock is
    never held across the exchange.

    The caller starts the thread, keeps the processor and deletes it; the identifier must
    outlive the thread. */
class KDSP3rdPartyTestProcessor : public juce::Thread
{
public:
    static constexpr int kModeRead = 0;
    static constexpr int kModeWrite = 1;
    static constexpr int kModeConnection = 2;

    // The test status of a connection test.
    static constexpr int kStatusConnected = 2;
    static constexpr int kStatusNotConnected = 3;

    KDSP3rdPartyTestProcessor (int mode, KDSP3rdPartyParameterID* identifier);
    ~KDSP3rdPartyTestProcessor() override;

    void run() override;

    /** Guards the result fields of every identifier under test. */
    static juce::CriticalSection& KgetResultLock();

    /** What a screen shows of a test: copies of the bytes sent and received and whether the
        awaited reply came, taken together under the result lock. */
    struct KTestResults
    {
        juce::MemoryBlock sent;
        juce::MemoryBlock reply;
        bool replyReceived = false;
    };

    static KTestResults KcopyTestResults (const KDSP3rdPartyParameterID& identifier);

    /** Empties the bytes sent and received and the received flag, under the result lock. */
    static void KclearTestResults (KDSP3rdPartyParameterID& identifier);

private:
    bool kreadTest (KDSP3rdPartyParameterID& work);
    bool kwriteTest (KDSP3rdPartyParameterID& work);

    int mode;
    KDSP3rdPartyParameterID* identifier;
    KDSP3rdPartyParameterID snapshot;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDSP3rdPartyTestProcessor)
};
