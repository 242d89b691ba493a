// What a launch restores or repairs before the first screen: a damaged saved-data file, the worn
// skin's bonus.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/log/Log.h"
#include "engine/prefs/Prefs.h"
#include "game/data/ResourcesData.h"
#include "game/data/SaveData.h"
#include "game/data/SkinHardData.h"
#include "game/screens/IngamePanel.h"
#include "game/screens/Toast.h"
#include "game/screens/UIManagerSystem.h"
#include "tests/e2e/GameFixture.h"

namespace game::testing {
namespace {

// Reads in binary so the bytes come back unchanged for an exact comparison. A file that cannot be
// opened gives an empty string rather than an error, so callers check that it exists first.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class LaunchTest : public GameFixture {
  protected:
    // The larger message view of the toast, when it is shown.
    const ToastUI* ShownNotice() {
        // Null covers a missing toast, an unwired controller or view, and a view that exists but
        // is inactive, so a null result says only that no notice is on screen, not why.
        Toast* toast = Toast::Instance();
        if (toast == nullptr || !toast->controller || !toast->controller->PopUpUI) {
            return nullptr;
        }
        const ToastUI* view = toast->controller->PopUpUI.Get();
        return view->gameObject().activeInHierarchy() ? view : nullptr;
    }
};

TEST_F(LaunchTest, ADamagedSaveFileIsKeptAsideAFreshOneSavesAndThePlayerIsToldOnce) {
    const std::string damaged = "SQLite format 3, and then the card was pulled out";
    {
        // The inner scope closes the stream, so the whole text is on disk before the boot opens
        // the file.
        std::ofstream out(prefsFile, std::ios::binary);
        out << damaged;
    }
    const std::filesystem::path aside = prefsFile.string() + ".damaged";
    // Capturing starts before the boot because the damage is reported while booting.
    engine::LogCapture capture;
    HomePanel& home = BootToHome();
    EXPECT_EQ(capture.Count(engine::LogLevel::Error), 1) << "one error for the damaged file";
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, prefsFile.string() + " was damaged"));
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, aside.string()));
    ASSERT_TRUE(std::filesystem::exists(aside)) << "the damaged file is kept";
    EXPECT_EQ(ReadFile(aside), damaged);

    StepSeconds(0.2);  // the manager opens home 0.1 s after its first frame
    const ToastUI* notice = ShownNotice();
    ASSERT_NE(notice, nullptr) << "the player is told on the home screen";
    EXPECT_NE(notice->infoMessage().find("could not be read"), std::string::npos)
        << notice->infoMessage();
    EXPECT_NE(notice->infoMessage().find(aside.filename().string()), std::string::npos)
        << "the notice names the kept file: " << notice->infoMessage();

    // Progress is saved again, in a fresh file at the usual place.
    SaveData::SetGem(40);
    EXPECT_TRUE(engine::Prefs::Store().IsPersistent());
    // A second store on the same path reads what reached the file, so finding 40 here shows more
    // than the running game's own store could.
    engine::PrefsStore reopened(prefsFile.string());
    EXPECT_EQ(reopened.GetInt("Gem"), 40);

    // Once: going into a level and back home does not tell it again.
    StepSeconds(4);
    // The first notice has to be gone here, or the last check could not tell a repeated notice
    // from a leftover one.
    ASSERT_EQ(ShownNotice(), nullptr) << "the notice goes by itself";
    ASSERT_TRUE(TapOn(home.buttonPlay->gameObject()));
    auto* manager = UIManagerSystem::Instance();
    ASSERT_TRUE(TapOn(manager->GetPanel<IngamePanel>()->homeButton->gameObject()));
    // Half a second leaves a repeated notice time to appear before its absence is checked.
    StepSeconds(0.5);
    EXPECT_TRUE(home.gameObject().activeInHierarchy());
    EXPECT_EQ(ShownNotice(), nullptr) << "told once only";
}

TEST_F(LaunchTest, ASoundSaveFileTellsNothing) {
    BootToHome();
    // Home opens about 0.1 s in, so by 0.3 s a notice would already be showing.
    StepSeconds(0.3);
    EXPECT_EQ(ShownNotice(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(prefsFile.string() + ".damaged"));
}

TEST_F(LaunchTest, TheWornSkinsBonusIsInForceFromTheStart) {
    // The expected bonus comes from the catalogue, so changing a skin's values does not break the
    // test.
    const SkinHardData* catalogue = ResourcesData::Instance()->Skin();
    ASSERT_NE(catalogue, nullptr);
    const SkinsData* skin = catalogue->At(5);
    ASSERT_NE(skin, nullptr);
    // With a bonus of zero, the later comparison could pass even if the boot applied nothing.
    ASSERT_NE(skin->valueEffect, 0) << "the test needs a skin with a bonus";
    {
        // The scope ends the store's life before the boot opens the same file.
        engine::PrefsStore store(prefsFile.string());
        // The 5 under "cs" is the worn skin and must match the catalogue index used above. The
        // record holds no bonus, so the boot has to look it up from the skin.
        store.SetString("SD", R"({"cs":5,"lss":[0,5],"listAdsWatch":[]})");
    }
    BootToHome();
    EXPECT_EQ(SaveData::GetCurrentSkin(), 5);
    EXPECT_EQ(SaveData::ValueEffect(), skin->valueEffect) << "the bonus of the worn skin";
    EXPECT_EQ(SaveData::EffectType(), skin->effectType);
}

}  // namespace
}  // namespace game::testing
