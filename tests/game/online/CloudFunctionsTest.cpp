/*
 * Checks the data side of the cloud calls without a world, a network or a backend. Parameter
 * objects are compared as JSON text, and literal replies are parsed and handed to a record's From,
 * whose result tests false when the shape is wrong. Number parsing and balance formatting are
 * covered by tables and single values. The tests share no state, so their order does not matter.
 */
#include "game/online/CloudFunctions.h"

#include <gtest/gtest.h>

#include "game/online/MainMenuLeaderboard.h"
#include "game/online/fetchBalance.h"

namespace game {
namespace {

using nlohmann::json;

TEST(CloudFunctionsTest, ParameterObjectsKeepTheirNamesAndOrder) {
    struct Case {
        cloud::Params params;
        const char* wire;
    };
    const Case cases[] = {
        {cloud::Amount(25), R"({"amount":25})"},
        {cloud::AddKovra(1, "one kovra added", 1798761600, false),
         R"({"score":1,"type":"one kovra added","timestamp":1798761600,"isTournamentFee":false})"},
        {cloud::LeaderBoard("Daily"), R"({"leaderBoard":"Daily"})"},
        {cloud::TournamentFee(10, true, "PlayerScore"),
         R"({"amount":10,"isTournamentFee":true,"leaderBoard":"PlayerScore"})"},
        {cloud::UserData("id", "ver", "vantrel://cb", "c0de"),
         R"({"client_id":"id","code_verifier":"ver","grant_type":"authorization_code","redirect_uri":"vantrel://cb","code":"c0de"})"},
        {cloud::Referral("ABC"), R"({"referralCode":"ABC"})"},
    };
    for (const Case& c : cases) {
        // Compares the dumped text, so a renamed key, a changed key order or a number written as a
        // string fails the case.
        EXPECT_EQ(c.params.dump(), c.wire);
    }
    // 5000000000 is above the largest 32-bit value, even unsigned (4294967295), so narrowing it on
    // the way into the JSON would change it.
    EXPECT_EQ(cloud::AddKovra(1, "x", 5000000000LL, true)["timestamp"].get<long long>(),
              5000000000LL)
        << "timestamps are 64-bit";
}

TEST(CloudFunctionsTest, RecordsReadTheirShapeAndRefuseOthers) {
    auto data =
        ResponseData::From(json::parse(R"({"type":"getPoints","success":true,"data":"120"})"));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->type, "getPoints");
    EXPECT_TRUE(data->success);
    EXPECT_EQ(data->data, "120");
    // A numeric "data" is taken over as text (7 becomes "7"), and "success" may be absent; a field
    // that is present with the wrong type, as below, refuses the whole record.
    EXPECT_EQ(ResponseData::From(json::parse(R"({"type":"x","data":7})"))->data, "7");
    EXPECT_FALSE(ResponseData::From(json::parse(R"({"type":1})")));
    EXPECT_FALSE(ResponseData::From(json::parse(R"({"success":"yes"})")));
    EXPECT_FALSE(ResponseData::From(json::parse(R"([1,2])")));
    EXPECT_FALSE(ResponseData::From(json()));

    auto kovra =
        ResponseGetKovra::From(json::parse(R"({"type":"getKovra","success":true,"data":12.5})"));
    ASSERT_TRUE(kovra);
    EXPECT_FLOAT_EQ(kovra->data, 12.5f);
    EXPECT_FALSE(ResponseGetKovra::From(json::parse(R"({"type":"getKovra","data":"12"})")));
    EXPECT_FALSE(ResponseGetKovra::From(json::parse(R"({"type":"getKovra"})")))
        << "a missing balance is not zero";
    // 1e300 is a valid double but beyond float's range of about 3.4e38; the record is refused
    // instead of carrying an infinite balance.
    EXPECT_FALSE(ResponseGetKovra::From(json::parse(R"({"data":1e300})")));

    auto root = RootObject::From(json::parse(
        R"({"type":"getUserData","success":true,"data":{"email":"a@b","gamertag":"g"}})"));
    ASSERT_TRUE(root);
    EXPECT_EQ(root->data.gamertag, "g");
    // A failed reply carries null data and still reads as a record, while data of another type,
    // such as a string, does not.
    EXPECT_TRUE(
        RootObject::From(json::parse(R"({"type":"getUserData","success":false,"data":null})")));
    EXPECT_FALSE(RootObject::From(json::parse(R"({"data":"text"})")));

    auto response = Response::From(
        json::parse(R"({"MyArray":[{"ItemId":"referralBadge"},3],"errorDetails":""})"));
    ASSERT_TRUE(response);
    // The entry 3 has no ItemId and is skipped; it does not spoil the rest of the list.
    EXPECT_EQ(response->MyArray, std::vector<std::string>{"referralBadge"});
    EXPECT_FALSE(Response::From(json::parse(R"({"MyArray":"x"})")));
}

TEST(CloudFunctionsTest, IntegerTextsAreWholeNumbersWithinInt) {
    struct Case {
        const char* text;
        std::optional<int> value;
    };
    // The whole text must be the number, so "12a" and " 5" give nothing. 2147483647 is the largest
    // int, and one more gives nothing instead of wrapping.
    const Case cases[] = {{"120", 120},
                          {"-3", -3},
                          {"+4", 4},
                          {"0", 0},
                          {"", {}},
                          {"12.5", {}},
                          {"1e3", {}},
                          {"abc", {}},
                          {"12a", {}},
                          {" 5", {}},
                          {"2147483647", 2147483647},
                          {"2147483648", {}},
                          {"-", {}}};
    for (const Case& c : cases) {
        EXPECT_EQ(ParseIntegerText(c.text), c.value) << "\"" << c.text << "\"";
    }
}

TEST(CloudFunctionsTest, HeadersWriteKovraWithTwoDecimalsAndInItsShortestForm) {
    EXPECT_EQ(fetchBalance::KovraLabel(12.5f), "12.50 kvr");
    EXPECT_EQ(fetchBalance::KovraLabel(0), "0.00 kvr");
    EXPECT_EQ(MainMenuLeaderboard::DefaultNumber(12.5f), "12.5");
    EXPECT_EQ(MainMenuLeaderboard::DefaultNumber(0), "0");
    EXPECT_EQ(MainMenuLeaderboard::DefaultNumber(10), "10");
}

}  // namespace
}  // namespace game
