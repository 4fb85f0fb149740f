#pragma once

#include <juce_core/juce_core.h>

/** Hears of every request that a KURLClientConnection's own thread has served. Called on that
    thread; an implementer guards its state with its own lock. */
class KURLConnectionListener
{
public:
    virtual ~KURLConnectionListener() = default;

    /** connectionNumber: the connection's number; url and isGet: the request; statusCode: the
        HTTP status, 0 when no response came; isJSON: whether the body parsed as JSON;
        response: the body as received, empty when none was read. */
    virtual void KURLCompleted (int connectionNumber, const juce::String& url, bool isGet, int statusCode, bool& isJSON,
                                const juce::String& response) = 0;
};
