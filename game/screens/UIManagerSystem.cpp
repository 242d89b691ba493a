#include "game/screens/UIManagerSystem.h"

#include "engine/core/Reflect.h"
#include "engine/log/Log.h"
#include "engine/ui/Ui.h"
#include "game/core/EventDispatcher.h"
#include "game/screens/AdvertRequests.h"
#include "game/screens/HomePanel.h"
#include "game/screens/IngamePanel.h"
#include "game/screens/NotifyPopup.h"
#include "game/screens/RateUsPopup.h"
#include "game/screens/ResultPanel.h"
#include "game/screens/Toast.h"

namespace game {

void UIManagerSystem::Awake() {
    // A manager made by Instance() gets the full-screen canvas the screens are drawn on.
    if (gameObject().GetComponent<engine::RectTransform>() == nullptr) {
        gameObject().AddComponent<engine::RectTransform>()->SetFill();
    }
    if (gameObject().GetComponent<engine::Canvas>() == nullptr) {
        gameObject().AddComponent<engine::Canvas>();
    }
    auto* d = EventDispatcher::Instance();
    d->AddListener<EventKey::EndGame>(this, &UIManagerSystem::FisnishLevel);
    d->AddListener<EventKey::StartNewGame>(this, &UIManagerSystem::StartNewGame);
}

void UIManagerSystem::Start() {
    StartCoroutine(ShowHomeLater());
}

void UIManagerSystem::OnDestroy() {
    auto* d = EventDispatcher::Instance();
    d->RemoveListener<EventKey::EndGame>(this, &UIManagerSystem::FisnishLevel);
    d->RemoveListener<EventKey::StartNewGame>(this, &UIManagerSystem::StartNewGame);
}

engine::Coroutine UIManagerSystem::ShowHomeLater() {
    co_await engine::WaitForSecondsRealtime(kHomeDelay);
    Show<HomePanel>({}, ShowType::KeepCurrent);
}

void UIManagerSystem::StartNewGame(EventKey::StartNewGame data) {
    if (auto* panel = Show<IngamePanel>({}, ShowType::KeepCurrent)) {
        panel->InitData(data.enemyConditon, data.isLevelFOG);
    }
}

void UIManagerSystem::FisnishLevel(EventKey::EndGame result) {
    HideAll();
    if (auto* panel = Show<ResultPanel>({}, ShowType::DissmissCurrent)) {
        panel->InitResult(result.isWin);
    }
    AdvertRequests::ShowInterstitial();
}

void UIManagerSystem::ShowGiftPanel(bool isGiftSkin) {
    ShowToast(isGiftSkin ? "A gift skin waits here: the gift box opens in a coming update"
                         : "A gift of gems waits here: the gift box opens in a coming update");
}

void UIManagerSystem::ShowRatePopup() {
    HideAll();
    Show<RateUsPopup>({}, ShowType::KeepCurrent);
}

void UIManagerSystem::ShowResult(bool isWin) {
    if (auto* panel = Show<ResultPanel>({}, ShowType::KeepCurrent)) {
        panel->InitResult(isWin);
    }
}

void UIManagerSystem::ShowNotify() {
    if (auto* panel = Show<NotifyPopup>({}, ShowType::KeepCurrent)) {
        panel->transform().SetAsLastSibling();
    }
}

void UIManagerSystem::ShowToast(const std::string& message) {
    if (Toast* toast = Toast::Instance()) {
        toast->transform().SetAsLastSibling();
        toast->ShowAndroidToastMessage(message, 0);
    } else {
        engine::log::Info(message);
    }
}

VANTREL_REGISTER_COMPONENT(UIManagerSystem, [](engine::TypeBuilder<UIManagerSystem>& t) {
    t.Field<std::string>("PrefabResourcesPath", &UIManagerSystem::PrefabResourcesPath);
});

}  // namespace game
