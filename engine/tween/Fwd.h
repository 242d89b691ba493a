#pragma once
// Forward declarations of the tween module.

namespace engine {

enum class Ease;
enum class LoopType;
class Tween;
class TweenManager;
struct TweenTarget;

}  // namespace engine
