#!/usr/bin/env python3
"""Writes the small test maps (assets/Resources/Levels/Test) and the busy bench map
(assets/Resources/Levels/Bench) that the level tests, the level benchmark and ./run play until
the authored levels arrive. Run from the repository root; the output is deterministic."""
import json
import random

ROOT = "assets/Resources/Levels/"
GROUND_LAYER = 13
OBSTACLE_LAYER = 10


def sprite(name, x, z, w, d, picture, order, color=None):
    # Pictures lie flat on their own object: a picture under a scaled parent would not stretch
    # with it, so each one carries its own size.
    renderer = {"type": "SpriteRenderer", "sprite": picture, "order": order}
    if color:
        renderer["color"] = color
    return {"name": name, "transform": {"position": [x, 0, z], "euler": [90, 0, 0],
                                        "scale": [w, d, 1]}, "components": [renderer]}


def ground(w, d):
    return [{"name": "Ground", "tag": "Ground", "layer": GROUND_LAYER,
             "transform": {"scale": [w, 1, d]},
             "components": [{"type": "BoxCollider", "size": [1, 0.1, 1], "center": [0, -0.05, 0]}]},
            sprite("Floor", 0, 0, w, d, "Sprites/Tiles/floor_0", 0)]


def wall(name, x, z, w, d):
    return [{"name": name, "tag": "Obstacle", "layer": OBSTACLE_LAYER,
             "transform": {"position": [x, 0, z], "scale": [w, 2, d]},
             "components": [{"type": "BoxCollider", "size": [1, 1, 1], "center": [0, 0.5, 0]}]},
            sprite(name + "Top", x, z, w, d, "Sprites/Tiles/wall_0", 3)]


def border(w, d, t=0.5):
    return (wall("WallNorth", 0, d / 2 + t / 2, w + 2 * t, t) +
            wall("WallSouth", 0, -d / 2 - t / 2, w + 2 * t, t) +
            wall("WallWest", -w / 2 - t / 2, 0, t, d) + wall("WallEast", w / 2 + t / 2, 0, t, d))


def player(x, z):
    return {"template": "Prefabs/Level/Player", "name": "Player", "transform": {"position": [x, 0, z]}}


def guard(kind, name, x, z, yaw):
    return {"template": "Prefabs/Level/" + kind, "name": name,
            "transform": {"position": [x, 0, z], "euler": [0, yaw, 0]}}


def level(name, condition, children, fog=False, tut=False, extra=None):
    data = {"type": "LevelData", "enemyCondition": condition, "isLevelFOG": fog, "isLevelTut": tut}
    data.update(extra or {})
    return {"name": name, "components": [data], "children": children}


def write(path, m):
    with open(ROOT + path + ".json", "w") as f:
        json.dump(m, f, indent=1)
        f.write("\n")


W, D = 8, 14
room = ground(W, D) + border(W, D)
write("Test/Level_001", level("OpenRoom", 1, room + [player(0, -5), guard("Guard", "Guard", 0, 4, 0)]))
write("Test/Level_002", level("WallRoom", 2, room + wall("Cover", 0, 0.5, 6, 0.6) + [
    player(0, -1), guard("Guard", "GuardBehindWall", 0, 3.5, 180),
    guard("Guard", "GuardInTheOpen", -3.5, -1, 90)]))
write("Test/Level_003", level("FogRoom", 1, room + [
    player(0, -5), guard("Guard", "Guard", 2, 4, 0),
    {"template": "Prefabs/Level/Key", "name": "Key",
     "transform": {"position": [-2.5, 0, 0], "euler": [90, 0, 0]}},
    sprite("LightSwitch", 3.4, -6.2, 1, 1, "Sprites/Items/light_switch_off", 4)], fog=True))
write("Test/Level_004", level("TutorialRoom", 1, room + [
    player(0, -5),
    {"name": "StepZone", "tag": "StepTut", "transform": {"position": [0, 0, -1], "scale": [3, 1, 1.5]},
     "components": [{"type": "BoxCollider", "isTrigger": True, "size": [1, 1, 1], "center": [0, 0.5, 0]}]},
    sprite("StepMark", 0, -1, 3, 1.5, "Sprites/Fx/ring", 1, [0.5, 1, 0.6, 0.6]),
    sprite("MaskMove", 0, -1, 1, 1, "Sprites/Items/tutorial_hand", 50),
    dict(sprite("MaskTouch", 0, 3.2, 1, 1, "Sprites/Items/tutorial_hand", 50), active=False),
    guard("GuardBonus", "Guard", 0, 4, 0)], tut=True,
    extra={"maskTuts": [{"ref": "MaskMove"}, {"ref": "MaskTouch"}],
           "stepTuts": [{"stepId": 0, "tutsType": "GoToArea", "valueCondition": 1},
                        {"stepId": 1, "tutsType": "KillEnemy", "valueCondition": 1}]}))

# The level of the first skin gift: one guard in the open, as in the first room.
write("Test/Level_005", level("GiftRoom", 1, room + [player(0, -5), guard("Guard", "Guard", 0, 4, 0)]))

# The bench map: 15 guards, 40 obstacles (4 border walls and 36 pillars).
random.seed(11)
BW, BD = 20, 30
children = ground(BW, BD) + border(BW, BD)
for i in range(6):
    for j in range(6):
        children += wall("Pillar%d" % (i * 6 + j), -7.5 + i * 3, -11 + j * 4.4, 0.8, 0.8)
children.append(player(0, -13.5))
kinds = ["Guard"] * 9 + ["GuardShield"] * 3 + ["GuardBonus"] * 3
for k, kind in enumerate(kinds):
    children.append(guard(kind, "Guard%d" % k, -9 + (k % 5) * 4.5, -6 + (k // 5) * 7.0,
                          random.choice([0, 90, 180, 270])))
write("Bench/Level_001", level("BenchLevel", 15, children))
