#pragma once
// Forward declarations of the core module, for headers that only name these types.

namespace engine {

struct ObjectHandle;
class Object;
template <class T>
class Ref;
class GameObject;
class Transform;
class Component;
class World;
class WorldSystem;
class Resources;
class LoadContext;
class CloneContext;
class FieldType;
struct TypeInfo;
class TypeRegistry;
template <class T>
class TypeBuilder;
template <class T, class Handle>
class HandleTable;
struct AssertFailure;
enum class Space;

}  // namespace engine
