/*
 * Exercises the static Platform functions against the real system: files in a scratch folder,
 * environment variables and child processes run through /bin/sh. Launched programs report later,
 * so the tests call WaitForLaunches before they look at a program's output or result. The URL
 * opener and the notice handler are process-wide, and the fixture clears them when a test ends.
 */
#include "engine/platform/Platform.h"

#include <gtest/gtest.h>

#include <set>

#include <filesystem>

#include "engine/log/Log.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ScratchDir.h"

namespace engine {
namespace {

using testing_support::ScopedEnv;
using testing_support::ScratchDir;

class PlatformTest : public ::testing::Test {
  protected:
    // One test's notice handler captures a local vector, so leaving it set would let a later
    // ShareText call into a dead object.
    ~PlatformTest() override {
        Platform::SetUrlOpener({});
        Platform::SetNoticeHandler(nullptr);
    }
    // An opener that writes its one argument (the address) to `file`, exactly as received.
    void RecordOpenedUrlTo(const std::filesystem::path& file) {
        // After `sh -c script`, the next word is $0 and the one after it $1. The file is therefore
        // $0, and the address that OpenUrl appends becomes $1. The quotes keep it in one piece,
        // and '%s' stops printf from reading escapes or percent signs in it.
        Platform::SetUrlOpener({"/bin/sh", "-c", "printf '%s' \"$1\" > \"$0\"", file.string()});
    }
    ScratchDir scratch;
};

// An identifier is 32 lowercase hex digits, which is 16 bytes. Uppercase digits do not count, and
// the damaged-file test relies on that.
bool IsHexId(const std::string& id) {
    return id.size() == 32 && id.find_first_not_of("0123456789abcdef") == std::string::npos;
}

TEST_F(PlatformTest, DeviceIdentifierIsStableAcrossRestarts) {
    // The test creates neither "data" nor "vantrel", so the call has to make both levels before it
    // can store the file.
    const std::filesystem::path folder = scratch.Path() / "data" / "vantrel";
    const std::string first = Platform::DeviceIdentifier(folder);
    EXPECT_TRUE(IsHexId(first)) << first;
    EXPECT_EQ(Platform::DeviceIdentifier(folder), first) << "the same install keeps its id";
    EXPECT_TRUE(std::filesystem::exists(folder / "device-id"));
    const std::string other = Platform::DeviceIdentifier(scratch.Path() / "other");
    EXPECT_NE(other, first) << "another install gets its own id";
}

TEST_F(PlatformTest, ADamagedIdentifierFileIsReplaced) {
    // The last two are near misses: one has the right length but uppercase digits, the other has
    // valid digits but only 16 of them.
    const std::string damaged[] = {"", "not hex at all", "ABCDEF0123456789ABCDEF0123456789",
                                   "0123456789abcdef"};
    for (const std::string& text : damaged) {
        scratch.Write("device-id", text);
        const std::string id = Platform::DeviceIdentifier(scratch.Path());
        EXPECT_TRUE(IsHexId(id)) << "from \"" << text << "\"";
        // Asking again shows that the new identifier was written back to the file and is not made
        // afresh on each call.
        EXPECT_EQ(Platform::DeviceIdentifier(scratch.Path()), id);
    }
}

TEST_F(PlatformTest, UserDataFolderFollowsXdgDataHome) {
    {
        ScopedEnv xdg("XDG_DATA_HOME", "/srv/data");
        EXPECT_EQ(UserDataFolder("vantrel"), std::filesystem::path("/srv/data/vantrel"));
    }
    ScopedEnv home("HOME", "/home/player");
    // Only an absolute XDG_DATA_HOME counts. With a relative or empty one the folder comes from
    // HOME, with .local/share in between.
    for (const char* value : {"relative/path", ""}) {
        ScopedEnv xdg("XDG_DATA_HOME", value);
        EXPECT_EQ(UserDataFolder("vantrel"),
                  std::filesystem::path("/home/player/.local/share/vantrel"))
            << "XDG_DATA_HOME=\"" << value << "\" is ignored";
    }
}

TEST_F(PlatformTest, OpenUrlPassesShellMetacharactersAsOneArgument) {
    const std::filesystem::path out = scratch.Path() / "opened";
    const std::filesystem::path pwned = scratch.Path() / "pwned";
    RecordOpenedUrlTo(out);
    // If a shell parsed this address, the $(...) or the part after the semicolon would create the
    // "pwned" file. The recording opener is a shell too, but it receives the address as data in
    // $1.
    const std::string url = "https://example.test/a b?x=1&y=$(touch " + pwned.string() +
                            ");touch " + pwned.string() + "|`id`'\"*";
    ASSERT_TRUE(Platform::OpenUrl(url));
    // OpenUrl does not wait for the opener to finish, so the file can be read only after this
    // call.
    Platform::WaitForLaunches();
    EXPECT_EQ(ScratchDir::Read(out.string()), url);
    EXPECT_FALSE(std::filesystem::exists(pwned)) << "no shell interpreted the address";
}

TEST_F(PlatformTest, OpenUrlOpensOnlyWebPages) {
    const std::filesystem::path out = scratch.Path() / "opened";
    RecordOpenedUrlTo(out);
    // Refused are other schemes, an address with no scheme or no host, and one with a line break
    // inside. Each has to log exactly one warning.
    const char* refused[] = {"file:///etc/passwd",
                             "javascript:alert(1)",
                             "vantrel://deep",
                             "",
                             "http://",
                             "https://x/\nsecond line",
                             "xdg-open"};
    for (const char* url : refused) {
        LogCapture capture;
        EXPECT_FALSE(Platform::OpenUrl(url)) << url;
        EXPECT_EQ(capture.Count(LogLevel::Warning), 1) << url;
    }
    // Without this wait, an opener started by mistake might not have written its file yet and the
    // next check would pass wrongly.
    Platform::WaitForLaunches();
    EXPECT_FALSE(std::filesystem::exists(out));
    // The scheme is matched without regard to case, yet the address is passed on as written,
    // capitals included.
    EXPECT_TRUE(Platform::OpenUrl("HTTP://127.0.0.1:47800/store"));
    Platform::WaitForLaunches();
    EXPECT_EQ(ScratchDir::Read(out.string()), "HTTP://127.0.0.1:47800/store");
}

TEST_F(PlatformTest, ClipboardAndShareWorkHeadless) {
    Platform::SetClipboardText("first");
    EXPECT_EQ(Platform::GetClipboardText(), "first");
    std::vector<std::string> notices;
    Platform::SetNoticeHandler([&](const std::string& m) { notices.push_back(m); });
    // Sharing here means copying to the clipboard, replacing "first", and telling the player so
    // through one notice.
    Platform::ShareText("Use my referral code: ABC123");
    EXPECT_EQ(Platform::GetClipboardText(), "Use my referral code: ABC123");
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("clipboard"), std::string::npos) << notices[0];
}

TEST_F(PlatformTest, HapticsWithoutARumbleDeviceAreALogLine) {
    LogCapture capture;
    Platform::HapticPulse();
    Platform::Vibrate();
    EXPECT_EQ(capture.Count(LogLevel::Info), 2);
    EXPECT_TRUE(capture.Contains(LogLevel::Info, "medium pulse"));
    EXPECT_TRUE(capture.Contains(LogLevel::Info, "vibration"));
    EXPECT_EQ(capture.Count(LogLevel::Warning) + capture.Count(LogLevel::Error), 0);
}

TEST_F(PlatformTest, LaunchReportsExitCodeOutputAndEnvironmentLater) {
    ScopedEnv inherited("GREETING", "inherited value");
    std::vector<ProcessResult> results;
    auto record = [&](const ProcessResult& r) { results.push_back(r); };
    ASSERT_TRUE(Platform::Launch({"/bin/sh", "-c", "printf 'out'; exit 3"}, {}, record, true));
    // printenv reads the variable as C programs do: a given value must replace the inherited one.
    ASSERT_TRUE(Platform::Launch({"printenv", "GREETING"}, {"GREETING=hello there"}, record, true));
    EXPECT_TRUE(results.empty()) << "results arrive from Poll, not from Launch";
    Platform::WaitForLaunches();
    // The indexes below count on results arriving in launch order, whichever program ends first.
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].exitCode, 3);
    EXPECT_EQ(results[0].output, "out");
    EXPECT_EQ(results[1].exitCode, 0);
    // The line break is printenv's own. The printf above writes none, so output is handed over
    // untrimmed.
    EXPECT_EQ(results[1].output, "hello there\n");

    LogCapture capture;
    // A program that cannot be found is reported by Launch itself, not later through an exit code.
    // The two refusals together log just one warning.
    EXPECT_FALSE(Platform::Launch({"no-such-program-anywhere"}, {}, nullptr));
    EXPECT_FALSE(Platform::Launch({}, {}, nullptr));
    EXPECT_EQ(capture.Count(LogLevel::Warning), 1);
}

