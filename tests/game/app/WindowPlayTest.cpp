// The game program itself in a real window on a virtual X server, started as `./run` starts it
// (the local backend on a free loopback port, a settings file pointing the game at it, a fresh
// saved-data file, a fixed seed) and played with real mouse and keyboard events sent through
// the X server: the start-up panels, the first three levels won and collected, the gift box of
// the third opened, a finished mission claimed, a premium skin unlocked in the shop with
// rewarded adverts and worn, and a spin of the fortune wheel. Each step saves a picture of the
// window into the test's output folder
// and must change what the window shows. The game tells where its buttons and guards are
// through --ui-probe; every press still reaches it as an X event.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/game/online/Emulator.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/XSession.h"

extern char** environ;

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr int kScreenWidth = 640;  // the virtual X screen, larger than the game's window
constexpr int kScreenHeight = 1024;
constexpr int kWindowWidth = 540;  // the game's default window
constexpr int kWindowHeight = 960;
constexpr long long kSeed = 7;
constexpr double kRewardedSeconds = 1.0;
// The picture of a mission's claim button once the mission is finished.
constexpr const char* kClaimSprite = "Sprites/UI/button_green";
// [s] the longest a screen may take to come after the input that leads to it: generous, for a
// loaded machine of two cores running the sanitizer build. Waits end as soon as it shows.
constexpr double kPatience = 60;
// [ms] between two looks at the probe file or the window while waiting for something.
constexpr auto kPollInterval = std::chrono::milliseconds(10);

// The settings a developer's `./run` uses, pointed at this test's backend and folders.
std::string SettingsFor(const std::string& backend, const std::string& prefsFile) {
    json s;
    s["game"]["prefsPath"] = prefsFile;
    s["game"]["windowWidth"] = kWindowWidth;
    s["game"]["windowHeight"] = kWindowHeight;
    s["playfab"]["baseUrl"] = backend;
    s["zebedee"]["baseUrl"] = backend + "/zbd";
    s["zebedee"]["authorizeUrl"] = backend + "/zbd/v1/oauth2/authorize";
    s["zebedee"]["redirectPort"] = 0;  // no fixed loopback port that another run may hold
    s["worldTime"]["baseUrl"] = backend + "/time";
    s["connectivity"]["probeUrl"] = backend + "/probe";
    s["database"]["root"] = backend + "/rtdb";
    s["store"]["pageUrl"] = backend + "/store/vantrel";
    s["links"]["followAndWin"] = {backend + "/links/follow-1", backend + "/links/follow-2"};
    // The rewarded adverts of the shop and the missions pay after a second, not fifteen.
    s["ads"]["house"]["rewardedSeconds"] = kRewardedSeconds;
    return s.dump(2);
}

// An integer of the saved data, read from the game's file while the game runs; nullopt when
// the key is not saved (yet).
std::optional<long long> SavedInt(const std::string& file, const std::string& key) {
    sqlite3* db = nullptr;
    std::optional<long long> value;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 2000);
        sqlite3_stmt* select = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?", -1, &select, nullptr) ==
            SQLITE_OK) {
            sqlite3_bind_text(select, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(select) == SQLITE_ROW) {
                value = sqlite3_column_int64(select, 0);
            }
        }
        sqlite3_finalize(select);
    }
    sqlite3_close(db);
    return value;
}

// A text of the saved data, read as SavedInt does; nullopt when the key is not saved (yet).
std::optional<std::string> SavedText(const std::string& file, const std::string& key) {
    sqlite3* db = nullptr;
    std::optional<std::string> value;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 2000);
        sqlite3_stmt* select = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?", -1, &select, nullptr) ==
            SQLITE_OK) {
            sqlite3_bind_text(select, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(select) == SQLITE_ROW) {
                const unsigned char* text = sqlite3_column_text(select, 0);
                value = text != nullptr ? reinterpret_cast<const char*>(text) : "";
            }
        }
        sqlite3_finalize(select);
    }
    sqlite3_close(db);
    return value;
}

