/*
 * Tests HttpClient directly, without a world, against a local server. A request is queued by Send
 * and its outcome is delivered from a later Poll, so the tests alternate waiting for socket
 * activity with polling. Time-outs follow a virtual clock that moves only when a test advances it,
 * while the network traffic itself runs in real time. Most tests record results in an Outcome,
 * which the callbacks hold by reference and which must therefore outlive the request.
 */
#include "engine/net/Http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/log/Log.h"
#include "engine/time/Time.h"
#include "tests/engine/net/LocalServer.h"

namespace engine {
namespace {

// A loopback port with nothing listening on it: bound for a moment, never listened on.
int ClosedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname then reads back which one it chose.
    address.sin_port = 0;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    // The port is stored in network byte order and has to be converted before it goes into a URL.
    return ntohs(address.sin_port);
}

// Counts both kinds of callback, so a test can tell exactly one result from none, from two, or
// from the wrong kind.
struct Outcome {
    int successes = 0;
    int errors = 0;
    HttpResponse last;
};

class HttpTest : public ::testing::Test {
  protected:
    HttpRequestId Send(HttpRequest request, Outcome& outcome,
                       std::function<bool()> ownerAlive = {}) {
        return client.Send(
            std::move(request),
            [&outcome](const HttpResponse& r) {
                ++outcome.successes;
                outcome.last = r;
            },
            [&outcome](const HttpResponse& r) {
                ++outcome.errors;
                outcome.last = r;
            },
            std::move(ownerAlive));
    }
    HttpRequestId Get(const std::string& path, Outcome& outcome) {
        HttpRequest request;
        request.url = server.Url(path);
        return Send(std::move(request), outcome);
    }
    // Polls as the frame loop would until nothing is pending; bounded by a count, not a time.
    void PollUntilIdle() {
        for (int i = 0; i < 2000 && client.PendingCount() > 0; ++i) {
            // Waiting first keeps the loop from using up its rounds before the server has had time
            // to answer.
            client.WaitForActivity(10);
            client.Poll();
        }
        // A fatal failure here leaves only this helper; the calling test carries on with its own
        // checks.
        ASSERT_EQ(client.PendingCount(), 0) << "requests still pending";
    }

