/*
 * Exercises an HTTP client connection against small local servers in its two modes: a synchronous
 * request that returns the body to its caller, and a queue of GET requests that the connection's
 * own thread serves and reports to listeners. Handlers that block until a flag is released keep a
 * request in flight, so tests can look at the pending queue, stop the connection or delete it at a
 * known moment. Results of queued requests arrive on another thread, so the recording listener
 * guards its list with a mutex and tests wait for a number of completions before they read it.
 */
#include "net/KURLClientConnection.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KNetTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace
{
    using Server = KTest::KHttpTestServer;

    /** Records every completed request. */
    class URLRecordingListener : public KURLConnectionListener
    {
    public:
        struct Completion
        {
            int connectionNumber = 0;
            // The default status of -1 differs from 0, which the connection reports when no answer
            // came at all.
            juce::String url;
            bool isGet = false;
            int statusCode = -1;
            bool isJSON = false;
            juce::String response;
        };

        // isJSON comes by reference, but this listener only copies its value and leaves it
        // unchanged for whoever is told next.
        void KURLCompleted (int connectionNumber, const juce::String& url, bool isGet, int statusCode, bool& isJSON,
                            const juce::String& response) override
        {
            const std::lock_guard<std::mutex> guard (mutex);
            completions.push_back ({ connectionNumber, url, isGet, statusCode, isJSON, response });
        }

        // Returns a copy made under the lock, so a test can index it freely while further
        // completions are being added.
        std::vector<Completion> KgetCompletions() const
        {
            const std::lock_guard<std::mutex> guard (mutex);
            return completions;
        }

        bool KwaitForCompletions (size_t count) const
        {
            // Polls through KgetCompletions, so the lock is held only for each copy and never
            // while waiting; the connection's thread can add entries in between.
            return KTest::KwaitUntil ([&] { return KgetCompletions().size() >= count; });
        }

    private:
        mutable std::mutex mutex;
        std::vector<Completion> completions;
    };

    class URLClientConnectionTest : public ::testing::Test
    {
    protected:
        // A test that needs other limits changes its own copy before it builds the connection.
        KNetworkSettings settings = KTest::KshortNetworkSettings();
    };
}

