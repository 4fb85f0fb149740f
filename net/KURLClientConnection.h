#pragma once

#include "foundation/KConcurrentListenerList.h"
#include "net/KNetworkSettings.h"
#include "net/KURLConnectionListener.h"

#include <juce_core/juce_core.h>

#include <deque>

/** The HTTP client of the devices that speak JSON over HTTP: requests with any method and a
    JSON body on the caller's thread, and a queue of GET requests served one at a time by the
    connection's own thread, which tells every KURLConnectionListener of each one it served.

    A response body is read to its end, whether or not it announces its length (a chunked
    body included), up to the HTTP body maximum (4 MiB): a larger body is dropped, with a
    level-1 line, and the response text stays empty. The text takes each body byte as one
    character, up to the first zero byte. Before it is parsed as JSON, enclosing double quotes
    are dropped and backslash-quotes become quotes (KUtility::KunquoteText), since devices
    send their documents as quoted strings.

    Connection and redirect time-outs are the framework's. The owner stops the queue with
    KstopConnection, removes itself as listener and deletes the connection; deleting waits
    for the thread, cancelling a request it is serving. */
class KURLClientConnection : public juce::Thread
{
public:
    /** connectionNumber goes unchanged with every KURLCompleted. */
    explicit KURLClientConnection (int connectionNumber = 0, const KNetworkSettings& settings = {});
    ~KURLClientConnection() override;

    /** One request on the caller's thread: the body (its UTF-8 bytes, none when it is empty)
        sent with the method (for example "GET" or "PUT"; empty: POST with a body, GET
        without) and the header line "Content-Type: application/json". Sets statusCode (0 when
        no response came) and isJSON, keeps the parsed document for KgetJSONResult and answers
        the response text as received. The third argument is not used. */
    juce::String KsendSynchronousRequest (const juce::String& url, const juce::String& method, int unused,
                                          const juce::String& body, int& statusCode, bool& isJSON);

    /** Copies the document of the last request of the queue (asynchronous) or of the last
        synchronous request into value; true. */
    bool KgetJSONResult (bool asynchronous, juce::var& value);

    /** Queues a GET of the URL and makes sure the thread serves the queue, starting it when it
        has left its loop (after waiting for a thread that is just ending); false when that URL
        is pending already (a URL is pending at most once). Any thread. */
    bool KqueueGetRequest (const juce::String& url);

    /** The thread leaves its loop at its next turn; requests still queued stay there until
        the next KqueueGetRequest. */
    void KstopConnection();

    /** Null and duplicates are ignored. Once KremoveListener has returned, the listener is not
        called again. */
    void KaddListener (KURLConnectionListener* listener);
    void KremoveListener (KURLConnectionListener* listener);

    int KgetConnectionNumber() const noexcept { return connectionNumber; }

    /** Requests queued and not yet taken by the thread. */
    int KgetPendingCount() const;

    /** Serves the queue in the order it was filled until it is empty or the connection is
        stopped, resting 50 ms after every request. */
    void run() override;

private:
    struct Request
    {
        juce::String url;
        bool isGet = true;
        juce::String method;
        juce::String headers;
        juce::String body;
    };

    struct Response
    {
        int statusCode = 0;
        juce::String text;
    };

    const int connectionNumber;
    const KNetworkSettings settings;

    // Guards the queue and the two flags.
    mutable juce::CriticalSection lock;
    std::deque<Request> queue;
    bool running = false; // cleared by a stop: the thread leaves its loop at its next turn
    bool serving = false; // a thread is in its loop and will look at the queue again

    // Guards the two documents.
    juce::CriticalSection resultLock;
    juce::var synchronousResult, asynchronousResult;

    // The stream the thread is reading, for the destructor to cancel.
    juce::CriticalSection streamLock;
    juce::WebInputStream* servedStream = nullptr;

    KConcurrentListenerList<KURLConnectionListener> listeners;

    Response kperform (const Request& request, const char* who, bool cancellable);
    juce::String kreadBody (juce::WebInputStream& stream, const char* who);
    bool ktakeNext (Request& request);
    static bool kparseJSON (const juce::String& text, juce::var& result);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KURLClientConnection)
};
