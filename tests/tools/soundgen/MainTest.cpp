// Runs the soundgen program itself and checks what it writes.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

// POSIX leaves this declaration to the program. It stands outside the unnamed namespace so that it
// names the C library's variable.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// An exit code of -1 means that the program did not start or was ended by a signal; a normal exit
// gives 0 to 255.
struct RunResult {
    int exitCode = -1;
    std::string output;  // stdout and stderr together
};

// Binary mode keeps the bytes exact. A file that cannot be opened reads as an empty string, so a
// comparison with real contents fails instead of throwing.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs soundgen with `args` (no shell), output captured in `logFile`.
RunResult RunSoundgen(const std::vector<std::string>& args, const fs::path& logFile) {
    std::vector<std::string> all = {SOUNDGEN_EXE};
    all.insert(all.end(), args.begin(), args.end());
    // These pointers lead into the strings of `all`, which must stay unchanged until the spawn
    // call is done.
    std::vector<char*> argv;
    for (std::string& a : all) {
        argv.push_back(a.data());
    }
    // The null pointer marks the end of the argument list.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // File actions run in the order they were added. Standard output already goes to the log here,
    // so copying it to descriptor 2 sends the errors to the same place.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    RunResult result;
    // posix_spawn returns an error number directly, and pid is only meaningful when that is 0.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        // Waiting for the child to end also means that the log is complete when it is read below.
        waitpid(pid, &status, 0);
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    result.output = ReadFile(logFile);
    return result;
}

// Reads four bytes, lowest first: 44 AC 00 00 in hex gives 44100. The casts to unsigned char stop
// a byte of 80 hex or more from being sign-extended over the higher bits. The caller must make
// sure that at + 3 is inside the string.
uint32_t U32(const std::string& b, size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
uint16_t U16(const std::string& b, size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) |
                                 static_cast<unsigned char>(b[at + 1]) << 8);
}

struct Wav {
    int sampleRate = 0;
    std::vector<int> samples;
    // With one channel each sample is one moment in time, so 44100 samples at 22050 Hz last 2
    // seconds.
    double Seconds() const { return static_cast<double>(samples.size()) / sampleRate; }
};

// Parses a WAV file strictly: RIFF sizes that match the file, a PCM mono 16-bit format chunk
// with consistent rates, and a data chunk that ends the file. Returns an explanation on failure.
std::optional<Wav> ParseWav(const std::string& b, std::string& why) {
    // 44 bytes is the smallest file this layout allows: 12 for the RIFF header, 24 for the format
    // chunk and 8 for the header of an empty data chunk. Testing the size first keeps the
    // comparisons in range.
    if (b.size() < 44 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) {
        why = "no RIFF/WAVE header";
        return std::nullopt;
    }
    // The RIFF size does not count its own four bytes or the four-letter tag before it.
    if (U32(b, 4) != b.size() - 8) {
        why = "RIFF size " + std::to_string(U32(b, 4)) + " does not match the file";
        return std::nullopt;
    }
    Wav wav;
    bool haveFormat = false;
    size_t at = 12;
    // Each pass handles one chunk and needs its full 8-byte header. Chunks with other names are
    // stepped over.
    while (at + 8 <= b.size()) {
        const std::string id = b.substr(at, 4);
        const uint32_t size = U32(b, at + 4);
        const size_t body = at + 8;
        // The size comes from the file, so it is tested before anything in the body is read.
        if (body + size > b.size()) {
            why = "chunk '" + id + "' runs past the end of the file";
            return std::nullopt;
        }
        if (id == "fmt ") {
            // The chunk size is compared first: once it is known to be 16, the reads up to body +
            // 15 stay inside the chunk.
            if (size != 16 || U16(b, body) != 1 || U16(b, body + 2) != 1 ||
                U16(b, body + 14) != 16) {
                why = "format is not 16-bit mono PCM";
                return std::nullopt;
            }
            wav.sampleRate = static_cast<int>(U32(b, body + 4));
            // Two bytes per sample and one channel fix both values: 22050 Hz needs 44100 bytes per
            // second and blocks of 2.
            if (U32(b, body + 8) != U32(b, body + 4) * 2 || U16(b, body + 12) != 2) {
                why = "byte rate or block alignment inconsistent with 16-bit mono";
                return std::nullopt;
            }
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) {
                why = "data chunk before the format chunk";
                return std::nullopt;
            }
            // Nothing may follow the samples, not even another valid chunk.
            if (body + size != b.size() || size % 2 != 0) {
                why = "data chunk does not end the file on a whole sample";
                return std::nullopt;
            }
            for (size_t i = body; i < body + size; i += 2) {
                // The cast to int16_t restores the sign: FFFF hex is read as 65535 and stored as
                // -1.
                wav.samples.push_back(static_cast<int16_t>(U16(b, i)));
            }
            return wav;
        }
        // RIFF chunks start at even offsets, so an odd size is followed by a padding byte: a body
        // of 5 bytes moves on by 6.
        at = body + size + (size & 1);
    }
    why = "no data chunk";
    return std::nullopt;
}

