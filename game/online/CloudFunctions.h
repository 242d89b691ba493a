#pragma once
// The title's cloud functions as the game calls them: the parameter objects (property names and
// order are part of the contract with the server) and the records their results are read as.
//
// Every reader takes the `FunctionResult` of an ExecuteCloudScript reply and returns nothing when
// the value does not have the record's shape; callers then change nothing.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace game {

namespace cloud {

using Params = nlohmann::ordered_json;

// { amount } for "addPoint", "subtractPoint", "UpdateHighScore" and "withdraw". A bare "addPoint"
// is a fortune-wheel prize, which the server takes only for amounts of the prize table.
Params Amount(int amount);
// { amount, link } for "addPoint" paying a follow-and-win link: the server pays each link once
// per player.
Params LinkReward(int amount, std::string_view link);
// { score, type, timestamp, isTournamentFee } for "addKovra"; `timestamp` in Unix seconds.
Params AddKovra(int score, std::string_view type, std::int64_t timestamp, bool isTournamentFee);
// { leaderBoard } for "isEnrolledInTournament".
Params LeaderBoard(std::string_view leaderBoard);
// { amount, isTournamentFee, leaderBoard } for "subtractKovraForTournament".
Params TournamentFee(int amount, bool isTournamentFee, std::string_view leaderBoard);
// { client_id, code_verifier, grant_type, redirect_uri, code } for "getUserData".
Params UserData(std::string_view clientId, std::string_view codeVerifier,
                std::string_view redirectUri, std::string_view code);
// { referralCode } for "RedeemReferral".
Params Referral(std::string_view referralCode);

}  // namespace cloud

// Most functions: `type` echoes the function, `data` is text.
struct ResponseData {
    std::string type;
    bool success = false;
    std::string data;

    // A result whose `data` is a number is read with the number's shortest text.
    static std::optional<ResponseData> From(const nlohmann::json& result);
};

// "getKovra": `data` is the token balance.
struct ResponseGetKovra {
    std::string type;
    bool success = false;
    float data = 0;

    static std::optional<ResponseGetKovra> From(const nlohmann::json& result);
};

// "getUserData": the linked ZEBEDEE account.
struct RootObject {
    struct Data {
        std::string email;
        std::string gamertag;
    };
    std::string type;
    bool success = false;
    Data data;

    static std::optional<RootObject> From(const nlohmann::json& result);
};

// "RedeemReferral": the granted catalogue items (their ids) and the refusal text.
struct Response {
    std::vector<std::string> MyArray;
    std::string errorDetails;

    static std::optional<Response> From(const nlohmann::json& result);
};

// A whole number written as text ("120", "-3"); nothing for anything else, also outside int.
std::optional<int> ParseIntegerText(std::string_view text);

}  // namespace game
