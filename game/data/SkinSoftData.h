#pragma once
// The player's skin record: the skin worn and the skins owned, saved as JSON under "SD" in the
// form {"cs":4,"lss":[0,4],"listAdsWatch":[]}.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"

namespace game {

class SkinSoftData {
  public:
    SkinSoftData() = default;
    // Owns and wears `id`.
    explicit SkinSoftData(int id);

    int CS() const { return cs; }
    void SetCS(int value) { cs = value; }
    // Ids of the owned skins, in order of acquisition, no duplicates.
    const std::vector<int>& listSkins() const { return lss; }

    bool SkinOwned(int idSkin) const;
    // False when already owned; otherwise appends the id. Costs nothing and saves nothing.
    bool BuySkin(int idSkin);
    int GetCurrentSkin() const { return cs; }
    // False when the skin is not owned; otherwise wears it.
    bool SetCurrentSkin(int idSkin);

    // Compact JSON, members in declaration order.
    std::string ToJson() const;
    // Parses a record written by ToJson. A text that is not such a record (not JSON, not an
    // object, "cs" or "lss" missing or not whole numbers) is a failure saying why. Repeated
    // ids in "lss" are kept once.
    static engine::Result<SkinSoftData> FromJson(std::string_view text);

    int cs = 0;
    std::vector<int> lss;
    std::vector<int> listAdsWatch;  // always empty; kept for the record's layout
};

}  // namespace game