// The game program as a child process; its output goes to a log file.
class GameProcess {
  public:
    GameProcess(const std::vector<std::string>& args, const std::vector<std::string>& setEnv,
                const std::string& logFile) {
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            bool replaced = false;
            for (const std::string& mine : setEnv) {
                if (entry.compare(0, mine.find('=') + 1, mine, 0, mine.find('=') + 1) == 0) {
                    replaced = true;
                }
            }
            if (!replaced) {
                env.push_back(entry);
            }
        }
        env.insert(env.end(), setEnv.begin(), setEnv.end());
        std::vector<char*> envp;
        for (std::string& e : env) {
            envp.push_back(e.data());
        }
        envp.push_back(nullptr);
        std::vector<std::string> argsCopy = args;
        std::vector<char*> argv;
        for (std::string& a : argsCopy) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
            pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }

    ~GameProcess() { Stop(); }

    pid_t id() const { return pid; }

    // Still running (false once it has ended, and remembers how).
    bool Running() {
        if (pid <= 0) {
            return false;
        }
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            return false;
        }
        return true;
    }

    // Asks it to quit as closing the window does (SDL turns SIGTERM into a quit), waits for it,
    // and kills it when it does not end in time. Returns the exit status.
    int Stop() {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            const auto deadline = Clock::now() + std::chrono::seconds(15);
            while (Running() && Clock::now() < deadline) {
                std::this_thread::sleep_for(kPollInterval);
            }
            if (pid > 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                pid = -1;
            }
        }
        return status;
    }

  private:
    pid_t pid = -1;
    int status = 0;
};

class WindowPlayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::error_code ignored;
        std::filesystem::remove_all(out, ignored);
        std::filesystem::create_directories(out);
        x.emplace(kScreenWidth, kScreenHeight);
        if (x->display().empty()) {
            GTEST_SKIP() << "no virtual X server for the window test: " << x->error();
        }
        auto& emulator = game::testing::Emulator::Shared();
        ASSERT_FALSE(emulator.url().empty()) << emulator.error();
        const std::string settings =
            scratch.Write("settings.json", SettingsFor(emulator.url(), PrefsFile()));
        game.emplace(std::vector<std::string>{VANTREL_GAME_PROGRAM, "--seed", std::to_string(kSeed),
                                              "--ui-probe", ProbeFile()},
                     std::vector<std::string>{
                         "DISPLAY=" + x->display(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
                         "VANTREL_SETTINGS=" + settings, "XDG_DATA_HOME=" + scratch.File("data")},
                     (out / "game.log").string());
        ASSERT_GT(game->id(), 0) << "the game program could not be started";
        // Before the game draws, the step before the first shows the empty screen.
        last.width = kWindowWidth;
        last.height = kWindowHeight;
        last.pixels.assign(static_cast<std::size_t>(kWindowWidth) * kWindowHeight, 0);
    }

    void TearDown() override {
        if (game) {
            game->Stop();
        }
    }

    std::string PrefsFile() const { return scratch.File("prefs.sqlite"); }
    std::string ProbeFile() const { return scratch.File("probe.json"); }

    // The probe's last report; empty before the first.
    json Probe() const {
        std::ifstream in(ProbeFile());
        if (!in) {
            return json();
        }
        json report = json::parse(in, nullptr, false);
        return report.is_discarded() ? json() : report;
    }

    // The shown, interactable widget whose path is `path` or ends in "/" + `path`, or null.
    static const json* Widget(const json& report, const std::string& path) {
        if (!report.contains("widgets")) {
            return nullptr;
        }
        for (const json& w : report["widgets"]) {
            const std::string p = w.value("path", "");
            if (p == path ||
                (p.size() > path.size() &&
                 p.compare(p.size() - path.size() - 1, std::string::npos, "/" + path) == 0)) {
                return &w;
            }
        }
        return nullptr;
    }
    // Shown, and a press at its centre reaches it.
    static bool Tappable(const json& report, const std::string& path) {
        const json* w = Widget(report, path);
        return w != nullptr && w->value("hit", false);
    }
    static bool PanelShown(const json& report, const std::string& panel) {
        if (!report.contains("panels")) {
            return false;
        }
        for (const json& p : report["panels"]) {
            if (p == panel) {
                return true;
            }
        }
        return false;
    }

    // Polls the probe until `done` holds; false (with a failure naming `what`) after `seconds`
    // or when the game has ended.
    bool WaitFor(const std::string& what, double seconds,
                 const std::function<bool(const json&)>& done) {
        const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                 std::chrono::duration<double>(seconds));
        for (;;) {
            const json report = Probe();
            if (!report.is_null() && done(report)) {
                return true;
            }
            if (!game->Running()) {
                ADD_FAILURE() << "the game ended while waiting for " << what << "; see "
                              << (out / "game.log").string();
                return false;
            }
            if (Clock::now() > deadline) {
                ADD_FAILURE() << "no " << what << " after " << seconds
                              << " s; the probe's last report: " << report.dump();
                return false;
            }
            std::this_thread::sleep_for(kPollInterval);
        }
    }

    // Waits for the probe's next report: the game has run frames since now, so an input event
    // sent before it has been taken in.
    bool NextReport() {
        const long frame = Probe().value("frame", -1L);
        return WaitFor("the game's next frames", kPatience,
                       [&](const json& r) { return r.value("frame", -1L) > frame; });
    }

    unsigned long Window() {
        if (window == 0) {
            WaitFor("the game's window", kPatience, [&](const json&) {
                window = x->FindWindowOf(game->id());
                return window != 0;
            });
        }
        return window;
    }

    // Presses and releases the mouse at (x, y) of the window, as a tap lasts a few frames.
    bool TapAt(const std::vector<int>& at) {
        x->MoveTo(Window(), at[0], at[1]);
        x->Press();
        const bool held = NextReport();
        x->Release();
        return held && NextReport();
    }

    // Taps the widget `tail` at `at` until `done` holds, again every few seconds while it is
    // still there to tap, as a player taps a button again whose advert has not loaded yet.
    bool TapUntil(const std::vector<int>& at, const std::string& tail, const std::string& what,
                  double seconds, const std::function<bool(const json&)>& done) {
        constexpr double kRetapSeconds = 3;
        const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                 std::chrono::duration<double>(seconds));
        auto nextTap = Clock::now();
        return WaitFor(what, seconds, [&](const json& r) {
            if (done(r)) {
                return true;
            }
            const json* there = WidgetAt(r, at);
            if (Clock::now() >= nextTap && Clock::now() < deadline && there != nullptr &&
                EndsWith(there->value("path", ""), tail)) {
                TapAt(at);
                nextTap = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(kRetapSeconds));
            }
            return false;
        });
    }

    static std::vector<int> Centre(const json& rect) {
        return {rect[0].get<int>() + rect[2].get<int>() / 2,
                rect[1].get<int>() + rect[3].get<int>() / 2};
    }

    // Presses and releases the mouse at the middle of a widget once it can be tapped.
    bool Tap(const std::string& path, double waitSeconds = kPatience) {
        json report;
        if (!WaitFor(path + " to tap", waitSeconds, [&](const json& r) {
                report = r;
                return Tappable(r, path);
            })) {
            return false;
        }
        return TapAt(Centre((*Widget(report, path))["rect"]));
    }

    static bool EndsWith(const std::string& path, const std::string& tail) {
        return path == tail ||
               (path.size() > tail.size() &&
                path.compare(path.size() - tail.size() - 1, std::string::npos, "/" + tail) == 0);
    }

    // Of the tappable widgets whose path ends in `tail`, the highest on the screen (the first
    // row of a list), or null.
    static const json* Top(const json& report, const std::string& tail) {
        const json* top = nullptr;
        if (!report.contains("widgets")) {
            return nullptr;
        }
        for (const json& w : report["widgets"]) {
            if (w.value("hit", false) && EndsWith(w.value("path", ""), tail) &&
                (top == nullptr || w["rect"][1].get<int>() < (*top)["rect"][1].get<int>())) {
                top = &w;
            }
        }
        return top;
    }
    static std::string TopWidget(const json& report, const std::string& tail) {
        const json* w = Top(report, tail);
        return w != nullptr ? w->value("path", "") : "";
    }
    json TopRow(const std::string& tail) const {
        const json report = Probe();
        const json* w = Top(report, tail);
        return w != nullptr ? *w : json();
    }

    // The smallest tappable widget whose rectangle holds the point, or null.
    static const json* WidgetAt(const json& report, const std::vector<int>& at) {
        const json* found = nullptr;
        if (!report.contains("widgets")) {
            return nullptr;
        }
        for (const json& w : report["widgets"]) {
            const json& r = w["rect"];
            const int left = r[0].get<int>();
            const int top = r[1].get<int>();
            if (w.value("hit", false) && at[0] >= left && at[0] < left + r[2].get<int>() &&
                at[1] >= top && at[1] < top + r[3].get<int>() &&
                (found == nullptr ||
                 r[2].get<int>() * r[3].get<int>() <
                     (*found)["rect"][2].get<int>() * (*found)["rect"][3].get<int>())) {
                found = &w;
            }
        }
        return found;
    }

    static bool InLevel(const json& r) {
        return PanelShown(r, "IngamePanel") && !PanelShown(r, "ResultPanel") &&
               Tappable(r, "IngamePanel/HomeButton") && !r["guards"].empty();
    }

    // The green claim button of a mission on the home screen (a finished mission's, or the
    // watch-a-video mission's), or "".
    static std::string FinishedMission(const json& report) {
        for (const char* slot : {"Mission0", "Mission1", "Mission2"}) {
            const std::string path = std::string("HomePanel/Missions/") + slot + "/ButtonClaim";
            const json* button = Widget(report, path);
            if (button != nullptr && (*button)["sprite"] == kClaimSprite) {
                return path;
            }
        }
        return "";
    }

    // The skin the saved data says is worn; -1 when it cannot be read.
    int WornSkin() const {
        const std::optional<std::string> record = SavedText(PrefsFile(), "SD");
        if (!record) {
            return -1;
        }
        const json skins = json::parse(*record, nullptr, false);
        return skins.is_object() ? skins.value("cs", -1) : -1;
    }

    // Plays level `n` to its win as a player would: the finger goes on the guard nearest the
    // character and stays on it, following it, until the level's result shows (under the
    // interstitial advert when one comes, or under a gift box). A guard that sees the character
    // may win a try; the level starts again and the player plays on.
    void PlayAndWin(int n) {
        Step("win-level-" + std::to_string(n), [&] {
            bool held = false;
            int retries = 0;
            long lastFrame = -1;
            const bool won = WaitFor("the won level's result", 2 * kPatience, [&](const json& r) {
                if (PanelShown(r, "ResultPanel") &&
                    (Tappable(r, "Fullscreen/Close") || Tappable(r, "ButtonCollect") ||
                     Tappable(r, "GifBoxPanel/ButtonOpen"))) {
                    return true;
                }
                // A lost try starts the level again under an interstitial advert: the finger
                // comes off, closes the advert and plays on.
                if (!PanelShown(r, "ResultPanel") && Tappable(r, "Fullscreen/Close")) {
                    if (held) {
                        x->Release();
                        held = false;
                    }
                    ++retries;
                    TapAt(Centre((*Widget(r, "Fullscreen/Close"))["rect"]));
                    return false;
                }
                const long frame = r.value("frame", -1L);
                if (frame == lastFrame || r["guards"].empty() || PanelShown(r, "ResultPanel") ||
                    Widget(r, "Fullscreen/Card") != nullptr) {
                    return false;
                }
                lastFrame = frame;
                const json* nearest = &r["guards"][0];
                if (r["player"].is_array()) {
                    auto distance = [&](const json& g) {
                        const double dx = g["at"][0].get<double>() - r["player"][0].get<double>();
                        const double dy = g["at"][1].get<double>() - r["player"][1].get<double>();
                        return dx * dx + dy * dy;
                    };
                    for (const json& g : r["guards"]) {
                        if (distance(g) < distance(*nearest)) {
                            nearest = &g;
                        }
                    }
                }
                const json& at = (*nearest)["at"];
                x->MoveTo(Window(), at[0].get<int>(), at[1].get<int>());
                if (!held) {
                    x->Press();
                    held = true;
                }
                return false;
            });
            if (held) {
                x->Release();
            }
            if (retries > 0) {
                std::printf("level %d: won after %d lost tries\n", n, retries);
            }
            return won;
        });
    }

    // The interstitial advert over a won level's result, when one came: closed.
    void CloseAdvertIfShown(const std::string& step) {
        if (::testing::Test::HasFailure() || !Tappable(Probe(), "Fullscreen/Close")) {
            return;
        }
        Step(step, [&] {
            return Tap("Fullscreen/Close") &&
                   WaitFor("the result screen", kPatience, [](const json& r) {
                       return !Tappable(r, "Fullscreen/Close") &&
                              (Tappable(r, "ButtonCollect") ||
                               Tappable(r, "GifBoxPanel/ButtonOpen"));
                   });
        });
    }

    // One step of the walk-through: `act` sends the input and waits until the game shows its
    // outcome; then the window's picture is saved as NN-name.png and must differ from the one
    // before the step.
    bool Step(const std::string& name, const std::function<bool()>& act) {
        if (::testing::Test::HasFailure()) {
            return false;
        }
        SCOPED_TRACE("step " + name);
        if (!act()) {
            ADD_FAILURE() << "step '" << name << "' did not reach its outcome";
            return false;
        }
        std::ostringstream file;
        file << std::setw(2) << std::setfill('0') << ++steps << "-" << name << ".png";
        testing_support::WindowPicture now = x->Capture(Window());
        if (now.pixels.empty()) {
            ADD_FAILURE() << "step '" << name << "': the window cannot be read";
            return false;
        }
        EXPECT_TRUE(now.SavePng((out / file.str()).string())) << "cannot save " << file.str();
        if (now == last) {
            ADD_FAILURE() << "step '" << name << "': the screen did not change";
            return false;
        }
        last = std::move(now);
        return true;
    }

    const std::filesystem::path out = WINDOW_PLAY_OUTPUT;
    testing_support::ScratchDir scratch;
    std::optional<testing_support::XSession> x;
    std::optional<GameProcess> game;
    unsigned long window = 0;
    testing_support::WindowPicture last;
    int steps = 0;
};

