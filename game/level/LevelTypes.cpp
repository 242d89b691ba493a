/*
 * Registers the level's components, and the struct and enum they use, with the engine's reflection
 * under fixed names. Everything happens inside the initializer of one static, so the modules it
 * builds on are registered first and repeated calls do nothing more. Each field entry pairs a name
 * string with a pointer to member: renaming a member breaks the build here, while the string stays
 * as it was and must keep matching whatever data uses it. Components registered with nullptr get a
 * name and no fields from this function.
 */
#include "game/level/LevelTypes.h"

#include "engine/audio/Audio.h"
#include "engine/core/Reflect.h"
#include "engine/nav/Nav.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/tween/Ease.h"
#include "game/core/CoreTypes.h"
#include "game/data/DataTypes.h"
#include "game/level/AnimHand.h"
#include "game/level/AudioManager.h"
#include "game/level/AutoFade.h"
#include "game/level/AutoRotate.h"
#include "game/level/AutoShake.h"
#include "game/level/Enemy.h"
#include "game/level/EnemyTut.h"
#include "game/level/FieldOfView.h"
#include "game/level/FollowPlayer.h"
#include "game/level/GameController.h"
#include "game/level/LevelData.h"
#include "game/level/MaskCamera.h"
#include "game/level/Pickups.h"
#include "game/level/Player.h"
#include "game/level/RewardButton.h"
#include "game/level/Rotation.h"
#include "game/level/ScoreManager.h"
#include "game/level/UICharAnim.h"
#include "game/missions/MissionsTypes.h"