// What the game expects, with the duration range that suits each use.
struct Expected {
    const char* name;
    double minSeconds;
    double maxSeconds;
};
// This is also the complete list of files that soundgen may write, so a new sound needs a row
// here.
const Expected kSounds[] = {
    {"BackgroundMusic", 20.0, 40.0},
    {"Shoot", 0.1, 0.5},
    {"ButtonClick", 0.02, 0.15},
    {"SkinSwitch", 0.2, 1.0},
    {"NotEnoughToken", 0.2, 1.0},
    {"Cleared", 1.0, 3.0},
    {"Token", 0.15, 0.6},
    {"Score", 0.03, 0.15},
    {"Kill_1", 0.2, 0.8},
    {"Kill_2", 0.2, 0.8},
    {"Kill_3", 0.2, 0.8},
    {"Kill_4", 0.2, 0.8},
    {"Kill_5", 0.2, 0.8},
};

// The tests read the output of one shared run and must leave its folder `a` unchanged. Tests that
// need another run write to a folder of their own.
class SoundgenTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // The process id keeps test programs that run at the same time out of each other's
        // folders.
        root = new fs::path(fs::temp_directory_path() /
                            ("soundgen_test_" + std::to_string(::getpid())));
        fs::remove_all(*root);
        fs::create_directories(*root);
        // One run serves every check; the determinism test makes its own second run.
        first = RunSoundgen({"--out", (*root / "a").string()}, *root / "a.log");
    }
    static void TearDownTestSuite() {
        fs::remove_all(*root);
        delete root;
        root = nullptr;
    }
    // A fatal failure in SetUp skips the test body, so a failed first run is reported with its
    // output instead of as missing files.
    void SetUp() override { ASSERT_EQ(first.exitCode, 0) << first.output; }

    static std::map<std::string, std::string> Files(const fs::path& dir) {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(dir)) {
            files[entry.path().filename().string()] = ReadFile(entry.path());
        }
        return files;
    }
    // A file that does not parse is recorded as a failure and comes back as an empty Wav. Callers
    // therefore assert the sample count before they index the samples.
    static Wav Load(const std::string& name) {
        std::string why;
        auto wav = ParseWav(ReadFile(*root / "a" / (name + ".wav")), why);
        EXPECT_TRUE(wav.has_value()) << name << ": " << why;
        return wav.value_or(Wav{});
    }

    static inline fs::path* root = nullptr;
    static inline RunResult first;
};

TEST_F(SoundgenTest, SameSeedWritesIdenticalFiles) {
    const RunResult second = RunSoundgen({"--out", (*root / "b").string()}, *root / "b.log");
    ASSERT_EQ(second.exitCode, 0) << second.output;
    const auto a = Files(*root / "a");
    const auto b = Files(*root / "b");
    // Equal counts, together with every name of the first run being found in the second, mean that
    // both runs wrote the same set of files.
    ASSERT_EQ(a.size(), b.size());
    for (const auto& [name, bytes] : a) {
        ASSERT_TRUE(b.count(name)) << name << " missing from the second run";
        // Comparing inside EXPECT_TRUE keeps the raw bytes out of the failure message.
        EXPECT_TRUE(bytes == b.at(name)) << name << " differs between two runs with one seed";
    }
}

