/*
 * Checks how HTTP replies reach game code through the world's frame loop. Requests go out through
 * Http::Get or, in a coroutine, Http::Fetch, to a server run by the fixture, and stepping the
 * world is what delivers their results. The tests also cover what ends a request early: a
 * destroyed owner, a time-out, or a routine stopped with its object.
 */
#include "engine/net/HttpSystem.h"

#include <gtest/gtest.h>

#include "tests/engine/net/LocalServer.h"
#include "tests/support/WorldFixture.h"

namespace engine {
namespace {

class HttpSystemTest : public testing::WorldFixture {
  protected:
    // Runs frames until no request is pending; the server's replies arrive between frames.
    void StepUntilIdle() {
        HttpClient& client = world().GetSystem<HttpSystem>().client();
        // The bound of 2000 rounds turns a reply that never comes into a failed check instead of
        // an endless loop.
        for (int i = 0; i < 2000 && client.PendingCount() > 0; ++i) {
            client.WaitForActivity(10);
            Step();
        }
        ASSERT_EQ(client.PendingCount(), 0);
    }

    LocalServer server;
};

TEST_F(HttpSystemTest, RepliesArriveDuringAFrame) {
    int replies = 0;
    std::string body;
    Http::Get(
        server.Url("/hello"), nullptr,
        [&](const HttpResponse& r) {
            ++replies;
            body = r.body;
        },
        nullptr);
    EXPECT_EQ(replies, 0);
    StepUntilIdle();
    EXPECT_EQ(replies, 1);
    EXPECT_EQ(body, "hello \xE2\x9C\x93");
}

TEST_F(HttpSystemTest, ADestroyedOwnerGetsNoCallback) {
    GameObject* owner = world().CreateObject("Owner");
    GameObject* survivor = world().CreateObject("Survivor");
    int ownerCalls = 0;
    int survivorCalls = 0;
    // The lambda refers to the caller's counter, not to the parameter, so it stays valid after
    // count returns. Each counter must outlive its requests.
    auto count = [](int& calls) { return [&calls](const HttpResponse&) { ++calls; }; };
    Http::Get(server.Url("/hello"), owner, count(ownerCalls), count(ownerCalls));
    // Takes the error path, so both kinds of callback are shown to stay silent for a destroyed
    // owner.
    Http::Get(server.Url("/missing"), owner, count(ownerCalls), count(ownerCalls));
    Http::Get(server.Url("/hello"), survivor, count(survivorCalls), count(survivorCalls));
    world().Destroy(owner);
    Step();  // the object is gone at the end of this frame
    StepUntilIdle();
    EXPECT_EQ(ownerCalls, 0);
    EXPECT_EQ(survivorCalls, 1);
}

class Fetcher : public Component {
  public:
    std::string body;
    // Starts as an error so that None can only have come from a reply.
    HttpError error = HttpError::Other;
    bool resumed = false;
    // The url is taken by value because the routine outlives the call: its parameters are kept in
    // the coroutine frame, where a reference to a temporary would dangle after the first
    // suspension.
    Coroutine Fetch(std::string url, double timeout) {
        HttpRequest request;
        request.url = std::move(url);
        request.timeoutSeconds = timeout;
        HttpResponse reply = co_await Http::Fetch(std::move(request));
        resumed = true;
        body = reply.body;
        error = reply.error;
    }
};

TEST_F(HttpSystemTest, ARoutineAwaitsTheReply) {
    auto* fetcher = world().CreateObject("Fetcher")->AddComponent<Fetcher>();
    fetcher->StartCoroutine(fetcher->Fetch(server.Url("/hello"), 10));
    EXPECT_FALSE(fetcher->resumed);
    StepUntilIdle();
    // One further frame, in case the routine resumes only after the request has left the pending
    // list.
    Step();
    ASSERT_TRUE(fetcher->resumed);
    EXPECT_EQ(fetcher->error, HttpError::None);
    EXPECT_EQ(fetcher->body, "hello \xE2\x9C\x93");
}

TEST_F(HttpSystemTest, ARoutineAwaitingATimeOutResumesWithTheError) {
    auto* fetcher = world().CreateObject("Fetcher")->AddComponent<Fetcher>();
    fetcher->StartCoroutine(fetcher->Fetch(server.Url("/hang"), 1.0));
    StepSeconds(0.9);
    EXPECT_FALSE(fetcher->resumed);
    // Brings the total to 1.1 s, just past the limit of 1.0.
    StepSeconds(0.2);
    ASSERT_TRUE(fetcher->resumed);
    EXPECT_EQ(fetcher->error, HttpError::Timeout);
}

TEST_F(HttpSystemTest, AStoppedRoutineCancelsItsRequest) {
    GameObject* object = world().CreateObject("Fetcher");
    auto* fetcher = object->AddComponent<Fetcher>();
    fetcher->StartCoroutine(fetcher->Fetch(server.Url("/hang"), 30));
    HttpClient& client = world().GetSystem<HttpSystem>().client();
    // No frame has run yet: starting the routine already carries it to its co_await, which sends
    // the request.
    EXPECT_EQ(client.PendingCount(), 1);
    object->SetActive(false);  // stops the routine for good
    EXPECT_EQ(client.PendingCount(), 0) << "the request of a stopped routine is cancelled";
    EXPECT_FALSE(fetcher->resumed);
}

}  // namespace
}  // namespace engine
