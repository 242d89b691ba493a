#include "engine/platform/DeepLinks.h"

#include <httplib.h>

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
    EXPECT_TRUE(received.empty());
    DeepLinks::SetHandler(Record());
    ASSERT_EQ(received.size(), 1u) << "a waiting link is handed over when the handler comes";
    EXPECT_EQ(received[0], "vantrel://zbd/callback?code=42&state=s");
}

TEST_F(DeepLinksTest, LinksArriveOnTheMainThreadDuringAFrame) {
    world().GetSystem<PlatformSystem>();
    DeepLinks::SetHandler(Record());
    DeepLinks::Push("vantrel://one");
    DeepLinks::Push("vantrel://two");
    EXPECT_TRUE(received.empty()) << "delivered by the frame, not by Push";
    Step();
    EXPECT_EQ(received, (std::vector<std::string>{"vantrel://one", "vantrel://two"}));
}

TEST_F(DeepLinksTest, TheLoopbackListenerTurnsARedirectIntoALink) {
    const int port = DeepLinks::StartListener(0);
    ASSERT_GT(port, 0);
    DeepLinks::SetHandler(Record());
    VirtualClock clock;
    HttpClient client(clock);
    std::string page;
    HttpRequest request;
    request.url = "http://127.0.0.1:" + std::to_string(port) + "/zbd/callback?code=a%2Fb&state=x";
    client.Send(
        request, [&](const HttpResponse& r) { page = r.body; }, nullptr);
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
    EXPECT_EQ(DeepLinks::StartListener(port), port) << "restarting on the same port works";
}

TEST_F(DeepLinksTest, ABusyPortIsAWarningNotACrash) {
    httplib::Server squatter;
    const int taken = squatter.bind_to_any_port("127.0.0.1");
    ASSERT_GT(taken, 0);
    LogCapture capture;
    EXPECT_EQ(DeepLinks::StartListener(taken), -1);
    EXPECT_EQ(capture.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, std::to_string(taken)));
}

}  // namespace
}  // namespace engine
