/*
 * Performs HTTP requests in two ways that share one routine, kperform, which opens the stream,
 * reads the status and body and returns both. KsendSynchronousRequest runs it on the caller's
 * thread; KqueueGetRequest puts a URL in a queue that run empties on the connection's own thread,
 * reporting the outcomes to the listeners. Three locks keep separate state apart: the queue with
 * its running and serving flags, the two parsed documents, and the pointer to the stream being
 * served. The thread is started by the first queued request, not by the constructor, and ends when
 * the queue runs empty.
 */
#include "net/KURLClientConnection.h"

#include "foundation/KLogger.h"
#include "foundation/KOutsideJson.h"
#include "foundation/KTextConversions.h"

#include <vector>

namespace
{
    // The body read by pieces of this size.
    constexpr int urlReadPiece = 8192;

    // Each byte one character, up to the first zero byte.
    juce::String urlByteText (const juce::MemoryBlock& bytes)
    {
        std::vector<juce::juce_wchar> characters;
        characters.reserve (bytes.getSize() + 1);

        // The cast through uint8 keeps bytes above 127 positive: 0xE9 becomes character 233, where
        // a signed char would give a negative value.
        for (size_t i = 0; i < bytes.getSize() && bytes[i] != 0; ++i)
            characters.push_back ((juce::juce_wchar) (juce::uint8) bytes[i]);

        // CharPointer_UTF32 finds the end of the text by this zero, hence the extra place reserved
        // above.
        characters.push_back (0);
        return juce::String (juce::CharPointer_UTF32 (characters.data()));
    }

    void urlDropOversizeBody (const char* who, juce::int64 size, int maximum)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, juce::String (who) + ": Response body of at least \"" + juce::String (size)
                                                  + "\" bytes exceeds the maximum of \"" + juce::String (maximum)
                                                  + "\". Body dropped!");
    }
}

KURLClientConnection::KURLClientConnection (int number, const KNetworkSettings& s)
    : juce::Thread ("URL Client Connection"),
      connectionNumber (number),
      settings (s)
{
}

// The exit request must come before streamLock is taken. kperform checks for it under that lock
// before it publishes its stream, so either the stream is found here and cancelled, or the thread
// sees the request and never connects.
KURLClientConnection::~KURLClientConnection()
{
    {
        const juce::ScopedLock sl (lock);
        running = false;
    }

    // A request being served is cancelled; one not yet begun sees the exit request.
    signalThreadShouldExit();
    {
        const juce::ScopedLock sl (streamLock);
        if (servedStream != nullptr)
            servedStream->cancel();
    }

    // Cuts short the rest that run takes after a request.
    notify();
    stopThread (settings.connectionStopWaitMs);
}

void KURLClientConnection::KaddListener (KURLConnectionListener* listener) { listeners.Kadd (listener); }
void KURLClientConnection::KremoveListener (KURLConnectionListener* listener) { listeners.Kremove (listener); }

int KURLClientConnection::KgetPendingCount() const
{
    const juce::ScopedLock sl (lock);
    return (int) queue.size();
}

bool KURLClientConnection::kparseJSON (const juce::String& text, juce::var& result)
{
    // The framework's parser takes an empty or blank text for a valid empty document.
    result = juce::var();
    return KUtility::KparseOutsideJSON (KUtility::KunquoteText (text), result).wasOk() && ! result.isVoid();
}

juce::String KURLClientConnection::kreadBody (juce::WebInputStream& stream, const char* who)
{
    const auto announced = stream.getTotalLength(); // -1 when the response names no length
    const int maximum = settings.maxHTTPBodySize;

    if (announced > maximum)
    {
        urlDropOversizeBody (who, announced, maximum);
        return {};
    }

    juce::MemoryBlock body;
    char piece[urlReadPiece];

    // With an announced length the loop stops at exactly that many bytes, without another read
    // that might wait on an open connection: 10000 bytes are read as at most 8192, then the
    // remainder. Without one, it reads until the stream ends.
    while (announced < 0 || (juce::int64) body.getSize() < announced)
    {
        const auto left = announced < 0 ? (juce::int64) urlReadPiece : announced - (juce::int64) body.getSize();
        const int n = stream.read (piece, (int) juce::jmin ((juce::int64) urlReadPiece, left));

        if (n <= 0)
            break;

        // Checked before the append, so the body never grows past the maximum; one of exactly the
        // maximum is kept.
        if ((juce::int64) body.getSize() + n > maximum)
        {
            urlDropOversizeBody (who, (juce::int64) body.getSize() + n, maximum);
            return {};
        }

        body.append (piece, (size_t) n);
    }

    return urlByteText (body);
}

