#pragma once
// HTTP in the frame loop: the world's HttpClient, polled at the start of every frame, requests
// tied to an owner object, and an awaitable reply for coroutines.
//
//     // callbacks, dropped if `this` is destroyed before the reply:
//     Http::Send(request, this, [](const HttpResponse& r) { ... }, [](const HttpResponse& r) { ...
//     });
//
//     // in a routine:
//     HttpResponse reply = co_await Http::Fetch(request);
//     if (!reply.Ok()) { log::Warning(reply.message); co_return; }

#include <memory>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/coroutine/Coroutine.h"
#include "engine/net/Http.h"

namespace engine {

class HttpSystem : public WorldSystem {
  public:
    explicit HttpSystem(World& world) : httpClient(world.clock()) {}
    HttpClient& client() { return httpClient; }
    void BeforeFrame() override { httpClient.Poll(); }

  private:
    HttpClient httpClient;
};

// Awaited by a routine; resumes it with the reply, success or failure, in the frame the reply
// arrived. A routine stopped while waiting cancels the request.
class HttpReply {
  public:
    explicit HttpReply(const HttpRequest& request);
    ~HttpReply();
    HttpReply(HttpReply&&) noexcept = default;
    HttpReply(const HttpReply&) = delete;
    HttpReply& operator=(const HttpReply&) = delete;
    HttpReply& operator=(HttpReply&&) = delete;

    bool await_ready() const noexcept;
    void await_suspend(std::coroutine_handle<detail::RoutinePromise> routine);
    HttpResponse await_resume();

  private:
    struct State {
        bool done = false;
        HttpResponse response;
    };
    std::shared_ptr<State> state;
    HttpRequestId id;
};

// The current world's HTTP client, for game code.
class Http {
  public:
    // Callbacks run on the main thread, and only while `owner` (when given) still exists.
    static HttpRequestId Send(const HttpRequest& request, Object* owner, HttpCallback onSuccess,
                              HttpCallback onError);
    static HttpRequestId Get(std::string url, Object* owner, HttpCallback onSuccess,
                             HttpCallback onError, HttpHeaders headers = {});
    static HttpRequestId Post(std::string url, std::string body, Object* owner,
                              HttpCallback onSuccess, HttpCallback onError,
                              HttpHeaders headers = {});
    static HttpRequestId Put(std::string url, std::string body, Object* owner,
                             HttpCallback onSuccess, HttpCallback onError,
                             HttpHeaders headers = {});
    static void Cancel(HttpRequestId id);
    static HttpReply Fetch(const HttpRequest& request) { return HttpReply(request); }
    // The current world's client; nullptr without a world.
    static HttpClient* Client();
};

}  // namespace engine
