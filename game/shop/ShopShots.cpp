/*
 * Drives the live shop, the token skin selector and a level through a fixed script, letting the
 * game run between steps and saving a picture at each stop. It first copies the gems and the skin
 * record, then stages a save for the screens to show, and at the end writes the copies back and
 * reloads the player data. A picture that fails to save turns the result false but does not stop
 * the script.
 */
#include "game/shop/ShopShots.h"

#include "engine/core/Resources.h"
#include "engine/log/Log.h"
#include "engine/prefs/Prefs.h"
#include "game/data/SaveData.h"
#include "game/level/GameController.h"
#include "game/level/ScoreManager.h"
#include "game/screens/UIManagerSystem.h"
#include "game/shop/ShopPanel.h"
#include "game/shop/SkinManager.h"

namespace game {

namespace {

constexpr int kWornPremiumSkin = 10;

// Goes through onClick as a press would, so the panel's own listeners switch the tab; an empty
// button reference is passed over.
void Tap(const engine::Ref<RippleButton>& button) {
    if (button) {
        button->onClick.Invoke();
    }
}

}  // namespace

bool CaptureShopScreens(const ScreenShotSteps& steps) {
    auto* manager = UIManagerSystem::Instance();
    GameController* controller = GameController::Instance();
    if (manager == nullptr || controller == nullptr) {
        engine::log::Error("the shop pictures need the game scene");
        return false;
    }
    const int gems = SaveData::Gem();
    const std::string skins = engine::Prefs::GetString(SaveData::skinRecordKey);
    // A player part of the way: some skins of each kind owned, one worn, one premium skin two
    // adverts short.
    for (int id : {1, 3, 8, kWornPremiumSkin, 13}) {
        SaveData::BuySkin(id);
    }
    SaveData::SetCurrentSkin(3);
    SaveData::SetPremiumSkinAds(7, 1);
    SaveData::SetPremiumSkinAds(9, 2);

    bool ok = true;
    auto* shop = static_cast<ShopPanel*>(
        manager->ShowByName("ShopPanel", UIManagerSystem::ShowType::KeepCurrent));
    if (shop == nullptr) {
        engine::log::Error("no shop screen to picture");
        return false;
    }
    steps.run(0.8);
    // The save stands left of && so that it still runs when an earlier picture has already failed.
    ok = steps.save("shop_regular.png") && ok;
    Tap(shop->tabPremium);
    steps.run(0.3);
    ok = steps.save("shop_premium.png") && ok;
    Tap(shop->tabPrizeRoom);
    steps.run(0.3);
    ok = steps.save("shop_prize_room.png") && ok;
    // With CountUnlockRegular at 1 the price is 5000, so 6200 gems cover the unlock and leave
    // 1200.
    SaveData::SetGem(6200);
    Tap(shop->tabRegular);
    steps.run(0.6);
    shop->UnlockRandomSkin();
    // Five highlight steps of 0.2 s take about 1 s, so 0.5 s lands in the middle of them.
    steps.run(0.5);
    ok = steps.save("shop_unlock.png") && ok;
    steps.run(1.5);
    shop->Hide({});

    // The older token skin selector on its own layout: two skins bought, the third chosen.
    const int tokens = engine::Prefs::GetInt(ScoreManager::kTokenKey, 0);
    const int chosen = engine::Prefs::GetInt(SkinManager::kChosenKey, 0);
    if (engine::GameObject* layout =
            engine::Resources::Load("Prefabs/UI/SkinSelector/SkinSelector")) {
        engine::Prefs::SetInt(ScoreManager::kTokenKey, 95);
        engine::Prefs::SetInt(SkinManager::UnlockedKey(3), 1);
        // Position 2 is skin 3, unlocked just above. These keys are written before the selector is
        // created because its Start reads them through SkinCheck.
        engine::Prefs::SetInt(SkinManager::kChosenKey, 2);
        engine::GameObject* selector = engine::Instantiate(*layout, &manager->transform());
        steps.run(0.5);
        ok = steps.save("token_skins.png") && ok;
        engine::Destroy(selector);
        steps.run(0.1);
    } else {
        ok = false;
    }
    for (int n = 1; n <= SkinManager::kSkinCount; ++n) {
        engine::Prefs::DeleteKey(SkinManager::UnlockedKey(n));
    }
    engine::Prefs::SetInt(ScoreManager::kTokenKey, tokens);
    engine::Prefs::SetInt(SkinManager::kChosenKey, chosen);

    SaveData::SetCurrentSkin(kWornPremiumSkin);
    controller->SpawnLevel(0);
    steps.run(1.0);
    ok = steps.save("ingame_premium_skin.png") && ok;
    controller->Clear();
    manager->HideAll();

    // The pictures after these start from the same saved state as before.
    if (skins.empty()) {
        // An empty copy counts as no record, so the key is removed instead of being stored empty.
        engine::Prefs::DeleteKey(SaveData::skinRecordKey);
    } else {
        engine::Prefs::SetString(SaveData::skinRecordKey, skins);
    }
    SaveData::LoadPlayerData();
    SaveData::ApplySkinEffect(SaveData::GetCurrentSkin());
    SaveData::SetCountUnlockRegular(1);
    SaveData::SetGem(gems);
    return ok;
}

}  // namespace game
