#pragma once

#include "tools/artgen/Canvas.h"

#include <string>

// The top-down figure shared by the character's skins and the guards: feet, hands, body
// and head seen from straight above, facing +x (right). Variants change the body's shape,
// the headwear, what is carried on the back and in the hands, and the colours.
namespace artgen {

enum class BodyType { Slim, Regular, Broad, Round, Boxy };

enum class Headwear {
    ShortHair,
    Cap,
    Ninja,
    Cowboy,
    Mohawk,
    Chef,
    Viking,
    Wizard,
    Tricorn,
    Robot,
    Bunny,
    Astronaut,
    Knight,
    Crown,
    Afro,
    FrogHood,
    GuardCap,
    GuardHelmet,
    BonusHat,
    Dummy
};

enum class BackItem { None, Cape, Backpack, Braid, Tails, Spikes, Scarf };

enum class HandItem { None, Pistol, Shield, MoneyBag };

struct Look {
    BodyType body = BodyType::Regular;
    Headwear head = Headwear::ShortHair;
    BackItem back = BackItem::None;
    HandItem hands = HandItem::None;
    Color skin;
    Color top;     // shirt, suit or coat
    Color accent;  // hat, hood or helmet
    Color hair;
    Color shoes;
    Color trim;  // bands, buttons, plumes
};

struct Pose {
    float stride = 0;   // -1..1: which foot is forward
    float lift = 1;     // scale, > 1 while passing (a little closer to the camera)
    float breathe = 0;  // 0..1 idle breathing
    bool aim = false;   // hands held forward together
    bool dead = false;  // knocked out: lying, arms spread, eyes crossed
    // The pistol is a picture of its own (it bobs apart from the figure): the hands hold
    // nothing drawn.
    bool pistolApart = false;
};

// Draws the figure centred on the canvas; sized for a 128 x 128 picture.
void DrawFigure(Canvas& canvas, const Look& look, const Pose& pose);
// The pistol a figure holds, centred on the canvas, at the figure's scale.
void DrawPistol(Canvas& canvas);

}  // namespace artgen
