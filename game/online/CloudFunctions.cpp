/*
 * Builds the parameter objects sent to the cloud functions and turns their JSON results into typed
 * records. The builders use an ordered JSON type, so properties keep the order in which they are
 * assigned; moving an assignment changes what is sent. Each reader fills a local record through
 * the shared text and boolean helpers and hands it out once its checks have passed, so a caller
 * does not see a half-read one.
 */
#include "game/online/CloudFunctions.h"

#include <charconv>
#include <cmath>

namespace game {

using nlohmann::json;

namespace cloud {

Params Amount(int amount) {
    Params p = Params::object();
    p["amount"] = amount;
    return p;
}

Params LinkReward(int amount, std::string_view link) {
    Params p = Params::object();
    p["amount"] = amount;
    p["link"] = std::string(link);
    return p;
}

Params AddKovra(int score, std::string_view type, std::int64_t timestamp, bool isTournamentFee) {
    Params p = Params::object();
    p["score"] = score;
    p["type"] = std::string(type);
    p["timestamp"] = timestamp;
    p["isTournamentFee"] = isTournamentFee;
    return p;
}

Params LeaderBoard(std::string_view leaderBoard) {
    Params p = Params::object();
    p["leaderBoard"] = std::string(leaderBoard);
    return p;
}

Params TournamentFee(int amount, bool isTournamentFee, std::string_view leaderBoard) {
    Params p = Params::object();
    p["amount"] = amount;
    p["isTournamentFee"] = isTournamentFee;
    p["leaderBoard"] = std::string(leaderBoard);
    return p;
}

Params UserData(std::string_view clientId, std::string_view codeVerifier,
                std::string_view redirectUri, std::string_view code) {
    Params p = Params::object();
    p["client_id"] = std::string(clientId);
    p["code_verifier"] = std::string(codeVerifier);
    // The grant type is fixed because this is the OAuth 2.0 authorization-code exchange;
    // code_verifier shows that the caller is the one who began the login.
    p["grant_type"] = "authorization_code";
    p["redirect_uri"] = std::string(redirectUri);
    p["code"] = std::string(code);
    return p;
}

Params Referral(std::string_view referralCode) {
    Params p = Params::object();
    p["referralCode"] = std::string(referralCode);
    return p;
}

}  // namespace cloud

namespace {

// Reads member `name` as text into `out`; absent or null keeps `out`. False for other kinds.
bool ReadText(const json& object, const char* name, std::string& out, bool numbersToo) {
    auto it = object.find(name);
    if (it == object.end() || it->is_null()) {
        return true;
    }
    if (it->is_string()) {
        out = it->get<std::string>();
        return true;
    }
    if (numbersToo && it->is_number()) {
        // dump() writes the number as JSON text: 120 becomes "120", which ParseIntegerText
        // accepts, while 120.0 becomes "120.0", which it refuses at the point.
        out = it->dump();
        return true;
    }
    return false;
}

// Follows ReadText's rule: absent or null leaves `out` at its default and counts as success. There
// is no conversion, so the number 1 or the text "true" is refused.
bool ReadBool(const json& object, const char* name, bool& out) {
    auto it = object.find(name);
    if (it == object.end() || it->is_null()) {
        return true;
    }
    if (!it->is_boolean()) {
        return false;
    }
    out = it->get<bool>();
    return true;
}

}  // namespace

std::optional<ResponseData> ResponseData::From(const json& result) {
    if (!result.is_object()) {
        return std::nullopt;
    }
    ResponseData r;
    // Numbers are allowed for `data` but not for `type`, so a numeric `type` rejects the whole
    // result.
    if (!ReadText(result, "type", r.type, false) || !ReadBool(result, "success", r.success) ||
        !ReadText(result, "data", r.data, true)) {
        return std::nullopt;
    }
    return r;
}

std::optional<ResponseGetKovra> ResponseGetKovra::From(const json& result) {
    if (!result.is_object()) {
        return std::nullopt;
    }
    ResponseGetKovra r;
    if (!ReadText(result, "type", r.type, false) || !ReadBool(result, "success", r.success)) {
        return std::nullopt;
    }
    auto it = result.find("data");
    if (it == result.end() || !it->is_number()) {
        return std::nullopt;  // a balance must be a number: a missing one is not zero
    }
    const double value = it->get<double>();
    // The bound lies just under the largest float, about 3.4e38, so the narrowing cast below stays
    // in range.
    if (!std::isfinite(value) || std::fabs(value) > 3.0e38) {
        return std::nullopt;
    }
    r.data = static_cast<float>(value);
    return r;
}

std::optional<RootObject> RootObject::From(const json& result) {
    if (!result.is_object()) {
        return std::nullopt;
    }
    RootObject r;
    if (!ReadText(result, "type", r.type, false) || !ReadBool(result, "success", r.success)) {
        return std::nullopt;
    }
    auto it = result.find("data");
    // An absent or null `data` still gives a record, with both strings empty; text, a number or a
    // list in its place rejects the result.
    if (it != result.end() && it->is_object()) {
        if (!ReadText(*it, "email", r.data.email, false) ||
            !ReadText(*it, "gamertag", r.data.gamertag, false)) {
            return std::nullopt;
        }
    } else if (it != result.end() && !it->is_null()) {
        return std::nullopt;
    }
    return r;
}

std::optional<Response> Response::From(const json& result) {
    if (!result.is_object()) {
        return std::nullopt;
    }
    Response r;
    if (!ReadText(result, "errorDetails", r.errorDetails, false)) {
        return std::nullopt;
    }
    auto it = result.find("MyArray");
    // Unusable items are skipped without rejecting the reply: a list of {"ItemId":"a"}, {} and 5
    // yields the single id "a".
    if (it != result.end() && it->is_array()) {
        for (const json& item : *it) {
            if (item.is_object()) {
                auto id = item.find("ItemId");
                if (id != item.end() && id->is_string()) {
                    r.MyArray.push_back(id->get<std::string>());
                }
            }
        }
    } else if (it != result.end() && !it->is_null()) {
        return std::nullopt;
    }
    return r;
}

std::optional<int> ParseIntegerText(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    // std::from_chars accepts a leading minus but not a plus, so the plus is stepped over here.
    if (*begin == '+') {
        ++begin;
    }
    int value = 0;
    auto [ptr, ec] = std::from_chars(begin, end, value);
    // `ptr != end` refuses leftovers, as in "12a", where parsing stops at the letter. A value too
    // large for int sets `ec`, and a lone "+" leaves nothing to parse.
    if (ec != std::errc() || ptr != end || begin == end) {
        return std::nullopt;
    }
    return value;
}

}  // namespace game
