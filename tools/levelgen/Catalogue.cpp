// The table of the 50 authored levels: which layout each one uses, how hard it is, who stands in
// it, whether it lies in fog and whether a key waits in it. The generator draws each map from
// its line; the maps are then checked and written to assets/Resources/Levels.

#include <algorithm>

#include "tools/levelgen/LevelPlan.h"

namespace levelgen {

namespace {

bool IsBonus(int n) {
    return n == 11 || n == 21 || n == 31 || n == 41;
}

// Levels whose first draw came out too hard to win without being seen, drawn again from
// another seed with the same recipe: the number of the draw that came out fair.
int Redraw(int n) {
    switch (n) {
        case 3:
            return 1;
        case 8:
            return 1;
        case 10:
            return 2;
        case 14:
            return 1;
        case 17:
            return 2;
        case 18:
            return 1;
        case 20:
            return 2;
        case 22:
            return 1;
        case 25:
            return 1;
        case 27:
            return 1;
        case 30:
            return 1;
        case 32:
            return 1;
        case 33:
            return 1;
        case 34:
            return 1;
        case 37:
            return 3;
        case 39:
            return 1;
        case 40:
            return 2;
        case 42:
            return 1;
        case 44:
            return 3;
        case 45:
            return 1;
        case 46:
            return 5;
        case 48:
            return 4;
        case 49:
            return 7;
        default:
            return 0;
    }
}

bool IsFog(int n) {
    for (const int f : {8, 14, 19, 25, 29, 34, 38, 44, 47}) {
        if (f == n) {
            return true;
        }
    }
    return false;
}

std::vector<LevelRecipe> Build() {
    std::vector<LevelRecipe> levels;
    // The first three levels teach the controls one step at a time.
    LevelRecipe first;
    first.number = 1;
    first.layout = Layout::Open;
    first.tutorial = 1;
    first.guards = 0;
    first.stepZone = true;
    first.overlays = {"Hold your finger on the ground to walk there",
                      "Walk into the guard to take it down"};
    levels.push_back(first);

    LevelRecipe second;
    second.number = 2;
    second.layout = Layout::Open;
    second.tutorial = 2;
    second.guards = 0;
    second.stepZone = true;
    second.overlays = {"Drag your finger to draw a longer route",
                       "Take one guard down and the next one comes to you"};
    levels.push_back(second);

    LevelRecipe third;
    third.number = 3;
    third.layout = Layout::Rooms;
    third.difficulty = 0.02f;
    third.tutorial = 1;
    third.guards = 1;
    third.stepZone = true;
    third.keys = 1;  // the first key, so that the first prize box comes early
    third.overlays = {"Guards see what their light cone touches",
                      "Come at them from behind, or dash when they are near"};
    levels.push_back(third);

    // Neighbouring levels never share a layout; every layout comes back every six levels,
    // harder and, from chapter to chapter, on another floor.
    const Layout cycle[] = {Layout::Rooms,   Layout::Corridors, Layout::Warehouse,
                            Layout::Pillars, Layout::Offices,   Layout::Courtyard};
    int step = 0;
    for (int n = 4; n <= 50; ++n) {
        LevelRecipe s;
        s.number = n;
        s.seed = static_cast<std::uint64_t>(n) * 1000u + 7u;
        s.difficulty = static_cast<float>(n - 1) / 49.0f;
        if (IsBonus(n)) {
            // Bonus maps: an open arena full of guards that carry gems and never shoot.
            s.layout = Layout::Arena;
            s.guards = 0;
            s.bonus = 6 + (n - 11) / 10;
            s.keys = 1;
            if (n == 11) {
                s.sign = "Bonus guards never shoot: catch them!";
            }
            levels.push_back(s);
            continue;
        }
        s.layout = cycle[step++ % 6];
        // One more guard every eleven levels, one more shielded guard every eighteen.
        s.guards = 2 + (n - 4) / 11;
        s.shielded = n >= 9 ? 1 + (n - 9) / 18 : 0;
        s.fog = IsFog(n);
        s.keys = n % 4 != 3 ? 1 : 0;
        // Late levels ask for all but one of their guards.
        const int total = s.guards + s.shielded;
        s.enemyCondition = n > 30 ? total - 1 : total;
        // The first level of each new thing says how to deal with it.
        if (n == 4) {
            s.sign = "Keys: three open the prize box";
        } else if (n == 8) {
            s.sign = "Lights out? Tap FIX LIGHT";
        } else if (n == 9) {
            s.sign = "A shield guards the front: strike from behind";
        } else if (n == 32) {
            s.sign = "One guard may now be left standing";
        }
        levels.push_back(s);
    }
    for (LevelRecipe& s : levels) {
        if (s.seed == 1) {
            s.seed = static_cast<std::uint64_t>(s.number) * 1000u + 7u;
        }
        s.seed += 100u * static_cast<unsigned>(Redraw(s.number));
    }
    return levels;
}

}  // namespace

const std::vector<LevelRecipe>& AuthoredLevels() {
    static const std::vector<LevelRecipe> levels = Build();
    return levels;
}

}  // namespace levelgen
