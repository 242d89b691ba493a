#include "engine/platform/DeepLinks.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/log/Log.h"

namespace engine {

namespace {

// How long a browser may take to send its request, and how many may be open at once: a browser
// opens spare connections ahead of time and may send nothing on them.
constexpr int kRequestMilliseconds = 5000;
constexpr size_t kMostClients = 16;
// The longest request head read [bytes]; a redirect's is a few hundred.
constexpr size_t kLongestHead = 16 * 1024;

const char* kReturnPage =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>Vantrel</title></head>"
    "<body style=\"font-family:sans-serif;text-align:center;margin-top:20%\">"
    "<h2>All done</h2><p>You can close this page and return to the game.</p></body></html>";

// A plain HTTP/1.1 listener on the loopback address: it answers each request with one reply
// and closes the connection. It needs no HTTP library, so none is loaded with the game.
class Listener {
  public:
    ~Listener() { Stop(); }

    // Binds 127.0.0.1:`wanted` (0: any free port); the port, or -1 when it cannot.
    int Start(int wanted) {
        socketFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (socketFd < 0) {
            return -1;
        }
        // Address reuse only: with port reuse a second process could bind the same port and
        // receive some of the redirects meant for the game.
        int yes = 1;
        ::setsockopt(socketFd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(wanted));
        socklen_t length = sizeof address;
        if (::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(socketFd, SOMAXCONN) != 0 ||
            ::getsockname(socketFd, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
            ::pipe2(wake, O_CLOEXEC) != 0) {
            Stop();
            return -1;
        }
        port = ntohs(address.sin_port);
        thread = std::thread([this] { Serve(); });
        return port;
    }

    void Stop() {
        if (thread.joinable()) {
            const char byte = 0;
            [[maybe_unused]] const ssize_t written = ::write(wake[1], &byte, 1);
            thread.join();
        }
        for (int* fd : {&socketFd, &wake[0], &wake[1]}) {
            if (*fd >= 0) {
                ::close(*fd);
                *fd = -1;
            }
        }
    }

  private:
    struct Client {
        int fd;
        std::string head;
        std::chrono::steady_clock::time_point opened;
    };

    void Serve() {
        std::vector<Client> clients;
        std::vector<pollfd> fds;
        for (;;) {
            fds.assign({{socketFd, POLLIN, 0}, {wake[0], POLLIN, 0}});
            for (const Client& c : clients) {
                fds.push_back({c.fd, POLLIN, 0});
            }
            if (::poll(fds.data(), fds.size(), clients.empty() ? -1 : 250) < 0 && errno != EINTR) {
                break;
            }
            if (fds[1].revents != 0) {
                break;
            }
            const auto now = std::chrono::steady_clock::now();
            for (size_t i = clients.size(); i-- > 0;) {
                const bool expired =
                    now - clients[i].opened > std::chrono::milliseconds(kRequestMilliseconds);
                if ((fds[i + 2].revents != 0 && !Read(clients[i])) || expired) {
                    ::close(clients[i].fd);
                    clients.erase(clients.begin() + static_cast<std::ptrdiff_t>(i));
                }
            }
            if ((fds[0].revents & POLLIN) != 0) {
                const int fd = ::accept4(socketFd, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd >= 0 && clients.size() < kMostClients) {
                    clients.push_back({fd, {}, now});
                } else if (fd >= 0) {
                    ::close(fd);
                }
            }
        }
        for (const Client& c : clients) {
            ::close(c.fd);
        }
    }

    // Reads what the client sent; false once it is answered or gone.
    bool Read(Client& client) {
        char buffer[4096];
        const ssize_t n = ::recv(client.fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            return false;
        }
        if (n > 0) {
            client.head.append(buffer, static_cast<size_t>(n));
        }
        const size_t end = client.head.find("\r\n\r\n");
        if (end == std::string::npos) {
            if (client.head.size() > kLongestHead) {
                Reply(client.fd, "431 Request Header Fields Too Large", "");
                return false;
            }
            return true;
        }
        Answer(client.fd, client.head.substr(0, client.head.find("\r\n")));
        return false;
    }

    // The reply to a request line "GET <target> HTTP/1.1".
    void Answer(int fd, const std::string& line) {
        const size_t firstSpace = line.find(' ');
        const size_t secondSpace =
            firstSpace == std::string::npos ? std::string::npos : line.find(' ', firstSpace + 1);
        if (secondSpace == std::string::npos || line.compare(secondSpace + 1, 5, "HTTP/") != 0) {
            Reply(fd, "400 Bad Request", "");
            return;
        }
        const std::string method = line.substr(0, firstSpace);
        const std::string target = line.substr(firstSpace + 1, secondSpace - firstSpace - 1);
        if (target.empty() || target[0] != '/') {
            Reply(fd, "400 Bad Request", "");
            return;
        }
        // HEAD is answered as GET is, without the page.
        const bool head = method == "HEAD";
        if (method != "GET" && !head) {
            Reply(fd, "405 Method Not Allowed", "");
            return;
        }
        if (target.substr(0, target.find('?')) == "/favicon.ico") {
            Reply(fd, "404 Not Found", "");  // browsers ask for it; it is no link
            return;
        }
        // The request line's target as sent, so the link's query is the redirect's own.
        DeepLinks::Push("http://127.0.0.1:" + std::to_string(port) + target);
        Reply(fd, "200 OK", kReturnPage, head);
    }

    // The status line and headers, and the page unless `headOnly`.
    static void Reply(int fd, const char* status, const std::string& body, bool headOnly = false) {
        std::string reply = std::string("HTTP/1.1 ") + status + "\r\n";
        if (!body.empty()) {
            reply += "Content-Type: text/html; charset=utf-8\r\n";
        }
        reply += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
        if (!headOnly) {
            reply += body;
        }
        for (size_t sent = 0; sent < reply.size();) {
            const ssize_t n = ::send(fd, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                pollfd out{fd, POLLOUT, 0};
                if (::poll(&out, 1, kRequestMilliseconds) <= 0) {
                    return;
                }
                continue;
            }
            if (n <= 0) {
                return;
            }
            sent += static_cast<size_t>(n);
        }
    }

    int socketFd = -1;
    int wake[2] = {-1, -1};  // a byte written to wake[1] stops the thread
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
    const int bound = listener->Start(port);
    if (bound <= 0) {
        log::Warning("[DeepLinks] cannot listen on 127.0.0.1:" + std::to_string(port) +
                     " (in use?); browser redirects will not reach the game");
        return -1;
    }
    state().listener = std::move(listener);
    return bound;
}

void DeepLinks::StopListener() {
    if (state().listener == nullptr) {
        return;
    }
    state().listener->Stop();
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