TEST_F(WindowPlayTest, APlayerWinsThreeLevelsOpensTheGiftClaimsAMissionWearsASkinAndSpinsTheWheel) {
    Step("boot", [&] {
        if (Window() == 0) {
            return false;
        }
        int left = 0;
        int top = 0;
        int width = 0;
        int height = 0;
        EXPECT_TRUE(x->Geometry(Window(), left, top, width, height));
        EXPECT_EQ(width, kWindowWidth);
        EXPECT_EQ(height, kWindowHeight);
        // The app-open advert comes after the loading bar.
        return WaitFor("the app-open advert", kPatience,
                       [](const json& r) { return Tappable(r, "Fullscreen/Close"); });
    });
    Step("close-advert", [&] {
        return Tap("Fullscreen/Close") && WaitFor("the name panel", kPatience, [](const json& r) {
                   return Tappable(r, "UserNamePanel/Card/NameField");
               });
    });
    Step("type-name", [&] {
        if (!Tap("UserNamePanel/Card/NameField")) {
            return false;
        }
        x->Type("Scout");
        return NextReport() && NextReport();
    });
    Step("confirm-name", [&] {
        return Tap("UserNamePanel/Card/Confirm") &&
               WaitFor("the name panel to close", kPatience, [](const json& r) {
                   return Widget(r, "UserNamePanel/Card/Confirm") == nullptr;
               });
    });
    EXPECT_EQ(SavedInt(PrefsFile(), "Gem").value_or(0), 0)
        << "typing the name changed the gems: the keys reached the home screen";
    // The start-up panels, each closed by its own button, leave the home screen.
    const struct {
        const char* step;
        const char* button;
    } startPanels[] = {{"skip-referral", "ReferralPanel/Card/Skip"},
                       {"close-wallet-tutorial", "TutorialPanel/Card/Ok"},
                       {"close-earn-sats", "EarnSatPanel/Card/Go"}};
    for (const auto& panel : startPanels) {
        Step(panel.step, [&] {
            return Tap(panel.button) &&
                   WaitFor(std::string(panel.button) + " to go", kPatience,
                           [&](const json& r) { return Widget(r, panel.button) == nullptr; });
        });
    }
    Step("home", [&] {
        return WaitFor("the home screen's play button", kPatience,
                       [](const json& r) { return Tappable(r, "HomePanel/ButtonPlay"); });
    });
    Step("play", [&] {
        return Tap("HomePanel/ButtonPlay") &&
               WaitFor("the first level with its guard", kPatience, [](const json& r) {
                   return PanelShown(r, "IngamePanel") && !r["guards"].empty();
               });
    });
    PlayAndWin(1);
    CloseAdvertIfShown("close-interstitial");
    Step("collect", [&] {
        if (!Tap("ButtonCollect")) {
            return false;
        }
        // The first level leads straight into the second.
        return WaitFor("the second level", kPatience, [](const json& r) { return InLevel(r); });
    });
    const std::optional<long long> gems = SavedInt(PrefsFile(), "Gem");
    ASSERT_TRUE(gems.has_value()) << "the collected gems were not saved";
    EXPECT_GT(*gems, 0) << "the won level's gems were saved at the collect";
    EXPECT_EQ(SavedInt(PrefsFile(), "levelUnlocked"), 1) << "the second level is reached";

    // The second level, and the third: a gift level, whose result brings the gift box.
    PlayAndWin(2);
    CloseAdvertIfShown("close-interstitial-2");
    Step("collect-level-2", [&] {
        return Tap("ButtonCollect") &&
               WaitFor("the third level", kPatience, [](const json& r) { return InLevel(r); });
    });
    EXPECT_EQ(SavedInt(PrefsFile(), "levelUnlocked"), 2) << "the third level is reached";
    PlayAndWin(3);
    CloseAdvertIfShown("close-interstitial-3");
    const long long gemsBeforeGift = SavedInt(PrefsFile(), "Gem").value_or(0);
    Step("gift-box", [&] {
        return WaitFor("the gift box", kPatience,
                       [](const json& r) { return Tappable(r, "GifBoxPanel/ButtonOpen"); });
    });
    Step("open-gift-box", [&] {
        // The gem gift is saved the moment the box opens, before its card rises.
        return Tap("GifBoxPanel/ButtonOpen") &&
               WaitFor("the gift's gems saved", kPatience, [&](const json&) {
                   return SavedInt(PrefsFile(), "Gem").value_or(0) >= gemsBeforeGift + 500;
               });
    });
    Step("gift-box-closed", [&] {
        return WaitFor("the result screen after the gift", kPatience, [](const json& r) {
            return !PanelShown(r, "GifBoxPanel") && Tappable(r, "ButtonCollect");
        });
    });
    EXPECT_EQ(SavedInt(PrefsFile(), "Gem").value_or(0), gemsBeforeGift + 500)
        << "the gift box paid its 500 gems once";
    Step("collect-level-3", [&] {
        // From the third level on, the collect leads home.
        return Tap("ButtonCollect") && WaitFor("the home screen", kPatience, [](const json& r) {
                   return Tappable(r, "HomePanel/ButtonPlay");
               });
    });

    // A finished mission's button turns green; its claim pays the prize.
    const long long gemsBeforeClaim = SavedInt(PrefsFile(), "Gem").value_or(0);
    std::string claimed;
    json claimedTexts;
    Step("claim-mission", [&] {
        json report;
        if (!WaitFor("a finished mission", kPatience, [&](const json& r) {
                report = r;
                return !FinishedMission(r).empty();
            })) {
            return false;
        }
        claimed = FinishedMission(report);
        const json* row = Widget(report, claimed);
        claimedTexts = (*row)["texts"];
        const long long prize = std::stoll((*row)["texts"].at(0).get<std::string>());
        // The watch-a-video mission claims after its rewarded advert, closed when it has paid.
        return Tap(claimed) && WaitFor("the mission's prize saved", kPatience, [&](const json& r) {
                   if (Tappable(r, "Fullscreen/Close")) {
                       TapAt(Centre((*Widget(r, "Fullscreen/Close"))["rect"]));
                   }
                   return SavedInt(PrefsFile(), "Gem").value_or(0) == gemsBeforeClaim + prize &&
                          !Tappable(r, "Fullscreen/Close");
               });
    });
    Step("mission-claimed", [&] {
        // The coins fly to the counter and the slot gets its next mission, with another prize
        // or still to be done.
        return WaitFor("the claimed slot refilled", kPatience, [&](const json& r) {
            const json* button = Widget(r, claimed);
            return button != nullptr &&
                   ((*button)["sprite"] != kClaimSprite || (*button)["texts"] != claimedTexts);
        });
    });

    // The shop: a premium skin for rewarded adverts, worn once it is the player's.
    Step("open-shop", [&] {
        return Tap("HomePanel/ButtonShop") && WaitFor("the shop", kPatience, [](const json& r) {
                   return Tappable(r, "ShopPanel/TabPremium");
               });
    });
    Step("premium-tab", [&] {
        return Tap("ShopPanel/TabPremium") &&
               WaitFor("the premium skins", kPatience,
                       [](const json& r) { return !TopWidget(r, "ObjLock/ButtonWatch").empty(); });
    });
    json premium = TopRow("ObjLock/ButtonWatch");
    ASSERT_FALSE(premium.is_null()) << "no premium skin to watch for";
    const std::vector<int> watchAt = Centre(premium["rect"]);
    const std::string needed =
        premium["texts"].empty() ? "" : premium["texts"][0].get<std::string>();
    ASSERT_EQ(needed.substr(0, 2), "0/") << "a premium skin's count starts at none: " << needed;
    const int adverts = std::stoi(needed.substr(2));
    for (int advert = 1; advert <= adverts; ++advert) {
        const std::string n = std::to_string(advert);
        Step("watch-advert-" + n, [&] {
            return TapUntil(watchAt, "ObjLock/ButtonWatch", "the rewarded advert's close button",
                            kPatience,
                            [](const json& r) { return Tappable(r, "Fullscreen/Close"); });
        });
        Step("advert-" + n + "-paid", [&] {
            return Tap("Fullscreen/Close") &&
                   WaitFor("the shop after the advert", kPatience, [&](const json& r) {
                       if (advert == adverts) {
                           // The last advert unlocks the skin: its watch button goes.
                           const json* row = WidgetAt(r, watchAt);
                           return row != nullptr &&
                                  !EndsWith((*row).value("path", ""), "ObjLock/ButtonWatch");
                       }
                       const json* watch = WidgetAt(r, watchAt);
                       return watch != nullptr && !(*watch)["texts"].empty() &&
                              (*watch)["texts"][0] == n + "/" + std::to_string(adverts);
                   });
        });
    }
    const int premiumSkin = WornSkin();
    EXPECT_GT(premiumSkin, 0) << "the unlocked premium skin is worn";
    Step("regular-tab", [&] {
        return Tap("ShopPanel/TabRegular") &&
               WaitFor("the regular skins", kPatience,
                       [](const json& r) { return !TopWidget(r, "ItemRegular").empty(); });
    });
    Step("wear-first-skin", [&] {
        return Tap(TopRow("ItemRegular")["path"].get<std::string>()) &&
               WaitFor("the first skin worn", kPatience,
                       [&](const json&) { return WornSkin() == 0; });
    });
    Step("premium-tab-again", [&] {
        return Tap("ShopPanel/TabPremium") &&
               WaitFor("the premium skins", kPatience,
                       [&](const json& r) { return WidgetAt(r, watchAt) != nullptr; });
    });
    Step("wear-premium-skin", [&] {
        return TapAt(watchAt) && WaitFor("the premium skin worn", kPatience,
                                         [&](const json&) { return WornSkin() == premiumSkin; });
    });
    Step("close-shop", [&] {
        return Tap("ShopPanel/Header/CloseButton") &&
               WaitFor("the home screen", kPatience,
                       [](const json& r) { return Tappable(r, "HomePanel/ButtonPlay"); });
    });

    Step("open-wheel", [&] {
        return Tap("OnlineHeader/Wheel") &&
               WaitFor("the wheel's spin button", kPatience,
                       [](const json& r) { return Tappable(r, "WheelPanel/Card/Spin"); });
    });
    Step("spin-wheel", [&] {
        // The wheel turns for five seconds, then shows its prize.
        return Tap("WheelPanel/Card/Spin") &&
               WaitFor("the wheel's prize", kPatience,
                       [](const json& r) { return Tappable(r, "WheelPanel/Popup/Box/Claim"); });
    });
    Step("claim-wheel-prize", [&] {
        return Tap("WheelPanel/Popup/Box/Claim") &&
               WaitFor("the wheel again after the claim", kPatience, [](const json& r) {
                   return Widget(r, "WheelPanel/Popup/Box/Claim") == nullptr &&
                          Tappable(r, "WheelPanel/Card/Close");
               });
    });
    Step("close-wheel", [&] {
        return Tap("WheelPanel/Card/Close") &&
               WaitFor("the home screen", kPatience,
                       [](const json& r) { return Tappable(r, "HomePanel/ButtonPlay"); });
    });
}

}  // namespace
