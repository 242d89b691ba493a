/*
 * Holds the desktop services behind Platform, which share one State: the page opener, the notice
 * handler, a private clipboard copy and the list of running child processes. Launch starts a
 * program and records it in that list; Poll or WaitForLaunches later goes through Reap, which
 * collects output and exit code and then runs the stored callback. OpenUrl is built on Launch, and
 * ShareText on the clipboard and the notice. State has no lock, so its users belong on the main
 * thread; SecureRandomBytes and Sha256 do not touch it.
 */
#include "engine/platform/Platform.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>
#include <dlfcn.h>
#include <openssl/sha.h>
#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>

#include "engine/log/Log.h"

extern char** environ;

namespace engine {

namespace {

struct Child {
    pid_t pid;
    // Holds -1 when output is not captured; Reap then skips both reading and closing.
    int outputFd;  // read end of the child's stdout, non-blocking
    std::string output;
    ProcessCallback done;
};

struct State {
    std::vector<std::string> urlOpener = {"xdg-open"};
    std::function<void(const std::string&)> notice;
    std::string clipboard;
    std::vector<Child> children;
};

// Built on the first call, so it is ready even if another file's static initialiser gets here
// first.
State& state() {
    static State s;
    return s;
}

// Upper-case digits fail too, so DeviceIdentifier treats a file holding them as damaged and
// replaces it.
bool IsHex32(const std::string& text) {
    if (text.size() != 32) {
        return false;
    }
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

std::string NewIdentifier() {
    unsigned char bytes[16] = {};
    Platform::SecureRandomBytes(bytes, sizeof bytes);
    static const char* hex = "0123456789abcdef";
    std::string id;
    for (unsigned char b : bytes) {
        // High four bits first: byte 0xA7 adds "a7", so 16 bytes make the 32 digits IsHex32
        // accepts.
        id += hex[b >> 4];
        id += hex[b & 15];
    }
    return id;
}

// Reads until the pipe has nothing more to give. The descriptor must be non-blocking, or the last
// read would stall the frame while the child is still running.
void Drain(Child& child) {
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(child.outputFd, buffer, sizeof buffer);
        if (n > 0) {
            // Past 1 MiB the bytes are still read but dropped: a child facing a full pipe would
            // block in write and might not end. The test comes before the append, so the text can
            // exceed the limit by up to one buffer less a byte.
            if (child.output.size() < (1u << 20)) {
                child.output.append(buffer, static_cast<size_t>(n));
            }
            continue;
        }
        return;  // 0: end of output; -1: nothing more for now
    }
}

// Reaps ended children and runs their callbacks; with `wait`, until every child has ended.
void Reap(bool wait) {
    auto& children = state().children;
    std::vector<std::pair<ProcessCallback, ProcessResult>> finished;
    for (auto it = children.begin(); it != children.end();) {
        int status = 0;
        pid_t r = 0;
        for (;;) {
            if (it->outputFd >= 0) {
                Drain(*it);
            }
            // Gives 0 while the child runs, its pid once it has ended, and -1 on error. An error
            // also leaves the loop, so an entry that cannot be waited for is removed rather than
            // retried forever.
            r = ::waitpid(it->pid, &status, WNOHANG);
            if (r != 0 || !wait) {
                break;
            }
            // Waiting is for tests and shutdown only: sleep on the pipe, not on the clock.
            pollfd fd{it->outputFd, POLLIN, 0};
            ::poll(&fd, it->outputFd >= 0 ? 1 : 0, 10);
        }
        if (r == 0) {
            ++it;
            continue;
        }
        ProcessResult result;
        if (it->outputFd >= 0) {
            // The child may have written between the last Drain and its end, so the rest is read
            // before the pipe is closed.
            Drain(*it);
            ::close(it->outputFd);
        }
        // A program that calls exit(3) gives 3; one killed by a signal, or a failed waitpid, gives
        // -1.
        result.exitCode = (r > 0 && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
        result.output = std::move(it->output);
        finished.emplace_back(std::move(it->done), std::move(result));
        it = children.erase(it);
    }
    // Callbacks run only after the walk over the list. One that calls Launch appends to
    // `children`, which could move the vector and invalidate `it` if done inside the loop.
    for (auto& [done, result] : finished) {
        if (done) {
            done(result);
        }
    }
}

}  // namespace

std::filesystem::path UserDataFolder(std::string_view name) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    std::filesystem::path base;
    if (xdg != nullptr && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        // With HOME unset or empty the path becomes relative to the working directory:
        // "./.local/share/<name>".
        base = std::filesystem::path(home != nullptr && home[0] != '\0' ? home : ".") / ".local" /
               "share";
    }
    return base / std::string(name);
}

bool Platform::SecureRandomBytes(void* out, std::size_t size) {
    auto* bytes = static_cast<unsigned char*>(out);
    std::size_t got = 0;
    // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
    // continues from `got` until the buffer is full or a real error occurs.
    while (got < size) {
        const ssize_t n = ::getrandom(bytes + got, size - got, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    if (got == size) {
        return true;
    }
    // A kernel without getrandom: its random device.
    std::ifstream urandom("/dev/urandom", std::ios::binary);
    // Starts again at the first byte, overwriting what a partly successful getrandom left; a short
    // read makes the result false.
    urandom.read(reinterpret_cast<char*>(bytes), static_cast<std::streamsize>(size));
    return urandom.gcount() == static_cast<std::streamsize>(size);
}

std::optional<std::array<std::uint8_t, 32>> Platform::Sha256(std::string_view data) {
    // libcrypto with its many symbols would slow the game's start by milliseconds; the digest
    // is needed only when the player signs in, by which time the HTTP library has loaded it.
    using Digest = decltype(&::SHA256);
    // The lookup runs once, and concurrent first callers wait for it. A failure is remembered as
    // well: later calls return nothing without trying again or logging. The library stays loaded
    // because the kept pointer leads into it.
    static const Digest digest = [] {
        for (const char* name : {"libcrypto.so.3", "libcrypto.so"}) {
            if (void* library = ::dlopen(name, RTLD_NOW | RTLD_LOCAL)) {
                if (void* function = ::dlsym(library, "SHA256")) {
                    return reinterpret_cast<Digest>(function);
                }
            }
        }
        const char* why = ::dlerror();
        log::Error(std::string("[Platform] cannot load libcrypto for SHA-256: ") +
                   (why != nullptr ? why : "no such library"));
        return Digest{nullptr};
    }();
    if (digest == nullptr) {
        return std::nullopt;
    }
    std::array<std::uint8_t, 32> out{};
    digest(reinterpret_cast<const unsigned char*>(data.data()), data.size(), out.data());
    return out;
}

std::string Platform::DeviceIdentifier(const std::filesystem::path& dataFolder) {
    const std::filesystem::path file = dataFolder / "device-id";
    {
        std::ifstream in(file);
        std::string id;
        // All three tests must pass; an unreadable, empty or malformed file falls through to a new
        // identifier.
        if (in && std::getline(in, id) && IsHex32(id)) {
            return id;
        }
    }
    std::string id = NewIdentifier();
    std::error_code ec;
    std::filesystem::create_directories(dataFolder, ec);
    // The identifier is written beside the target and renamed over it, so an interrupted write
    // cannot leave a half-written device-id. The inner block closes the stream before the rename.
    const std::filesystem::path temporary = file.string() + ".part";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << id << '\n';
        // Pushes the buffered text out now, so that a full disk shows in the stream state tested
        // next. A folder that could not be created shows there too, as a failed open.
        out.flush();
        if (!out) {
            log::Warning("[Platform] cannot store the device identifier in " + file.string() +
                         "; it will change at the next start");
            return id;
        }
    }
    std::filesystem::rename(temporary, file, ec);
    if (ec) {
        log::Warning("[Platform] cannot store the device identifier in " + file.string() + ": " +
                     ec.message());
    }
    return id;
}

namespace {
bool Rumble(Uint16 low, Uint16 high, Uint32 milliseconds) {
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) {
        return false;
    }
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i)) {
            continue;
        }
        // Finds a pad that is already open; opening it again for each pulse would raise its
        // reference count every time.
        SDL_GameController* pad =
            SDL_GameControllerFromInstanceID(SDL_JoystickGetDeviceInstanceID(i));
        if (pad == nullptr) {
            pad = SDL_GameControllerOpen(i);  // stays open for later pulses
        }
        // A pad without rumble returns an error here, and the search moves on to the next one.
        if (pad != nullptr && SDL_GameControllerRumble(pad, low, high, milliseconds) == 0) {
            return true;
        }
    }
    return false;
}
}  // namespace

