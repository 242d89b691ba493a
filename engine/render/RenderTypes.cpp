/*
 * Registers the module's enums, plain structs and components for reflection, pairing each
 * registered name with a C++ type or member pointer. All of it sits in one function, behind a
 * function-local static, so the first call does the work and later calls fall straight through.
 * ScanLayout in Renderers.cpp looks component types up by name in TypeRegistry and marks a layout
 * as not loadable when one is unknown, so registration has to come before any layout is scanned.
 */
#include "engine/core/Reflect.h"
#include "engine/render/Render.h"

namespace engine {

// Every registration of the module is here.
void RegisterRenderTypes() {
    // The lambda runs as the initialiser of a local static, so the language guarantees one run
    // even if two threads arrive together. Being local, it runs when the function is called and
    // not at some unspecified point of program start-up.
    static const bool done = [] {
        // The names carry no values, so their position is what ties them to the enumerators:
        // "Float" stands at index 0 and "Trigger" at 3.
        RegisterEnumNames(typeid(AnimatorParameterType), {"Float", "Int", "Bool", "Trigger"});
        // Append here instead of inserting: a new name before "Less" would move "Less" from index
        // 3 to 4 and shift the two after it.
        RegisterEnumNames(typeid(AnimatorConditionMode),
                          {"If", "IfNot", "Greater", "Less", "Equals", "NotEqual"});
        // The string and the member pointer are independent. Renaming the C++ member leaves the
        // registered name as it was, and changing the string changes the name without any compile
        // error.
        RegisterStruct<AnimatorParameter>(
            "AnimatorParameter", [](TypeBuilder<AnimatorParameter>& t) {
                t.Field("name", &AnimatorParameter::name);
                t.Field("kind", &AnimatorParameter::kind);
                t.Field("defaultValue", &AnimatorParameter::defaultValue);
            });
        RegisterStruct<AnimatorState>("AnimatorState", [](TypeBuilder<AnimatorState>& t) {
            t.Field("name", &AnimatorState::name);
            t.Field("frames", &AnimatorState::frames);
            t.Field("framesPerSecond", &AnimatorState::framesPerSecond);
            t.Field("loop", &AnimatorState::loop);
            t.Field("speed", &AnimatorState::speed);
        });
        RegisterStruct<AnimatorCondition>("AnimatorCondition",
                                          [](TypeBuilder<AnimatorCondition>& t) {
                                              t.Field("parameter", &AnimatorCondition::parameter);
                                              t.Field("mode", &AnimatorCondition::mode);
                                              t.Field("threshold", &AnimatorCondition::threshold);
                                          });
        RegisterStruct<AnimatorTransition>(
            "AnimatorTransition", [](TypeBuilder<AnimatorTransition>& t) {
                t.Field("from", &AnimatorTransition::from);
                t.Field("to", &AnimatorTransition::to);
                t.Field("conditions", &AnimatorTransition::conditions);
                t.Field("hasExitTime", &AnimatorTransition::hasExitTime);
                t.Field("exitTime", &AnimatorTransition::exitTime);
            });
        RegisterComponent<AnimatorController>(
            "AnimatorController", [](TypeBuilder<AnimatorController>& t) {
                t.Field("defaultState", &AnimatorController::defaultState);
                t.Field("parameters", &AnimatorController::parameters);
                t.Field("states", &AnimatorController::states);
                t.Field("transitions", &AnimatorController::transitions);
            });
        RegisterComponent<Animator>("Animator", [](TypeBuilder<Animator>& t) {
            t.Field("controller", &Animator::controller);
            t.Field("speed", &Animator::speed);
        });
        RegisterComponent<Camera>("Camera", [](TypeBuilder<Camera>& t) {
            t.Field("orthographicSize", &Camera::orthographicSize);
            t.Field("backgroundColor", &Camera::backgroundColor);
            t.Field("cullingMask", &Camera::cullingMask);
        });
        RegisterComponent<SpriteRenderer>("SpriteRenderer", [](TypeBuilder<SpriteRenderer>& t) {
            // `order` and `color` name their value type, here and in the renderers below: the type
            // of a pointer to an inherited member names the base class, so it would not be deduced
            // as a member of SpriteRenderer, but with the type given it converts.
            t.Field<int>("order", &SpriteRenderer::order);
            t.Field<Color>("color", &SpriteRenderer::color);
            // ScanLayout reads the key "sprite" from component objects in layout files, so this
            // name and that key have to stay the same.
            t.Field("sprite", &SpriteRenderer::sprite);
            t.Field("flipX", &SpriteRenderer::flipX);
            t.Field("flipY", &SpriteRenderer::flipY);
        });
        RegisterComponent<MeshRenderer>("MeshRenderer", [](TypeBuilder<MeshRenderer>& t) {
            t.Field<int>("order", &MeshRenderer::order);
            t.Field<Color>("color", &MeshRenderer::color);
            t.Field("vertices", &MeshRenderer::vertices);
            // Matched to `vertices` by index; a vertex without an entry counts as white.
            t.Field("colors", &MeshRenderer::colors);
            t.Field("indices", &MeshRenderer::indices);
        });
        RegisterComponent<LineRenderer>("LineRenderer", [](TypeBuilder<LineRenderer>& t) {
            t.Field<int>("order", &LineRenderer::order);
            t.Field<Color>("color", &LineRenderer::color);
            t.Field("positions", &LineRenderer::positions);
            t.Field("useWorldSpace", &LineRenderer::useWorldSpace);
            t.Field("startWidth", &LineRenderer::startWidth);
            t.Field("endWidth", &LineRenderer::endWidth);
            // When it has points, they replace `startWidth` and `endWidth`; each point is
            // (fraction of the line's length, width).
            t.Field("widthCurve", &LineRenderer::widthCurve);
            t.Field("startColor", &LineRenderer::startColor);
            t.Field("endColor", &LineRenderer::endColor);
            t.Field("texture", &LineRenderer::texture);
            t.Field("textureTileLength", &LineRenderer::textureTileLength);
            // Counted in copies of the picture, while `textureTileLength` is a length on the
            // ground.
            t.Field("textureOffset", &LineRenderer::textureOffset);
        });
        RegisterComponent<TextMesh>("TextMesh", [](TypeBuilder<TextMesh>& t) {
            t.Field<int>("order", &TextMesh::order);
            t.Field<Color>("color", &TextMesh::color);
            t.Field("text", &TextMesh::text);
            t.Field("characterSize", &TextMesh::characterSize);
            // 0 starts the text at the object's position, 2 ends it there, and other values centre
            // it.
            t.Field("alignment", &TextMesh::alignment);
            t.Field("bold", &TextMesh::bold);
        });
        RegisterComponent<ParticleBurst>("ParticleBurst", [](TypeBuilder<ParticleBurst>& t) {
            t.Field<int>("order", &ParticleBurst::order);
            t.Field<Color>("color", &ParticleBurst::color);
            t.Field("count", &ParticleBurst::count);
            t.Field("minSpeed", &ParticleBurst::minSpeed);
            t.Field("maxSpeed", &ParticleBurst::maxSpeed);
            t.Field("lifetime", &ParticleBurst::lifetime);
            t.Field("drag", &ParticleBurst::drag);
            t.Field("startSize", &ParticleBurst::startSize);
            t.Field("endSize", &ParticleBurst::endSize);
            t.Field("startColor", &ParticleBurst::startColor);
            t.Field("endColor", &ParticleBurst::endColor);
            t.Field("sprite", &ParticleBurst::sprite);
            t.Field("playOnEnable", &ParticleBurst::playOnEnable);
            // Emit reads the seed while `seeded` is still false, so changing it after the first
            // emission does not by itself restart the sequence.
            t.Field("seed", &ParticleBurst::seed);
        });
        RegisterComponent<ViewMask>("ViewMask", [](TypeBuilder<ViewMask>& t) {
            t.Field<int>("order", &ViewMask::order);
            t.Field<Color>("color", &ViewMask::color);
            // In world units, used for the round hole; zero or less darkens the whole screen.
            t.Field("radius", &ViewMask::radius);
            t.Field("softness", &ViewMask::softness);
            t.Field("maskColor", &ViewMask::maskColor);
            t.Field("maskTexture", &ViewMask::maskTexture);
        });
        RegisterComponent<SoftLight>("SoftLight", [](TypeBuilder<SoftLight>& t) {
            t.Field<int>("order", &SoftLight::order);
            t.Field<Color>("color", &SoftLight::color);
            // In local units, so the object's scale enlarges the light, unlike the radius of
            // ViewMask.
            t.Field("radius", &SoftLight::radius);
            t.Field("softness", &SoftLight::softness);
        });
        return true;
    }();
    (void)done;
}

}  // namespace engine
