#include "engine/platform/DeepLinks.h"

#include <httplib.h>
#include <sys/socket.h>

#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/log/Log.h"

namespace engine {

namespace {

struct Listener {
    httplib::Server server;
    std::thread thread;
    int port = 0;
};

struct State {
    std::mutex mutex;  // guards `queue` only
    std::deque<std::string> queue;
    DeepLinks::Handler handler;
    std::unique_ptr<Listener> listener;
};

State& state() {
    static State s;
    return s;
}

const char* kReturnPage =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>Vantrel</title></head>"
    "<body style=\"font-family:sans-serif;text-align:center;margin-top:20%\">"
    "<h2>All done</h2><p>You can close this page and return to the game.</p></body></html>";

}  // namespace

void DeepLinks::SetHandler(Handler handler) {
    state().handler = std::move(handler);
    Poll();
}

int DeepLinks::TakeFromCommandLine(int argc, const char* const* argv, std::string_view scheme) {
    if (scheme.empty()) {
        return 0;
    }
    const std::string prefix = std::string(scheme) + "://";
    int taken = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.size() > prefix.size() && arg.substr(0, prefix.size()) == prefix) {
            Push(std::string(arg));
            ++taken;
        }
    }
    return taken;
}

void DeepLinks::Push(std::string url) {
    std::lock_guard lock(state().mutex);
    state().queue.push_back(std::move(url));
}

int DeepLinks::StartListener(int port) {
    StopListener();
    auto listener = std::make_unique<Listener>();
    // Address reuse only: with the library's default SO_REUSEPORT a second process could bind
    // the same port and receive some of the redirects meant for the game.
    listener->server.set_socket_options([](int socket) {
        int yes = 1;
        ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    listener->server.Get(
        ".*", [port = &listener->port](const httplib::Request& req, httplib::Response& res) {
            if (req.path == "/favicon.ico") {
                res.status = 404;  // browsers ask for it; it is no link
                return;
            }
            // The request line's target as sent, so the link's query is the redirect's own.
            const std::string& target = req.target.empty() ? req.path : req.target;
            std::string link = "http://127.0.0.1:" + std::to_string(*port) + target;
            Push(std::move(link));
            res.set_content(kReturnPage, "text/html; charset=utf-8");
        });
    if (port == 0) {
        listener->port = listener->server.bind_to_any_port("127.0.0.1");
    } else if (listener->server.bind_to_port("127.0.0.1", port)) {
        listener->port = port;
    } else {
        listener->port = -1;
    }
    if (listener->port <= 0) {
        log::Warning("[DeepLinks] cannot listen on 127.0.0.1:" + std::to_string(port) +
                     " (in use?); browser redirects will not reach the game");
        return -1;
    }
    Listener* raw = listener.get();
    listener->thread = std::thread([raw] { raw->server.listen_after_bind(); });
    while (!raw->server.is_running()) {
        std::this_thread::yield();
    }
    state().listener = std::move(listener);
    return raw->port;
}

void DeepLinks::StopListener() {
    if (state().listener == nullptr) {
        return;
    }
    state().listener->server.stop();
    state().listener->thread.join();
    state().listener.reset();
}

void DeepLinks::Poll() {
    if (!state().handler) {
        return;
    }
    std::deque<std::string> ready;
    {
        std::lock_guard lock(state().mutex);
        ready.swap(state().queue);
    }
    for (const std::string& url : ready) {
        state().handler(url);
    }
}

void DeepLinks::Reset() {
    StopListener();
    std::lock_guard lock(state().mutex);
    state().queue.clear();
    state().handler = nullptr;
}

}  // namespace engine
