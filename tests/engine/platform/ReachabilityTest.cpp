/*
 * Runs reachability probes against a local server and checks both the answer given to the callback
 * and the process-wide current state. The HttpClient runs on a virtual clock, so a timeout is
 * reached by advancing that clock, not by waiting. The current state outlives a test, so each test
 * sets it back to the local network value at its end.
 */
#include "engine/platform/Reachability.h"

#include <gtest/gtest.h>

#include "engine/time/Time.h"
#include "tests/engine/net/LocalServer.h"

namespace engine {
namespace {

TEST(ReachabilityTest, AProbeAnswersWhetherTheNetworkWorks) {
    LocalServer server;
    VirtualClock clock;
    HttpClient client(clock);
    const struct {
        std::string url;
        bool reachable;
    } cases[] = {
        {server.Url("/hello"), true},
        {server.Url("/binary"), true},    // any page will do
        {server.Url("/huge"), true},      // too large to keep, but it answered
        {server.Url("/missing"), false},  // an HTTP error status counts as down
        {server.Url("/broken"), false},
        {"http://127.0.0.1:1/", false},  // nothing listens on port 1
    };
    for (const auto& c : cases) {
        ReachabilityProbe probe(client, c.url);
        int answers = 0;
        // Starts as the opposite of what is expected, so a callback that leaves it alone cannot
        // pass by luck.
        bool reachable = !c.reachable;
        probe.Probe([&](bool r) {
            ++answers;
            reachable = r;
        });
        EXPECT_TRUE(probe.IsProbing());
        for (int i = 0; i < 2000 && client.PendingCount() > 0; ++i) {
            client.WaitForActivity(10);
            client.Poll();
        }
        // Exactly one answer is due for each probe, for failures as well as successes.
        ASSERT_EQ(answers, 1) << c.url;
        EXPECT_EQ(reachable, c.reachable) << c.url;
        EXPECT_EQ(ReachabilityProbe::Current() != NetworkReachability::NotReachable, c.reachable)
            << c.url;
    }
    ReachabilityProbe::SetCurrent(NetworkReachability::ReachableViaLocalAreaNetwork);
}

TEST(ReachabilityTest, AProbeThatNeverAnswersTimesOutAsDown) {
    LocalServer server;
    VirtualClock clock;
    HttpClient client(clock);
    ReachabilityProbe probe(client, server.Url("/hang"), 3.0);
    bool reachable = true;
    probe.Probe([&](bool r) { reachable = r; });
    // Gives the request a round of real activity before the clock jumps. Advancing by 3.1 then
    // passes the probe's limit of 3.0, and the next Poll has to notice it.
    client.WaitForActivity(5);
    client.Poll();
    clock.Advance(3.1);
    client.Poll();
    EXPECT_FALSE(reachable);
    EXPECT_EQ(ReachabilityProbe::Current(), NetworkReachability::NotReachable);
    ReachabilityProbe::SetCurrent(NetworkReachability::ReachableViaLocalAreaNetwork);
}

}  // namespace
}  // namespace engine
