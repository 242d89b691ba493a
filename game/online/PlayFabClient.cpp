/*
 * Builds the requests and turns their replies into either a result or an error callback. Configure
 * comes first, as it sets the address and drops the old ticket; a sign-in then stores the ticket
 * that Call and ExecuteCloudScript need before they send their operation. Requests to the service
 * go through Post, whose replies pass DecodeEnvelope, and the data of a cloud script passes
 * DecodeFunctionResult as well.
 */
#include "game/online/PlayFabClient.h"

#include <utility>

#include "engine/log/Log.h"
#include "engine/net/HttpSystem.h"
#include "engine/settings/Settings.h"

namespace game {

using nlohmann::json;

// "NotAuthenticated", 1074 and "not signed in" give "NotAuthenticated (1074): not signed in";
// "Timeout" with code 0 and no message gives just "Timeout".
std::string PlayFabError::GenerateErrorReport() const {
    std::string report = error.empty() ? "UnknownError" : error;
    if (errorCode != 0) {
        report += " (" + std::to_string(errorCode) + ")";
    }
    if (!errorMessage.empty()) {
        report += ": " + errorMessage;
    }
    return report;
}

std::string PlayFabClient::TitleAddress(std::string_view titleId) {
    return "https://" + std::string(titleId) + ".playfabapi.com";
}

PlayFabClientDef PlayFabClient::FromSettings(std::string_view fallbackTitleId) {
    const engine::Settings& s = engine::Settings::Current();
    PlayFabClientDef def;
    def.titleId = s.GetString("playfab.titleId");
    // The title id has to be settled before the address, because the default address is built from
    // it.
    if (def.titleId.empty()) {
        def.titleId = std::string(fallbackTitleId);
    }
    def.baseUrl = s.GetString("playfab.baseUrl");
    if (def.baseUrl.empty()) {
        def.baseUrl = TitleAddress(def.titleId);
    }
    // Post appends "/Client/", so a trailing slash left here would double it; a base ending in
    // "//" loses both.
    while (!def.baseUrl.empty() && def.baseUrl.back() == '/') {
        def.baseUrl.pop_back();
    }
    return def;
}

void PlayFabClient::Configure(PlayFabClientDef def) {
    settings = std::move(def);
    sessionTicket.clear();
    playFabId.clear();
}

std::optional<json> PlayFabClient::DecodeEnvelope(const engine::HttpResponse& reply,
                                                  PlayFabError& error) {
    // Starts from a blank error so that nothing from an earlier use remains; after a success only
    // httpStatus is filled.
    error = PlayFabError{};
    error.httpStatus = reply.status;
    // The false argument turns parse exceptions off: a broken or empty body becomes a value that
    // is not an object and is sorted out by the checks below.
    json envelope = json::parse(reply.body, nullptr, false);
    const bool isObject = envelope.is_object();
    // Tested before reply.Ok(), so the service's own name and code survive a failing HTTP status.
    // Each field is read only if it has the expected type and otherwise keeps its default.
    if (isObject && (envelope.contains("error") || envelope.contains("errorCode"))) {
        // PlayFab's error envelope, whatever the HTTP status said.
        if (auto it = envelope.find("error"); it != envelope.end() && it->is_string()) {
            error.error = it->get<std::string>();
        }
        if (auto it = envelope.find("errorCode"); it != envelope.end() && it->is_number_integer()) {
            error.errorCode = it->get<int>();
        }
        if (auto it = envelope.find("errorMessage"); it != envelope.end() && it->is_string()) {
            error.errorMessage = it->get<std::string>();
        }
        if (auto it = envelope.find("errorDetails"); it != envelope.end() && it->is_object()) {
            for (const auto& [field, messages] : it->items()) {
                if (!messages.is_array()) {
                    continue;
                }
                for (const json& m : messages) {
                    if (m.is_string()) {
                        // "DisplayName" with the messages "too short" and "taken" gives two
                        // entries, "DisplayName: too short" and "DisplayName: taken".
                        error.errorDetails.push_back(field + ": " + m.get<std::string>());
                    }
                }
            }
        }
        // An envelope with only a code, or with an error that is not text, still gets a name for
        // the log.
        if (error.error.empty()) {
            error.error = "ServiceError";
        }
        return std::nullopt;
    }
    if (!reply.Ok()) {
        error.error = reply.error == engine::HttpError::HttpStatus
                          ? "HttpStatus"
                          : engine::HttpErrorName(reply.error);
        error.errorMessage = reply.message;
        return std::nullopt;
    }
    if (!isObject) {
        error.error = "BadReply";
        error.errorMessage = "the reply is not a JSON object";
        return std::nullopt;
    }
    auto code = envelope.find("code");
    auto data = envelope.find("data");
    // The end tests must stand before the reads they guard. data has to be an object because the
    // callers search it by key.
    if (code == envelope.end() || !code->is_number_integer() || code->get<long>() != 200 ||
        data == envelope.end() || !data->is_object()) {
        error.error = "BadReply";
        error.errorMessage = "the reply is not a PlayFab success envelope";
        return std::nullopt;
    }
    return std::move(*data);
}

// A script can throw while the HTTP request and the envelope both succeed, hence the fixed status
// 200. "JavascriptException" remains as the name when the script's error object brings none.
std::optional<json> PlayFabClient::DecodeFunctionResult(const json& data, PlayFabError& error) {
    if (auto it = data.find("Error"); it != data.end() && !it->is_null()) {
        error = PlayFabError{};
        error.httpStatus = 200;
        error.error = "JavascriptException";
        if (it->is_object()) {
            if (auto e = it->find("Error"); e != it->end() && e->is_string()) {
                error.error = e->get<std::string>();
            }
            if (auto m = it->find("Message"); m != it->end() && m->is_string()) {
                error.errorMessage = m->get<std::string>();
            }
        }
        return std::nullopt;
    }
    auto result = data.find("FunctionResult");
    // A missing result becomes a JSON null inside a filled optional, so callers must take only an
    // empty optional as failure.
    return result == data.end() ? json() : *result;
}

void PlayFabClient::Post(std::string_view operation, std::string body, bool withTicket,
                         engine::Object* owner, OnResult onResult, OnError onError) {
    engine::HttpRequest request;
    request.method = engine::HttpMethod::Post;
    request.url = settings.baseUrl + "/Client/" + std::string(operation);
    request.body = std::move(body);
    request.timeoutSeconds = settings.timeoutSeconds;
    request.headers.emplace_back("Content-Type", "application/json");
    request.headers.emplace_back("X-PlayFabSDK", "VantrelClient-1.0");
    if (withTicket) {
        request.headers.emplace_back("X-Authorization", sessionTicket);
    }
    auto fail = [onError](const PlayFabError& error) {
        if (onError) {
            onError(error);
        }
    };
    auto decode = [onResult, fail](const engine::HttpResponse& reply) {
        PlayFabError error;
        std::optional<json> data = DecodeEnvelope(reply, error);
        if (!data) {
            fail(error);
            return;
        }
        if (onResult) {
            onResult(*data);
        }
    };
    // The same handler serves success and failure, because a failed HTTP reply may still carry an
    // error envelope worth decoding.
    engine::Http::Send(request, owner, decode, decode);
}

void PlayFabClient::LoginWithCustomID(const std::string& customId, bool createAccount,
                                      const json& infoRequestParameters, engine::Object* owner,
                                      OnResult onResult, OnError onError) {
    json body = {
        {"TitleId", settings.titleId}, {"CustomId", customId}, {"CreateAccount", createAccount}};
    if (!infoRequestParameters.is_null()) {
        body["InfoRequestParameters"] = infoRequestParameters;
    }
    // The ticket is taken here, before the caller sees the reply, and never passed on.
    auto keep = [this, onResult, onError](const json& data) {
        // A success envelope without a usable ticket counts as a failed sign-in, and the stored
        // ticket and id stay as they were.
        auto ticket = data.find("SessionTicket");
        if (ticket == data.end() || !ticket->is_string() || ticket->get<std::string>().empty()) {
            if (onError) {
                onError(
                    PlayFabError{200, "BadReply", 0, "the sign-in reply carries no ticket", {}});
            }
            return;
        }
        sessionTicket = ticket->get<std::string>();
        auto id = data.find("PlayFabId");
        // A missing id does not fail the sign-in: IsLoggedIn looks at the ticket alone.
        playFabId = id != data.end() && id->is_string() ? id->get<std::string>() : std::string();
        if (onResult) {
            // The reply is const, so both credentials are removed from a copy, and the caller
            // receives only that copy.
            json shown = data;
            shown.erase("SessionTicket");
            shown.erase("EntityToken");
            onResult(shown);
        }
    };
    Post("LoginWithCustomID", body.dump(), false, owner, keep, onError);
}

void PlayFabClient::Call(std::string_view operation, const json& request, engine::Object* owner,
                         OnResult onResult, OnError onError) {
    // Signed out, the error still travels through Http::Send, so it reaches the caller by the same
    // route and with the same owner as a failed request.
    if (!IsLoggedIn()) {
        // Reported from the next frame as every other failure, never from inside the call.
        engine::HttpRequest none;
        none.url = "about:not-signed-in";
        engine::Http::Send(none, owner, nullptr, [onError](const engine::HttpResponse&) {
            if (onError) {
                onError(PlayFabError{0, "NotAuthenticated", 1074, "not signed in", {}});
            }
        });
        return;
    }
    // A null request would be written as the text "null"; the operation is sent an empty object
    // instead.
    Post(operation, request.is_null() ? std::string("{}") : request.dump(), true, owner,
         std::move(onResult), std::move(onError));
}

void PlayFabClient::ExecuteCloudScript(std::string_view functionName,
                                       const nlohmann::ordered_json& parameters,
                                       bool generatePlayStreamEvent, engine::Object* owner,
                                       OnResult onResult, OnError onError) {
    // Written by hand so that the parameter object keeps its member order on the wire.
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["FunctionName"] = std::string(functionName);
    if (!parameters.is_null()) {
        body["FunctionParameter"] = parameters;
    }
    body["GeneratePlayStreamEvent"] = generatePlayStreamEvent;
    // Second stage of decoding: Post has already unwrapped the envelope, and this separates the
    // function's result from an error thrown in the script.
    auto unwrap = [onResult, onError](const json& data) {
        PlayFabError error;
        std::optional<json> result = DecodeFunctionResult(data, error);
        if (!result) {
            if (onError) {
                onError(error);
            }
            return;
        }
        if (onResult) {
            onResult(*result);
        }
    };
    // Call is used here only for its not-signed-in answer; the body built above is not sent.
    if (!IsLoggedIn()) {
        Call("ExecuteCloudScript", json(), owner, nullptr, std::move(onError));
        return;
    }
    // unwrap holds its own copy of onError, so moving the original into Post leaves the script
    // error path intact.
    Post("ExecuteCloudScript", body.dump(), true, owner, unwrap, std::move(onError));
}

}  // namespace game
