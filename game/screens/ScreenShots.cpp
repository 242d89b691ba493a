/*
 * Plays one scripted session of the game on a virtual clock and saves a picture at each stop.
 * CaptureScreens prepares an in-memory save, boots the scenes and walks through home, levels and
 * results, then hands the same Shooter to the gift, online, wheel and referral helpers. The order
 * matters, because every picture starts from the state the previous steps left behind. Server
 * replies are replaced by fixed JSON given straight to the reply handlers. A picture that fails is
 * remembered in ok while the session goes on.
 */
#include "game/screens/ScreenShots.h"

#include <filesystem>
#include <memory>

#include "engine/core/Core.h"
#include "engine/log/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Render.h"
#include "engine/settings/Settings.h"
#include "engine/ui/Ui.h"
#include "game/core/EventDispatcher.h"
#include "game/data/SaveData.h"
#include "game/level/GameController.h"
#include "game/online/HomeScreen.h"
#include "game/online/HouseAdNetwork.h"
#include "game/online/LeaderboardManager.h"
#include "game/online/MyLeaderboardManager.h"
#include "game/online/PlayfabGameController.h"
#include "game/online/ReferralCodeDemo.h"
#include "game/online/WalletShots.h"
#include "game/screens/GifBoxPanel.h"
#include "game/screens/HomePanel.h"
#include "game/screens/PrizeBoxPanel.h"
#include "game/screens/ResultPanel.h"
#include "game/screens/Scenes.h"
#include "game/screens/UIManagerSystem.h"

namespace game {

namespace {

// Counted from 1, while SpawnLevel takes an index from 0, so level 8 is spawned as 7.
constexpr int kFogLevel = 8;  // the first level in the dark

// Moves the world forward in fixed frames and saves what it draws. It holds references to the
// world and to the clock the world owns, so it must not outlive either.
class Shooter {
  public:
    Shooter(engine::World& world, engine::VirtualClock& clock, std::filesystem::path folder)
        : world(world), clock(clock), folder(std::move(folder)) {}

    // Steps whole frames of 1/60 s, rounding up: 0.01 s still makes one frame, zero or less makes
    // none. The clock is advanced before Step, so each frame already sees its new time.
    void Run(double seconds) {
        for (double t = 0; t < seconds; t += kFrame) {
            clock.Advance(kFrame);
            world.Step();
        }
    }
    // Does not step the world, so a caller that has just changed something calls Run first to give
    // the change its frames. A failure is logged and returned as false; the caller decides whether
    // to go on.
    bool Save(const std::string& name) {
        const std::string file = (folder / name).string();
        if (!world.GetSystem<engine::RenderSystem>().SaveScreenshot(file)) {
            engine::log::Error("[Screenshot] could not save " + file);
            return false;
        }
        engine::log::Info("[Screenshot] saved " + file);
        return true;
    }

    // Waits out the full-screen advert on display, if any, and closes it.
    void CloseAdvert() {
        // Looked up on each call, so no pointer is held across the change from the boot scene to
        // the game scene.
        auto* house = world.FindObjectOfType<HouseAdNetwork>();
        if (house == nullptr || !house->IsShowingFullscreen()) {
            return;
        }
        // The countdown runs out with 0.1 s to spare before Close is called; the 0.2 s after it
        // give the game frames to react before the next picture.
        Run(house->CountdownLeft() + 0.1);
        house->Close();
        Run(0.2);
    }
    bool AdvertShowing() const {
        auto* house = world.FindObjectOfType<HouseAdNetwork>();
        return house != nullptr && house->IsShowingFullscreen();
    }

