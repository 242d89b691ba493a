#pragma once
// One mission row of the home screen: the mission's description, its progress and its gem prize,
// and a button that claims a finished mission or, for the watch-a-video mission, asks for a
// rewarded advert. A claim pays the prize, moves the kind to its next tier, puts a new mission
// into the slot and has the home screen fly coins from the row to the gem counter.

#include <string>

#include "engine/core/Core.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Ui.h"
#include "game/data/MissionAction.h"
#include "game/screens/RippleButton.h"

namespace game {

class ItemMissionUI : public engine::Component {
  public:
    // Reward code of the watch-a-video advert under "RewardedCallBack" (kRewardMissionClaim).
    static constexpr int kRewardCode = 2;

    // The receiver of the watch-a-video advert's reward: the first row created, then the row
    // whose watch button was tapped last. Empty once that row is gone.
    static inline engine::Ref<ItemMissionUI> instance;

    engine::Ref<engine::Text> des;
    engine::Ref<engine::Text> progress;
    engine::Ref<engine::Text> gemPrize;
    engine::Ref<RippleButton> buttonClaim;
    int index = 0;  // slot number, 0 to 2
    engine::Ref<MissionAction> mission;
    std::string spriteLock;   // the button's picture when nothing can be done
    std::string spriteClaim;  // the button's picture when it can be used
    engine::Ref<engine::GameObject> iconTarget;
    engine::Ref<engine::GameObject> iconAds;
    engine::Tween tweenClaim;

    // The row's texts: "Eliminate 10 targets" and "3/10", for example. Empty progress for the
    // kinds that have none to show.
    static std::string Description(const MissionAction& mission);
    static std::string ProgressText(const MissionAction& mission);

    // Shows slot `index`'s mission: texts, and a pulsing button bound to Claim when the mission
    // is finished, or to WatchVideo for an open watch-a-video mission.
    void InitMission(int index, MissionAction* missionInit);
    // Pays the current prize, advances the tier, puts a new mission into the slot, saves, and has
    // the home screen play the coin effect for this row and refill the rows. Also the reward of
    // the watch-a-video advert, whatever the mission's progress.
    void Claim();
    // Makes this row the advert reward's receiver, asks for a rewarded advert, counts one step
    // at the tap and refills the rows.
    void WatchVideo();

    // Registers, once for the run, the receiver of the watch-a-video reward: it claims the
    // mission of `instance`, and reports the screen gone (the code stays) when there is none. A
    // reward that an earlier run earned and never paid claims the same slot on the saved
    // missions alone.
    static void RegisterRewardReceiver();
    // The saved-data part of a claim of slot `slot`: pays the slot mission's current prize,
    // advances its kind's tier, puts a new mission into the slot, saves, and refreshes the
    // mission controller's slots. False (nothing paid) without missions or a mission there.
    static bool ClaimSlot(int slot);

    void Awake() override;
    void OnDisable() override;

  private:
    // Claim; false when the row has no mission of its slot to claim (nothing is paid).
    bool ClaimShown();
    void Pulse();
    void BindButton(void (ItemMissionUI::*handler)());
    void SetButtonSprite(const std::string& sprite);
};

}  // namespace game
