/*
 * Connects game code to the current world's HttpClient, which HttpSystem polls as each frame
 * begins. Static calls pack their arguments into an HttpRequest, add a liveness test when an owner
 * is given, and return an id that can cancel the request. The awaitable reply shares a small state
 * block with its callbacks: they fill it during a poll, and the waiting routine's predicate then
 * sees it done. Sending may create the world's client, while cancelling looks for an existing one.
 */
#include "engine/net/HttpSystem.h"

#include "engine/log/Log.h"

namespace engine {

HttpClient* Http::Client() {
    World* world = World::Current();
    return world != nullptr ? &world->GetSystem<HttpSystem>().client() : nullptr;
}

HttpRequestId Http::Send(const HttpRequest& request, Object* owner, HttpCallback onSuccess,
                         HttpCallback onError) {
    HttpClient* client = Client();
    // Without a world neither callback runs; the caller gets the empty id, which tests false.
    if (client == nullptr) {
        log::Error("[Http] no world to send " + UrlForLog(request.url) + " from");
        return {};
    }
    std::function<bool()> alive;
    if (owner != nullptr) {
        // The Ref tests false once the owner is gone, so the client drops the request. With no
        // owner, `alive` stays empty and nothing ties the request to an object.
        alive = [ref = Ref<Object>(owner)] { return static_cast<bool>(ref); };
    }
    return client->Send(request, std::move(onSuccess), std::move(onError), std::move(alive));
}

namespace {
// Fields not set here keep their defaults, such as the 15 second time-out; callers needing others
// fill an HttpRequest and use Send.
HttpRequest Make(HttpMethod method, std::string url, std::string body, HttpHeaders headers) {
    HttpRequest request;
    request.method = method;
    request.url = std::move(url);
    request.body = std::move(body);
    request.headers = std::move(headers);
    return request;
}
}  // namespace

HttpRequestId Http::Get(std::string url, Object* owner, HttpCallback onSuccess,
                        HttpCallback onError, HttpHeaders headers) {
    return Send(Make(HttpMethod::Get, std::move(url), {}, std::move(headers)), owner,
                std::move(onSuccess), std::move(onError));
}

HttpRequestId Http::Post(std::string url, std::string body, Object* owner, HttpCallback onSuccess,
                         HttpCallback onError, HttpHeaders headers) {
    return Send(Make(HttpMethod::Post, std::move(url), std::move(body), std::move(headers)), owner,
                std::move(onSuccess), std::move(onError));
}

HttpRequestId Http::Put(std::string url, std::string body, Object* owner, HttpCallback onSuccess,
                        HttpCallback onError, HttpHeaders headers) {
    return Send(Make(HttpMethod::Put, std::move(url), std::move(body), std::move(headers)), owner,
                std::move(onSuccess), std::move(onError));
}

namespace {
// The current world's client when it already exists: cancelling never creates one.
HttpClient* ExistingClient() {
    World* world = World::Current();
    HttpSystem* system = world != nullptr ? world->FindSystem<HttpSystem>() : nullptr;
    return system != nullptr ? &system->client() : nullptr;
}
}  // namespace

void Http::Cancel(HttpRequestId id) {
    if (HttpClient* client = ExistingClient()) {
        client->Cancel(id);
    }
}

HttpReply::HttpReply(const HttpRequest& request) : state(std::make_shared<State>()) {
    HttpClient* client = Http::Client();
    if (client == nullptr) {
        // Already done, so co_await goes straight to await_resume with this error and does not
        // suspend.
        state->done = true;
        state->response.error = HttpError::Other;
        state->response.message = "no world to send the request from";
        return;
    }
    // Weak, so the client's callbacks don't keep the state alive after the reply is dropped.
    std::weak_ptr<State> weak = state;
    auto deliver = [weak](const HttpResponse& r) {
        if (auto s = weak.lock()) {
            s->response = r;
            s->done = true;
        }
    };
    // Success and failure share one callback because the response carries its own error. Callbacks
    // run from a later Poll, so `id` is set before one can arrive.
    id = client->Send(request, deliver, deliver, [weak] { return !weak.expired(); });
}

HttpReply::~HttpReply() {
    // A moved-from reply has a null state and must not cancel the request its successor now holds.
    if (state != nullptr && !state->done) {
        if (HttpClient* client = ExistingClient()) {
            client->Cancel(id);
        }
    }
}

bool HttpReply::await_ready() const noexcept {
    return state->done;
}

void HttpReply::await_suspend(std::coroutine_handle<detail::RoutinePromise> routine) {
    // The predicate holds its own share of the state, so it does not depend on this object's
    // address.
    detail::WaitAwaiter wait(WaitKind::Predicate, 0, [s = state] { return s->done; });
    wait.await_suspend(routine);
}

HttpResponse HttpReply::await_resume() {
    // Moves the response out, so a reply is meant to be awaited once.
    return std::move(state->response);
}

}  // namespace engine
