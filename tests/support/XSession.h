#pragma once
// A virtual X server (Xvfb) of the test's own, and what a test needs to drive a program's window
// on it as a user would: find the window, press, move and release the mouse and type keys
// through the XTest extension (real events that the server delivers to the window), and read
// the window's pixels back.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

struct _XDisplay;

namespace testing_support {

// The pixels of a window, 0xRRGGBB each, row by row from the top-left.
struct WindowPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    bool operator==(const WindowPicture&) const = default;
    // Saves it as a PNG; false when it cannot be written.
    bool SavePng(const std::string& file) const;
};

class XSession {
  public:
    // Starts Xvfb with a screen of `width` x `height` on a display number it picks itself. On
    // failure display() is empty and error() says why.
    XSession(int width, int height);
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    // ":N", for the DISPLAY of the programs the test starts; empty when there is no server.
    const std::string& display() const { return name; }
    const std::string& error() const { return failure; }

    // The top-level window that the process `pid` opened and mapped, or 0 (none yet).
    unsigned long FindWindowOf(pid_t pid);
    // Where the window's top-left corner is on the screen, and its size [px].
    bool Geometry(unsigned long window, int& x, int& y, int& width, int& height);

    // Mouse and keyboard through XTest; (x, y) are pixels in `window`.
    void MoveTo(unsigned long window, int x, int y);
    void Press();
    void Release();
    // Types `text` (letters and digits) key by key, with the shift key for capitals.
    void Type(const std::string& text);

    // The window's pixels as the server shows them; empty when the window is gone.
    WindowPicture Capture(unsigned long window);

  private:
    std::string name;
    std::string failure;
    pid_t server = -1;
    _XDisplay* connection = nullptr;
};

}  // namespace testing_support