void Platform::HapticPulse() {
    // SDL motor strength runs from 0 to 0xFFFF, so this is about 37% for 40 ms; Vibrate uses about
    // 75% for 400 ms.
    if (!Rumble(0x6000, 0x6000, 40)) {
        log::Info("[Haptics] medium pulse (no rumble device)");
    }
}

void Platform::Vibrate() {
    if (!Rumble(0xC000, 0xC000, 400)) {
        log::Info("[Haptics] vibration (no rumble device)");
    }
}

void Platform::SetClipboardText(std::string_view text) {
    // The stored copy serves GetClipboardText without video and also gives SDL the terminated
    // string that a string_view does not promise.
    state().clipboard = std::string(text);
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        SDL_SetClipboardText(state().clipboard.c_str());
    }
}

std::string Platform::GetClipboardText() {
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_HasClipboardText()) {
        char* text = SDL_GetClipboardText();
        std::string copy = text != nullptr ? text : "";
        // SDL allocated the text, so SDL must free it; a null pointer is accepted.
        SDL_free(text);
        return copy;
    }
    return state().clipboard;
}

bool Platform::OpenUrl(std::string_view url) {
    const std::string_view lower[] = {"http://", "https://"};
    bool allowed = false;
    for (std::string_view scheme : lower) {
        if (url.size() > scheme.size() &&
            std::equal(scheme.begin(), scheme.end(), url.begin(), [](char a, char b) {
                return a == std::tolower(static_cast<unsigned char>(b));
            })) {
            allowed = true;
        }
    }
    if (!allowed || url.find_first_of("\r\n") != std::string_view::npos) {
        log::Warning("[Platform] only http:// and https:// pages are opened, not \"" +
                     std::string(url.substr(0, url.find_first_of(":?#"))) + "...\"");
        return false;
    }
    std::vector<std::string> argv = state().urlOpener;
    argv.emplace_back(url);
    const std::string program = argv.front();
    // The callback runs in a later Poll, when `argv` is gone, so it keeps its own copy of the
    // name. True from here means the opener started, not that the page appeared.
    return Launch(argv, {}, [program](const ProcessResult& r) {
        if (r.exitCode != 0) {
            log::Warning("[Platform] " + program + " could not open the page (exit code " +
                         std::to_string(r.exitCode) + ")");
        }
    });
}

