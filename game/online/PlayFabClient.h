#pragma once
// A PlayFab Client API client over plain HTTP: POST <baseUrl>/Client/<Operation> with a JSON body,
// the session ticket of the last sign-in in X-Authorization, replies decoded from PlayFab's
// envelopes. Every call is asynchronous; its callbacks run on the main thread from the frame
// loop, and only while the owner object passed in still exists.
//
// The session ticket stays inside the client: it is never logged and never handed out.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Object.h"
#include "engine/net/Http.h"

namespace game {

// A failed call: PlayFab's error name and code when the service sent one, else the transport's.
struct PlayFabError {
    long httpStatus = 0;       // 0 when no reply arrived
    std::string error;         // "NameNotAvailable", "JavascriptException", "Timeout", ...
    int errorCode = 0;         // PlayFab's numeric code; 0 for transport failures
    std::string errorMessage;  // for logs and, where a screen shows it, for the player
    // The envelope's per-field messages (errorDetails), one text a message, in reply order.
    std::vector<std::string> errorDetails;

    // "error (errorCode): errorMessage", for the log.
    std::string GenerateErrorReport() const;
};

struct PlayFabClientDef {
    std::string baseUrl;  // "https://<titleId>.playfabapi.com" for a real title
    std::string titleId;
    double timeoutSeconds = 15.0;
};

class PlayFabClient {
  public:
    using OnResult = std::function<void(const nlohmann::json& data)>;
    using OnError = std::function<void(const PlayFabError& error)>;

    // The address of a real title when the settings give none.
    static std::string TitleAddress(std::string_view titleId);
    // The settings "playfab.baseUrl" and "playfab.titleId", with `fallbackTitleId` when the
    // settings carry no title id.
    static PlayFabClientDef FromSettings(std::string_view fallbackTitleId);

    void Configure(PlayFabClientDef def);
    const PlayFabClientDef& def() const { return settings; }

    bool IsLoggedIn() const { return !sessionTicket.empty(); }
    const std::string& PlayFabId() const { return playFabId; }

    // LoginWithCustomID; on success the client keeps the ticket for later calls and `onResult`
    // gets the whole LoginResult.
    void LoginWithCustomID(const std::string& customId, bool createAccount,
                           const nlohmann::json& infoRequestParameters, engine::Object* owner,
                           OnResult onResult, OnError onError);

    // Any signed-in Client operation; `onResult` gets the envelope's `data` object.
    void Call(std::string_view operation, const nlohmann::json& request, engine::Object* owner,
              OnResult onResult, OnError onError);

    // ExecuteCloudScript. `parameters` is sent as the function parameter in its own member
    // order (omitted when null). `onResult` gets the function's result (null when it returned
    // nothing); a function that threw arrives at `onError` with the script's error name.
    void ExecuteCloudScript(std::string_view functionName, const nlohmann::ordered_json& parameters,
                            bool generatePlayStreamEvent, engine::Object* owner, OnResult onResult,
                            OnError onError);

    // Reads an HTTP reply as a PlayFab envelope: the `data` object of a success, or the error.
    // Exposed for the tests that feed it damaged replies.
    static std::optional<nlohmann::json> DecodeEnvelope(const engine::HttpResponse& reply,
                                                        PlayFabError& error);
    // The function result of ExecuteCloudScript's `data`, or the script error.
    static std::optional<nlohmann::json> DecodeFunctionResult(const nlohmann::json& data,
                                                              PlayFabError& error);

  private:
    void Post(std::string_view operation, std::string body, bool withTicket, engine::Object* owner,
              OnResult onResult, OnError onError);

    PlayFabClientDef settings;
    std::string sessionTicket;
    std::string playFabId;
};

}  // namespace game