  private:
    static constexpr double kFrame = 1.0 / 60.0;
    engine::World& world;
    engine::VirtualClock& clock;
    std::filesystem::path folder;
};

// Searches depth first and returns the first match, or null. The root itself is not tested, and a
// child's whole subtree comes before its next sibling: a "Spin" inside the first child wins over a
// second child of that name.
engine::GameObject* FindDescendant(engine::Transform& root, const std::string& name) {
    for (int i = 0; i < root.childCount(); ++i) {
        engine::Transform* child = root.GetChild(i);
        if (child->gameObject().name() == name) {
            return &child->gameObject();
        }
        if (engine::GameObject* found = FindDescendant(*child, name)) {
            return found;
        }
    }
    return nullptr;
}

// The fortune wheel at rest, turning and with its prize, driven through its own buttons.
bool CaptureWheel(PlayfabGameController& online, Shooter& shooter) {
    online.ShowLoading(false, "");
    online.OpenLuckyWheelPanel();
    shooter.Run(0.3);
    bool ok = shooter.Save("wheel.png");
    // The button is found by its object name in the layout, so renaming "Spin" there ends this
    // function with the error below.
    engine::GameObject* spin = online.LuckyWheelPanel
                                   ? FindDescendant(online.LuckyWheelPanel->transform(), "Spin")
                                   : nullptr;
    auto* button = spin != nullptr ? spin->GetComponent<engine::Button>() : nullptr;
    if (button == nullptr) {
        engine::log::Error("[Screenshot] the fortune wheel did not load");
        return false;
    }
    button->onClick.Invoke();
    // The loading notice is hidden again after the press and between the waits, so that it does
    // not lie over the wheel if it has come up meanwhile.
    online.ShowLoading(false, "");
    shooter.Run(1.2);
    // Save stands to the left of && so that it runs even when an earlier picture failed; with the
    // operands swapped, the first failure would skip all later pictures.
    ok = shooter.Save("wheel_spinning.png") && ok;
    online.ShowLoading(false, "");
    shooter.Run(4.5);
    online.ShowLoading(false, "");
    // A few more frames after hiding the notice; the prize is pictured about 5.75 s after the
    // press (1.2 + 4.5 + 0.05).
    shooter.Run(0.05);
    ok = shooter.Save("wheel_prize.png") && ok;
    online.CloseOnlinePanels();
    return ok;
}

// The player's referral code, the entry of a friend's, and the follow-and-win pages with the
// first one paid.
bool CaptureReferral(PlayfabGameController& online, Shooter& shooter) {
    auto* referral = online.GetComponent<ReferralCodeDemo>();
    if (referral == nullptr) {
        engine::log::Error("the referral panels did not load");
        return false;
    }
    online.ShowLoading(false, "");
    // The login id is the same text that is typed into the entry field below, which is the case
    // the error message there speaks of.
    referral->OnLoginCallback(nlohmann::json::parse(R"({"PlayFabId":"9F3C2E81D0A4B7C6"})"));
    referral->HandleInventory(nlohmann::json::parse(R"({"Inventory":[]})"));
    online.OpenReferPanel();
    shooter.Run(0.2);
    bool ok = shooter.Save("online_refer.png");
    online.CloseOnlinePanels();
    online.ReferralPanel->SetActive(true);
    // Both widgets are optional in the layout. The message is written directly, so this picture
    // needs no submit and no server reply.
    if (referral->inputReferralCode) {
        referral->inputReferralCode->SetText("9F3C2E81D0A4B7C6");
    }
    if (referral->errorMsg) {
        referral->errorMsg->SetText("You cannot use your own referral code.");
    }
    shooter.Run(0.2);
    ok = shooter.Save("online_referral_entry.png") && ok;
    online.CloseOnlinePanels();
    // The first link's own text, read from the settings, is the saved key, and 1 marks it as paid.
    // It is written before the panel opens so that the page is drawn in that state.
    engine::Prefs::SetInt(engine::Settings::Current().GetString("links.followAndWin.0"), 1);
    online.OpenFollowAndWinPanel();
    shooter.Run(0.2);
    ok = shooter.Save("online_follow.png") && ok;
    online.CloseOnlinePanels();
    return ok;
}

// The online panels over the home screen, with balances and boards as a signed-in player sees
// them (written here, so the pictures do not depend on a backend).
bool CaptureOnline(engine::World& world, Shooter& shooter) {
    // CaptureScreens adds the scenes without the online part, so the client comes in only here.
    // The 0.2 s give its objects frames to start before they are looked up.
    AddOnline(world);
    shooter.Run(0.2);
    PlayfabGameController* online = PlayfabGameController::Instance();
    MyLeaderboardManager* board = MyLeaderboardManager::instance();
    auto* manager = UIManagerSystem::Instance();
    if (online == nullptr || board == nullptr || manager == nullptr) {
        engine::log::Error("[Screenshot] the online panels did not load");
        return false;
    }
    bool ok = true;
    online->ShowLoading(false, "");
    online->Totalsats = 350;
    // The balance goes into both the running client and the saved key, so a screen reading either
    // one shows 12.5.
    online->TotalKovra = 12.5f;
    engine::Prefs::SetFloat(PlayfabGameController::kKovraKey, 12.5f);
    engine::Prefs::SetString(PlayfabGameController::kDisplayNameKey, "Nightfox");
    ok = shooter.Save("online_earn_sats.png") && ok;
    online->CloseOnlinePanels();
    online->TutorialPanel->SetActive(true);
    shooter.Run(0.1);
    ok = shooter.Save("online_wallet_tutorial.png") && ok;
    online->CloseOnlinePanels();
    manager->Show<HomePanel>({}, UIManagerSystem::ShowType::KeepCurrent);
    // 3 days, 5 hours, 42 minutes and 17 seconds, 279737 s in all.
    board->ShowCountdown(3 * 86400 + 5 * 3600 + 42 * 60 + 17);
    shooter.Run(1.5);
    ok = shooter.Save("home_online.png") && ok;

    online->UserNamePanel->SetActive(true);
    if (online->UserNoticeText) {
        online->UserNoticeText->SetText(PlayfabGameController::kNameTaken);
    }
    if (online->UserNameField) {
        online->UserNameField->SetText("Nightfox");
    }
    shooter.Run(0.2);
    ok = shooter.Save("online_name.png") && ok;
    online->CloseOnlinePanels();

    online->OpenTournamentView();
    // From here on the replies go straight to their handlers: enrolment first, then the player's
    // own row, then the table. The view is already open, so it fills in as they arrive.
    online->HandleEnrolmentReply(nlohmann::json::parse(
        R"({"type":"isEnrolledInTournament","success":true,"data":"Enrolled"})"));
    board->HandleAroundPlayer(nlohmann::json::parse(
        R"({"Leaderboard":[{"PlayFabId":"E4C1","DisplayName":"Nightfox","StatValue":2380,"Position":3}],"Version":1})"));
    // Positions count from 0. The third row has no DisplayName, so the table is also drawn with a
    // nameless player; E4C1 repeats the score and position of the reply above.
    board->HandleTopPlayers(nlohmann::json::parse(R"({"Leaderboard":[
        {"PlayFabId":"A1","DisplayName":"Shadowstep","StatValue":5120,"Position":0},
        {"PlayFabId":"B2","DisplayName":"Quietblade","StatValue":4470,"Position":1},
        {"PlayFabId":"9F3C2E81D0A4B7C6","StatValue":3010,"Position":2},
        {"PlayFabId":"E4C1","DisplayName":"Nightfox","StatValue":2380,"Position":3},
        {"PlayFabId":"C5","DisplayName":"Lantern","StatValue":1990,"Position":4},
        {"PlayFabId":"D6","DisplayName":"Moth","StatValue":870,"Position":5}],"Version":1})"));
    board->ShowCountdown(3 * 86400 + 5 * 3600 + 42 * 60 + 17);
    board->StartTimer(false);
    shooter.Run(0.3);
    ok = shooter.Save("online_tournament.png") && ok;
    // The view stays open and gets a second, refusing reply, so this picture also shows it
    // switching from enrolled to the entry fee.
    online->HandleEnrolmentReply(
        nlohmann::json::parse(R"({"type":"isEnrolledInTournament","success":false})"));
    shooter.Run(0.2);
    ok = shooter.Save("online_tournament_fee.png") && ok;
    online->CloseOnlinePanels();
    online->OpenLeaderboardPanel();
    if (LeaderboardManager* top = LeaderboardManager::instance()) {
        top->HandleTopPlayers(nlohmann::json::parse(R"({"Leaderboard":[
            {"PlayFabId":"A1","DisplayName":"Shadowstep","StatValue":5120,"Position":0},
            {"PlayFabId":"B2","DisplayName":"Quietblade","StatValue":4470,"Position":1},
            {"PlayFabId":"E4C1","DisplayName":"Nightfox","StatValue":2380,"Position":2}],"Version":1})"));
        // This board is separate from the tournament's: the same player stands at position 2 here
        // and at 3 there.
        top->HandlePlayer(nlohmann::json::parse(
            R"({"Leaderboard":[{"PlayFabId":"E4C1","DisplayName":"Nightfox","StatValue":2380,"Position":2}]})"));
    }
    shooter.Run(0.2);
    ok = shooter.Save("online_top_players.png") && ok;
    online->CloseOnlinePanels();
    // One opening of the withdraw panel serves two pictures: first with the offline notice up,
    // then with the notice hidden.
    online->ShowLoading(true,
                        "No connection to the game server.\nYour game is safe: playing needs no "
                        "connection.\nTrying again...");
    online->OpenWithdrawPanel();
    shooter.Run(0.2);
    ok = shooter.Save("online_offline.png") && ok;
    online->ShowLoading(false, "");
    shooter.Run(0.1);
    ok = shooter.Save("online_withdraw.png") && ok;
    // Shooter is local to this source file, so the wallet pictures get its two actions as
    // functions. They hold it by reference and are meant for the length of this call.
    ok = CaptureWallet(
             world, [&](double seconds) { shooter.Run(seconds); },
             [&](const std::string& name) { return shooter.Save(name); }) &&
         ok;
    online->CloseOnlinePanels();
    ok = CaptureWheel(*online, shooter) && ok;
    ok = CaptureReferral(*online, shooter) && ok;
    return ok;
}

