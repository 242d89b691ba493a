/*
 * Runs the browser sign-in from the first random bytes to the player's tag and e-mail on screen.
 * LoginViaBrowser stores a verifier and state in the preferences and opens the authorize page; the
 * redirect returns through the deep link handler to ContinueLogin, which compares the state, uses
 * up both values and calls the cloud function. HandleUserData then stores the reply, and may pass
 * it on to the database component, which reads the tag and e-mail back from the controller. Both
 * components are reached through a single current instance, and callbacks hold references that
 * turn null when their target is gone.
 */
#include "game/online/ZBDLoginController.h"

#include <array>
#include <cctype>

#include <nlohmann/json.hpp>

#include "engine/log/Log.h"
#include "engine/net/HttpSystem.h"
#include "engine/platform/DeepLinks.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "engine/settings/Settings.h"
#include "game/core/Singleton.h"
#include "game/online/CloudFunctions.h"
#include "game/online/PlayfabGameController.h"
#include "game/online/mithdraw.h"

namespace game {

namespace {

// A function-local static, so it is built on first use, whatever the initialisation order of other
// files.
engine::Ref<FireBaseDatabaseController>& Database() {
    static engine::Ref<FireBaseDatabaseController> current;
    return current;
}

// On false the buffer must not be used: the callers' arrays start zero-filled, so ignoring the
// result would give the same value every time.
bool SecureRandom(unsigned char* out, int size) {
    return engine::Platform::SecureRandomBytes(out, static_cast<std::size_t>(size));
}

}  // namespace

ZBDLoginController* ZBDLoginController::instance() {
    detail::MonoSlot* slot = detail::MonoSlotOf(typeid(ZBDLoginController));
    return slot != nullptr ? static_cast<ZBDLoginController*>(slot->instance.Get()) : nullptr;
}

// The first instance wins. A later one marks itself, destroys its game object and returns before
// it touches the slot or the link handler, so the survivor keeps both.
void ZBDLoginController::Awake() {
    detail::MonoSlot& slot = detail::MonoSlotOf(*gameObject().world(), typeid(ZBDLoginController));
    if (slot.instance && slot.instance.Get() != this) {
        isDuplicate = true;
        engine::Destroy(&gameObject());
        return;
    }
    slot.instance = this;
    gameObject().world()->KeepAlive(&gameObject());
    // The settings must be read before the handler is set below: waiting links are handed over at
    // once, and ContinueLogin compares them with redirectUrl.
    const engine::Settings& settings = engine::Settings::Current();
    baseUrl = settings.GetString("zebedee.baseUrl", baseUrl);
    // AuthorizeUrl appends "v0/..." with no separator of its own, so the slash is added here when
    // missing. An empty address stays empty.
    if (!baseUrl.empty() && baseUrl.back() != '/') {
        baseUrl += '/';
    }
    clientId = settings.GetString("zebedee.clientId", clientId);
    redirectUrl = settings.GetString("zebedee.redirectUri", redirectUrl);
    // Links that arrived before (the game opened by one) are handed over at once.
    engine::DeepLinks::SetHandler(
        [ref = engine::Ref<ZBDLoginController>(this)](const std::string& url) {
            // The handler can outlive the component, so it holds a reference and checks it instead
            // of capturing `this`.
            if (ZBDLoginController* c = ref.Get()) {
                c->onDeepLinkActivated(url);
            }
        });
}

void ZBDLoginController::OnDestroy() {
    if (isDuplicate || gameObject().world() == nullptr) {
        return;
    }
    detail::MonoSlot& slot = detail::MonoSlotOf(*gameObject().world(), typeid(ZBDLoginController));
    // Only the instance in the slot may clear the handler; otherwise a leaving duplicate would cut
    // the survivor off from its links.
    if (slot.instance.Get() == this) {
        slot.instance.Reset();
        engine::DeepLinks::SetHandler(nullptr);
    }
}

// Turns every 3 bytes into 4 characters of 6 bits each. A remainder of 1 byte gives 2 characters
// and one of 2 bytes gives 3, so 32 bytes make 10 * 4 + 3 = 43. The single byte 0xFF becomes "_w":
// the top six bits are 63, and the last two, padded with zeros, are 48.
std::string ZBDLoginController::Base64Url(std::string_view bytes) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    std::size_t i = 0;
    // Where char is signed, a byte of 0x80 or more would widen to a negative number and spill ones
    // into its neighbours' bits; the cast prevents that.
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    for (; i + 3 <= bytes.size(); i += 3) {
        const unsigned v = (byte(i) << 16) | (byte(i + 1) << 8) | byte(i + 2);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    if (bytes.size() - i == 1) {
        const unsigned v = byte(i) << 16;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
    } else if (bytes.size() - i == 2) {
        const unsigned v = (byte(i) << 16) | (byte(i + 1) << 8);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
    }
    return out;
}

// Hashes the verifier's characters, not the random bytes behind them, because the server repeats
// the digest on the text it receives. Empty when no digest could be made.
std::string ZBDLoginController::Challenge(std::string_view verifier) {
    const auto digest = engine::Platform::Sha256(verifier);
    if (!digest) {
        return {};
    }
    return Base64Url(
        std::string_view(reinterpret_cast<const char*>(digest->data()), digest->size()));
}

// Gives both values or two empty strings, never one alone, so a caller need test only one of them.
std::pair<std::string, std::string> ZBDLoginController::GeneratePKCE() {
    std::array<unsigned char, 32> random{};
    if (!SecureRandom(random.data(), static_cast<int>(random.size()))) {
        engine::log::Error("[ZBD] no secure random numbers: the sign-in cannot start");
        return {};
    }
    std::string verifier =
        Base64Url(std::string_view(reinterpret_cast<const char*>(random.data()), random.size()));
    std::string challenge = Challenge(verifier);
    if (challenge.empty()) {
        engine::log::Error(
            "[ZBD] no SHA-256 for the sign-in's challenge: the sign-in cannot start");
        return {};
    }
    return {std::move(verifier), std::move(challenge)};
}

std::string ZBDLoginController::NewGuid() {
    std::array<unsigned char, 16> b{};
    if (!SecureRandom(b.data(), static_cast<int>(b.size()))) {
        return {};
    }
    // Fixes the version and variant bits and leaves the other 122 random. For example, 0xAB in
    // byte 6 becomes 0x4B, and 0xC7 in byte 8 becomes 0x87.
    b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);
    b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < b.size(); ++i) {
        // Hyphens before bytes 4, 6, 8 and 10 give groups of 8, 4, 4, 4 and 12 digits.
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            out += '-';
        }
        out += kHex[b[i] >> 4];
        out += kHex[b[i] & 15];
    }
    return out;
}