TEST(PlatformCryptoTest, Sha256GivesTheStandardDigests) {
    struct Case {
        std::string input;
        const char* digest;
    };
    // The 56-byte text is an edge case of the padding: 56 bytes, one marker byte and an 8-byte
    // length make 65, one more than a 64-byte block, so a second block is needed. The million
    // bytes run through many blocks.
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases) {
        const auto digest = Platform::Sha256(c.input);
        ASSERT_TRUE(digest.has_value());
        std::string hex;
        for (std::uint8_t b : *digest) {
            // The high half of the byte comes first, so 0xba becomes "ba".
            hex += "0123456789abcdef"[b >> 4];
            hex += "0123456789abcdef"[b & 15];
        }
        EXPECT_EQ(hex, c.digest) << c.input.size() << " bytes";
    }
}

TEST(PlatformCryptoTest, SecureRandomBytesNeverRepeat) {
    // With 32 random bytes a draw, a repeat among 1000 is so unlikely that one means a broken
    // generator.
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        std::string bytes(32, '\0');
        ASSERT_TRUE(Platform::SecureRandomBytes(bytes.data(), bytes.size()));
        EXPECT_TRUE(seen.insert(bytes).second) << "a repeated draw";
    }
    // Each buffer starts as zero bytes, so this catches a call that reports success without
    // filling it.
    EXPECT_EQ(seen.count(std::string(32, '\0')), 0u);
    // A request for no bytes succeeds, and the pointer may then be null.
    EXPECT_TRUE(Platform::SecureRandomBytes(nullptr, 0));
}

}  // namespace
}  // namespace engine
