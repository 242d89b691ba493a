/*
 * Builds the world that the online tests share. UseBackend writes a settings file that sends the
 * outside services to one address and loads it; CreateController then instantiates the panels and,
 * if asked, waits for sign-in, so UseBackend has to be called first. Settle and Pump step frames
 * until the network is quiet or a condition holds. The destructor puts default settings back and
 * removes the file.
 */
#include "tests/game/online/OnlineFixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/Resources.h"
#include "engine/prefs/Prefs.h"
#include "engine/settings/Settings.h"
#include "engine/ui/Ui.h"
#include "tests/support/TestSettings.h"

namespace game::testing {

OnlineFixture::OnlineFixture() {
    engine::Resources::SetRoot(std::filesystem::path(VANTREL_SOURCE_DIR) / "assets" / "Resources");
    engine::Prefs::OpenInMemory();
    // This flag is static and outlives a world, so without the reset an earlier test would keep
    // the panel it guards from opening in the next one.
    PlayfabGameController::EarnSatBool = false;
    world().GetSystem<engine::UiSystem>();
    world().GetSystem<engine::HttpSystem>();
}

OnlineFixture::~OnlineFixture() {
    engine::Settings::SetCurrent(engine::Settings());
    if (!settingsFile.empty()) {
        // The overload with an error code does not throw, which matters in a destructor; a file
        // that is already gone does no harm.
        std::error_code ignored;
        std::filesystem::remove(settingsFile, ignored);
    }
}

bool OnlineFixture::EmulatorRunning() {
    return !Emulator::Shared().url().empty();
}

void OnlineFixture::UseBackend(const std::string& baseUrl) {
    const std::string url = baseUrl.empty() ? Emulator::Shared().url() : baseUrl;
    // The process id keeps test programs that run side by side from overwriting each other's file.
    // A second call in one test reuses the same path.
    settingsFile = (std::filesystem::temp_directory_path() /
                    ("vantrel-online-settings-" + std::to_string(::getpid()) + ".json"))
                       .string();
    // Every outside service at the emulator's stand-ins (or at the address given).
    std::ofstream(settingsFile) << R"({"playfab": {"titleId": "V4N7R", "baseUrl": ")" << url
                                << R"("}, "worldTime": {"baseUrl": ")" << url
                                << R"(/time"}, "connectivity": {"probeUrl": ")" << url
                                << R"(/probe"}, "database": {"root": ")" << url
                                << R"(/rtdb/"}, "zebedee": {"baseUrl": ")" << url
                                << R"(/zbd/", "clientId": "vantrel-local-client", )"
                                << R"("redirectUri": "http://127.0.0.1:47801/zbd/callback"}, )"
                                << R"("wallet": {"pageUrl": ")" << url << R"(/wallet/transfer", )"
                                << R"("returnUrl": "http://127.0.0.1:47801/wallet/callback"}})";
    // The stream above is a temporary, so the file is flushed and closed before it is read here.
    EXPECT_TRUE(testing_support::UseSettings(settingsFile));
}

PlayfabGameController& OnlineFixture::CreateController(const std::string& customId, bool signIn) {
    engine::GameObject* prefab = engine::Resources::Load("Prefabs/Online/PlayfabGameController");
    // A reference has to be returned and ADD_FAILURE does not stop the test, hence the abort.
    if (prefab == nullptr) {
        ADD_FAILURE() << "the online panels' template does not load";
        std::abort();
    }
    // The id is given before the first frame, when the controller signs in.
    engine::GameObject* object = engine::Instantiate(*prefab);
    controller = object->GetComponent<PlayfabGameController>();
    controller->customId = customId;
    Step();
    if (signIn) {
        EXPECT_TRUE(Pump([&] { return controller->IsSignedIn(); })) << "signed in to the emulator";
        Settle();
    }
    return *controller;
}

// The result of Pump is dropped: once maxFrames is used up this returns even with requests
// pending, so callers check the outcome themselves. A missing client counts as quiet.
void OnlineFixture::Settle(int maxFrames) {
    Pump(
        [] {
            auto* client = engine::Http::Client();
            return client == nullptr || client->PendingCount() == 0;
        },
        maxFrames);
    Step();
}

}  // namespace game::testing
