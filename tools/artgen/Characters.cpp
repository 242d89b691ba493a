/*
 * Registers the pictures, animations and JSON data of the character's skins in a Catalogue,
 * without drawing anything yet. Skins gives a table whose index is the skin id; AddCharacterArt
 * walks it once and derives folder, sprite names, animations, animator documents and the skins
 * entry from that id. Pixels come later, when a sprite's stored draw function calls DrawFigure
 * with the look and pose it captured. The states gathered during the walk finally become one
 * shared menu animator.
 */
#include "tools/artgen/Catalogue.h"
#include "tools/artgen/Figure.h"
#include "tools/artgen/Palette.h"

#include <cstdio>

namespace artgen {

namespace {

struct Skin {
    const char* name;
    Look look;
};

// The character's skins, in skin id order. Each differs in outline, not only in colour:
// headwear, body shape and what hangs on the back all change the silhouette.
std::vector<Skin> Skins() {
    using namespace pal;
    // The position in this list is the id used in folder names, menu state names and the skins
    // table, so inserting or reordering entries renumbers the ones after; append new skins at the
    // end. Look's values are positional too.
    return {
        {"Rookie",
         {BodyType::Regular, Headwear::ShortHair, BackItem::None, HandItem::None, kSkinLight,
          kOrange, kOrange, kBrown, kNavy, kYellow}},
        {"Slugger",
         {BodyType::Regular, Headwear::Cap, BackItem::None, HandItem::None, kSkinMid, kBlue, kRed,
          kBrown, kCharcoal, kWhite}},
        {"Shadow",
         {BodyType::Slim, Headwear::Ninja, BackItem::None, HandItem::None, kSkinLight, kCharcoal,
          kCharcoal, kCharcoal, kCharcoal, kRed}},
        {"Ranger",
         {BodyType::Broad, Headwear::Cowboy, BackItem::Scarf, HandItem::None, kSkinMid, kTeal, kTan,
          kBrown, kBrownDark, kRed}},
        {"Rebel",
         {BodyType::Slim, Headwear::Mohawk, BackItem::None, HandItem::None, kSkinLight, kCharcoal,
          kCharcoal, kLime, kRedDark, kSteel}},
        {"Chef",
         {BodyType::Round, Headwear::Chef, BackItem::None, HandItem::None, kSkinLight, kCream,
          kWhite, kBrown, kCharcoal, kRed}},
        {"Viking",
         {BodyType::Broad, Headwear::Viking, BackItem::Cape, HandItem::None, kSkinLight, kBrown,
          kSteel, kOrange, kBrownDark, kRedDark}},
        {"Wizard",
         {BodyType::Regular, Headwear::Wizard, BackItem::Cape, HandItem::None, kSkinLight, kPurple,
          kPurpleDark, kWhite, kPurpleDark, kYellow}},
        {"Captain",
         {BodyType::Regular, Headwear::Tricorn, BackItem::None, HandItem::None, kSkinMid, kRedDark,
          kCharcoal, kCharcoal, kBrownDark, kGold}},
        {"Robo",
         {BodyType::Boxy, Headwear::Robot, BackItem::None, HandItem::None, kGreyDark, kSteel,
          kSteel, kGrey, kGreyDark, kRed}},
        {"Bunny",
         {BodyType::Round, Headwear::Bunny, BackItem::None, HandItem::None, kSkinLight, kPinkLight,
          kWhite, kWhite, kPink, kPink}},
        {"Cosmo",
         {BodyType::Broad, Headwear::Astronaut, BackItem::Backpack, HandItem::None, kSteel, kWhite,
          kWhite, kWhite, kGrey, kOrange}},
        {"Knight",
         {BodyType::Broad, Headwear::Knight, BackItem::None, HandItem::None, kSkinLight, kSteel,
          kGrey, kBrown, kGreyDark, kRed}},
        {"Royal",
         {BodyType::Round, Headwear::Crown, BackItem::Braid, HandItem::None, kSkinLight, kPink,
          kGold, kYellow, kPurple, kCyan}},
        {"Groove",
         {BodyType::Regular, Headwear::Afro, BackItem::None, HandItem::None, kSkinDark, kYellow,
          kCyan, kBrownDark, kPurple, kPink}},
        {"Dino",
         {BodyType::Round, Headwear::FrogHood, BackItem::Spikes, HandItem::None, kSkinLight, kGreen,
          kGreen, kGreen, kGreenDark, kOrange}},
    };
}

// Ids are padded to two digits, so 3 gives "Character/skin_03"; the animator's own name in
// AddCharacterArt isn't padded and reads "skin_3".
std::string SkinFolder(size_t id) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "Character/skin_%02zu", id);
    return buf;
}

}  // namespace