TEST_F(SoundgenTest, WritesEverySoundTheGamePlaysAndNothingElse) {
    std::set<std::string> expected;
    for (const Expected& e : kSounds) {
        expected.insert(std::string(e.name) + ".wav");
    }
    std::set<std::string> written;
    for (const auto& [name, bytes] : Files(*root / "a")) {
        written.insert(name);
    }
    // Comparing whole sets catches a missing sound as well as an extra one.
    EXPECT_EQ(written, expected);
}

TEST_F(SoundgenTest, EverySoundIsValidUnclippedAndAudible) {
    size_t totalBytes = 0;
    for (const Expected& e : kSounds) {
        const std::string bytes = ReadFile(*root / "a" / (std::string(e.name) + ".wav"));
        totalBytes += bytes.size();
        std::string why;
        const auto wav = ParseWav(bytes, why);
        ASSERT_TRUE(wav.has_value()) << e.name << ": " << why;
        EXPECT_TRUE(wav->sampleRate == 22050 || wav->sampleRate == 44100)
            << e.name << " at " << wav->sampleRate << " Hz";
        EXPECT_GE(wav->Seconds(), e.minSeconds) << e.name;
        EXPECT_LE(wav->Seconds(), e.maxSeconds) << e.name;
        int peak = 0;
        for (int s : wav->samples) {
            peak = std::max(peak, std::abs(s));
        }
        // The largest 16-bit sample is 32767, so this asks for a little headroom.
        EXPECT_LT(peak, 32000) << e.name << " reaches full scale: it would clip";
        EXPECT_GT(peak, 6000) << e.name << " is too quiet to hear at low volume";
    }
    // The longest music allowed, 40 seconds at 44100 Hz, takes about 3.5 million bytes of this
    // limit of roughly 4.2 million.
    EXPECT_LT(totalBytes, 4u * 1024 * 1024) << "the sounds should stay a few megabytes";
}

TEST_F(SoundgenTest, OneShotsStartAndEndInSilence) {
    for (const Expected& e : kSounds) {
        // The music is played in a loop, so it need not fade to silence; its seam has a test of
        // its own.
        if (std::string(e.name) == "BackgroundMusic") {
            continue;
        }
        const Wav wav = Load(e.name);
        ASSERT_GT(wav.samples.size(), 100u) << e.name;
        // A jump from or to silence of more than 1% of full scale is heard as a click.
        EXPECT_LE(std::abs(wav.samples.front()), 330) << e.name << " starts with a click";
        EXPECT_LE(std::abs(wav.samples.back()), 330) << e.name << " ends with a click";
        const size_t n = wav.samples.size();
        for (size_t i = 0; i < 10; ++i) {
            // The limit widens with distance from the end: 330 for the last sample, 660 for the
            // one before it, up to 3300 for the tenth from the end.
            EXPECT_LE(std::abs(wav.samples[n - 1 - i]), 330 * (i + 1))
                << e.name << " is cut off instead of fading out";
        }
    }
}

// Root mean square of `count` samples, a measure of loudness. The range must lie inside `s` and
// must not be empty. Summing in double leaves room for many squares of up to about a billion each.
double Rms(const std::vector<int>& s, size_t from, size_t count) {
    double sum = 0.0;
    for (size_t i = from; i < from + count; ++i) {
        sum += static_cast<double>(s[i]) * s[i];
    }
    return std::sqrt(sum / count);
}

