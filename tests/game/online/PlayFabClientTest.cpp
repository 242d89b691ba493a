/*
 * Checks how replies are decoded and how the handlers take damaged ones. The first test feeds
 * hand-made HTTP replies to the static decoders, which give either a value or a filled-in error.
 * The fixture after it has a controller without a backend and passes JSON directly to its
 * handlers: one test demands that bad replies leave the shown state as it was, the other that
 * randomly damaged replies crash nothing and leave the controller working.
 */
#include "game/online/PlayFabClient.h"

#include <gtest/gtest.h>

#include <random>

#include "engine/prefs/Prefs.h"
#include "game/online/LeaderboardManager.h"
#include "game/online/MyLeaderboardManager.h"
#include "game/online/PlayfabGameController.h"
#include "tests/game/online/OnlineFixture.h"

namespace game {
namespace {

using nlohmann::json;

// Builds a reply as the decoder receives it: a status of 400 or more without a given error becomes
// HttpStatus, while an error passed in is kept. So Reply(500, text) has HttpStatus, and Reply(0,
// "", Timeout) stays a time-out.
engine::HttpResponse Reply(long status, std::string body,
                           engine::HttpError error = engine::HttpError::None) {
    engine::HttpResponse r;
    r.status = status;
    r.body = std::move(body);
    r.error = error;
    if (error == engine::HttpError::None && status >= 400) {
        r.error = engine::HttpError::HttpStatus;
    }
    return r;
}

TEST(PlayFabClientTest, EnvelopesAreReadAsSuccessOnlyWhenWholeAndOk) {
    struct Case {
        engine::HttpResponse reply;
        bool ok;
        const char* error;
    };
    // A readable error body wins over the HTTP status: the 400 case reports NameNotAvailable,
    // while the 500 case, whose body is plain text, falls back to HttpStatus. BadReply covers HTTP
    // 200 with a body that is not JSON, is not an object, has no data object, or has a code that
    // is missing or is text.
    const Case cases[] = {
        {Reply(200, R"({"code":200,"status":"OK","data":{"a":1}})"), true, ""},
        {Reply(
             400,
             R"({"code":400,"status":"BadRequest","error":"NameNotAvailable","errorCode":1058,"errorMessage":"taken"})"),
         false, "NameNotAvailable"},
        // An error reported with HTTP 200 is still an error.
        {Reply(200, R"({"code":400,"error":"InvalidParams","errorCode":1000})"), false,
         "InvalidParams"},
        {Reply(500, "Internal Server Error"), false, "HttpStatus"},
        {Reply(0, "", engine::HttpError::Timeout), false, "time-out"},
        {Reply(0, "", engine::HttpError::Connect), false, "cannot connect"},
        {Reply(200, "{garbage"), false, "BadReply"},
        {Reply(200, R"([1,2,3])"), false, "BadReply"},
        {Reply(200, R"({"code":200,"status":"OK"})"), false, "BadReply"},
        {Reply(200, R"({"code":200,"data":"text"})"), false, "BadReply"},
        {Reply(200, R"({"code":"200","data":{}})"), false, "BadReply"},
        {Reply(200, R"({"data":{}})"), false, "BadReply"},
    };
    for (const Case& c : cases) {
        // A new error for each case, so text left from an earlier one cannot satisfy the check; a
        // success has to leave it empty.
        PlayFabError error;
        const auto data = PlayFabClient::DecodeEnvelope(c.reply, error);
        EXPECT_EQ(data.has_value(), c.ok) << c.reply.body;
        EXPECT_EQ(error.error, c.error) << c.reply.body;
    }
    PlayFabError error;
    // A script failure arrives inside the function's result, not in the envelope, so it is decoded
    // in a second step. The report joins the error and its message with a colon.
    EXPECT_FALSE(PlayFabClient::DecodeFunctionResult(
        json::parse(R"({"Error":{"Error":"JavascriptException","Message":"boom"}})"), error));
    EXPECT_EQ(error.GenerateErrorReport(), "JavascriptException: boom");
    // No result is still a success: the value is present and holds JSON null, which differs from
    // the empty optional of a failure.
    EXPECT_TRUE(
        PlayFabClient::DecodeFunctionResult(json::parse(R"({"Revision":1})"), error)->is_null())
        << "a function that returned nothing";
}

class ReplyHandlersTest : public testing::OnlineFixture {
  protected:
    void SetUp() override {
        UseBackend("http://127.0.0.1:9");
        CreateController("handlers", false);
        // The starting values are not zero, so a handler that resets a balance on a bad reply is
        // noticed. Kovra is set both in the controller and in the preferences because the two are
        // compared separately.
        controller->Totalsats = 11;
        controller->satsRedeemed = 3;
        controller->TotalKovra = 2.5f;
        engine::Prefs::SetFloat(PlayfabGameController::kKovraKey, 2.5f);
    }
    // What the replies may change, as one value to compare.
    std::string Shown() {
        // The separators keep neighbouring values apart, so a change in one cannot be hidden by a
        // change in the next.
        auto* board = MyLeaderboardManager::instance();
        return std::to_string(controller->Totalsats) + "|" +
               std::to_string(controller->satsRedeemed) + "|" +
               std::to_string(controller->TotalKovra) + "|" +
               std::to_string(engine::Prefs::GetFloat(PlayfabGameController::kKovraKey, 0)) + "|" +
               board->URankTxt->text + "|" + board->UScoreTxt->text + "|" +
               std::to_string(board->leaderboardContainer->childCount());
    }
    // Each value goes to every handler listed here, whatever its type, so a handler has to check
    // the shape itself and cannot count on getting its own kind of reply.
    void FeedAll(const json& value) {
        controller->HandlePointsReply(value);
        controller->HandleKovraReply(value);
        controller->HandleDayPassedReply(value);
        controller->HandleAccountInfoReply(value);
        controller->HandleLoginReply(value);
        MyLeaderboardManager::instance()->HandleAroundPlayer(value);
        MyLeaderboardManager::instance()->HandleTopPlayers(value);
    }
};

TEST_F(ReplyHandlersTest, BadRepliesChangeNothingShown) {
    // Points arrive as text holding a whole number and Kovra as a number, so "12.5", "lots" and an
    // empty text are bad points and "9" is bad Kovra. Rows are bad without a StatValue, with one
    // given as text, or with a negative Position. The last four are valid JSON but not objects.
    const char* bad[] = {
        R"({"type":"getPoints","success":true,"data":"12.5"})",
        R"({"type":"getPoints","success":true,"data":"lots"})",
        R"({"type":"getsatRedeemed","success":true,"data":""})",
        R"({"type":"getPoints","success":true})",
        R"({"type":"getPoints","success":true,"data":{"n":1}})",
        R"({"type":"getKovra","success":true,"data":"9"})",
        R"({"type":"getKovra","success":true})",
        R"({"type":"hasDayPassed","success":false})",
        R"({"type":"other","success":true})",
        R"({"Leaderboard":"none"})",
        R"({"Leaderboard":[{"PlayFabId":"X"}]})",
        R"({"Leaderboard":[{"StatValue":"1","Position":0}]})",
        R"({"Leaderboard":[{"StatValue":1,"Position":-4}]})",
        R"({"InfoResultPayload":{"UserVirtualCurrency":{"PT":"5","SR":1}}})",
        R"({"InfoResultPayload":{"UserVirtualCurrency":{"PT":5}}})",
        R"([])",
        R"(null)",
        R"("text")",
        R"(12)",
    };
    // Taken once before the loop, so a change made by one entry cannot become the baseline of the
    // next.
    const std::string before = Shown();
    for (const char* text : bad) {
        const json value = json::parse(text);
        controller->HandlePointsReply(value);
        controller->HandleKovraReply(value);
        controller->HandleDayPassedReply(value);
        MyLeaderboardManager::instance()->HandleAroundPlayer(value);
        EXPECT_EQ(Shown(), before) << text;
    }
}

// Real replies of the backend, each damaged in many seeded ways, fed to every handler: none may
// crash (the sanitizer build checks memory too) and the controller stays usable.
TEST_F(ReplyHandlersTest, SeededMutationsOfRealRepliesCrashNothing) {
    // The last entry is a whole envelope, the one that DecodeEnvelope accepts when undamaged; the
    // others are the inner data that the handlers receive.
    const std::string real[] = {
        R"({"type":"getPoints","success":true,"data":"120"})",
        R"({"type":"getKovra","success":true,"data":12.5})",
        R"({"type":"hasDayPassed","success":true,"data":"A new day has begun"})",
        R"({"SessionTicket":"t","PlayFabId":"ABCD","NewlyCreated":false,"InfoResultPayload":{"UserVirtualCurrency":{"PT":5,"SR":0,"KV":1},"AccountInfo":{"PlayFabId":"ABCD"}}})",
        R"({"AccountInfo":{"PlayFabId":"ABCD","TitleInfo":{"DisplayName":"Ann"}}})",
        R"({"Leaderboard":[{"PlayFabId":"AA","DisplayName":"Ann","StatValue":50,"Position":0},{"PlayFabId":"BB","StatValue":4,"Position":1}],"Version":3,"NextReset":"2027-01-01T00:00:00Z"})",
        R"({"code":200,"status":"OK","data":{"FunctionName":"getPoints","Revision":1,"FunctionResult":{"type":"getPoints","success":true,"data":"7"}}})",
    };
    // A fixed seed, used with the remainder operator instead of a library distribution, gives the
    // same edits on every platform, so a failing round can be repeated.
    std::mt19937 random(20261226);
    // Mostly characters that JSON itself uses, which keeps many damaged texts close to valid. The
    // sizeof below is reduced by one to leave out the terminating null.
    const char alphabet[] = "{}[]\":,0123456789-.eE truefalsnul\\";
    int fed = 0;
    for (int round = 0; round < 160; ++round) {
        for (const std::string& original : real) {
            std::string text = original;
            const int edits = 1 + static_cast<int>(random() % 4);
            // An erase or a cut at position 0 can leave the text empty, and a remainder by a size
            // of zero is undefined, so the loop stops there.
            for (int e = 0; e < edits && !text.empty(); ++e) {
                const std::size_t at = random() % text.size();
                switch (random() % 4) {
                    case 0:
                        // Removes one to three characters; erase stops at the end of the text if
                        // fewer are left.
                        text.erase(at, 1 + random() % 3);
                        break;
                    case 1:
                        text.insert(at, 1, alphabet[random() % (sizeof alphabet - 1)]);
                        break;
                    case 2:
                        text[at] = alphabet[random() % (sizeof alphabet - 1)];
                        break;
                    default:
                        text = text.substr(0, at);
                        break;
                }
            }
            PlayFabError error;
            const auto data = PlayFabClient::DecodeEnvelope(Reply(200, text), error);
            if (data) {
                PlayFabClient::DecodeFunctionResult(*data, error);
            }
            // With exceptions turned off, text that does not parse comes back as a discarded
            // value, which is skipped.
            const json value = json::parse(text, nullptr, false);
            if (!value.is_discarded()) {
                FeedAll(value);
            }
            ++fed;
        }
    }
    // 160 rounds of 7 replies make 1120, so this fails if the loops are cut down too far.
    EXPECT_GE(fed, 1000);
    // Still working: a good reply after all that.
    controller->HandlePointsReply(
        json::parse(R"({"type":"getPoints","success":true,"data":"77"})"));
    EXPECT_EQ(controller->Totalsats, 77);
}

}  // namespace
}  // namespace game