// Only the redirect address is encoded, as it can hold ':' and '/'. The challenge and state
// consist of letters, digits, '-' and '_', which need no encoding. The client id is inserted as it
// stands, so the setting must already suit a query.
std::string ZBDLoginController::AuthorizeUrl(std::string_view challenge,
                                             std::string_view state) const {
    return baseUrl + "v0/oauth2/authorize?redirect_uri=" +
           FireBaseDatabaseController::PercentEncode(redirectUrl) +
           "&scope=user&client_id=" + clientId +
           "&response_type=code&code_challenge=" + std::string(challenge) +
           "&code_challenge_method=S256&state=" + std::string(state);
}

void ZBDLoginController::LoginViaBrowser() {
    auto [verifier, challenge] = GeneratePKCE();
    const std::string state = NewGuid();
    // Leaves before the preferences are written, so a failed start does not disturb the values of
    // a sign-in already waiting. An empty verifier also stands for a missing challenge.
    if (verifier.empty() || state.empty()) {
        return;
    }
    // Kept in the preferences so that a redirect reaching a restarted game (a `<scheme>://`
    // link starts one) can still finish; both are cleared by the redirect that uses them.
    engine::Prefs::SetString(kVerifierKey, verifier);
    // There is one pair of entries, so a new sign-in replaces the waiting one, and a redirect from
    // the older page then no longer matches.
    engine::Prefs::SetString(kStateKey, state);
    authorizeUrl = AuthorizeUrl(challenge, state);
    engine::log::Info("[ZBD] opening the ZEBEDEE sign-in page in the browser");
    engine::Platform::OpenUrl(authorizeUrl);
}

