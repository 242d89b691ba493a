#pragma once
// Device services in their desktop form: the device identifier, haptics, the clipboard, opening
// a page in the browser, sharing text, launching helper programs.
//
// Everything here is called from the main thread. Programs are started with their arguments
// passed one by one (never through a shell) and reaped without waiting by Platform::Poll,
// which the frame loop calls once per frame (PlatformSystem).

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// `$XDG_DATA_HOME/<name>`, or `~/.local/share/<name>` when XDG_DATA_HOME is unset or relative.
std::filesystem::path UserDataFolder(std::string_view name);

// The result of a helper program: its exit code (-1 when it could not start or was killed)
// and everything it wrote on its standard output.
struct ProcessResult {
    int exitCode = -1;
    std::string output;
};
using ProcessCallback = std::function<void(const ProcessResult&)>;

class Platform {
  public:
    // Bytes from the operating system's secure random source (getrandom, else /dev/urandom);
    // false when neither gives them. Safe from any thread.
    static bool SecureRandomBytes(void* out, std::size_t size);
    // The SHA-256 digest of `data`, from OpenSSL's libcrypto loaded on first use rather than
    // with the program; nothing when the library cannot be loaded. Safe from any thread.
    static std::optional<std::array<std::uint8_t, 32>> Sha256(std::string_view data);

    // A random identifier made once per install and kept in `<dataFolder>/device-id`: 32
    // lower-case hex digits. A missing or damaged file is replaced by a new identifier.
    static std::string DeviceIdentifier(const std::filesystem::path& dataFolder);

    // One medium-impact pulse, and the device's plain vibration: rumble on the first game
    // controller that has it, otherwise an information line in the log.
    static void HapticPulse();
    static void Vibrate();

    // The system clipboard through SDL when its video subsystem runs; otherwise a clipboard
    // inside the process, so copy and paste still work headless.
    static void SetClipboardText(std::string_view text);
    static std::string GetClipboardText();

    // Opens an http:// or https:// page in the browser: the opener program (default
    // `xdg-open`) gets the address as one argument. Other schemes are refused with a warning.
    static bool OpenUrl(std::string_view url);
    // The program and leading arguments OpenUrl runs, the address appended (tests).
    static void SetUrlOpener(std::vector<std::string> command);

    // Desktop share: the text goes to the clipboard and the notice handler tells the player.
    static void ShareText(std::string_view text);
    // Shows `message` to the player (the UI installs a toast); default: an information line.
    static void SetNoticeHandler(std::function<void(const std::string& message)> handler);
    static void ShowNotice(const std::string& message);

    // Starts `argv[0]` (looked up on PATH) with `argv` and the extra environment entries
    // ("NAME=value"), its input from /dev/null. `done` runs from a later Poll once the program
    // has ended, with its standard output when `captureOutput` (else that goes to /dev/null).
    // Returns false (and calls nothing) when it could not be started.
    static bool Launch(const std::vector<std::string>& argv,
                       const std::vector<std::string>& environment, ProcessCallback done,
                       bool captureOutput = false);

    // Reaps ended programs and runs their callbacks. Never waits.
    static void Poll();
    // Waits until every launched program has ended and its callback ran (tests, shutdown).
    static void WaitForLaunches();
};

}  // namespace engine
