#pragma once
// A row of the shop's premium tab: the skin's icon, animated preview and effect, and either the
// watch button with the adverts watched so far ("2/3") while the skin is locked, or the owned
// state. Each paid advert counts toward the skin, across runs of the game; the count that
// reaches the skin's number of adverts unlocks and wears it.

#include <string>

#include "engine/core/Core.h"
#include "engine/render/Render.h"
#include "engine/ui/Ui.h"
#include "game/data/SkinsData.h"
#include "game/online/RewardLedger.h"
#include "game/screens/RippleButton.h"

namespace game {

class ItemPremium : public engine::Component {
  public:
    // Reward code of a premium-skin advert under "RewardedCallBack".
    static constexpr int kRewardCode = kRewardPremiumSkin;
    // Preference key of the premium skin whose advert is pending.
    static constexpr const char* kPendingSkinKey = "Skin";

    // Receiver of the premium advert reward: the first premium row created.
    static inline engine::Ref<ItemPremium> instance;

    engine::Ref<RippleButton> button;  // wears the skin; bound only when it is owned
    engine::Ref<engine::Image> iconSkin;
    engine::Ref<engine::Image> bgMain;         // its sprite tells the state
    engine::Ref<RippleButton> buttonWatch;     // bound only while the skin is locked
    engine::Ref<engine::Text> conditionWatch;  // adverts watched "/" adverts needed
    engine::Ref<engine::Text> description;
    engine::Ref<engine::Text> valueDes;
    engine::Ref<engine::GameObject> iconLock;
    engine::Ref<engine::GameObject> objLock;
    engine::Ref<engine::GameObject> objUnlock;
    engine::Ref<engine::Animator> anim;
    std::string colorLock;
    std::string colorCurrent;
    std::string colorUnlock;
    int idSkin = 0;
    int condition = 0;  // adverts needed

    void InitItem(const std::string& icon, EffectType effectType, int idSkin, int conditionAds,
                  engine::AnimatorController* animatorController, int valueEffect);
    void SetLock();
    void SetUnlock();
    void SetCurrent();
    void EquipSkin(int id);
    // Asks for a rewarded advert toward this row's skin.
    void WatchToGet();
    // The advert paid: one more advert counted toward the pending skin, which is unlocked and
    // worn when the count reaches its number of adverts. A pending id that is not a premium skin
    // of the catalogue counts nothing.
    void ItemPremiumGET();
    // One more advert counted toward premium skin `id` on the saved data alone, the skin bought
    // and worn when the count reaches its number; true when this unlocked it. An id that is not
    // a premium skin of the catalogue counts nothing.
    static bool CountAdvertFor(int id);
    // Makes the first premium row the receiver of the premium advert's reward code.
    static void RegisterRewardReceiver();

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace game
