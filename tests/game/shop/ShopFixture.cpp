/*
 * Lets the shop tests act as a player would: it opens the shop from the home screen, finds rows by
 * skin id and plays the callbacks of a paid advert. For kill tests, RunUntilKilled plays a session
 * on a preferences file in a child process, KillOnLog picks the moment it dies, and StartAgain
 * builds a new session on the same file. Opening a file is followed by a reset of the saved data's
 * run state, so values are read from that file and not from an earlier run.
 */
#include "tests/game/shop/ShopFixture.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>

#include "engine/prefs/Prefs.h"

#include "game/data/ResourcesData.h"
#include "game/screens/HomePanel.h"
#include "tests/support/KilledChild.h"

namespace game::testing {

ShopPanel& ShopFixture::OpenShop() {
    BuildScene();
    StepSeconds(0.5);
    HomePanel* home = manager().GetPanel<HomePanel>();
    EXPECT_TRUE(home != nullptr && TapOn(home->buttonShop)) << "the home screen's SHOP button";
    Step();
    EXPECT_TRUE(ShopPanel::instance) << "the shop screen must exist";
    return *ShopPanel::instance;
}

// Returns null when no row has the id, so callers can test for a missing row; empty entries in the
// list are passed over.
ItemRegular* ShopFixture::RegularRow(int id) {
    for (ItemRegular* row : RegularRows()) {
        if (row != nullptr && row->id == id) {
            return row;
        }
    }
    return nullptr;
}

ItemPremium* ShopFixture::PremiumRow(int id) {
    for (ItemPremium* row : PremiumRows()) {
        if (row != nullptr && row->idSkin == id) {
            return row;
        }
    }
    return nullptr;
}

ItemPrizeRoom* ShopFixture::PrizeRow(int id) {
    for (ItemPrizeRoom* row : PrizeRows()) {
        if (row != nullptr && row->id == id) {
            return row;
        }
    }
    return nullptr;
}

// Steps frame by frame and notes the index of the enlarged child each time it changes. A frame
// with none lit resets the memory, so 2, 2, none, 2 is recorded as 2, 2. If several are enlarged
// in one frame, the last index counts.
std::vector<int> ShopFixture::WatchHighlights(ShopPanel& s, double seconds) {
    std::vector<int> seen;
    int lit = -1;
    for (double t = 0; t < seconds; t += 1.0 / 60) {
        Step();
        int now = -1;
        for (int i = 0; i < s.contentRegular->childCount(); ++i) {
            // The small margin above 1 keeps float rounding from passing for a highlight.
            if (s.contentRegular->GetChild(i)->localScale().x > 1.0001f) {
                now = i;
            }
        }
        if (now >= 0 && now != lit) {
            seen.push_back(now);
        }
        lit = now;
    }
    return seen;
}

std::vector<int> ShopFixture::IdsOf(SkinType type) {
    std::vector<int> ids;
    for (const SkinsData& skin : ResourcesData::Instance()->Skin()->SkinDatas()) {
        if (skin.skinType == type) {
            ids.push_back(skin.id);
        }
    }
    return ids;
}

void ShopFixture::AdvertPays() {
    const engine::AdInfo info =
        testing_support::ScriptedAdNetwork::Info(engine::AdFormat::Rewarded);
    // The reward comes while the advert is still on screen and the hidden event closes it, so
    // listeners see the payment before the close.
    ads.Fire().displayed(info);
    ads.Fire().rewardReceived({"Reward", 1}, info);
    ads.Fire().hidden(info);
}

void ShopFixture::RunUntilKilled(const std::string& path, const std::function<void()>& play) {
    // The side files go too: SQLite could otherwise replay an old write-ahead log into the new
    // database.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::filesystem::remove(path + suffix);
    }
    testing_support::RunInKilledChild([&] {
        engine::Prefs::Open(path);
        SaveData::ResetRunState();
        play();
    });
}

void ShopFixture::KillOnLog(const std::string& text) {
    // The text is captured by value because the sink outlives this call. SIGKILL cannot be caught,
    // so no destructor or exit handler gets to write anything more.
    engine::log::SetSink([text](engine::LogLevel, std::string_view line) {
        if (line.find(text) != std::string_view::npos) {
            kill(getpid(), SIGKILL);
        }
    });
}

void ShopFixture::StartAgain(const std::string& path) {
    ASSERT_TRUE(engine::Prefs::Open(path));
    SaveData::ResetRunState();
    // Built last, so whatever start-up recovers or shows comes from the file just opened.
    BuildScene();
}

}  // namespace game::testing
