/*
 * Describes the wheel's enum, structs and components to the engine's reflection, giving each
 * listed field a name and a member pointer. Everything happens inside the initialiser of one
 * static, in dependency order: other modules, then the enum, then the structs that use it, then
 * the components that hold those structs. Fields that exist only at run time are left out.
 */
#include "game/wheel/WheelTypes.h"

#include "engine/core/Reflect.h"
#include "engine/render/Render.h"
#include "engine/ui/Ui.h"
#include "game/online/OnlineTypes.h"
#include "game/wheel/GameController.h"
#include "game/wheel/PieceObject.h"
#include "game/wheel/UiConfetti.h"
#include "game/wheel/WheelData.h"

namespace game {

void RegisterWheelTypes() {
    // The language runs a local static's initialiser once, even when threads arrive together, so a
    // second call passes straight over all the registrations below.
    static const bool done = [] {
        using namespace FortuneWheel;
        // The modules this one builds on first.
        engine::RegisterUiTypes();
        RegisterOnlineTypes();
        // The names stand in the order of the enumerators' values, 0 to 8, so Money is ninth for
        // value 8. A new category needs its name at the matching position, or the names after it
        // shift.
        engine::RegisterEnumNames(typeid(RewardEnum), {"None", "Gold", "Life", "Energy", "Gem1",
                                                       "Gem2", "Gem3", "Gem4", "Money"});
        // The field names are plain strings, separate from the member names: renaming a member
        // here does not rename its field, and a member added to the struct stays unknown to
        // reflection until it gets a line of its own.
        engine::RegisterStruct<PieceFeatures>(
            "PieceFeatures", [](engine::TypeBuilder<PieceFeatures>& t) {
                t.Field("rewardCategory", &PieceFeatures::rewardCategory);
                t.Field("backgroundColor", &PieceFeatures::backgroundColor);
                t.Field("backgroundSprite", &PieceFeatures::backgroundSprite);
                t.Field("rewardIcon", &PieceFeatures::rewardIcon);
                t.Field("rewardAmount", &PieceFeatures::rewardAmount);
                t.Field("rewardChance", &PieceFeatures::rewardChance);
                t.Field("confetiIcon", &PieceFeatures::confetiIcon);
            });
        engine::RegisterStruct<CategoryIcons>("CategoryIcons",
                                              [](engine::TypeBuilder<CategoryIcons>& t) {
                                                  t.Field("category", &CategoryIcons::category);
                                                  t.Field("rewardIcon", &CategoryIcons::rewardIcon);
                                              });
        // These six fields appear again under the same names in the wheel controller's
        // registration below, since the controller has its own copy of each. A new setting that
        // both should carry needs a line in both places.
        engine::RegisterComponent<WheelData>("WheelData", [](engine::TypeBuilder<WheelData>& t) {
            t.Field("PiecesOfWheel", &WheelData::PiecesOfWheel);
            t.Field("categoryIcons", &WheelData::categoryIcons);
            t.Field("CustomBackgrounds", &WheelData::CustomBackgrounds);
            t.Field("turnCost", &WheelData::turnCost);
            t.Field("controlResultReward", &WheelData::controlResultReward);
            t.Field("useCustomBackgrounds", &WheelData::useCustomBackgrounds);
        });
        // Only the references to the child graphics are registered. The category and index are
        // left out because SetValues fills them from the wheel's data.
        engine::RegisterComponent<PieceObject>(
            "PieceObject", [](engine::TypeBuilder<PieceObject>& t) {
                t.Field("backgroundImage", &PieceObject::backgroundImage);
                t.Field("rewardIcon", &PieceObject::rewardIcon);
                t.Field("rewardAmount", &PieceObject::rewardAmount);
            });
        engine::RegisterComponent<UiConfetti>("UiConfetti", [](engine::TypeBuilder<UiConfetti>& t) {
            // The colour is not declared in UiConfetti but inherited, so its member pointer has a
            // base class type; the field type is therefore spelled out rather than deduced.
            t.Field<engine::Color>("color", &UiConfetti::color);
            t.Field("count", &UiConfetti::count);
            t.Field("lifetime", &UiConfetti::lifetime);
            t.Field("speed", &UiConfetti::speed);
            t.Field("gravity", &UiConfetti::gravity);
            t.Field("size", &UiConfetti::size);
            t.Field("texture", &UiConfetti::texture);
            t.Field("seed", &UiConfetti::seed);
        });
        // The name has a prefix because another class called GameController exists directly in
        // namespace game, the one that runs the levels.
        engine::RegisterComponent<GameController>(
            "FortuneWheel.GameController", [](engine::TypeBuilder<GameController>& t) {
                t.Field("adUnitId", &GameController::adUnitId);
                t.Field("wheelData", &GameController::wheelData);
                t.Field("PiecesOfWheel", &GameController::PiecesOfWheel);
                t.Field("wheelParent", &GameController::wheelParent);
                t.Field("piecePrefab", &GameController::piecePrefab);
                t.Field("CustomBackgrounds", &GameController::CustomBackgrounds);
                t.Field("categoryIcons", &GameController::categoryIcons);
                t.Field("turnCost", &GameController::turnCost);
                t.Field("controlResultReward", &GameController::controlResultReward);
                t.Field("useCustomBackgrounds", &GameController::useCustomBackgrounds);
                t.Field("popupPanel", &GameController::popupPanel);
                t.Field("turnButton", &GameController::turnButton);
                t.Field("claimButton", &GameController::claimButton);
                t.Field("adButton", &GameController::adButton);
                t.Field("closeButton", &GameController::closeButton);
                t.Field("rewardImageHeader", &GameController::rewardImageHeader);
                t.Field("rewardImagePopup", &GameController::rewardImagePopup);
                t.Field("rewardTextHeader", &GameController::rewardTextHeader);
                t.Field("headerHint", &GameController::headerHint);
                t.Field("rewardTextPopup", &GameController::rewardTextPopup);
                t.Field("turnCostText", &GameController::turnCostText);
                t.Field("messageText", &GameController::messageText);
                t.Field("confetiEffect", &GameController::confetiEffect);
                // The spin's length is the only part of its timing that is registered. The sector
                // angles, the current angles and the state flags keep the values set in code.
                t.Field("maxLerpRotationTime", &GameController::maxLerpRotationTime);
                t.Field("WheelPanel", &GameController::WheelPanel);
            });
        // The value itself is unused; it gives the static something to hold. Had a registration
        // thrown, the static would stay uninitialised and the next call would start again from the
        // top.
        return true;
    }();
    (void)done;
}

}  // namespace game
