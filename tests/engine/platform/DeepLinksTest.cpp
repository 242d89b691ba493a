#include "engine/platform/DeepLinks.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/log/Log.h"
#include "engine/net/Http.h"
#include "engine/platform/PlatformSystem.h"
#include "engine/time/Time.h"
#include "tests/support/WorldFixture.h"

namespace engine {
namespace {

class DeepLinksTest : public testing::WorldFixture {
  protected:
    DeepLinksTest() { DeepLinks::Reset(); }
    ~DeepLinksTest() override { DeepLinks::Reset(); }
    std::vector<std::string> received;
    // The handler keeps a bare pointer to the fixture, so it must not be called once the test
    // object is gone.
    DeepLinks::Handler Record() {
        return [this](const std::string& url) { received.push_back(url); };
    }
};

TEST_F(DeepLinksTest, ACommandLineLinkReachesItsHandler) {
    const char* argv[] = {"vantrel",
                          "--headless",
                          "vantrel://zbd/callback?code=42&state=s",
                          "http://127.0.0.1/elsewhere",
                          "vantrel:/not-a-link",
                          "vantrel://"};
    EXPECT_EQ(DeepLinks::TakeFromCommandLine(6, argv, "vantrel"), 1);
    // No handler exists yet, so the link has to be kept. SetHandler alone then delivers it,
    // without a frame or a Poll.
    EXPECT_TRUE(received.empty());
    DeepLinks::SetHandler(Record());
    ASSERT_EQ(received.size(), 1u) << "a waiting link is handed over when the handler comes";
    EXPECT_EQ(received[0], "vantrel://zbd/callback?code=42&state=s");
}

TEST_F(DeepLinksTest, LinksArriveOnTheMainThreadDuringAFrame) {
    // The result is not used. The call is made for its effect on the world, whose next Step has to
    // deliver the links.
    world().GetSystem<PlatformSystem>();
    // The handler is set before the pushes, so an empty list after them shows that Push only
    // queues, even when somebody is listening. Step then delivers in push order.
    DeepLinks::SetHandler(Record());
    DeepLinks::Push("vantrel://one");
    DeepLinks::Push("vantrel://two");
    EXPECT_TRUE(received.empty()) << "delivered by the frame, not by Push";
    Step();
    EXPECT_EQ(received, (std::vector<std::string>{"vantrel://one", "vantrel://two"}));
}

TEST_F(DeepLinksTest, TheLoopbackListenerTurnsARedirectIntoALink) {
    // Port 0 lets the system pick a free port, which comes back as the result, so parallel test
    // runs do not collide.
    const int port = DeepLinks::StartListener(0);
    ASSERT_GT(port, 0);
    DeepLinks::SetHandler(Record());
    VirtualClock clock;
    HttpClient client(clock);
    std::string page;
    HttpRequest request;
    // The %2F must stay encoded: the link is the request's target untouched, with the listener's
    // own address in front.
    request.url = "http://127.0.0.1:" + std::to_string(port) + "/zbd/callback?code=a%2Fb&state=x";
    client.Send(
        request, [&](const HttpResponse& r) { page = r.body; }, nullptr);
    // The number of rounds is bounded, so an answer that never comes fails the page check below
    // instead of hanging the test.
    for (int i = 0; i < 500 && client.PendingCount() > 0; ++i) {
        client.WaitForActivity(10);
        client.Poll();
    }
    EXPECT_NE(page.find("return to the game"), std::string::npos) << page;
    DeepLinks::Poll();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0],
              "http://127.0.0.1:" + std::to_string(port) + "/zbd/callback?code=a%2Fb&state=x");

    LogCapture capture;
    // No StopListener comes first: the earlier listener has not been stopped by the test, and a
    // second start on its port must still return that port.
    EXPECT_EQ(DeepLinks::StartListener(port), port) << "restarting on the same port works";
}

TEST_F(DeepLinksTest, ABusyPortIsAWarningNotACrash) {
    // Holds a port chosen by the system until the test ends, so StartListener is sure to find it
    // taken.
    httplib::Server squatter;
    const int taken = squatter.bind_to_any_port("127.0.0.1");
    ASSERT_GT(taken, 0);
    LogCapture capture;
    EXPECT_EQ(DeepLinks::StartListener(taken), -1);
    EXPECT_EQ(capture.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, std::to_string(taken)));
}

// A raw connection to the listener, for what a browser may send besides a plain redirect.
class RawClient {
  public:
    explicit RawClient(int port) {
        // A constructor cannot use the ASSERT macros, so the outcome of connect is left in
        // `connected` for the test to assert.
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        timeval limit{10, 0};  // a hung listener fails the test instead of stopping it
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawClient() { ::close(fd); }
    void Send(const std::string& bytes) const {
        // With MSG_NOSIGNAL a connection already closed by the listener gives a failed send, not a
        // SIGPIPE that would end the whole test process.
        ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(bytes.size()));
    }
    // Everything until the listener closes the connection.
    std::string Reply() const {
        std::string out;
        char buffer[4096];
        ssize_t n = 0;
        // The loop ends on 0, when the listener closes, and on -1, which includes the ten second
        // receive limit. Either way the bytes received so far are returned.
        while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) {
            out.append(buffer, static_cast<size_t>(n));
        }
        return out;
    }
    bool connected = false;

  private:
    int fd = -1;
};

