#pragma once

#include "model/KBaseObject.h"

/** The root of the device proxies: the remote-command entry through which project devices
    and discovered devices ask a proxy to act on its device. A command is a code with up to
    eight values (images and other objects travel as reference-counted objects inside a
    var, so each value holds its own reference). Each proxy class handles its own codes in
    KperformRemoteCommand and passes the others to its base, ending here.

    So far only the direct mode runs: the pooled proxy-processor threads of mode 0 do not
    exist yet, so a queued command is refused with the pool's log line. */
class KBaseProxy : public KBaseObject
{
public:
    /** Commands take at most this many values. */
    static constexpr int kMaxCommandValues = 8;

    /** 0: queue on a proxy-processor thread; 1: run at once on the caller's thread. */
    static constexpr int kQueuedMode = 0;
    static constexpr int kDirectMode = 1;

    KBaseProxy();
    ~KBaseProxy() override;

    /** Mode 1 runs KperformRemoteCommand and answers its result; mode 0 answers whether the
        command was handed to a processor thread (none can be had yet: logged, false); any
        other mode, or more than eight values, is logged and refused. */
    virtual bool KprocessRemoteCommand (int mode, int code, const juce::Array<juce::var>& values);

    /** Runs a command synchronously; here every code is unknown: logged, false. */
    virtual bool KperformRemoteCommand (int code, const juce::Array<juce::var>& values);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KBaseProxy)
};
