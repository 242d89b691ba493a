#pragma once
// Asynchronous HTTP on libcurl's multi interface.
//
// Requests never block the frame: the frame loop calls HttpClient::Poll once per frame, which
// moves every transfer along without waiting and runs the callbacks of finished ones, so every
// callback runs on the main thread. TLS peers and host names are always verified. Each request
// has a time-out measured on the client's Clock (the game's clock, a virtual one in tests).
//
//     HttpRequest request;
//     request.url = "http://127.0.0.1:47800/time/api/ip";
//     client.Send(std::move(request),
//                 [](const HttpResponse& r) { Use(r.body); },
//                 [](const HttpResponse& r) { log::Warning(r.message); });

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace engine {

class Clock;

enum class HttpMethod { Get, Post, Put };

// Why a request failed; None for a success.
enum class HttpError {
    None,
    HttpStatus,  // the server answered with a status of 400 or more
    Timeout,     // no complete reply within the request's time-out
    Connect,     // refused, unreachable or unknown host
    Tls,         // the TLS handshake or the peer's certificate failed verification
    TooLarge,    // the reply grew beyond the request's limit
    Truncated,   // the connection ended before the whole reply arrived
    NotText,     // a text reply that is not valid UTF-8
    BadRequest,  // the request itself is unusable (URL, scheme, header with a line break)
    Other,
};

const char* HttpErrorName(HttpError error);

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    HttpMethod method = HttpMethod::Get;
    std::string url;  // http:// or https:// only
    HttpHeaders headers;
    std::string body;  // sent for POST and PUT
    double timeoutSeconds = 15.0;
    std::size_t maxReplyBytes = 4u << 20;
    // Replies of text services must be UTF-8; turn off for binary downloads.
    bool expectText = true;
};

struct HttpResponse {
    long status = 0;  // 0 when no reply arrived
    std::string body;
    HttpHeaders headers;  // names as the server sent them
    HttpError error = HttpError::None;
    std::string message;  // what went wrong, for logs; never holds request headers or bodies

    bool Ok() const { return error == HttpError::None; }
    // The first header of that name (case-insensitive), or empty.
    std::string Header(std::string_view name) const;
};

using HttpCallback = std::function<void(const HttpResponse&)>;

struct HttpRequestId {
    std::uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    friend bool operator==(HttpRequestId, HttpRequestId) = default;
};

// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsValidUtf8(std::string_view text);

// The URL without its query and fragment: what logs may show of a request.
std::string UrlForLog(std::string_view url);

// Loads the HTTP library on a thread of its own while it lives, so that a program about to go
// online does not wait for it with its first request (that request waits only for what is
// left of the loading). Joins the thread when it goes.
class HttpLibraryPreload {
  public:
    HttpLibraryPreload();
    ~HttpLibraryPreload();
    HttpLibraryPreload(const HttpLibraryPreload&) = delete;
    HttpLibraryPreload& operator=(const HttpLibraryPreload&) = delete;

  private:
    std::thread thread;
};

class HttpClient {
  public:
    // `clock` measures the time-outs and must outlive the client.
    explicit HttpClient(const Clock& clock);
    // Drops every pending request without calling its callbacks.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts a request. Exactly one of the callbacks runs later, from Poll, unless the request is
    // cancelled or `ownerAlive` (when given) turns false first; then neither runs. A request
    // refused at once (bad URL) still reports through `onError` from the next Poll, never from
    // inside Send. A missing `onError` makes failures a warning in the log instead.
    HttpRequestId Send(const HttpRequest& request, HttpCallback onSuccess, HttpCallback onError,
                       std::function<bool()> ownerAlive = {});
    // Stops a request; its callbacks never run. Unknown or finished ids are ignored.
    void Cancel(HttpRequestId id);
    void CancelAll();

    // Moves the transfers along without waiting and runs the callbacks of finished ones.
    void Poll();
    // Waits up to `milliseconds` for network activity of the pending transfers. For tests and
    // tools that have no frame loop; the game never calls it.
    void WaitForActivity(int milliseconds);

    // Offline, every request fails (HttpError::Connect) from the next Poll without reaching
    // the network: for sessions that must play the same way again.
    void SetOffline(bool offline);
    bool IsOffline() const;

    int PendingCount() const;
    bool IsPending(HttpRequestId id) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace engine