TEST_F(DeepLinksTest, TheListenerAnswersEveryRequestAndTakesOnlyGetsAsLinks) {
    const int port = DeepLinks::StartListener(0);
    ASSERT_GT(port, 0);
    DeepLinks::SetHandler(Record());
    struct Case {
        const char* what;
        std::vector<std::string> parts;  // sent one after the other
        const char* status;
        const char* link;  // the link queued, or null for none
    };
    // The blank line that ends a head never comes, so the listener has to refuse on size alone,
    // without waiting for the rest.
    const std::string longHead = "GET /x HTTP/1.1\r\nCookie: " + std::string(20000, 'c');
    // The split request breaks inside the query, inside a header name and before the final blank
    // line: "/cb?co" and "de=2" must join to "/cb?code=2". A HEAD request queues its link as a GET
    // does.
    const Case cases[] = {
        {"a redirect",
         {"GET /cb?code=1&state=s HTTP/1.1\r\nHost: x\r\n\r\n"},
         "200 OK",
         "/cb?code=1&state=s"},
        {"a redirect in pieces",
         {"GET /cb?co", "de=2 HTTP/1.1\r\nHo", "st: x\r\n", "\r\n"},
         "200 OK",
         "/cb?code=2"},
        {"a redirect asked for its head only",
         {"HEAD /cb?code=6 HTTP/1.1\r\n\r\n"},
         "200 OK",
         "/cb?code=6"},
        {"the icon browsers ask for",
         {"GET /favicon.ico HTTP/1.1\r\n\r\n"},
         "404 Not Found",
         nullptr},
        {"another method",
         {"POST /cb?code=3 HTTP/1.1\r\nContent-Length: 0\r\n\r\n"},
         "405 Method Not Allowed",
         nullptr},
        {"no HTTP", {"hello there\r\n\r\n"}, "400 Bad Request", nullptr},
        {"a target that is no path",
         {"GET cb?code=4 HTTP/1.1\r\n\r\n"},
         "400 Bad Request",
         nullptr},
        {"a head without end", {longHead}, "431 Request Header Fields Too Large", nullptr},
    };
    for (const Case& c : cases) {
        received.clear();
        RawClient client(port);
        ASSERT_TRUE(client.connected) << c.what;
        for (const std::string& part : c.parts) {
            client.Send(part);
        }
        const std::string reply = client.Reply();
        // Searching backwards from position 0 can match only at the start, so this is a test for
        // the reply's first line.
        EXPECT_EQ(reply.rfind(std::string("HTTP/1.1 ") + c.status + "\r\n", 0), 0u)
            << c.what << ": " << reply.substr(0, 80);
        const bool page = reply.find("return to the game") != std::string::npos;
        // Both conditions are needed: the HEAD case has a link but must get no page.
        EXPECT_EQ(page, c.link != nullptr && c.parts[0].rfind("GET ", 0) == 0)
            << c.what << ": the page comes with a GET's answer only";
        // Reply has read until the connection closed, and the check counts on the link being
        // queued by then.
        DeepLinks::Poll();
        if (c.link == nullptr) {
            EXPECT_TRUE(received.empty()) << c.what;
        } else {
            ASSERT_EQ(received.size(), 1u) << c.what;
            EXPECT_EQ(received[0], "http://127.0.0.1:" + std::to_string(port) + c.link) << c.what;
        }
    }
}

TEST_F(DeepLinksTest, AnIdleConnectionDoesNotHoldUpTheRedirect) {
    // Browsers open spare connections and may never send on them.
    const int port = DeepLinks::StartListener(0);
    ASSERT_GT(port, 0);
    DeepLinks::SetHandler(Record());
    // Both silent connections are opened before the redirect. A listener that served one
    // connection to its end before the next would stick on them, and the redirect's reply would
    // run into the receive limit.
    RawClient idle(port);
    RawClient halfSent(port);
    ASSERT_TRUE(idle.connected && halfSent.connected);
    halfSent.Send("GET /late");
    RawClient redirect(port);
    redirect.Send("GET /zbd?code=5 HTTP/1.1\r\n\r\n");
    EXPECT_EQ(redirect.Reply().rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
    DeepLinks::Poll();
    // Comparing the whole list also shows that the unfinished "GET /late" queued nothing.
    EXPECT_EQ(received, (std::vector<std::string>{"http://127.0.0.1:" + std::to_string(port) +
                                                  "/zbd?code=5"}));
    DeepLinks::StopListener();  // stops with the idle connections still open
}

}  // namespace
}  // namespace engine