// A skin gift level: the closed box above the result, then the won skin on its card; the prize
// box with two chests open, then out of keys. The saved skins, gems and keys are put back
// afterwards.
bool CaptureGifts(GameController& controller, UIManagerSystem& manager, Shooter& shooter) {
    const int gems = SaveData::Gem();
    const std::string skins = engine::Prefs::GetString(SaveData::skinRecordKey);
    bool ok = true;
    controller.currentLevel = 4;  // level 5 gives a skin
    controller.SetTempGemInLevel(60);
    controller.SetIsStart(false);
    // The end of a level is announced by event, so the game's own listeners open the result and
    // the gift box as after a played level.
    EventDispatcher::Instance()->Dispatch(EventKey::EndGame(true, false));
    shooter.Run(0.3);
    shooter.CloseAdvert();
    shooter.Run(1.2);
    GifBoxPanel* gift = manager.GetPanel<GifBoxPanel>();
    // A panel that exists but is hidden counts as missing. The prize box is still pictured
    // afterwards, and only the result of the function turns false.
    if (gift == nullptr || !gift->gameObject().activeInHierarchy()) {
        engine::log::Error("no gift box above the result of level 5");
        ok = false;
    } else {
        ok = shooter.Save("gift_box.png") && ok;
        gift->OnGetGif();
        shooter.Run(3.3);
        ok = shooter.Save("gift_skin.png") && ok;
    }
    manager.HideAll();
    // The prize box after a collect with three keys: two chests open, then the get-keys state.
    const int keys = SaveData::Key();
    SaveData::SetKey(PrizeBoxPanel::kKeys);
    if (auto* prize = manager.Show<PrizeBoxPanel>({}, UIManagerSystem::ShowType::KeepCurrent)) {
        shooter.Run(0.3);
        // Chests 1 and 5 here and 6 below use up the three keys. Each index is checked against the
        // list and for null, so a smaller layout skips the chest.
        for (int i : {1, 5}) {
            if (i < static_cast<int>(prize->slots.size()) && prize->slots[i]) {
                prize->slots[i]->OpenBox();
            }
        }
        shooter.Run(0.6);
        ok = shooter.Save("prize_box.png") && ok;
        if (prize->slots.size() > 6 && prize->slots[6]) {
            prize->slots[6]->OpenBox();
        }
        shooter.Run(2.0);
        ok = shooter.Save("prize_box_keys.png") && ok;
    } else {
        ok = false;
    }
    manager.HideAll();
    SaveData::SetKey(keys);
    // An empty text means there was no skin record, so the key is deleted rather than written
    // empty, and the load below meets the state from before the gift.
    if (skins.empty()) {
        engine::Prefs::DeleteKey(SaveData::skinRecordKey);
    } else {
        engine::Prefs::SetString(SaveData::skinRecordKey, skins);
    }
    SaveData::LoadPlayerData();
    // The order matters: the record must be back before LoadPlayerData reads it, and the player
    // data loaded before the worn skin's effect is applied. The gems come last, so they end at the
    // value read at the start.
    SaveData::ApplySkinEffect(SaveData::GetCurrentSkin());
    SaveData::SetGem(gems);
    return ok;
}

}  // namespace

