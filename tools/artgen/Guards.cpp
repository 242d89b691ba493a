/*
 * Adds the guards' art to the catalogue: the separate pistol picture and, for each kind of guard,
 * four walk frames, a knocked-out picture, a walk animation and an animator document. Nothing is
 * drawn here; the sprites hold lambdas that call DrawFigure or DrawPistol when the catalogue is
 * generated.
 */
#include "tools/artgen/Catalogue.h"
#include "tools/artgen/Figure.h"
#include "tools/artgen/Palette.h"

namespace artgen {

void AddGuardArt(Catalogue& catalogue) {
    using namespace pal;
    struct Kind {
        const char* name;
        Look look;
    };
    // The values follow the field order of Look, so reordering that struct would silently swap
    // colours here.
    const Kind kinds[] = {
        {"guard",
         {BodyType::Regular, Headwear::GuardCap, BackItem::None, HandItem::Pistol, kSkinMid, kNavy,
          kNavy, kBrownDark, kCharcoal, kBlue}},
        {"guard_shield",
         {BodyType::Broad, Headwear::GuardHelmet, BackItem::None, HandItem::Shield, kSkinLight,
          kGreyDark, kGreyDark, kBrownDark, kCharcoal, kBlue}},
        {"guard_bonus",
         {BodyType::Round, Headwear::BonusHat, BackItem::Backpack, HandItem::Pistol, kSkinLight,
          kGold, kGold, kBrownDark, kBrownDark, kRed}},
        {"guard_tutorial",
         {BodyType::Regular, Headwear::Dummy, BackItem::None, HandItem::None, kStraw, kStraw,
          kStraw, kStraw, kBrown, kRed}},
    };
    // Stride, then lift: the feet are apart in frames 0 and 2 and level in 1 and 3, where the
    // figure is 3% larger.
    const Pose walk[4] = {{1.0f, 1.0f}, {0.0f, 1.03f}, {-1.0f, 1.0f}, {0.0f, 1.03f}};
    // The pistol the armed guards carry, drawn apart so that it can bob while they walk.
    catalogue.sprites.push_back(
        {"Guard/gun", 32, 16, {0.5f, 0.5f}, 128, {}, [](Canvas& c, Rng&) { DrawPistol(c); }});
    for (const Kind& kind : kinds) {
        std::string folder = std::string("Guard/") + kind.name;
        Look look = kind.look;
        if (look.back == BackItem::Backpack) {
            look.trim = kGold;  // the bonus guard's sack of coins
        }
        // True for the shield as well, so aim tests for the pistol separately.
        bool armed = look.hands != HandItem::None;
        // Four frames at 10 per second make a looping step cycle of 0.4 seconds.
        AnimationSpec anim{folder + "/walk", {}, 10, true};
        for (int f = 0; f < 4; ++f) {
            Pose pose = walk[f];
            pose.aim = armed && look.hands == HandItem::Pistol;
            // The guard template carries the pistol as a picture of its own, which bobs.
            pose.pistolApart = armed;
            std::string name = folder + "/walk_" + std::to_string(f);
            // Look and pose are captured by value because the lambda runs after these locals are
            // gone.
            catalogue.sprites.push_back(
                {name, 128, 128, {0.5f, 0.5f}, 128, {}, [look, pose](Canvas& c, Rng&) {
                     DrawFigure(c, look, pose);
                 }});
            anim.frames.push_back(name);
        }
        Pose dead;
        dead.dead = true;
        catalogue.sprites.push_back(
            {folder + "/dead", 128, 128, {0.5f, 0.5f}, 128, {}, [look, dead](Canvas& c, Rng&) {
                 DrawFigure(c, look, dead);
             }});
        catalogue.animations.push_back(anim);
        // Guards stand on their first walk frame.
        AnimationSpec stand{folder + "/stand", {anim.frames[0]}, 1, true};
        // The empty list means no menu states, leaving Idle and Walk.
        catalogue.documents.emplace_back(folder + "/animator",
                                         AnimatorTemplate(kind.name, stand, anim, {}));
    }
}

}  // namespace artgen
