/*
 * Declares the render types by name, enough for headers that hold only pointers or references.
 */
#pragma once

namespace engine {

class RenderSystem;
class Painter;
class Camera;
class Renderer;
class SpriteRenderer;
class MeshRenderer;
class LineRenderer;
class TextMesh;
class ParticleBurst;
class ViewMask;
class SoftLight;
class RenderTexture;
class Animator;
class AnimatorController;
struct Sprite;

}  // namespace engine
