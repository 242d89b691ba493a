#pragma once
// One row of the tournament board: rank, name and score, and the prize mark of the leader.

#include <string>

#include "engine/core/Core.h"
#include "engine/ui/Ui.h"

namespace game {

class LeaderboardPlayerContainer : public engine::Component {
  public:
    engine::Ref<engine::Text> rankText;
    engine::Ref<engine::Text> nameText;
    engine::Ref<engine::Text> scoreText;
    engine::Ref<engine::GameObject> prize;

    std::string rank() const { return rankText ? rankText->text : std::string(); }
    void SetRank(const std::string& v) {
        if (rankText)
            rankText->SetText(v);
    }
    std::string userName() const { return nameText ? nameText->text : std::string(); }
    void SetUserName(const std::string& v) {
        if (nameText)
            nameText->SetText(v);
    }
    std::string score() const { return scoreText ? scoreText->text : std::string(); }
    void SetScore(const std::string& v) {
        if (scoreText)
            scoreText->SetText(v);
    }
};

}  // namespace game
