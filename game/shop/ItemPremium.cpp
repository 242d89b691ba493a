#include "game/shop/ItemPremium.h"

#include "engine/log/Log.h"
#include "engine/prefs/Prefs.h"
#include "game/core/Shown.h"
#include "game/data/ResourcesData.h"
#include "game/data/SaveData.h"
#include "game/online/HomeScreen.h"
#include "game/online/RewardLedger.h"
#include "game/shop/ItemCommon.h"
#include "game/shop/ShopContainer.h"

namespace game {

using namespace shop_rows;

void ItemPremium::Awake() {
    if (!instance) {
        instance = engine::Ref<ItemPremium>(this);
    }
}

void ItemPremium::OnDestroy() {
    if (instance.Get() == this) {
        instance.Reset();
    }
}

void ItemPremium::InitItem(const std::string& icon, EffectType effectType, int id, int conditionAds,
                           engine::AnimatorController* animatorController, int valueEffect) {
    // Rows fill while their tab is hidden, before their first activation: the receiver is
    // known from the first fill on.
    if (!instance) {
        instance = engine::Ref<ItemPremium>(this);
    }
    idSkin = id;
    ShowPreview(anim, animatorController);
    SetSprite(iconSkin, icon);
    condition = conditionAds;
    if (conditionWatch) {
        conditionWatch->SetText(std::to_string(SaveData::GetPremiumSkinAds(id)) + "/" +
                                std::to_string(conditionAds));
    }
    ShowEffect(description, valueDes, effectType, valueEffect);
    ShowSavedState(*this, id);
}

void ItemPremium::SetLock() {
    Rebind(buttonWatch, [ref = engine::Ref<ItemPremium>(this)] {
        if (ref) {
            ref->WatchToGet();
        }
    });
    SetShown(objLock, true);
    SetShown(objUnlock, false);
    SetShown(iconLock, true);
    SetSprite(bgMain, colorLock);
}

void ItemPremium::SetUnlock() {
    SetShown(objLock, false);
    SetShown(objUnlock, true);
    SetShown(iconLock, false);
    SetSprite(bgMain, colorUnlock);
}

void ItemPremium::SetCurrent() {
    SetShown(objLock, false);
    SetShown(objUnlock, true);
    SetShown(iconLock, false);
    SetSprite(bgMain, colorCurrent);
}

void ItemPremium::EquipSkin(int id) {
    shop_rows::EquipSkin(*this, id);
}

void ItemPremium::WatchToGet() {
    engine::Prefs::SetInt(kPendingSkinKey, idSkin);
    if (HomeScreen* ads = HomeScreen::instance()) {
        ads->ShowRewardedAd();
        RewardLedger::SetPendingCode(kRewardCode);
    }
}

bool ItemPremium::CountAdvertFor(int id) {
    const SkinHardData* catalogue = ResourcesData::Instance()->Skin();
    const SkinsData* skin = catalogue != nullptr ? catalogue->At(id) : nullptr;
    // The same key also holds the older skin selector's choice: only a premium skin is counted,
    // so that an advert never hands out a skin of another kind.
    if (skin == nullptr || skin->skinType != SkinType::Premium) {
        engine::log::Warning("[ItemPremium] the advert reward names skin " + std::to_string(id) +
                             ", which is not a premium skin; nothing is counted");
        return false;
    }
    const int watched = SaveData::GetPremiumSkinAds(id) + 1;
    bool unlocked = false;
    // The count, the skin and its wearing are saved together, so that a kill never keeps one
    // without the other.
    engine::PrefsBatch together;
    SaveData::SetPremiumSkinAds(id, watched);
    if (watched >= skin->conditionAds) {
        unlocked = SaveData::BuySkin(id);
    }
    if (unlocked) {
        SaveData::SetCurrentSkin(id);
    }
    engine::log::Info("[ItemPremium] advert " + std::to_string(watched) + " of " +
                      std::to_string(skin->conditionAds) + " counted toward skin " +
                      std::to_string(id));
    return unlocked;
}

void ItemPremium::ItemPremiumGET() {
    CountAdvertFor(engine::Prefs::GetInt(kPendingSkinKey, 0));
    if (auto* container = gameObject().GetComponentInParent<ShopContainer>()) {
        container->InitShop();
    }
}

void ItemPremium::RegisterRewardReceiver() {
    RewardReceiver receiver;
    receiver.pay = [] {
        ItemPremium* row = instance.Get();
        if (row == nullptr) {
            return false;
        }
        row->ItemPremiumGET();
        return true;
    };
    // The skin the advert was watched for is kept with the reward: a reward left unpaid by a
    // killed run counts toward that skin at the next start.
    receiver.value = [] { return engine::Prefs::GetInt(kPendingSkinKey, 0); };
    receiver.recover = [](int id) { CountAdvertFor(id); };
    RewardLedger::SetReceiver(kRewardCode, std::move(receiver));
}

}  // namespace game
