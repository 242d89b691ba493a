/*
 * Tests the ZEBEDEE sign-in against the local emulator, from building the authorize address to
 * showing the account. LoginViaBrowser stores a fresh state and verifier in the prefs and
 * publishes the page's address; the emulator approves that page and returns the redirect a browser
 * would follow. The redirect reaches the controller by a direct call, through the loopback
 * listener or from the command line, and frames must then be pumped until LoggedIn turns true. The
 * PKCE, query parameter and database key helpers are static and are checked without a world.
 */
#include "game/online/ZBDLoginController.h"

#include <gtest/gtest.h>

#include <curl/curl.h>

#include <set>

#include "engine/log/Log.h"
#include "engine/platform/DeepLinks.h"
#include "engine/platform/Platform.h"
#include "engine/platform/PlatformSystem.h"
#include "engine/prefs/Prefs.h"
#include "tests/game/online/OnlineFixture.h"

namespace game {
namespace {

TEST(ZBDLoginPkce, MatchesTheRfcExampleAndMakesFreshUnreservedVerifiers) {
    // RFC 7636, Appendix B.
    const unsigned char octets[] = {116, 24,  223, 180, 151, 153, 224, 37,  79,  250, 96,
                                    125, 216, 173, 187, 186, 22,  212, 37,  77,  105, 214,
                                    191, 240, 91,  88,  5,   88,  83,  132, 141, 121};
    // The array has no terminator, so its length is passed explicitly. 32 octets are 256 bits,
    // which take 43 Base64 characters of 6 bits each, and the padding is left off.
    const std::string verifier = ZBDLoginController::Base64Url(
        std::string_view(reinterpret_cast<const char*>(octets), sizeof octets));
    EXPECT_EQ(verifier, "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk");
    EXPECT_EQ(ZBDLoginController::Challenge(verifier),
              "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");

    std::set<std::string> seen;
    for (int i = 0; i < 20; ++i) {
        const auto [v, c] = ZBDLoginController::GeneratePKCE();
        EXPECT_EQ(v.size(), 43u);
        EXPECT_EQ(
            v.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
            std::string::npos)
            << v;
        EXPECT_EQ(c, ZBDLoginController::Challenge(v));
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 20u) << "every sign-in has its own verifier";
    const std::string guid = ZBDLoginController::NewGuid();
    ASSERT_EQ(guid.size(), 36u);
    // A GUID is written in groups of 8-4-4-4-12 digits, which puts the hyphens at 8, 13, 18 and
    // 23; the digit at 14 is the version, 4 for a random one.
    for (std::size_t i : {8u, 13u, 18u, 23u}) {
        EXPECT_EQ(guid[i], '-') << guid;
    }
    EXPECT_EQ(guid[14], '4') << guid;
    EXPECT_NE(guid, ZBDLoginController::NewGuid());
}

TEST(ZBDLoginParams, QueryParametersAreFoundWhateverTheirCase) {
    struct Case {
        const char* url;
        const char* name;
        std::optional<std::string> value;
    };
    // The whole name has to match, so neither xcode nor code_challenge counts as code. Values come
    // back as they stand in the address, a%2Fb undecoded, and end before & or #. A parameter
    // present without a value differs from an absent one, which gives nullopt.
    const Case cases[] = {
        {"http://127.0.0.1:47801/zbd/callback?code=abc&state=s1", "code", "abc"},
        {"http://127.0.0.1:47801/zbd/callback?CODE=abc&state=s1", "code", "abc"},
        {"http://127.0.0.1:47801/zbd/callback?state=s1&Code=a%2Fb", "code", "a%2Fb"},
        {"http://x/cb?xcode=1&code=2", "code", "2"},
        {"http://x/cb?code_challenge=1", "code", std::nullopt},
        {"http://x/cb?state=s1", "code", std::nullopt},
        {"http://x/cb?code=&state=s1", "code", ""},
        {"vantrel://zbd/callback?state=s2&code=z#frag", "code", "z"},
        {"http://x/cb", "state", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZBDLoginController::getParam(c.url, c.name), c.value) << c.url;
    }
}

// Gives each test a running emulator, a URL opener that does nothing and deep links with nothing
// left from the test before. The opener and the links are set through static calls, so TearDown
// has to put them back.
class ZBDLoginControllerTest : public testing::OnlineFixture {
  protected:
    void SetUp() override {
        ASSERT_TRUE(EmulatorRunning()) << testing::Emulator::Shared().error();
        UseBackend();
        // No browser in the tests: the page is approved below as a browser would.
        engine::Platform::SetUrlOpener({"true"});
        engine::DeepLinks::Reset();
        world().GetSystem<engine::PlatformSystem>();
    }
    void TearDown() override {
        engine::DeepLinks::Reset();
        engine::Platform::SetUrlOpener({"xdg-open"});
        engine::Platform::WaitForLaunches();
    }
    // The player is signed in to the game's own account, not yet to ZEBEDEE. The process id in the
    // name keeps runs apart on the emulator. A failed lookup is reported with EXPECT because
    // ASSERT cannot be used in a function that returns a value.
    ZBDLoginController& SignedInPlayer(const std::string& name) {
        CreateController(name + "-" + std::to_string(::getpid()));
        auto* zbd = ZBDLoginController::instance();
        EXPECT_NE(zbd, nullptr) << "the online panels carry the ZEBEDEE sign-in";
        return *zbd;
    }
    // The browser's visit of an address (the redirect to the game's listener).
    static long Visit(const std::string& url) {
        CURL* curl = curl_easy_init();
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        // NOBODY sends a HEAD request, since only the status matters. A failed transfer gives -1,
        // which no HTTP status can equal.
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
        const CURLcode result = curl_easy_perform(curl);
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_cleanup(curl);
        return result == CURLE_OK ? status : -1;
    }
};

TEST_F(ZBDLoginControllerTest, TheAuthorizeAddressIsBuiltFromTheSettings) {
    auto& zbd = SignedInPlayer("authorize");
    zbd.LoginViaBrowser();
    const std::string state = engine::Prefs::GetString(ZBDLoginController::kStateKey, "");
    const std::string verifier = engine::Prefs::GetString(ZBDLoginController::kVerifierKey, "");
    ASSERT_EQ(state.size(), 36u);
    ASSERT_EQ(verifier.size(), 43u);
    // The address carries the challenge and the state but not the verifier, and the redirect
    // address is percent-encoded to fit in a query value.
    EXPECT_EQ(zbd.lastAuthorizeUrl(),
              testing::Emulator::Shared().url() +
                  "/zbd/v0/oauth2/authorize?redirect_uri=http%3A%2F%2F127.0.0.1%3A47801%2Fzbd%"
                  "2Fcallback&scope=user&client_id=vantrel-local-client&response_type=code&code_"
                  "challenge=" +
                  ZBDLoginController::Challenge(verifier) +
                  "&code_challenge_method=S256&state=" + state);
    zbd.LoginViaBrowser();
    EXPECT_NE(engine::Prefs::GetString(ZBDLoginController::kStateKey, ""), state)
        << "a second sign-in has its own state";
}

TEST_F(ZBDLoginControllerTest, RedirectsWithAForgedOrMissingStateAreIgnoredWithOneWarning) {
    auto& zbd = SignedInPlayer("forged");
    zbd.LoginViaBrowser();
    const std::string page = zbd.lastAuthorizeUrl();
    const std::string back = testing::Emulator::Shared().ApproveZebedee(page, "forged_one");
    ASSERT_FALSE(back.empty());
    const std::string code = *ZBDLoginController::getParam(back, "code");
    struct Case {
        std::string url;
        int warnings;
    };
    // The code in these addresses is genuine, so the state check is what has to keep the player
    // out. The last address is not the sign-in's redirect at all, so it is passed over without a
    // warning.
    const Case cases[] = {
        {"http://127.0.0.1:47801/zbd/callback?code=" + code + "&state=not-the-one", 1},
        {"http://127.0.0.1:47801/zbd/callback?code=" + code, 1},
        {"vantrel://shop/open?code=" + code, 0},  // another link into the game
    };
    for (const Case& c : cases) {
        engine::LogCapture logs;
        zbd.onDeepLinkActivated(c.url);
        Settle();
        EXPECT_FALSE(zbd.LoggedIn) << c.url;
        EXPECT_EQ(logs.Count(engine::LogLevel::Warning), c.warnings) << c.url;
        for (const auto& line : logs.Lines()) {
            EXPECT_EQ(line.text.find(code), std::string::npos) << "the code is never logged";
        }
    }
    // The genuine redirect still works afterwards.
    zbd.onDeepLinkActivated(back);
    // This succeeds only if the refused redirects left the stored state and verifier in place.
    ASSERT_TRUE(Pump([&] { return zbd.LoggedIn; }));
    EXPECT_EQ(zbd.zbdTag, "forged_one");
}

TEST_F(ZBDLoginControllerTest, ASignInThroughTheLoopbackListenerShowsTheAccountAndWritesTheRecord) {
    auto& zbd = SignedInPlayer("loopback");
    const int port = engine::DeepLinks::StartListener(0);
    ASSERT_GT(port, 0);
    // The authorize address is built from redirectUrl, so the port the listener picked has to be
    // in it before LoginViaBrowser runs.
    zbd.redirectUrl = "http://127.0.0.1:" + std::to_string(port) + "/zbd/callback";
    engine::LogCapture logs;
    zbd.LoginViaBrowser();
    // Read now, since the stored verifier is cleared once the sign-in succeeds.
    const std::string verifier = engine::Prefs::GetString(ZBDLoginController::kVerifierKey, "");
    const std::string back =
        testing::Emulator::Shared().ApproveZebedee(zbd.lastAuthorizeUrl(), "loop_player");
    ASSERT_EQ(back.rfind(zbd.redirectUrl + "?", 0), 0u) << back;
    // Visit blocks and no frame runs meanwhile, so the listener has to answer without the game
    // loop; the sign-in itself is finished in the pump below.
    ASSERT_EQ(Visit(back), 200) << "the listener answers the browser";
    ASSERT_TRUE(Pump([&] { return zbd.LoggedIn; }));
    EXPECT_EQ(zbd.zbdTag, "loop_player");
    EXPECT_EQ(zbd.zbdEmail, "loop_player@zbd.local");
    ASSERT_TRUE(zbd.GamerTagText);
    EXPECT_EQ(zbd.GamerTagText->text, "loop_player");
    EXPECT_EQ(zbd.emailText->text, "loop_player@zbd.local");
    EXPECT_TRUE(engine::Prefs::GetString(ZBDLoginController::kVerifierKey, "").empty())
        << "the spent verifier is not kept";
    Settle();
    // The player record in the realtime database.
    std::string record;
    ASSERT_TRUE(testing::Emulator::Shared().Get("/rtdb/loop_player.json", &record)) << record;
    EXPECT_EQ(
        nlohmann::json::parse(record),
        nlohmann::json::parse(R"({"GamerTag":"loop_player","Email":"loop_player@zbd.local"})"));
    const std::string code = *ZBDLoginController::getParam(back, "code");
    // The capture began before the sign-in, so the log of the whole exchange is searched for both
    // the verifier and the code.
    for (const auto& line : logs.Lines()) {
        EXPECT_EQ(line.text.find(verifier), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find(code), std::string::npos) << line.text;
    }
}

TEST_F(ZBDLoginControllerTest, ASchemeLinkFinishesTheSignInAndABadRedirectLeavesThePlayerOut) {
    auto& zbd = SignedInPlayer("scheme");
    zbd.LoginViaBrowser();
    const std::string back =
        testing::Emulator::Shared().ApproveZebedee(zbd.lastAuthorizeUrl(), "scheme_player");
    const std::string state = *ZBDLoginController::getParam(back, "state");
    // A redirect without its code still asks the server, which refuses.
    zbd.onDeepLinkActivated("http://127.0.0.1:47801/zbd/callback?state=" + state);
    Settle();
    EXPECT_FALSE(zbd.LoggedIn);

    // The game registered as the redirect's `<scheme>://` address, the link given to it.
    zbd.redirectUrl = "vantrel://zbd/callback";
    zbd.LoginViaBrowser();
    const std::string again =
        testing::Emulator::Shared().ApproveZebedee(zbd.lastAuthorizeUrl(), "scheme_player");
    ASSERT_EQ(again.rfind("vantrel://zbd/callback?", 0), 0u) << again;
    const char* argv[] = {"vantrel", again.c_str()};
    // The result is the number of links taken from the arguments. The link reaches the controller
    // through DeepLinks, with no direct call here.
    ASSERT_EQ(engine::DeepLinks::TakeFromCommandLine(2, argv, "vantrel"), 1);
    ASSERT_TRUE(Pump([&] { return zbd.LoggedIn; }));
    EXPECT_EQ(zbd.zbdTag, "scheme_player");
}

TEST_F(ZBDLoginControllerTest, ASuccessWithoutDataSignsInWithoutAName) {
    auto& zbd = SignedInPlayer("nodata");
    // The answer reports success but has no data member: the player counts as signed in, the name
    // stays empty and the label shows its invitation.
    zbd.HandleUserData(nlohmann::json::parse(R"({"type":"getUserData","success":true})"));
    EXPECT_TRUE(zbd.LoggedIn);
    EXPECT_EQ(zbd.zbdTag, "");
    EXPECT_EQ(zbd.GamerTagText->text, "Sign in with ZEBEDEE to withdraw");
}

TEST(FireBaseDatabaseKeys, ForbiddenCharactersAreRefusedAndTheRestEncoded) {
    struct Case {
        const char* tag;
        bool valid;
        const char* segment;
    };
    // Encoding works on UTF-8 bytes, so ë becomes %C3%AB. A percent sign is itself encoded, so
    // a%2e goes out as a%252e and cannot be read as a dot, which a key may not contain.
    const Case cases[] = {
        {"alice_01", true, "alice_01"},
        {"Zoë", true, "Zo%C3%AB"},
        {"a b", true, "a%20b"},
        {"a%2e", true, "a%252e"},
        {"a?b=c&d", true, "a%3Fb%3Dc%26d"},
        {"a.b", false, ""},
        {"a/b", false, ""},
        {"a$b", false, ""},
        {"a#b", false, ""},
        {"a[b]", false, ""},
        {"a\nb", false, ""},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FireBaseDatabaseController::IsValidKey(c.tag), c.valid) << c.tag;
        if (c.valid) {
            EXPECT_EQ(FireBaseDatabaseController::PercentEncode(c.tag), c.segment) << c.tag;
        }
    }
    // Realtime Database keys are limited to 768 bytes of UTF-8, so 769 is the first length
    // refused.
    EXPECT_FALSE(FireBaseDatabaseController::IsValidKey(std::string(769, 'a')));
}

}  // namespace
}  // namespace game