    LocalServer server;
    VirtualClock clock;
    // Declared after the clock it is built from, and so destroyed before it.
    HttpClient client{clock};
};

TEST_F(HttpTest, GetDeliversStatusHeadersAndBodyOnSuccess) {
    Outcome outcome;
    HttpRequest request;
    request.url = server.Url("/hello");
    request.headers = {{"X-Token", "abc"}};
    Send(request, outcome);
    EXPECT_EQ(outcome.successes, 0) << "callbacks run from Poll, never from Send";
    PollUntilIdle();
    ASSERT_EQ(outcome.successes, 1) << outcome.last.message;
    EXPECT_EQ(outcome.errors, 0);
    EXPECT_EQ(outcome.last.status, 200);
    EXPECT_EQ(outcome.last.body, "hello \xE2\x9C\x93");
    // The server sends the X-Token value back in this header, so one check covers headers in both
    // directions.
    EXPECT_EQ(outcome.last.Header("x-echo"), "abc");
}

TEST_F(HttpTest, PostAndPutSendTheirBodyAndHeaders) {
    // The echo reply joins method, content type and body with spaces, so a single string
    // comparison covers all three.
    const struct {
        HttpMethod method;
        const char* expected;
    } cases[] = {
        {HttpMethod::Post, "POST application/json {\"a\":1}"},
        {HttpMethod::Put, "PUT application/json {\"a\":1}"},
    };
    for (const auto& c : cases) {
        Outcome outcome;
        HttpRequest request;
        request.method = c.method;
        request.url = server.Url("/echo");
        request.headers = {{"Content-Type", "application/json"}};
        request.body = "{\"a\":1}";
        Send(request, outcome);
        PollUntilIdle();
        ASSERT_EQ(outcome.successes, 1) << c.expected << ": " << outcome.last.message;
        EXPECT_EQ(outcome.last.body, c.expected);
    }
}

TEST_F(HttpTest, FollowsARedirectToTheFinalReply) {
    Outcome outcome;
    Get("/redirect", outcome);
    PollUntilIdle();
    // Exactly one success: the intermediate redirect reply is not reported on its own.
    ASSERT_EQ(outcome.successes, 1) << outcome.last.message;
    EXPECT_EQ(outcome.last.body, "hello \xE2\x9C\x93");
}

TEST_F(HttpTest, FailuresReachTheErrorCallbackWithTheirKind) {
    const struct {
        const char* path;
        HttpError error;
        // The last three cases keep status 200: the server answered normally, and it is the client
        // that rejects the reply for its size, its early end or its bytes.
        long status;
    } cases[] = {
        {"/missing", HttpError::HttpStatus, 404}, {"/broken", HttpError::HttpStatus, 500},
        {"/huge", HttpError::TooLarge, 200},      {"/truncated", HttpError::Truncated, 200},
        {"/binary", HttpError::NotText, 200},
    };
    for (const auto& c : cases) {
        Outcome outcome;
        HttpRequest request;
        request.url = server.Url(c.path);
        // A limit of 1048576 bytes, which the /huge reply has to exceed.
        request.maxReplyBytes = 1u << 20;
        Send(request, outcome);
        PollUntilIdle();
        EXPECT_EQ(outcome.successes, 0) << c.path;
        ASSERT_EQ(outcome.errors, 1) << c.path;
        EXPECT_EQ(outcome.last.error, c.error)
            << c.path << ": " << HttpErrorName(outcome.last.error) << ", " << outcome.last.message;
        EXPECT_EQ(outcome.last.status, c.status) << c.path;
        EXPECT_FALSE(outcome.last.message.empty()) << c.path;
        // The limit holds for failures too: a reply that is too large must not hand over more than
        // was allowed.
        EXPECT_LE(outcome.last.body.size(), request.maxReplyBytes) << c.path;
    }
}

TEST_F(HttpTest, AnHttpErrorKeepsTheServersReplyBody) {
    Outcome outcome;
    Get("/missing", outcome);
    PollUntilIdle();
    ASSERT_EQ(outcome.errors, 1);
    EXPECT_EQ(outcome.last.body, "{\"error\":\"NotFound\"}");
}

TEST_F(HttpTest, BinaryRepliesPassWhenTextIsNotExpected) {
    Outcome outcome;
    HttpRequest request;
    request.url = server.Url("/binary");
    request.expectText = false;
    Send(request, outcome);
    PollUntilIdle();
    ASSERT_EQ(outcome.successes, 1) << outcome.last.message;
    // The length is passed explicitly because the third byte is zero; without it the string would
    // end after two bytes.
    EXPECT_EQ(outcome.last.body, std::string("\xFF\xFE\x00\x41", 4));
}

TEST_F(HttpTest, TimesOutOnTheClientsClock) {
    Outcome outcome;
    HttpRequest request;
    request.url = server.Url("/hang");
    request.timeoutSeconds = 2.0;
    Send(request, outcome);
    // A few real rounds get the transfer under way. The virtual clock stands still meanwhile, so
    // none of this counts towards the time-out.
    for (int i = 0; i < 5; ++i) {
        client.WaitForActivity(5);
        client.Poll();
    }
    clock.Advance(1.9);
    client.Poll();
    EXPECT_EQ(outcome.errors, 0) << "still within the time-out";
    // The total is now 2.1 s against a limit of 2.0; the time-out is reported by the Poll that
    // follows.
    clock.Advance(0.2);
    client.Poll();
    ASSERT_EQ(outcome.errors, 1);
    EXPECT_EQ(outcome.last.error, HttpError::Timeout) << outcome.last.message;
    EXPECT_EQ(outcome.successes, 0);
    EXPECT_EQ(client.PendingCount(), 0);
}

TEST_F(HttpTest, RefusedConnectionIsAConnectError) {
    Outcome outcome;
    HttpRequest request;
    request.url = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/";
    Send(request, outcome);
    PollUntilIdle();
    ASSERT_EQ(outcome.errors, 1);
    EXPECT_EQ(outcome.last.error, HttpError::Connect) << outcome.last.message;
    // Zero means that no HTTP reply was received at all.
    EXPECT_EQ(outcome.last.status, 0);
}

TEST_F(HttpTest, UnusableRequestsFailFromTheNextPoll) {
    // The first three URLs have an unsupported scheme or none. The others would break the
    // request's text: a line break ends a header line, so what follows it would be read as another
    // header, and a colon separates a header's name from its value.
    const struct {
        const char* url;
        HttpHeaders headers;
    } cases[] = {
        {"file:///etc/passwd", {}},
        {"ftp://127.0.0.1/", {}},
        {"no scheme at all", {}},
        {"http://127.0.0.1/\r\nX-Evil: 1", {}},
        {"http://127.0.0.1/", {{"X-Name", "value\r\nX-Injected: yes"}}},
        {"http://127.0.0.1/", {{"Bad:Name", "v"}}},
    };
    for (const auto& c : cases) {
        Outcome outcome;
        HttpRequest request;
        request.url = c.url;
        request.headers = c.headers;
        Send(request, outcome);
        EXPECT_EQ(outcome.errors, 0) << "no callback from inside Send";
        // One Poll without any waiting is enough, since these requests are refused before any
        // connection is needed.
        client.Poll();
        ASSERT_EQ(outcome.errors, 1) << c.url;
        EXPECT_EQ(outcome.last.error, HttpError::BadRequest) << c.url;
    }
}

TEST_F(HttpTest, AnOfflineClientFailsEveryRequestFromTheNextPollWithoutTheNetwork) {
    Outcome offline, online;
    HttpRequest request;
    request.url = server.Url("/hello");
    client.SetOffline(true);
    EXPECT_TRUE(client.IsOffline());
    Send(request, offline);
    EXPECT_EQ(offline.errors, 0) << "no callback from inside Send";
    client.Poll();
    ASSERT_EQ(offline.errors, 1);
    EXPECT_EQ(offline.last.error, HttpError::Connect) << "the server is up: only offline fails";

    client.SetOffline(false);
    // The same request now succeeds, so the earlier failure came from the offline switch alone.
    Send(request, online);
    PollUntilIdle();
    EXPECT_EQ(online.successes, 1) << online.last.message;
}

TEST_F(HttpTest, DestroyedOwnerOrCancelMeansNoCallback) {
    Outcome ownedOutcome, cancelledOutcome, keptOutcome;
    bool ownerAlive = true;
    HttpRequest request;
    request.url = server.Url("/hello");
    // The client asks this function whether the owner still exists. It reads the local flag, so
    // clearing the flag below stands for destroying the owner.
    Send(request, ownedOutcome, [&ownerAlive] { return ownerAlive; });
    const HttpRequestId cancelled = Send(request, cancelledOutcome);
    Send(request, keptOutcome);
    ownerAlive = false;
    client.Cancel(cancelled);
    // Cancelling takes effect at once, without waiting for a Poll.
    EXPECT_FALSE(client.IsPending(cancelled));
    PollUntilIdle();
    EXPECT_EQ(ownedOutcome.successes + ownedOutcome.errors, 0) << "its owner is gone";
    EXPECT_EQ(cancelledOutcome.successes + cancelledOutcome.errors, 0) << "it was cancelled";
    EXPECT_EQ(keptOutcome.successes, 1) << "others are unaffected";
}

TEST_F(HttpTest, OwnerDestroyedWhileTheReplyIsOnItsWay) {
    Outcome outcome;
    bool ownerAlive = true;
    HttpRequest request;
    request.url = server.Url("/hang");
    Send(request, outcome, [&ownerAlive] { return ownerAlive; });
    // Starts the transfer while the owner is still alive, so the next Poll has to drop a request
    // in progress rather than one that was only queued.
    client.WaitForActivity(5);
    client.Poll();
    ownerAlive = false;
    client.Poll();
    EXPECT_EQ(client.PendingCount(), 0) << "the transfer of a gone owner is dropped";
    // Far ahead in time, a request that was still held could surface as a time-out; nothing may be
    // called.
    clock.Advance(100.0);
    client.Poll();
    EXPECT_EQ(outcome.successes + outcome.errors, 0);
}

TEST_F(HttpTest, CallbacksMaySendAndCancelRequests) {
    Outcome second;
    Outcome third;
    HttpRequestId thirdId;
    HttpRequest request;
    request.url = server.Url("/hello");
    int firstDone = 0;
    // Sent before the request that cancels it, so it may finish first. That is why the final check
    // accepts either no success or one.
    thirdId = Send(request, third);
    client.Send(
        request,
        [&](const HttpResponse&) {
            ++firstDone;
            client.Cancel(thirdId);  // may already be finished in the same Poll
            HttpRequest next;
            next.url = server.Url("/echo");
            next.method = HttpMethod::Post;
            next.body = "again";
            // Adds a request while Poll is still delivering callbacks. It counts as pending, so
            // PollUntilIdle goes on until it has finished as well.
            Send(next, second);
        },
        nullptr);
    PollUntilIdle();
    EXPECT_EQ(firstDone, 1);
    EXPECT_EQ(second.successes, 1) << second.last.message;
    EXPECT_LE(third.successes, 1);
}

TEST_F(HttpTest, MissingErrorCallbackLogsAWarningWithoutTheQuery) {
    LogCapture capture;
    HttpRequest request;
    request.url = server.Url("/missing?secret=hunter2");
    // Both callbacks are null, which is allowed; the warning is then the only trace of the
    // failure.
    client.Send(request, nullptr, nullptr);
    PollUntilIdle();
    EXPECT_EQ(capture.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "/missing"));
    EXPECT_FALSE(capture.Contains(LogLevel::Warning, "hunter2")) << "queries may hold secrets";
}

