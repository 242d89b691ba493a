/*
 * Turns game events into screens: a level's start opens the in-level screen, and its end hides
 * everything, opens the result and then asks for an advert. Awake prepares the canvas and
 * subscribes to both events, Start launches the delayed coroutine that reports a damaged save and
 * opens home, and OnDestroy unsubscribes. The remaining methods are shortcuts for single screens
 * and messages. A screen is shown first and given its data afterwards, and the pointer from Show
 * is tested before use.
 */
#include "game/screens/UIManagerSystem.h"

#include <filesystem>

#include "engine/log/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Render.h"
#include "engine/ui/Ui.h"
#include "game/core/EventDispatcher.h"
#include "game/level/GameController.h"
#include "game/online/HomeScreen.h"
#include "game/screens/GifBoxPanel.h"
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
    // Tested apart from the rect, so an object that already has one of the two keeps it and gains
    // only the other.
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
    // Mirrors the two subscriptions in Awake, so the dispatcher does not hold on to a manager that
    // is gone.
    auto* d = EventDispatcher::Instance();
    d->RemoveListener<EventKey::EndGame>(this, &UIManagerSystem::FisnishLevel);
    d->RemoveListener<EventKey::StartNewGame>(this, &UIManagerSystem::StartNewGame);
}

void UIManagerSystem::TellOfDamagedSave() {
    const std::string& kept = engine::Prefs::Store().DamagedFileMovedTo();
    if (kept.empty() || damagedSaveTold) {
        return;
    }
    // Set before the message goes out, so the log fallback below also counts as telling.
    damagedSaveTold = true;
    // Only the file name is quoted: a kept path of data/old.sav reads as old.sav.
    const std::string message =
        "Your saved progress could not be read, so the game starts "
        "afresh. The old file is kept as " +
        std::filesystem::path(kept).filename().string() + ".";
    if (Toast* toast = Toast::Instance()) {
        toast->transform().SetAsLastSibling();
        toast->ShowAndroidToastMessage(message, 1);
    } else {
        engine::log::Info(message);
    }
}

engine::Coroutine UIManagerSystem::ShowHomeLater() {
    // Waits in real time, so a changed time scale does not delay the home screen.
    co_await engine::WaitForSecondsRealtime(kHomeDelay);
    // Comes before the level check, so the player is told even when home is not opened.
    TellOfDamagedSave();
    // Play may already have been tapped on a home screen that was on display before this show
    // (a panel looked up early is loaded visible): opening home now would cover the running
    // level and leave its play button live over the map.
    const GameController* controller = GameController::Instance();
    if (controller != nullptr && controller->Level() != nullptr) {
        co_return;
    }
    Show<HomePanel>({}, ShowType::KeepCurrent);
}

void UIManagerSystem::StartNewGame(EventKey::StartNewGame data) {
    if (auto* panel = Show<IngamePanel>({}, ShowType::KeepCurrent)) {
        panel->InitData(data.enemyConditon, data.isLevelFOG);
    }
    // The result screen's pictures are decoded a second into the level, a few a frame, so
    // that the result's first frame finds them decoded.
    auto* preloader = gameObject().GetComponent<engine::SpritePreloader>();
    // The preloader is added at the first level start and reused by later ones, so its delay is
    // set once while the layout is requested at every start.
    if (preloader == nullptr) {
        preloader = gameObject().AddComponent<engine::SpritePreloader>();
        preloader->delayFrames = kResultPreloadDelayFrames;
    }
    preloader->PreloadLayout(kResultLayout);
}

void UIManagerSystem::FisnishLevel(EventKey::EndGame result) {
    // Clears the in-level screen and anything above it before the result opens.
    HideAll();
    if (auto* panel = Show<ResultPanel>({}, ShowType::DissmissCurrent)) {
        panel->InitResult(result.isWin);
    }
    // Requested after the result is set up, so the result is already in place behind the advert.
    // Without a HomeScreen no advert is requested.
    if (HomeScreen* ads = HomeScreen::instance()) {
        ads->ShowInterstitial();
    }
}

void UIManagerSystem::ShowGiftPanel(bool isGiftSkin) {
    if (auto* gift = Show<GifBoxPanel>({}, ShowType::KeepCurrent)) {
        gift->InitGift(isGiftSkin);
    }
}

void UIManagerSystem::ShowRatePopup() {
    HideAll();
    Show<RateUsPopup>({}, ShowType::KeepCurrent);
}

// Unlike FisnishLevel, this hides no other screen and requests no advert.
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

// The class is known here only by name, so the panels on the object are compared by their runtime
// type. The match is exact: "HomePanel" does not find a class derived from HomePanel.
Panel* UIManagerSystem::ShowByName(const std::string& name, ShowType showType) {
    Panel* panel = FindOrLoad(name, [name](engine::GameObject& object) -> Panel* {
        for (Panel* candidate : object.GetComponents<Panel>()) {
            if (detail::ShortTypeName(typeid(*candidate)) == name) {
                return candidate;
            }
        }
        return nullptr;
    });
    return ShowPanel(panel, showType);
}

void UIManagerSystem::ShowToast(const std::string& message) {
    if (Toast* toast = Toast::Instance()) {
        toast->transform().SetAsLastSibling();
        toast->ShowAndroidToastMessage(message, 0);
    } else {
        engine::log::Info(message);
    }
}

void UIManagerSystem::OnPanelMissing(const std::string& name, const std::string& path) {
    // The strips live on a canvas of their own, drawn after the screens' canvas.
    static constexpr const char* kHolderName = "Missing screen layouts";
    engine::World& world = *gameObject().world();
    // One holder serves all missing screens, found again by its name on later calls.
    engine::GameObject* holder = world.Find(kHolderName);
    if (holder == nullptr) {
        holder = world.CreateObject(kHolderName);
        holder->AddComponent<engine::RectTransform>()->SetFill();
        holder->AddComponent<engine::Canvas>()->sortingOrder = 1000;
    }
    int strips = 0;
    // Each strip is named after its screen, so the names show whether this one was reported
    // before. The count of the others gives the new strip its row.
    for (engine::Transform* child : holder->transform().children()) {
        if (child->gameObject().name() == name) {
            return;  // named already
        }
        ++strips;
    }
    engine::GameObject* strip = world.CreateObject(name, &holder->transform());
    auto* rect = strip->AddComponent<engine::RectTransform>();
    rect->anchorMin = {0, 1};
    rect->anchorMax = {1, 1};
    rect->pivot = {0.5f, 1};
    // The anchors span the full width, so -60 leaves 30 units free at each side; the strip is 130
    // high.
    rect->sizeDelta = {-60, 130};
    // Rows are 145 apart, which leaves a gap of 15 between strips: the first sits at -30, the
    // second at -175, the third at -320.
    rect->anchoredPosition = {0, -30 - 145.0f * static_cast<float>(strips)};
    auto* image = strip->AddComponent<engine::Image>();
    image->color = {0.55f, 0.1f, 0.45f, 0.92f};
    image->raycastTarget = false;
    engine::GameObject* label = world.CreateObject("Message", &strip->transform());
    auto* labelRect = label->AddComponent<engine::RectTransform>();
    labelRect->SetFill();
    // Insets the label by 20 at the left and right and by 8 at the top and bottom.
    labelRect->sizeDelta = {-40, -16};
    auto* text = label->AddComponent<engine::Text>();
    text->text = "Missing screen layout: " + path;
    text->bold = true;
    // Lets the font shrink from 44 down to 16 so that a long path fits the strip.
    text->bestFit = true;
    text->maxSize = 44;
    text->minSize = 16;
}

}  // namespace game