namespace game {

void RegisterLevelTypes() {
    // C++ runs this initializer once, even when threads race to the first call; the others wait
    // for it. None of the Register functions below may call RegisterLevelTypes back, because
    // re-entering a static's initializer is undefined behavior.
    static const bool done = [] {
        // The modules this one builds on first.
        engine::RegisterAudioTypes();
        engine::RegisterNavTypes();
        engine::RegisterRenderTypes();
        engine::RegisterTweenTypes();
        RegisterDataTypes();
        RegisterMissionsTypes();
        // RewardButton, ScoreManager
        engine::RegisterComponent<RewardButton>("RewardButton", nullptr);
        engine::RegisterComponent<GameManager>("GameManager",
                                               [](engine::TypeBuilder<GameManager>& t) {
                                                   t.Field("gameIsOver", &GameManager::gameIsOver);
                                               });
        engine::RegisterComponent<ScoreManager>("ScoreManager",
                                                [](engine::TypeBuilder<ScoreManager>& t) {
                                                    t.Field("tokenText", &ScoreManager::tokenText);
                                                });
        // AnimHand
        engine::RegisterComponent<AnimHand>(
            "AnimHand", [](engine::TypeBuilder<AnimHand>& t) { t.Field("isUI", &AnimHand::isUI); });
        // AudioManager
        engine::RegisterComponent<AudioManager>(
            "AudioManager", [](engine::TypeBuilder<AudioManager>& t) {
                t.Field("backgroundMusic", &AudioManager::backgroundMusic);
                t.Field("tokenSound", &AudioManager::tokenSound);
                t.Field("scoreSound", &AudioManager::scoreSound);
                t.Field("deathSound", &AudioManager::deathSound);
                t.Field("buttonClickSound", &AudioManager::buttonClickSound);
                t.Field("skinSwitchSound", &AudioManager::skinSwitchSound);
                t.Field("notEnoughTokenSound", &AudioManager::notEnoughTokenSound);
                t.Field("clearedSound", &AudioManager::clearedSound);
                t.Field("shootSound", &AudioManager::shootSound);
                t.Field("audioKills", &AudioManager::audioKills);
            });
        // AutoFade
        engine::RegisterComponent<AutoFade>("AutoFade", [](engine::TypeBuilder<AutoFade>& t) {
            t.Field("durationFade", &AutoFade::durationFade);
            t.Field("group", &AutoFade::group);
            t.Field("loops", &AutoFade::loops);
        });
        // AutoRotate
        engine::RegisterComponent<AutoRotate>("AutoRotate", nullptr);
        // AutoShake
        engine::RegisterComponent<AutoShake>("AutoShake", nullptr);
        // Enemy
        engine::RegisterComponent<Enemy>("Enemy", [](engine::TypeBuilder<Enemy>& t) {
            // Adds the fields that Enemy and EnemyTut have in common; a change in
            // EnemyBase::SharedFields reaches both types.
            EnemyBase::SharedFields(t);
            t.Field("gun", &Enemy::gun);
        });
        engine::RegisterComponent<ShieldEnemy>(
            "ShieldEnemy", [](engine::TypeBuilder<ShieldEnemy>& t) {
                t.Field("enemy", &ShieldEnemy::enemy);
                t.Field("effectShield", &ShieldEnemy::effectShield);
            });
        engine::RegisterComponent<Bullet>(
            "Bullet", [](engine::TypeBuilder<Bullet>& t) { t.Field("speed", &Bullet::speed); });
        // EnemyTut
        engine::RegisterComponent<EnemyTut>("EnemyTut", [](engine::TypeBuilder<EnemyTut>& t) {
            EnemyBase::SharedFields(t);
            t.Field("posMove", &EnemyTut::posMove);
        });
        // FieldOfView
        engine::RegisterComponent<FieldOfView>(
            "FieldOfView", [](engine::TypeBuilder<FieldOfView>& t) {
                t.Field("alertColor", &FieldOfView::alertColor);
                t.Field("viewRadius", &FieldOfView::viewRadius);
                t.Field("viewAngle", &FieldOfView::viewAngle);
                t.Field("targetMask", &FieldOfView::targetMask);
                t.Field("obstacleMask", &FieldOfView::obstacleMask);
                t.Field("meshResolution", &FieldOfView::meshResolution);
                t.Field("edgeResolveIterations", &FieldOfView::edgeResolveIterations);
                t.Field("edgeDstThreshold", &FieldOfView::edgeDstThreshold);
            });
        // FollowPlayer
        engine::RegisterComponent<FollowPlayer>(
            "FollowPlayer", [](engine::TypeBuilder<FollowPlayer>& t) {
                // Only the two tuning values are registered. The references to the player, guard
                // and ground, the boundaries and the motion state are not, as they belong to the
                // level being played.
                t.Field("multipleTargetDistance", &FollowPlayer::multipleTargetDistance);
                t.Field("offsetBanner", &FollowPlayer::offsetBanner);
            });
        engine::RegisterComponent<ScrollLineRenderer>(
            "ScrollLineRenderer", [](engine::TypeBuilder<ScrollLineRenderer>& t) {
                // Despite its name, this member refers to a LineRenderer, not to a material.
                t.Field("mat", &ScrollLineRenderer::mat);
                t.Field("scrollSpeed", &ScrollLineRenderer::scrollSpeed);
                t.Field("offset", &ScrollLineRenderer::offset);
            });
        // GameController
        engine::RegisterComponent<GameController>(
            "GameController", [](engine::TypeBuilder<GameController>& t) {
                // May be left empty: GameController::Start then registers no bullet pool, and
                // NextLevel skips the recycling.
                t.Field("bullet", &GameController::bullet);
                // SpawnLevel joins this directly to the file name, so it has to end with a slash:
                // "Levels/" with level 6 gives "Levels/Level_007".
                t.Field("levelsFolder", &GameController::levelsFolder);
            });
        // LevelData
        engine::RegisterStruct<StepTuts>("StepTuts", [](engine::TypeBuilder<StepTuts>& t) {
            t.Field("stepId", &StepTuts::stepId);
            t.Field("tutsType", &StepTuts::tutsType);
            t.Field("valueCondition", &StepTuts::valueCondition);
        });
        engine::RegisterComponent<LevelData>("LevelData", [](engine::TypeBuilder<LevelData>& t) {
            // The names carry no values of their own, so their order follows TutsType: KillEnemy
            // is 0, GoToArea is 1. A new enumerator needs its name at the matching place.
            engine::RegisterEnumNames(typeid(TutsType), {"KillEnemy", "GoToArea"});
            // Has to be at least 1 for the level to be won: GameController::OnHitEnemy raises its
            // count before comparing, so 0 is never matched. SpawnLevel copies the value, so
            // changing it on a running level does not move the goal.
            t.Field("enemyCondition", &LevelData::enemyCondition);
            // List order is display order. An empty slot shows nothing, yet still takes one
            // tutorial event to pass.
            t.Field("maskTuts", &LevelData::maskTuts);
            // Overlay progress follows the length of maskTuts, not of this list; LevelData never
            // compares the two.
            t.Field("stepTuts", &LevelData::stepTuts);
            // When false, LevelData leaves the overlays as authored and ignores tutorial events.
            t.Field("isLevelTut", &LevelData::isLevelTut);
            // Used twice at spawn: it goes out with StartNewGame, and it schedules the fog, which
            // 0.15 s later also sets IsPause until ResumeGame or Clear lifts it.
            t.Field("isLevelFOG", &LevelData::isLevelFOG);
            // Expected to be 0 at load: LevelData::Start shows overlay 0 whatever this holds,
            // while the first event hides the one at this index. A value of 1 would leave overlay
            // 0 on screen.
            t.Field("currentMask", &LevelData::currentMask);
        });
        // MaskCamera
        engine::RegisterComponent<MaskCamera>("MaskCamera", [](engine::TypeBuilder<MaskCamera>& t) {
            t.Field("cam", &MaskCamera::cam);
        });
        // Pickups
        engine::RegisterComponent<Token>(
            "Token", [](engine::TypeBuilder<Token>& t) { t.Field("speed", &Token::speed); });
        engine::RegisterComponent<Key>(
            "Key", [](engine::TypeBuilder<Key>& t) { t.Field("speed", &Key::speed); });
        // Player
        engine::RegisterComponent<Player>("Player", [](engine::TypeBuilder<Player>& t) {
            t.Field("token", &Player::token);
            t.Field("key", &Player::key);
            t.Field("tokensPerEnemy", &Player::tokensPerEnemy);
            t.Field("tokensEnemyShield", &Player::tokensEnemyShield);
            t.Field("tokensPerBonus", &Player::tokensPerBonus);
            t.Field("health", &Player::health);
            t.Field("enemyHearingDistance", &Player::enemyHearingDistance);
            t.Field("spriteDead", &Player::spriteDead);
            t.Field("agent", &Player::agent);
            t.Field("animator", &Player::animator);
            t.Field("playerSprite", &Player::playerSprite);
            t.Field("glow", &Player::glow);
            t.Field("gemCollectTxt", &Player::gemCollectTxt);
            t.Field("keyCollectTxt", &Player::keyCollectTxt);
            t.Field("FOG", &Player::FOG);
            t.Field("line", &Player::line);
        });
        // Rotation
        engine::RegisterComponent<Rotation>("Rotation", nullptr);
        // UICharAnim
        engine::RegisterComponent<UICharAnim>("UICharAnim", [](engine::TypeBuilder<UICharAnim>& t) {
            t.Field("anim", &UICharAnim::anim);
        });
        // The result carries no information; it exists because the static needs a value, and
        // computing that value is what runs the registrations.
        return true;
    }();
    (void)done;
}

}  // namespace game
