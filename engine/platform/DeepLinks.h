#pragma once
// Links into the game: a `<scheme>://...` address given on the command line, or the browser's
// redirect arriving on a loopback listener (the desktop form of an OAuth deep link).
//
// Links are queued as they arrive (the listener runs on its own thread) and handed to the
// handler on the main thread by Poll. A link that arrives before a handler exists waits for it
// and is delivered as soon as SetHandler is called.

#include <functional>
#include <string>
#include <string_view>

namespace engine {

class DeepLinks {
  public:
    using Handler = std::function<void(const std::string& url)>;

    static void SetHandler(Handler handler);
    // Queues every argument that starts with `<scheme>://`; returns how many.
    static int TakeFromCommandLine(int argc, const char* const* argv, std::string_view scheme);
    // Queues one link; safe from any thread.
    static void Push(std::string url);

    // Listens on 127.0.0.1:`port` (0: any free port). Each GET request becomes the link
    // "http://127.0.0.1:<port><path>?<query>" and the browser is told to return to the game.
    // Returns the port listened on, or -1 (with a warning) when it cannot listen.
    static int StartListener(int port);
    static void StopListener();

    // Hands the queued links to the handler. Main thread only.
    static void Poll();
    // Drops queued links and the handler (tests).
    static void Reset();
};

}  // namespace engine
