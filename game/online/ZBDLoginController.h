#pragma once
// The ZEBEDEE sign-in: OAuth 2.0 authorization code with PKCE (S256) in the browser. The
// authorize page is opened with a fresh verifier and state; the redirect comes back as a deep
// link (the desktop's loopback listener, or a `<scheme>://` link), and its code goes to the
// cloud function "getUserData", which exchanges it on the server and answers with the
// player's ZEBEDEE e-mail and gamer tag. Optionally the pair is also written to the realtime
// database.
//
// The verifier, the code and every token are secrets: none is ever logged. A redirect whose
// state is missing or is not the one of the sign-in in progress is ignored with a warning.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/Core.h"
#include "engine/ui/Ui.h"

namespace game {

class ZBDLoginController : public engine::Component {
  public:
    static inline const std::string kVerifierKey = "verifier";
    static inline const std::string kStateKey = "state";

    // The surviving instance; null before one was created.
    static ZBDLoginController* instance();

    // Settings "zebedee.baseUrl" (ending in "/"), "zebedee.clientId", "zebedee.redirectUri",
    // read when created.
    std::string baseUrl;
    std::string clientId;
    std::string redirectUrl;
    std::string zbdTag;
    std::string zbdEmail;
    engine::Ref<engine::Text> emailText;
    engine::Ref<engine::Text> GamerTagText;
    bool LoggedIn = false;
    bool WannaUseFirebase = false;

    // Starts a sign-in in the browser (a new verifier and state each time).
    void LoginViaBrowser();
    void StartLogin() { LoginViaBrowser(); }
    void onDeepLinkActivated(const std::string& url);
    void ContinueLogin(const std::string& url);
    // Reads the reply of "getUserData"; exposed for tests.
    void HandleUserData(const nlohmann::json& functionResult);

    // (code verifier, code challenge): 32 bytes from a secure random source as base64url
    // (43 characters), and the base64url SHA-256 digest of the verifier.
    static std::pair<std::string, std::string> GeneratePKCE();
    static std::string Challenge(std::string_view verifier);
    // base64url without padding.
    static std::string Base64Url(std::string_view bytes);
    // A random version-4 GUID in its 36-character hyphenated form.
    static std::string NewGuid();
    // The authorize address for a challenge and state.
    std::string AuthorizeUrl(std::string_view challenge, std::string_view state) const;
    // The value of one query parameter (the name matched regardless of case, at a parameter's
    // start), not decoded; nothing when absent.
    static std::optional<std::string> getParam(std::string_view url, std::string_view name);
    // The address opened last (tests).
    const std::string& lastAuthorizeUrl() const { return authorizeUrl; }

    void Awake() override;
    void OnDestroy() override;

  private:
    std::string authorizeUrl;
    bool isDuplicate = false;
};

// Writes the signed-in player's gamer tag and e-mail to the realtime database: PUT
// <setting database.root><gamer tag>.json, the tag as one percent-encoded path segment.
class FireBaseDatabaseController : public engine::Component {
  public:
    static FireBaseDatabaseController* instance();

    // Sends the record; false (and nothing sent) for a tag the database cannot hold as a key.
    bool PostToDatabase();
    // A key the realtime database accepts: 1 to 768 bytes, none of . $ # [ ] / or a control
    // character.
    static bool IsValidKey(std::string_view key);
    // Every byte but the unreserved ones as %XX.
    static std::string PercentEncode(std::string_view text);

    void OnEnable() override;
    void OnDestroy() override;
};

}  // namespace game
