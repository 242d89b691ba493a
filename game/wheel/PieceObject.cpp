/*
 * Copies one record of the wheel controller's piece list onto a piece's background, amount and
 * icon. The controller and its list must exist first, and the call also writes the category's icon
 * back into that record.
 */
#include "game/wheel/PieceObject.h"

#include <string>

#include "game/wheel/GameController.h"

namespace game::FortuneWheel {

void PieceObject::SetValues(int pieceNo) {
    GameController* wheel = GameController::ins();
    if (wheel == nullptr || pieceNo < 0 ||
        pieceNo >= static_cast<int>(wheel->PiecesOfWheel.size())) {
        return;
    }
    PieceFeatures& piece = wheel->PiecesOfWheel[static_cast<std::size_t>(pieceNo)];
    index = pieceNo;
    if (backgroundImage) {
        // A short custom list covers only the first pieces: with three entries, pieces 0 to 2 use
        // them and piece 3 falls back to its own colour and sprite.
        const bool custom = wheel->useCustomBackgrounds &&
                            pieceNo < static_cast<int>(wheel->CustomBackgrounds.size());
        if (custom) {
            backgroundImage->SetColor(engine::Color(1, 1, 1, 1));
            backgroundImage->SetSprite(wheel->CustomBackgrounds[static_cast<std::size_t>(pieceNo)]);
        } else {
            backgroundImage->SetColor(piece.backgroundColor);
            if (!piece.backgroundSprite.empty()) {
                backgroundImage->SetSprite(piece.backgroundSprite);
            }
        }
    }
    rewardCategory = piece.rewardCategory;
    if (rewardAmount) {
        rewardAmount->SetText(std::to_string(piece.rewardAmount));
    }
    // The scan goes on after a match, so the last entry for a category wins.
    for (const CategoryIcons& icons : wheel->categoryIcons) {
        if (icons.category != piece.rewardCategory) {
            continue;
        }
        if (rewardIcon) {
            rewardIcon->SetSprite(icons.rewardIcon);
        }
        piece.rewardIcon = icons.rewardIcon;
    }
}

}  // namespace game::FortuneWheel