// Set-up failures (folder, renderer, missing game scene) end the run at once with 1, as nothing
// could be drawn after them. Later failures only clear ok, and the remaining pictures are still
// taken.
int CaptureScreens(const std::string& folderName, int width, int height,
                   engine::RenderBackend backend, const std::vector<MoreScreenShots>& more) {
    // With an error code the call reports failure instead of throwing; a folder that already
    // exists is no error.
    std::error_code error;
    std::filesystem::create_directories(folderName, error);
    if (error) {
        engine::log::Error("[Screenshot] cannot create " + folderName + ": " + error.message());
        return 1;
    }
    // Comes before the first SaveData call, so that everything written from here on stays in
    // memory.
    engine::Prefs::OpenInMemory();
    SaveData::ResetRunState();
    SaveData::SetGem(1850);
    SaveData::SetLevelUnlocked(4);
    SaveData::SetKey(1);
    // Missions as a player has them: one on its way, the video one, one finished and waiting.
    engine::Prefs::SetString(
        "MD", R"({"missionActions":[{"asset":"Data/Mission/EliminateTargets"},)"
              R"({"asset":"Data/Mission/WatchVideo"},{"asset":"Data/Mission/CompleteLevels"}]})");
    // Each mission is JSON stored as text inside JSON, hence the escaped quotes. The three follow
    // the order of the assets in "MD"; only the last has isFinish_ set.
    engine::Prefs::SetString(
        "CM", R"({"missionString_":["{\"limitTimeGet_\":4,\"countProgress_\":6,\"index_\":0}",)"
              R"("{\"limitTimeGet_\":3,\"index_\":0}",)"
              R"("{\"limitTimeGet_\":4,\"countProgress_\":3,\"isFinish_\":true,\"index_\":2}"]})");

    auto clockOwner = std::make_unique<engine::VirtualClock>();
    // Taken before the pointer is moved into the world. The clock stays at the same address, so
    // the reference holds as long as the world lives.
    engine::VirtualClock& clock = *clockOwner;
    engine::World world(std::move(clockOwner));
    if (!world.GetSystem<engine::RenderSystem>().Init({backend, width, height, "Vantrel"})) {
        return 1;
    }
    AddGameScenes(world);
    Shooter shooter(world, clock, folderName);
    bool ok = true;

    world.LoadSceneNow(kBootSceneName);
    shooter.Run(1.0);
    ok = shooter.Save("loading.png") && ok;
    // The boot scene moves on to the game scene; the home screen opens 0.1 s later and the
    // app-open advert covers it when the loading bar is full.
    shooter.Run(2.5);
    // Advert pictures are optional: when none is on display, the picture is left out and the run
    // does not count as failed.
    if (shooter.AdvertShowing()) {
        ok = shooter.Save("ad_app_open.png") && ok;
    }
    shooter.CloseAdvert();
    ok = shooter.Save("home.png") && ok;

    // Looked up only now, at least 3.5 s after the boot scene started, since the game scene
    // creates both.
    GameController* controller = GameController::Instance();
    auto* manager = UIManagerSystem::Instance();
    if (controller == nullptr || manager == nullptr) {
        engine::log::Error("[Screenshot] the game scene has no level controller or screen manager");
        return 1;
    }
    if (auto* home = manager->GetPanel<HomePanel>()) {
        home->OnClickSetting();
        shooter.Run(0.3);
        ok = shooter.Save("home_settings.png") && ok;
        // The same handler closes the settings again, leaving the home screen clear for the toast.
        home->OnClickSetting();
        manager->ShowToast("New skins are waiting in the shop");
        shooter.Run(0.5);
        ok = shooter.Save("home_toast.png") && ok;
        shooter.Run(2.5);  // the toast is gone
        manager->ShowNotify();
        shooter.Run(0.35);
        ok = shooter.Save("notice.png") && ok;
        shooter.Run(1.5);  // and the notice
        // The steps in `more` are promised a start with no screen shown.
        home->Hide({});
    }
    // Both functions hold the local shooter by reference, so a module may use them during its call
    // but must not keep them.
    const ScreenShotSteps steps{[&shooter](double seconds) { shooter.Run(seconds); },
                                [&shooter](const std::string& file) { return shooter.Save(file); }};
    for (const MoreScreenShots& shots : more) {
        ok = shots(steps) && ok;
    }
    // A fog level: the power cut, then the button that brings the light back.
    controller->SpawnLevel(kFogLevel - 1);
    // One fog level serves both pictures, 1.5 s and 8.5 s after it was spawned.
    shooter.Run(1.5);
    ok = shooter.Save("ingame_fog.png") && ok;
    shooter.Run(7.0);
    ok = shooter.Save("ingame_fog_button.png") && ok;

    // The fog level is cleared away before the first level, index 0, takes its place.
    controller->Clear();
    controller->SpawnLevel(0);
    shooter.Run(1.0);
    ok = shooter.Save("ingame.png") && ok;

    // A won level with its gems; a lost later level offering the continue.
    controller->currentLevel = 5;
    // Only the counters are set: the first level is still on the map while the result counts as
    // level 6 (index 5) with 120 gems.
    controller->SetTempGemInLevel(120);
    controller->SetIsStart(false);
    EventDispatcher::Instance()->Dispatch(EventKey::EndGame(true, false));
    shooter.Run(1.5);
    if (shooter.AdvertShowing()) {
        ok = shooter.Save("ad_interstitial.png") && ok;
    }
    shooter.CloseAdvert();
    shooter.Run(2.2);
    ok = shooter.Save("result_won.png") && ok;
    // "x2 GEMS": the rewarded advert counting down, then the doubled gems.
    if (auto* result = manager->GetPanel<ResultPanel>()) {
        result->OnCollectX2();
        // Pictured 3.2 s in, while the countdown runs; CloseAdvert then waits out the rest.
        shooter.Run(3.2);
        if (shooter.AdvertShowing()) {
            ok = shooter.Save("ad_rewarded.png") && ok;
        }
        shooter.CloseAdvert();
        shooter.Run(1.0);
        ok = shooter.Save("result_doubled.png") && ok;
    }

    // No new level is spawned: the event alone turns the finished session into a lost one.
    EventDispatcher::Instance()->Dispatch(EventKey::EndGame(false, true));
    shooter.Run(0.3);
    shooter.CloseAdvert();
    shooter.Run(2.2);
    ok = shooter.Save("result_lost.png") && ok;

    manager->ShowRatePopup();
    shooter.Run(0.3);
    ok = shooter.Save("rate_us.png") && ok;
    manager->HideAll();
    ok = CaptureGifts(*controller, *manager, shooter) && ok;
    // The online part comes last because its client stays in the world once added and would be
    // present in any picture taken after it.
    ok = CaptureOnline(world, shooter) && ok;
    return ok ? 0 : 1;
}

}  // namespace game