TEST_F(HttpTest, DestroyingTheClientDropsPendingRequests) {
    Outcome outcome;
    {
        HttpClient shortLived(clock);
        HttpRequest request;
        request.url = server.Url("/hang");
        shortLived.Send(
            request, [&](const HttpResponse&) { ++outcome.successes; },
            [&](const HttpResponse&) { ++outcome.errors; });
        shortLived.WaitForActivity(5);
        // Puts the request in progress, so that leaving the scope destroys a client with a live
        // transfer.
        shortLived.Poll();
    }
    EXPECT_EQ(outcome.successes + outcome.errors, 0);
}

TEST(HttpTextTest, Utf8ValidationFollowsTheStandard) {
    // Overlong forms spend extra bytes on a small value: C0 AF and E0 80 AF both come out as 2F,
    // the slash. ED A0 80 comes out as D800, the first surrogate, and F4 90 80 80 as 110000, one
    // past the highest code point. The last case gives its length of 10 because the text contains
    // a zero byte, which is valid UTF-8.
    const struct {
        std::string text;
        bool valid;
    } cases[] = {
        {"", true},
        {"plain ascii", true},
        {"\xC3\xA9t\xC3\xA9", true},  // été
        {"\xE2\x82\xAC", true},       // euro sign
        {"\xF0\x9F\x98\x80", true},   // emoji
        {"\xC3", false},              // cut short
        {"\xE2\x82", false},          // cut short
        {"\x80", false},              // lone continuation
        {"\xC0\xAF", false},          // overlong slash
        {"\xE0\x80\xAF", false},      // overlong slash
        {"\xED\xA0\x80", false},      // surrogate
        {"\xF4\x90\x80\x80", false},  // past U+10FFFF
        {"\xFF", false},
        {std::string("nul\0inside", 10), true},
    };
    for (const auto& c : cases) {
        // Prints only the size, since several of the texts are not valid to print.
        EXPECT_EQ(IsValidUtf8(c.text), c.valid) << "case of " << c.text.size() << " bytes";
    }
    // Both the query and the fragment are cut off; a URL with neither comes back unchanged.
    EXPECT_EQ(UrlForLog("https://h/p/q?token=1#x"), "https://h/p/q");
    EXPECT_EQ(UrlForLog("https://h/p"), "https://h/p");
}

}  // namespace
}  // namespace engine