void ZBDLoginController::onDeepLinkActivated(const std::string& url) {
    // The wallet app's answer comes back the same way.
    if (mithdraw* wallet = mithdraw::instance(); wallet != nullptr && wallet->OnDeepLink(url)) {
        return;
    }
    ContinueLogin(url);
}

// Walks the parts between '&' after the first '?', or from the start when there is none; the first
// match wins. In "cb?code=ab&State=x1#top" the name "state" gives "x1", as the fragment is cut
// off. A parameter with nothing after '=' gives an empty string, not nullopt.
std::optional<std::string> ZBDLoginController::getParam(std::string_view url,
                                                        std::string_view name) {
    if (name.empty()) {
        return std::nullopt;
    }
    const std::size_t query = url.find('?');
    std::size_t at = query == std::string_view::npos ? 0 : query + 1;
    while (at <= url.size()) {
        std::size_t end = url.find('&', at);
        if (end == std::string_view::npos) {
            end = url.size();
        }
        const std::string_view part = url.substr(at, end - at);
        // The size test comes first to keep the index in range. Requiring '=' right after the name
        // means that "states=1" does not match "state".
        if (part.size() > name.size() && part[name.size()] == '=' &&
            std::equal(name.begin(), name.end(), part.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) ==
                       std::tolower(static_cast<unsigned char>(b));
            })) {
            std::string value(part.substr(name.size() + 1));
            if (const std::size_t hash = value.find('#'); hash != std::string::npos) {
                value.resize(hash);
            }
            return value;
        }
        if (end == url.size()) {
            break;
        }
        at = end + 1;
    }
    return std::nullopt;
}

void ZBDLoginController::ContinueLogin(const std::string& url) {
    // An empty redirectUrl must be tested separately, since searching for an empty string succeeds
    // in any link.
    if (redirectUrl.empty() || url.find(redirectUrl) == std::string::npos) {
        return;  // another link into the game
    }
    const std::string expected = engine::Prefs::GetString(kStateKey, "");
    const std::optional<std::string> state = getParam(url, "state");
    // Without the test for an empty `expected`, a link with a bare "state=" would match when no
    // sign-in is waiting.
    if (expected.empty() || !state || *state != expected) {
        engine::log::Warning(
            "[ZBD] a sign-in redirect without the state of the sign-in in progress was ignored");
        return;
    }
    const std::string verifier = engine::Prefs::GetString(kVerifierKey, "");
    // One redirect per sign-in: a second arrival of the same one is ignored.
    engine::Prefs::DeleteKey(kStateKey);
    // Both entries are gone before the session check below, so a redirect that arrives without a
    // game server session uses up the attempt, and the player has to start a new one.
    engine::Prefs::DeleteKey(kVerifierKey);
    PlayfabGameController* online = PlayfabGameController::Instance();
    if (online == nullptr || !online->IsSignedIn()) {
        engine::log::Warning("[ZBD] not signed in to the game server: the sign-in cannot finish");
        return;
    }
    const std::string code = getParam(url, "code").value_or("");
    engine::Ref<ZBDLoginController> self(this);
    online->client().ExecuteCloudScript(
        "getUserData", cloud::UserData(clientId, verifier, redirectUrl, code), true, this,
        [self](const nlohmann::json& result) {
            // The reply may come after the component is destroyed; the reference then gives null
            // and the reply is dropped.
            if (ZBDLoginController* c = self.Get()) {
                c->HandleUserData(result);
            }
        },
        [](const PlayFabError& error) {
            engine::log::Warning("[ZBD] getUserData failed: " + error.GenerateErrorReport());
        });
}