void Platform::SetUrlOpener(std::vector<std::string> command) {
    // An empty command restores the default, since OpenUrl relies on a first element.
    state().urlOpener = command.empty() ? std::vector<std::string>{"xdg-open"} : std::move(command);
}

void Platform::ShareText(std::string_view text) {
    SetClipboardText(text);
    ShowNotice("Copied to the clipboard, ready to paste and share");
}

void Platform::SetNoticeHandler(std::function<void(const std::string& message)> handler) {
    state().notice = std::move(handler);
}

void Platform::ShowNotice(const std::string& message) {
    if (state().notice) {
        state().notice(message);
    } else {
        log::Info("[Notice] " + message);
    }
}

bool Platform::Launch(const std::vector<std::string>& argv,
                      const std::vector<std::string>& environment, ProcessCallback done,
                      bool captureOutput) {
    if (argv.empty() || argv.front().empty()) {
        return false;
    }
    int pipeFds[2] = {-1, -1};
    if (captureOutput && ::pipe2(pipeFds, O_CLOEXEC) != 0) {
        log::Warning(std::string("[Platform] cannot start ") + argv.front() + ": " +
                     std::strerror(errno));
        return false;
    }
    // The process's environment, minus the names given: a given value replaces an inherited one
    // (a program reads the first of two entries with one name).
    auto nameOf = [](std::string_view entry) { return entry.substr(0, entry.find('=')); };
    std::vector<std::string> envStrings;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
        const std::string_view entry = *e;
        const bool replaced =
            std::any_of(environment.begin(), environment.end(),
                        [&](const std::string& given) { return nameOf(given) == nameOf(entry); });
        if (!replaced) {
            envStrings.emplace_back(entry);
        }
    }
    envStrings.insert(envStrings.end(), environment.begin(), environment.end());
    std::vector<char*> envp;
    envp.reserve(envStrings.size() + 1);
    // Pointers are taken only once `envStrings` is complete; growing it afterwards could move the
    // strings and leave `envp` dangling. Both arrays end with the null pointer that posix_spawnp
    // requires.
    for (std::string& e : envStrings) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    argp.reserve(args.size() + 1);
    for (std::string& a : args) {
        argp.push_back(a.data());
    }
    argp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (captureOutput) {
        // The pipe ends are close-on-exec, but the duplicate on descriptor 1 is not, so the
        // program keeps just its standard output.
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    } else {
        // A browser started by the opener lives on; it must not hold a pipe of ours.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The child has its own copy of the write end; keeping this one would leak a descriptor with
    // each captured launch.
    if (captureOutput) {
        ::close(pipeFds[1]);
    }
    if (rc != 0) {
        if (captureOutput) {
            ::close(pipeFds[0]);
        }
        // posix_spawnp returns its error code instead of setting errno.
        log::Warning(std::string("[Platform] cannot start ") + argv.front() + ": " +
                     std::strerror(rc));
        return false;
    }
    if (captureOutput) {
        ::fcntl(pipeFds[0], F_SETFL, ::fcntl(pipeFds[0], F_GETFL) | O_NONBLOCK);
    }
    state().children.push_back(Child{pid, pipeFds[0], {}, std::move(done)});
    return true;
}

void Platform::Poll() {
    Reap(false);
}

void Platform::WaitForLaunches() {
    // A callback may launch another program, so the list is checked again after each pass.
    while (!state().children.empty()) {
        Reap(true);
    }
}

}  // namespace engine