// Adds eight sprites, two animations and one animator document per skin: four walk frames, two
// idle frames, a dead picture and an icon. With the 16 skins above that makes 128 sprites, 32
// animations and, with the menu's, 17 documents.
void AddCharacterArt(Catalogue& catalogue) {
    std::vector<Skin> skins = Skins();
    // A four-step walk: one foot forward, passing (a touch larger, nearer the camera), the
    // other foot forward, passing.
    const Pose walk[4] = {{1.0f, 1.0f}, {0.0f, 1.03f}, {-1.0f, 1.0f}, {0.0f, 1.03f}};
    // The menus' character: one state per skin, named after its number counted from 1, each
    // the skin's breathing idle.
    nlohmann::ordered_json menuStates = nlohmann::ordered_json::array();
    for (size_t id = 0; id < skins.size(); ++id) {
        std::string folder = SkinFolder(id);
        // A copy, because the draw functions run after this call has returned and skins is gone;
        // the lambdas below capture look and pose by value for the same reason.
        Look look = skins[id].look;
        AnimationSpec walkAnim{folder + "/walk", {}, 10, true};
        for (int f = 0; f < 4; ++f) {
            std::string name = folder + "/walk_" + std::to_string(f);
            Pose pose = walk[f];
            catalogue.sprites.push_back(
                {name, 128, 128, {0.5f, 0.5f}, 128, {}, [look, pose](Canvas& c, Rng&) {
                     DrawFigure(c, look, pose);
                 }});
            walkAnim.frames.push_back(name);
        }
        AnimationSpec idleAnim{folder + "/idle", {}, 3, true};
        for (int f = 0; f < 2; ++f) {
            std::string name = folder + "/idle_" + std::to_string(f);
            Pose pose;
            // 0, then 1: DrawFigure widens the body by 4% in the second frame and moves the hands
            // forward by 1.5 units.
            pose.breathe = static_cast<float>(f);
            catalogue.sprites.push_back(
                {name, 128, 128, {0.5f, 0.5f}, 128, {}, [look, pose](Canvas& c, Rng&) {
                     DrawFigure(c, look, pose);
                 }});
            idleAnim.frames.push_back(name);
        }
        Pose dead;
        dead.dead = true;
        catalogue.sprites.push_back(
            {folder + "/dead", 128, 128, {0.5f, 0.5f}, 128, {}, [look, dead](Canvas& c, Rng&) {
                 DrawFigure(c, look, dead);
             }});
        // The shop icon: the idle pose on a smaller picture.
        catalogue.sprites.push_back(
            {folder + "/icon", 96, 96, {0.5f, 0.5f}, 96, {}, [look](Canvas& c, Rng&) {
                 // DrawFigure scales by picture width, 96 / 128 = 0.75 here, and 96 pixels per
                 // unit keep the icon one unit wide like the 128-pixel sprites.
                 DrawFigure(c, look, Pose{});
             }});
        catalogue.animations.push_back(walkAnim);
        catalogue.animations.push_back(idleAnim);
        nlohmann::ordered_json menuFrames = nlohmann::ordered_json::array();
        for (const std::string& f : idleAnim.frames) {
            // Catalogue names are relative to the sprite folder, while the animator needs the path
            // the game loads, hence the prefix.
            menuFrames.push_back("Sprites/" + f);
        }
        // The name has to equal the one passed to AnimatorTemplate below, so that the same state
        // name works on the shared menu animator and the skin's own; id 0 gives "Char_UI_Aim 1",
        // which is also the default state.
        menuStates.push_back({{"name", "Char_UI_Aim " + std::to_string(id + 1)},
                              {"frames", menuFrames},
                              {"framesPerSecond", idleAnim.framesPerSecond},
                              {"loop", true}});
        // The menu pose state is named after the skin's number counted from 1.
        catalogue.documents.emplace_back(
            folder + "/animator", AnimatorTemplate("skin_" + std::to_string(id), idleAnim, walkAnim,
                                                   {"Char_UI_Aim " + std::to_string(id + 1)}));
        catalogue.skins.push_back({{"id", id},
                                   {"name", skins[id].name},
                                   {"icon", "Sprites/" + folder + "/icon"},
                                   {"sprite", "Sprites/" + folder + "/idle_0"},
                                   {"dead", "Sprites/" + folder + "/dead"},
                                   {"walk", "Sprites/" + folder + "/walk"},
                                   {"idle", "Sprites/" + folder + "/idle"},
                                   {"animator", "Sprites/" + folder + "/animator"}});
    }
    // Built after the loop, because menuStates is copied into it here and later additions wouldn't
    // reach it.
    nlohmann::ordered_json menu = {
        {"type", "AnimatorController"}, {"defaultState", "Char_UI_Aim 1"}, {"states", menuStates}};
    catalogue.documents.emplace_back(
        "Character/menu_animator",
        nlohmann::ordered_json{{"name", "menu_character"}, {"components", {menu}}});
}

}  // namespace artgen