void ZBDLoginController::HandleUserData(const nlohmann::json& functionResult) {
    const std::optional<RootObject> r = RootObject::From(functionResult);
    if (!r) {
        engine::log::Warning("[ZBD] a getUserData reply of an unknown shape was ignored");
        return;
    }
    if (r->success) {
        LoggedIn = true;
    } else {
        engine::log::Info("[ZBD] the ZEBEDEE sign-in was refused");
    }
    // The tag and e-mail depend on this test, not on `success`: a reply without a data object
    // keeps the earlier values and labels.
    const bool hasData = functionResult.is_object() && functionResult.contains("data") &&
                         functionResult["data"].is_object();
    if (!hasData) {
        return;
    }
    zbdTag = r->data.gamertag;
    zbdEmail = r->data.email;
    if (emailText) {
        emailText->SetText(zbdEmail);
    }
    if (GamerTagText) {
        GamerTagText->SetText(zbdTag);
    }
    // Must follow the assignments above, because PostToDatabase takes the tag and e-mail from this
    // controller, not from arguments.
    if (WannaUseFirebase) {
        if (FireBaseDatabaseController* db = FireBaseDatabaseController::instance()) {
            db->PostToDatabase();
        }
    }
}

// The realtime database.

FireBaseDatabaseController* FireBaseDatabaseController::instance() {
    return Database().Get();
}

void FireBaseDatabaseController::OnEnable() {
    // The first enabled component stays current; another can take its place only once the
    // reference is empty.
    if (!Database()) {
        Database() = this;
    }
}

void FireBaseDatabaseController::OnDestroy() {
    if (Database().Get() == this) {
        Database().Reset();
    }
}

bool FireBaseDatabaseController::IsValidKey(std::string_view key) {
    if (key.empty() || key.size() > 768) {
        return false;
    }
    for (char c : key) {
        // As an unsigned value, a UTF-8 byte of 0x80 or more passes the control character test; as
        // a signed char it would count as below 0x20.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f || c == '.' || c == '$' || c == '#' || c == '[' || c == ']' ||
            c == '/') {
            return false;
        }
    }
    return true;
}

// Works byte by byte, so a character of several UTF-8 bytes becomes several escapes. "a b/c"
// becomes "a%20b%2Fc".
std::string FireBaseDatabaseController::PercentEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) != 0 || c == '-' || c == '_' || c == '.' || c == '~') {
            out += c;
        } else {
            out += '%';
            out += kHex[u >> 4];
            out += kHex[u & 15];
        }
    }
    return out;
}

// True means that the request was handed over, not that the record was written; the outcome
// reaches only the log.
bool FireBaseDatabaseController::PostToDatabase() {
    ZBDLoginController* login = ZBDLoginController::instance();
    if (login == nullptr) {
        return false;
    }
    // The raw tag is tested, before encoding: "a/b" is refused here, although it would encode to a
    // harmless-looking "a%2Fb".
    if (!IsValidKey(login->zbdTag)) {
        engine::log::Warning("[Database] the gamer tag cannot be a database key; nothing written");
        return false;
    }
    std::string root = engine::Settings::Current().GetString("database.root");
    if (!root.empty() && root.back() != '/') {
        root += '/';
    }
    // The ordered type keeps GamerTag before Email in the text; plain nlohmann::json would sort
    // the keys.
    const nlohmann::ordered_json record = {{"GamerTag", login->zbdTag}, {"Email", login->zbdEmail}};
    engine::Http::Put(
        root + PercentEncode(login->zbdTag) + ".json", record.dump(), this,
        [](const engine::HttpResponse&) { engine::log::Info("[Database] player record written"); },
        [](const engine::HttpResponse& r) {
            engine::log::Warning("[Database] the player record was not written: " + r.message);
        },
        {{"Content-Type", "application/json"}});
    return true;
}

}  // namespace game
