/*
 * Gives each screen test a clean start, then builds the scene and drives it by taps. The
 * constructor resets the shared prefs, run state, dispatcher, resources and reward receivers, and
 * only then subscribes its event counters. Building the scene is a separate call, so a derived
 * fixture can change the advert network first.
 */
#include "tests/game/screens/ScreensFixture.h"

#include <filesystem>

#include "engine/core/Resources.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Render.h"
#include "game/data/SaveData.h"
#include "game/online/RewardLedger.h"
#include "game/screens/Scenes.h"

namespace game::testing {

ScreensFixture::ScreensFixture() {
    engine::Prefs::OpenInMemory();
    SaveData::ResetRunState();
    EventDispatcher::Instance()->Dispose();
    engine::Resources::UnloadAll();
    engine::Resources::SetRoot(std::filesystem::path(VANTREL_SOURCE_DIR) / "assets" / "Resources");
    world().GetSystem<engine::RenderSystem>().Init({engine::RenderBackend::Headless, 540, 960});
    RewardLedger::ClearReceivers();
    // An interstitial pauses the game until it is closed; tests that want one make it ready.
    ads.ready[engine::AdFormat::Interstitial] = false;
    auto* d = EventDispatcher::Instance();
    d->AddListener<EventKey::RetryLevel>(&events, &Events::OnRetry);
    d->AddListener<EventKey::OnOutTime>(&events, &Events::OnOutTime);
    d->AddListener<EventKey::DeActiveFog>(&events, &Events::OnFog);
}

ScreensFixture::~ScreensFixture() {
    RewardLedger::ClearReceivers();
    EventDispatcher::Instance()->Dispose();
}

void ScreensFixture::BuildScene() {
    BuildGameScene(world());
    // The controller exists only once the scene is built, and the folder has to be set before its
    // first frame runs.
    controller().levelsFolder = "Levels/Test/";
    Step();
}

bool ScreensFixture::TapOn(const engine::GameObject* object) {
    if (!Shown(object)) {
        return false;
    }
    // Layout comes first so that the centre tapped is the current one.
    ui().Layout();
    const auto* rect = object->GetComponent<engine::RectTransform>();
    if (rect == nullptr) {
        return false;
    }
    Tap(rect->ScreenCentre());
    return true;
}

std::vector<std::string> ScreensFixture::StackNames() {
    std::vector<std::string> names;
    for (const auto& panel : manager().activing()) {
        // Entries whose panel is gone are skipped.
        if (panel) {
            names.push_back(detail::ShortTypeName(typeid(*panel.Get())));
        }
    }
    return names;
}

}  // namespace game::testing
