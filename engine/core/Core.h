#pragma once
// The engine's object model: include this to write components.
//
//   Object / Ref<T>        weak handles that test false once the object is destroyed
//   GameObject, Transform  scene objects, hierarchy, poses
//   Component              behaviours with lifecycle hooks and routines
//   World                  the frame loop, scenes, find, destroy, engine systems
//   Resources, Instantiate templates by resource path and copies (engine/core/Resources.h)
//   Reflect                registration of authored fields (engine/core/Reflect.h, in .cpp files)
//
// Conventions: property-style getters are named like the property (`position()`,
// `gameObject()`), setters `SetX`, actions PascalCase verbs. Units: metres, seconds, degrees.

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/coroutine/Coroutine.h"
#include "engine/input/Input.h"
#include "engine/time/Time.h"
