#pragma once
// The shop's lists: splits the skin catalogue into the regular, premium and prize-room tabs (in
// catalogue order) and fills each tab's container with one row per skin, adding copies of the
// tab's row template when the container has too few rows and hiding the rows left over.

#include <vector>

#include "engine/core/Core.h"
#include "engine/render/Render.h"
#include "game/data/SkinHardData.h"
#include "game/data/SkinsData.h"

namespace game {

class ShopContainer : public engine::Component {
  public:
    engine::Ref<engine::Transform> contentRegular;
    engine::Ref<engine::Transform> contentPremium;
    engine::Ref<engine::Transform> contentPrizeRoom;
    // Row templates, copied when a tab needs more rows than its container has.
    engine::Ref<engine::GameObject> itemRegular;
    engine::Ref<engine::GameObject> itemPremium;
    engine::Ref<engine::GameObject> itemPrizeRoom;
    // The animated preview of each skin, by skin id (from the catalogue when the container is
    // created).
    std::vector<engine::Ref<engine::AnimatorController>> animators;
    engine::Ref<SkinHardData> skinData;

    std::vector<SkinsData>& ListSkinRegular() { return listSkinRegular; }
    std::vector<SkinsData>& ListSkinPremium() { return listSkinPremium; }
    std::vector<SkinsData>& ListSkinPrizeRoom() { return listSkinPrizeRoom; }

    // Splits `catalogue` into the three lists: Premium, Regular, and every other kind to the
    // prize room.
    void Split(const SkinHardData& catalogue);
    // (Re)fills all three tabs from the lists and the saved skin record.
    void InitShop();

    void Awake() override;
    void OnEnable() override;

    std::vector<SkinsData> listSkinRegular;
    std::vector<SkinsData> listSkinPremium;
    std::vector<SkinsData> listSkinPrizeRoom;

  private:
    engine::AnimatorController* PreviewOf(int id) const;
    // The row at child position `index` of `content`, shown; a copy of `rowTemplate` when the
    // container has no row there. Null without a container or template.
    engine::GameObject* RowAt(engine::Transform* content, const engine::GameObject* rowTemplate,
                              int index);
    static void HideFrom(engine::Transform* content, int count);
};

}  // namespace game
