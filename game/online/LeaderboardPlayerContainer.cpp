#include "game/online/LeaderboardPlayerContainer.h"

#include "engine/core/Reflect.h"

namespace game {

VANTREL_REGISTER_COMPONENT(LeaderboardPlayerContainer,
                           [](engine::TypeBuilder<LeaderboardPlayerContainer>& t) {
                               t.Field("rankText", &LeaderboardPlayerContainer::rankText);
                               t.Field("nameText", &LeaderboardPlayerContainer::nameText);
                               t.Field("scoreText", &LeaderboardPlayerContainer::scoreText);
                               t.Field("prize", &LeaderboardPlayerContainer::prize);
                           });

}  // namespace game
