/*
 * Runs a private Xvfb server and acts as a client of it: it finds a program's window by process
 * id, sends pointer and key events through XTest, and reads the window's pixels back. The
 * constructor starts the server, learns its display number and connects; a problem on the way is
 * left as text in failure. The input methods need that connection. Button events act where the
 * pointer is, so MoveTo comes before Press and Release. The destructor disconnects and then stops
 * the server.
 */
#include "tests/support/XSession.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>

// POSIX leaves this declaration to the program; it is passed on so that the server inherits the
// test's environment.
extern char** environ;

namespace testing_support {

namespace {

// An X error (a window that went away between two calls) must not end the test program, which
// is what Xlib's own handler does.
int IgnoreXError(Display*, XErrorEvent*) {
    return 0;
}

// Returns the first executable match, or an empty string. /usr/bin is added at the end, so it is
// searched even when PATH lacks it: "/a::/b" tries /a, /b and then /usr/bin.
std::string FindOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string paths = path != nullptr ? path : "/usr/bin:/bin";
    paths += ":/usr/bin";
    std::size_t start = 0;
    while (start < paths.size()) {
        std::size_t end = paths.find(':', start);
        if (end == std::string::npos) {
            end = paths.size();
        }
        const std::filesystem::path candidate =
            std::filesystem::path(paths.substr(start, end - start)) / program;
        // An empty entry, as between two colons, has end equal to start and is passed over.
        if (end > start && ::access(candidate.c_str(), X_OK) == 0) {
            return candidate.string();
        }
        start = end + 1;
    }
    return {};
}

}  // namespace

bool WindowPicture::SavePng(const std::string& file) const {
    if (width <= 0 || height <= 0) {
        return false;
    }
    // The surface borrows the pixels rather than copying them, so they must outlive it, and
    // SDL_FreeSurface leaves them alone. The cast is there because SDL takes a non-const pointer.
    // A row is width * 4 bytes, and the format matches the 0xRRGGBB values that Capture stores.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(pixels.data()), width, height,
                                           32, width * 4, SDL_PIXELFORMAT_RGB888);
    if (surface == nullptr) {
        return false;
    }
    const bool saved = IMG_SavePNG(surface, file.c_str()) == 0;
    SDL_FreeSurface(surface);
    return saved;
}

XSession::XSession(int width, int height) {
    const std::string xvfb = FindOnPath("Xvfb");
    if (xvfb.empty()) {
        failure = "Xvfb is not installed (./run install adds the package xvfb)";
        return;
    }
    // Xvfb picks a free display number itself and writes it to this pipe (-displayfd), so
    // that two tests on one machine never race for a number.
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        failure = "no pipe for Xvfb's display number";
        return;
    }
    ::fcntl(pipeFds[0], F_SETFD, FD_CLOEXEC);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The server's output and errors are discarded, which keeps them out of the test's own output.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // A size of 640 by 480 gives "640x480x24", where 24 is the colour depth in bits.
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // The pipe's write end stays open in the child under the same number, which is what -displayfd
    // is told. With -noreset the server does not reset when its last client leaves.
    std::vector<std::string> args = {xvfb,        "-displayfd", std::to_string(pipeFds[1]),
                                     "-screen",   "0",          screen,
                                     "-nolisten", "tcp",        "-noreset"};
    std::vector<char*> argv;
    // The pointers lead into the strings of args, so args must stay unchanged until the spawn is
    // done.
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    const int spawned = posix_spawn(&server, xvfb.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        // A negative id tells the destructor that there is no process to stop or wait for.
        server = -1;
        failure = "Xvfb could not be started";
        return;
    }
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{pipeFds[0], POLLIN, 0};
        // A poll that times out after 100 ms or is interrupted just tries again, until the 20
        // seconds are used up.
        if (::poll(&p, 1, 100) <= 0) {
            continue;
        }
        char c = 0;
        // The number arrives digit by digit: '9', '9', newline gives "99". The parent has closed
        // its own write end, so a server that dies early ends the read at once instead of using up
        // the deadline.
        if (::read(pipeFds[0], &c, 1) != 1 || c == '\n') {
            break;
        }
        number += c;
    }
    ::close(pipeFds[0]);
    if (number.empty()) {
        failure = "Xvfb did not start (it reported no display number)";
        return;
    }
    name = ":" + number;
    // The handler applies to the whole process and is in place before the first connection is
    // opened.
    XSetErrorHandler(IgnoreXError);
    connection = XOpenDisplay(name.c_str());
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    if (connection == nullptr) {
        failure = "cannot connect to Xvfb on " + name;
        // The name is cleared when the display cannot be used, while the server's id is kept so
        // that the destructor still stops it.
        name.clear();
    } else if (!XTestQueryExtension(connection, &event, &error, &major, &minor)) {
        failure = "the X server on " + name + " has no XTest extension";
        name.clear();
    }
}

