#pragma once
// The booted game scene with the shop opened from the home screen's SHOP button.

#include <functional>
#include <string>
#include <vector>

#include "game/data/SaveData.h"
#include "game/shop/ItemPremium.h"
#include "game/shop/ItemPrizeRoom.h"
#include "game/shop/ItemRegular.h"
#include "game/shop/ShopPanel.h"
#include "tests/game/screens/ScreensFixture.h"

namespace game::testing {

class ShopFixture : public ScreensFixture {
  protected:
    // Boots the game scene, waits for the home screen and taps SHOP.
    ShopPanel& OpenShop();
    ShopPanel& shop() { return *ShopPanel::instance; }
    ShopContainer& container() { return *shop().container; }

    // The rows of a tab, in list order (only the shown ones).
    template <class Row>
    std::vector<Row*> Rows(const engine::Ref<engine::Transform>& content) {
        std::vector<Row*> rows;
        for (int i = 0; content && i < content->childCount(); ++i) {
            engine::GameObject& row = content->GetChild(i)->gameObject();
            if (row.activeSelf()) {
                rows.push_back(row.GetComponent<Row>());
            }
        }
        return rows;
    }
    std::vector<ItemRegular*> RegularRows() {
        return Rows<ItemRegular>(container().contentRegular);
    }
    std::vector<ItemPremium*> PremiumRows() {
        return Rows<ItemPremium>(container().contentPremium);
    }
    std::vector<ItemPrizeRoom*> PrizeRows() {
        return Rows<ItemPrizeRoom>(container().contentPrizeRoom);
    }
    // The row of skin `id` on a tab.
    ItemRegular* RegularRow(int id);
    ItemPremium* PremiumRow(int id);
    ItemPrizeRoom* PrizeRow(int id);
    // Which rows light up over `seconds`, frame by frame: a row is highlighted while it is
    // scaled above 1; each new highlight is listed once.
    std::vector<int> WatchHighlights(ShopPanel& s, double seconds);
    // Skin ids of each kind in the shipped catalogue.
    std::vector<int> IdsOf(SkinType type);

    // The rewarded advert the player asked for plays to its end and pays.
    void AdvertPays();
    // Runs `play` in a child process on the saved-data file `path` (a fresh run state) and
    // expects the child to end by SIGKILL, which `play` arranges (KillOnLog, a listener).
    void RunUntilKilled(const std::string& path, const std::function<void()>& play);
    // From now on this process dies by SIGKILL when a log line holding `text` is written.
    static void KillOnLog(const std::string& text);
    // The next start on the file a killed run left: the game scene is built (the advert
    // rewards register, paying what the killed run owed) in this process.
    void StartAgain(const std::string& path);
};

}  // namespace game::testing