// Bodies with and without their length, with a zero byte and as a quoted document; the text
// is what came, the document what it parses to.
TEST_F (URLClientConnectionTest, ASynchronousRequestAnswersTheBodyItsStatusAndWhetherItIsJSON)
{
    struct Case
    {
        const char* name;
        std::string response;
        int status;
        juce::String text;
        bool isJSON;
        juce::String value; // of the document's "v", when it is one
    };

    // The zero-byte body is given with its length of 12, as {"v":3} is 7 characters, the zero one
    // and "rest" four; without the length the string would end at the zero. The quoted body is a
    // JSON string that itself contains a document: the text keeps its quotes, while the document
    // is the inner one, whose "v" is "q".
    const Case cases[] = {
        { "with its length", Server::Kresponse (200, "{\"v\":1}"), 200, "{\"v\":1}", true, "1" },
        { "chunked, read to its end", Server::KchunkedResponse (200, { "{\"v\":", "\"two\"}" }), 200, "{\"v\":\"two\"}", true, "two" },
        { "up to a zero byte", Server::Kresponse (200, std::string ("{\"v\":3}\0rest", 12)), 200, "{\"v\":3}", true, "3" },
        { "a quoted document", Server::Kresponse (200, "\"{\\\"v\\\":\\\"q\\\"}\""), 200, "\"{\\\"v\\\":\\\"q\\\"}\"", true, "q" },
        { "not JSON", Server::Kresponse (200, "plain"), 200, "plain", false, {} },
        { "an error status", Server::Kresponse (404, "missing"), 404, "missing", false, {} },
        { "no body", Server::Kresponse (204, {}), 204, {}, false, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case has a server of its own, so the request list checked below holds just that
        // case's request.
        Server server ([&] (const Server::Request&) { return c.response; });
        KURLClientConnection connection (7, settings);

        int status = -1;
        // Starts as the opposite of the expected answer, so the check fails if the call leaves it
        // unwritten.
        bool isJSON = ! c.isJSON;
        const auto text = connection.KsendSynchronousRequest (server.KgetURL ("/dsp/1"), "PUT", 0, "{\"set\":5}", status, isJSON);

        EXPECT_EQ (c.status, status);
        EXPECT_EQ (c.text, text);
        EXPECT_EQ (c.isJSON, isJSON);

        juce::var document;
        // The result is true for the cases without JSON as well, so it does not tell whether there
        // is a document; that is what isJSON is for.
        EXPECT_TRUE (connection.KgetJSONResult (false, document));
        if (c.isJSON)
        {
            EXPECT_EQ (c.value, document["v"].toString());
        }

        const auto requests = server.KgetRequests();
        ASSERT_EQ ((size_t) 1, requests.size());
        EXPECT_EQ ("PUT", requests[0].method);
        EXPECT_EQ ("/dsp/1", requests[0].target);
        EXPECT_EQ ("{\"set\":5}", requests[0].body);
        EXPECT_TRUE (juce::String (requests[0].header).contains ("Content-Type: application/json"));
    }
}

TEST_F (URLClientConnectionTest, AGetSendsNoBodyAndAnEmptyMethodWithABodyPosts)
{
    Server server ([] (const Server::Request&) { return Server::Kresponse (200, "[]"); });
    KURLClientConnection connection (1, settings);
    int status = 0;
    bool isJSON = false;

    // An empty array counts as JSON too, not just an object.
    EXPECT_EQ ("[]", connection.KsendSynchronousRequest (server.KgetURL ("/dspmodctrllist/0"), "GET", 0, {}, status, isJSON));
    EXPECT_TRUE (isJSON);
    // With no method named, the body decides: the server must see a POST that carries "{}".
    connection.KsendSynchronousRequest (server.KgetURL ("/x"), {}, 0, "{}", status, isJSON);

    const auto requests = server.KgetRequests();
    ASSERT_EQ ((size_t) 2, requests.size());
    EXPECT_EQ ("GET", requests[0].method);
    EXPECT_EQ ("", requests[0].body);
    EXPECT_EQ ("POST", requests[1].method);
    EXPECT_EQ ("{}", requests[1].body);
}

// Whatever its header says, no body above the maximum is read; the connection serves on.
TEST_F (URLClientConnectionTest, ABodyAboveTheMaximumIsDroppedWithALogLine)
{
    KTest::KLogCapture capture;
    settings.maxHTTPBodySize = 16;
    const std::string big (17, 'x');
    // The first two bodies are 17 bytes, one above the maximum. The chunked one comes as 10 + 7,
    // so neither chunk is too large by itself and only the running total shows the excess. The
    // last body is exactly 16 bytes and must pass.
    const std::string responses[] = { Server::Kresponse (200, big), Server::KchunkedResponse (200, { big.substr (0, 10), big.substr (10) }),
                                      Server::Kresponse (200, std::string (16, 'y')) };
    int served = 0;
    // A plain counter is enough because each synchronous request is answered before the next one
    // is made. There are three answers, so a fourth request would read past the array.
    Server server ([&] (const Server::Request&) { return responses[served++]; });
    KURLClientConnection connection (1, settings);
    int status = 0;
    bool isJSON = true;

    EXPECT_EQ ("", connection.KsendSynchronousRequest (server.KgetURL ("/"), "GET", 0, {}, status, isJSON));
    // Dropping the body does not change the status: the server did answer 200, and only the text
    // and the JSON flag are emptied.
    EXPECT_EQ (200, status);
    EXPECT_FALSE (isJSON);
    EXPECT_EQ ("", connection.KsendSynchronousRequest (server.KgetURL ("/"), "GET", 0, {}, status, isJSON));
    EXPECT_EQ (juce::String (std::string (16, 'y')), connection.KsendSynchronousRequest (server.KgetURL ("/"), "GET", 0, {}, status, isJSON));

    EXPECT_TRUE (capture.Kcontains ("KURLClientConnection->KsendSynchronousRequest: Response body of at least \"17\" bytes exceeds the maximum of \"16\". Body dropped!"));
    // One line for each of the two dropped bodies and none for the one that fits.
    EXPECT_EQ (2, capture.KgetMessages().size());
}

// Nobody listens on the port: no status, no text, and the queue's listeners are told so.
TEST_F (URLClientConnectionTest, ARefusedRequestHasStatusZero)
{
    KTest::KTcpTestServer refusing ('\n', {}, false);
    const auto url = "http://127.0.0.1:" + juce::String (refusing.KgetPort()) + "/";
    KURLClientConnection connection (3, settings);
    URLRecordingListener listener;
    connection.KaddListener (&listener);

    // Both values start as something a refused request must not report, so the call has to write
    // them.
    int status = -1;
    bool isJSON = true;
    EXPECT_EQ ("", connection.KsendSynchronousRequest (url, "GET", 0, {}, status, isJSON));
    EXPECT_EQ (0, status);
    EXPECT_FALSE (isJSON);

    // Queueing succeeds even though the request is bound to fail; the failure shows only in the
    // completion, as status 0 with no text.
    ASSERT_TRUE (connection.KqueueGetRequest (url));
    ASSERT_TRUE (listener.KwaitForCompletions (1));
    const auto completion = listener.KgetCompletions()[0];
    EXPECT_EQ (0, completion.statusCode);
    EXPECT_EQ ("", completion.response);
    EXPECT_FALSE (completion.isJSON);
    // The listener is declared after the connection and so is destroyed before it. Removing it
    // here keeps the connection from holding a pointer to a listener that is gone.
    connection.KremoveListener (&listener);
}

// A URL is pending at most once; while the thread serves one request the next ones wait,
// and a served URL can be queued again.
TEST_F (URLClientConnectionTest, TheQueueTakesAURLOnceUntilItIsServedAndTellsEveryListener)
{
    // Declared before the server whose handler reads it, so it still exists while the server is
    // being destroyed.
    std::atomic<bool> release { false };
    Server server ([&] (const Server::Request& request)
    {
        if (request.target == "/slow")
            KTest::KwaitUntil ([&] { return release.load(); });
        return Server::Kresponse (200, "{\"path\":\"" + request.target + "\"}");
    });

    KURLClientConnection connection (9, settings);
    URLRecordingListener first, second;
    connection.KaddListener (&first);
    connection.KaddListener (&second);

    EXPECT_TRUE (connection.KqueueGetRequest (server.KgetURL ("/slow")));
    // Once the server has seen "/slow", the request has left the queue and is being served. The
    // counts below depend on that.
    ASSERT_TRUE (server.KwaitForRequests (1));
    EXPECT_TRUE (connection.KqueueGetRequest (server.KgetURL ("/a")));
    EXPECT_FALSE (connection.KqueueGetRequest (server.KgetURL ("/a")));
    EXPECT_TRUE (connection.KqueueGetRequest (server.KgetURL ("/slow"))) << "the one being served is no longer pending";
    // "/a" and the second "/slow" are waiting. The refused duplicate of "/a" and the request being
    // served are not counted.
    EXPECT_EQ (2, connection.KgetPendingCount());

    release = true;
    // Three completions are due in the order queued: "/slow", "/a" and "/slow" again.
    ASSERT_TRUE (first.KwaitForCompletions (3));
    ASSERT_TRUE (second.KwaitForCompletions (3));

    const auto completions = first.KgetCompletions();
    EXPECT_EQ (server.KgetURL ("/slow"), completions[0].url);
    EXPECT_EQ (server.KgetURL ("/a"), completions[1].url);
    for (const auto& c : completions)
    {
        EXPECT_EQ (9, c.connectionNumber);
        EXPECT_TRUE (c.isGet);
        EXPECT_EQ (200, c.statusCode);
        EXPECT_TRUE (c.isJSON);
    }
    EXPECT_EQ ("{\"path\":\"/a\"}", completions[1].response);

    // "/a" has been served by now, so the same URL is accepted once more.
    EXPECT_TRUE (connection.KqueueGetRequest (server.KgetURL ("/a")));
    ASSERT_TRUE (first.KwaitForCompletions (4));
    for (const auto& request : server.KgetRequests())
        EXPECT_EQ ("GET", request.method);

    juce::var document;
    // Asked with true after queued requests, where the synchronous test asks with false. The
    // document belongs to the request served last, which is "/a".
    connection.KgetJSONResult (true, document);
    EXPECT_EQ ("/a", document["path"].toString());

    connection.KremoveListener (&first);
    connection.KremoveListener (&second);
}

TEST_F (URLClientConnectionTest, WithoutAListenerRequestsAreServedAndDropped)
{
    Server server ([] (const Server::Request&) { return Server::Kresponse (200, "{}"); });
    KURLClientConnection connection (1, settings);

    ASSERT_TRUE (connection.KqueueGetRequest (server.KgetURL ("/a")));
    ASSERT_TRUE (connection.KqueueGetRequest (server.KgetURL ("/b")));
    EXPECT_TRUE (server.KwaitForRequests (2));
    // The server having seen both requests does not mean that the thread is done, so its end is
    // awaited separately.
    EXPECT_TRUE (KTest::KwaitUntil ([&] { return ! connection.isThreadRunning(); })) << "the thread ends with the queue";
}

// A stopped connection leaves what is queued; the next request starts the thread again.
TEST_F (URLClientConnectionTest, AStoppedQueueIsServedAgainAfterTheNextRequest)
{
    std::atomic<bool> release { false };
    Server server ([&] (const Server::Request& request)
    {
        if (request.target == "/slow")
            KTest::KwaitUntil ([&] { return release.load(); });
        return Server::Kresponse (200, "{}");
    });
    KURLClientConnection connection (1, settings);
    URLRecordingListener listener;
    connection.KaddListener (&listener);

    ASSERT_TRUE (connection.KqueueGetRequest (server.KgetURL ("/slow")));
    ASSERT_TRUE (server.KwaitForRequests (1));
    ASSERT_TRUE (connection.KqueueGetRequest (server.KgetURL ("/a")));
    // Comes while the handler still holds "/slow", so the stop meets one request in flight and one
    // waiting.
    connection.KstopConnection();
    release = true;

    // The request in flight is still completed and reported; "/a" stays pending, as the count of 1
    // below confirms.
    ASSERT_TRUE (listener.KwaitForCompletions (1));
    EXPECT_TRUE (KTest::KwaitUntil ([&] { return ! connection.isThreadRunning(); }));
    EXPECT_EQ (1, connection.KgetPendingCount());

    // Starts the thread again. The leftover "/a" is served first and "/b" after it, which makes
    // three completions with "/slow".
    ASSERT_TRUE (connection.KqueueGetRequest (server.KgetURL ("/b")));
    ASSERT_TRUE (listener.KwaitForCompletions (3));
    EXPECT_EQ (server.KgetURL ("/a"), listener.KgetCompletions()[1].url);
    connection.KremoveListener (&listener);
}

// Deleting the connection cancels the request it is serving rather than waiting for it.
TEST_F (URLClientConnectionTest, DeletingTheConnectionCancelsTheRequestItServes)
{
    // Must outlive the server, whose handler may still be polling it when the test ends.
    std::atomic<bool> release { false };
    Server server ([&] (const Server::Request&)
    {
        // The limit of 10000 ms is well above the 2500 ms allowed for the deletion, so a deletion
        // that waited for this answer would fail the check.
        KTest::KwaitUntil ([&] { return release.load(); }, 10000);
        return Server::Kresponse (200, "{}");
    });

    // Held by pointer so that the test picks the moment of deletion and can time it.
    auto connection = std::make_unique<KURLClientConnection> (1, settings);
    URLRecordingListener listener;
    connection->KaddListener (&listener);
    ASSERT_TRUE (connection->KqueueGetRequest (server.KgetURL ("/slow")));
    ASSERT_TRUE (server.KwaitForRequests (1));

    const auto began = juce::Time::getMillisecondCounterHiRes();
    connection.reset();
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - began, 2500.0);
    // Lets the handler finish, so the server's own destruction does not have to sit out the rest
    // of its wait.
    release = true;
}