KURLClientConnection::Response KURLClientConnection::kperform (const Request& request, const char* who, bool cancellable)
{
    Response response;
    juce::URL url (request.url);

    const bool withBody = request.body.isNotEmpty();
    if (withBody)
        url = url.withPOSTData (request.body);

    juce::WebInputStream stream (url, withBody);

    if (request.method.isNotEmpty())
        stream.withCustomRequestCommand (request.method);
    if (request.headers.isNotEmpty())
        stream.withExtraHeaders (request.headers);

    // Only run passes true. servedStream holds a single stream, so a synchronous request on
    // another thread must not overwrite it; deleting the connection therefore does not cancel such
    // a request.
    if (cancellable)
    {
        const juce::ScopedLock sl (streamLock);
        if (threadShouldExit())
            return response;
        servedStream = &stream;
    }

    const bool connected = stream.connect (nullptr);
    response.statusCode = stream.getStatusCode();

    if (connected)
        response.text = kreadBody (stream, who);

    // The stream is local to this call: the pointer must be cleared before it is destroyed, or the
    // destructor could cancel a dead stream.
    if (cancellable)
    {
        const juce::ScopedLock sl (streamLock);
        servedStream = nullptr;
    }

    return response;
}

juce::String KURLClientConnection::KsendSynchronousRequest (const juce::String& url, const juce::String& method, int,
                                                            const juce::String& body, int& statusCode, bool& isJSON)
{
    Request request;
    request.url = url;
    request.isGet = false;
    request.method = method;
    request.headers = "Content-Type: application/json";
    request.body = body;

    isJSON = false;
    const auto response = kperform (request, "KURLClientConnection->KsendSynchronousRequest", false);
    statusCode = response.statusCode;

    if (response.text.isNotEmpty())
    {
        juce::var document;
        isJSON = kparseJSON (response.text, document);

        const juce::ScopedLock sl (resultLock);
        synchronousResult = document;
    }

    return response.text;
}

bool KURLClientConnection::KgetJSONResult (bool asynchronous, juce::var& value)
{
    const juce::ScopedLock sl (resultLock);
    // Copying a var that holds an object copies a reference, so the caller shares that object with
    // the stored document.
    value = asynchronous ? asynchronousResult : synchronousResult;
    return true;
}

bool KURLClientConnection::KqueueGetRequest (const juce::String& url)
{
    bool startServing = false;
    {
        const juce::ScopedLock sl (lock);

        // Only waiting requests are compared. The one being served has already left the queue, so
        // its URL can be queued again.
        for (const auto& pending : queue)
            if (pending.url == url)
                return false;

        Request request;
        request.url = url;
        queue.push_back (request);

        running = true;
        // Claimed under the lock, so that of several callers at once only one starts the thread. A
        // listener that queues a request from KURLCompleted finds serving true, and so never waits
        // below for its own thread.
        startServing = ! serving;
        serving = true;
    }

    // A thread that has left its loop may still be ending; the new one starts once it has.
    if (startServing)
    {
        waitForThreadToExit (settings.connectionStopWaitMs);
        startThread();
    }

    return true;
}

// Neither wakes the thread nor cancels its request: one being served is still finished and
// reported.
void KURLClientConnection::KstopConnection()
{
    const juce::ScopedLock sl (lock);
    running = false;
}

// The check for an empty queue and the clearing of serving happen under one hold of the lock. A
// request queued at that moment is thus either taken here or finds serving false and starts the
// thread anew.
bool KURLClientConnection::ktakeNext (Request& request)
{
    const juce::ScopedLock sl (lock);

    if (! running || threadShouldExit() || queue.empty())
    {
        // An empty queue ends the thread as a stop does; the next request starts it again.
        running = false;
        serving = false;
        return false;
    }

    request = queue.front();
    queue.pop_front();
    return true;
}

void KURLClientConnection::run()
{
    Request request;

    while (ktakeNext (request))
    {
        const auto response = kperform (request, "KURLClientConnection->run", true);

        juce::var document;
        bool isJSON = response.text.isNotEmpty() && kparseJSON (response.text, document);
        {
            // Stored before the listeners are called, so KgetJSONResult (true, ...) within
            // KURLCompleted gives this request's document.
            const juce::ScopedLock sl (resultLock);
            asynchronousResult = document;
        }

        listeners.Kcall ([&] (KURLConnectionListener& l)
        {
            l.KURLCompleted (connectionNumber, request.url, request.isGet, response.statusCode, isJSON, response.text);
        });

        wait (settings.httpRequestGapMs);
    }
}
