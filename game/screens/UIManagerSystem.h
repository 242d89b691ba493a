#pragma once
// The game's screen manager: the panel stack of the game scene. It opens the in-level screen
// when a level starts, hides everything and opens the result screen when a level ends, opens
// the home screen 0.1 s after its first frame (unless a level is already running by then), and
// offers the screens a few shortcuts.
//
// Its object carries the full-screen canvas the screens are drawn on (added when missing).

#include "engine/core/Core.h"
#include "game/core/EventKey.h"
#include "game/core/UIPanels.h"

namespace game {

class UIManagerSystem : public UIPanels<UIManagerSystem> {
  public:
    // Seconds from the first frame to the home screen.
    static constexpr float kHomeDelay = 0.1f;
    // The result screen's layout, whose pictures a level decodes while it is played, starting
    // this many frames after it begins.
    static constexpr const char* kResultLayout = "Prefabs/UI/Panels/ResultPanel/ResultPanel";
    static constexpr int kResultPreloadDelayFrames = 60;

    static bool IsLock() { return isLock; }
    static void SetIsLock(bool value) { isLock = value; }

    // The gift box above the result screen, for a skin (drawn now, given when opened) or for
    // gems.
    void ShowGiftPanel(bool isGiftSkin);
    // Hides every screen, then shows the rate-us pop-up.
    void ShowRatePopup();
    void ShowResult(bool isWin);
    // The advert notice, drawn above its siblings.
    void ShowNotify();
    // Shows the screen of class `name` from its layout "Prefabs/UI/Panels/<name>/<name>", for a
    // screen of a module this one builds before (the shop); null when there is none.
    Panel* ShowByName(const std::string& name, ShowType showType);
    // A short message in the toast view (screens and buttons of features still to come).
    void ShowToast(const std::string& message);

    // Replaces the base step: the manager is registered by the first Instance() and lives as
    // long as its scene.
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  protected:
    // A strip across the top of the screen naming the missing screen layout, once per screen,
    // above every screen and letting taps through: the cause shows on the screen, not only in
    // the log.
    void OnPanelMissing(const std::string& name, const std::string& path) override;

  private:
    void StartNewGame(EventKey::StartNewGame data);
    void FisnishLevel(EventKey::EndGame result);
    engine::Coroutine ShowHomeLater();
    // Tells the player, once per run, that the saved data could not be read and was kept aside.
    void TellOfDamagedSave();

    bool damagedSaveTold = false;

    static inline bool isLock = false;
};

}  // namespace game