TEST_F(SoundgenTest, MusicLoopJoinsItsStartSmoothly) {
    const Wav music = Load("BackgroundMusic");
    const std::vector<int>& s = music.samples;
    // At least a second of sound at either accepted rate, so the windows on both sides of the seam
    // fit.
    ASSERT_GT(s.size(), 44100u);
    const size_t n = s.size();
    // Played in a loop, sample n-1 is followed by sample 0. Across that seam the signal should
    // look like it does anywhere near it: neither its step nor its curvature (the second
    // difference, where a cut-off note shows up at once) larger than in the 10 ms either side.
    auto at = [&](long i) { return s[static_cast<size_t>((i % static_cast<long>(n) + n) % n)]; };
    // Indexes wrap around through `at`, so -1 is the last sample and step(0) is the jump from the
    // end of the file to its start.
    auto step = [&](long i) { return std::abs(at(i) - at(i - 1)); };
    auto curve = [&](long i) { return std::abs(at(i + 1) - 2 * at(i) + at(i - 1)); };
    const long window = music.sampleRate / 100;
    int nearbyStep = 0;
    int nearbyCurve = 0;
    // Starts at 2 because curve(-1) reaches across the seam; counting it here would let a kink
    // excuse itself. At 44100 Hz the window is 441 samples.
    for (long i = 2; i < window; ++i) {
        nearbyStep = std::max({nearbyStep, step(i), step(-i)});
        nearbyCurve = std::max({nearbyCurve, curve(i), curve(-i)});
    }
    EXPECT_LE(step(0), nearbyStep) << "the loop jumps where it restarts";
    // These are the two curvatures that span the seam: curve(0) uses samples n-1, 0 and 1, and
    // curve(-1) uses n-2, n-1 and 0.
    EXPECT_LE(std::max(curve(0), curve(-1)), nearbyCurve) << "the loop kinks where it restarts";
    // And the level should not change across the seam: compare 50 ms either side.
    const size_t span = static_cast<size_t>(music.sampleRate / 20);
    const double tail = Rms(s, n - span, span);
    const double head = Rms(s, 0, span);
    // Dividing the smaller level by the larger makes the test work for a rise and a drop alike. If
    // both were silent, the result would be NaN and the check would fail.
    EXPECT_GT(std::min(head, tail) / std::max(head, tail), 0.5)
        << "level " << tail << " before the seam, " << head << " after it";
}

TEST_F(SoundgenTest, AnotherSeedGivesOtherSounds) {
    const RunResult other =
        RunSoundgen({"--out", (*root / "c").string(), "--seed", "7"}, *root / "c.log");
    ASSERT_EQ(other.exitCode, 0) << other.output;
    const auto a = Files(*root / "a");
    const auto c = Files(*root / "c");
    // Only these three are required to change with the seed. A file missing from either run makes
    // at() throw, which also fails the test.
    for (const char* name : {"BackgroundMusic.wav", "Kill_1.wav", "Shoot.wav"}) {
        EXPECT_FALSE(a.at(name) == c.at(name)) << name << " does not depend on the seed";
    }
}

TEST_F(SoundgenTest, CheckedInSoundsAreWhatTheToolMakes) {
    const fs::path checkedIn = CHECKED_IN_SOUNDS_DIR;
    for (const auto& [name, bytes] : Files(*root / "a")) {
        // A sound absent from the checked-in folder reads as empty and so counts as out of date
        // too.
        EXPECT_TRUE(ReadFile(checkedIn / name) == bytes)
            << checkedIn / name
            << " is out of date: run `build/dev/bin/soundgen` and commit assets/Resources/Sounds";
    }
}

// Uses no fixture, so it runs even when the shared run of the other tests has failed.
TEST(SoundgenArgumentsTest, BadArgumentsFailWithAMessage) {
    const fs::path dir = fs::temp_directory_path() / ("soundgen_args_" + std::to_string(getpid()));
    fs::create_directories(dir);
    // The temporary stream closes at the end of this statement, so the file is complete before
    // soundgen runs. A regular file in the middle of a path makes the folder below it impossible
    // to create.
    std::ofstream(dir / "a-file") << "not a folder";
    // Wrong arguments must exit with 2, and a failure while doing the work with 1.
    const struct {
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    } cases[] = {
        {{"--seed", "twelve"}, 2, "--seed wants an unsigned integer"},
        {{"--seed", "-3"}, 2, "--seed wants an unsigned integer"},
        {{"--out"}, 2, "--out needs a value"},
        {{"--loud"}, 2, "unknown argument '--loud'"},
        {{"--out", (dir / "a-file" / "sounds").string()}, 1, "cannot create the folder"},
    };
    for (const auto& c : cases) {
        // Every run truncates the log, so a message found here cannot come from an earlier case.
        const RunResult r = RunSoundgen(c.args, dir / "log");
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args[0];
        EXPECT_NE(r.output.find(c.message), std::string::npos)
            << c.args[0] << " printed: " << r.output;
    }
    EXPECT_FALSE(fs::exists(dir / "a-file" / "sounds"));
    fs::remove_all(dir);
}

}  // namespace
