#pragma once
// A follow-and-win link: its button opens the maker's page in the browser, and the next change
// of application focus (leaving for the browser counts) pays 10 points once. The server pays
// each page once per player; the device remembers a paid page in the preference named by its
// address and shows the done mark.

#include <string>

#include "engine/core/Core.h"
#include "engine/ui/Ui.h"

namespace game {

class PlayfabGameController;

class OpenUrl : public engine::Component {
  public:
    static constexpr int kReward = 10;

    // The page; empty: the setting "links.followAndWin.<linkIndex>".
    std::string url;
    int linkIndex = 0;
    bool isRewarding = true;
    engine::Ref<engine::GameObject> checkImage;
    bool isVisiting = false;
    engine::Ref<PlayfabGameController> playfabGameController;
    // Optional: where the outcome of a visit is said.
    engine::Ref<engine::Text> messageText;

    void VisitUrl();
    bool IsPaid() const;

    void Awake() override;
    void OnApplicationFocus(bool hasFocus) override;

  private:
    void ShowCheck(bool shown);
    void Say(const std::string& text);
    bool claiming = false;  // a payment is on its way to the server
};

}  // namespace game