XSession::~XSession() {
    // Disconnecting comes first: Xlib ends the whole program when it finds its connection broken,
    // as it would be once the server is gone.
    if (connection != nullptr) {
        XCloseDisplay(connection);
    }
    if (server > 0) {
        ::kill(server, SIGTERM);
        // Waiting collects the ended process, so no zombie is left and the server is gone when the
        // destructor returns.
        int status = 0;
        ::waitpid(server, &status, 0);
    }
}

// Looks only at direct children of the root window and returns the first visible one whose
// _NET_WM_PID equals pid, or 0 when there is none yet.
unsigned long XSession::FindWindowOf(pid_t pid) {
    if (connection == nullptr) {
        return 0;
    }
    // True means look up without creating: None says that no client has used this property name so
    // far.
    const Atom pidAtom = XInternAtom(connection, "_NET_WM_PID", True);
    if (pidAtom == None) {
        return 0;
    }
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(connection, DefaultRootWindow(connection), &root, &parent, &children, &count) ==
        0) {
        return 0;
    }
    Window found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(connection, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type,
                               &format, &items, &after, &data) == Success &&
            data != nullptr && items == 1 && format == 32) {
            XWindowAttributes attributes;
            // Xlib hands back 32-bit property items as unsigned longs, even where a long has 64
            // bits, hence the cast. The map state leaves out windows that exist but are not shown
            // yet.
            if (static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid &&
                XGetWindowAttributes(connection, children[i], &attributes) != 0 &&
                attributes.map_state == IsViewable) {
                found = children[i];
            }
        }
        // The property's memory belongs to the caller, so it is freed for each child, match or
        // not.
        if (data != nullptr) {
            XFree(data);
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

bool XSession::Geometry(unsigned long window, int& x, int& y, int& width, int& height) {
    XWindowAttributes attributes;
    Window child = 0;
    // A window's attributes give its position relative to its parent, so its corner (0, 0) is
    // translated to root coordinates instead.
    if (connection == nullptr || XGetWindowAttributes(connection, window, &attributes) == 0 ||
        XTranslateCoordinates(connection, window, DefaultRootWindow(connection), 0, 0, &x, &y,
                              &child) == 0) {
        return false;
    }
    width = attributes.width;
    height = attributes.height;
    return true;
}

void XSession::MoveTo(unsigned long window, int x, int y) {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    if (!Geometry(window, left, top, width, height)) {
        return;
    }
    // XTest takes root coordinates: for a window at (100, 50), the point (10, 20) becomes (110,
    // 70). The -1 selects the screen the pointer is on.
    XTestFakeMotionEvent(connection, -1, left + x, top + y, CurrentTime);
    // Xlib buffers requests; XSync sends them and waits until the server has processed them.
    XSync(connection, False);
}

void XSession::Press() {
    XTestFakeButtonEvent(connection, 1, True, CurrentTime);
    XSync(connection, False);
}

void XSession::Release() {
    XTestFakeButtonEvent(connection, 1, False, CurrentTime);
    XSync(connection, False);
}

void XSession::Type(const std::string& text) {
    const KeyCode shift = XKeysymToKeycode(connection, XK_Shift_L);
    for (const char c : text) {
        // Letters and digits are their own keysym names. The lower-case form finds the key, and
        // Shift is added separately for capitals.
        const char symbol[2] = {static_cast<char>(std::tolower(static_cast<unsigned char>(c))), 0};
        const KeyCode key = XKeysymToKeycode(connection, XStringToKeysym(symbol));
        // A character without a key on this keyboard is left out, and typing goes on with the
        // next.
        if (key == 0) {
            continue;
        }
        const bool upper = std::isupper(static_cast<unsigned char>(c)) != 0;
        if (upper) {
            // Shift encloses the key: 'A' is sent as Shift down, a down, a up, Shift up.
            XTestFakeKeyEvent(connection, shift, True, CurrentTime);
        }
        XTestFakeKeyEvent(connection, key, True, CurrentTime);
        XTestFakeKeyEvent(connection, key, False, CurrentTime);
        if (upper) {
            XTestFakeKeyEvent(connection, shift, False, CurrentTime);
        }
    }
    XSync(connection, False);
}

WindowPicture XSession::Capture(unsigned long window) {
    WindowPicture picture;
    XWindowAttributes attributes;
    if (connection == nullptr || XGetWindowAttributes(connection, window, &attributes) == 0) {
        return picture;
    }
    XImage* image = XGetImage(connection, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        return picture;
    }
    picture.width = attributes.width;
    picture.height = attributes.height;
    picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            // XGetPixel deals with the image's byte order and pixel size. The mask keeps the low
            // 24 bits, so 0xff336699 is stored as 0x336699.
            const unsigned long p = XGetPixel(image, x, y);
            // Rows follow one another without gaps: at width 640, the pixel x = 5, y = 2 has index
            // 1285. The cast makes the multiplication use size_t.
            picture.pixels[static_cast<std::size_t>(y) * picture.width + x] =
                static_cast<std::uint32_t>(p & 0xffffffu);
        }
    }
    // Frees the pixel data along with the image; the picture has its own copy by now.
    XDestroyImage(image);
    return picture;
}

}  // namespace testing_support
