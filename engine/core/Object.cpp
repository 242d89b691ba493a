#include "engine/core/Object.h"

#include "engine/core/HandleTable.h"

namespace engine {
namespace {

// The object table is made once and never freed, so that an object destroyed by any static
// destructor at exit still finds it.
HandleTable<Object*, ObjectHandle>& Table() {
    static auto* table =
        new HandleTable<Object*, ObjectHandle>();  // NOLINT(cppcoreguidelines-owning-memory)
    return *table;
}

std::uint64_t nextInstanceId = 1;

}  // namespace

Object::Object() : instanceId(nextInstanceId++) {
    VANTREL_ASSERT_MAIN_THREAD("creating an engine object");
    auto& table = Table();
    handle = table.Allocate();
    table[handle.index - 1] = this;
}

Object::~Object() {
    VANTREL_ASSERT_MAIN_THREAD("destroying an engine object");
    // A new generation makes every Ref to this slot test false.
    auto& table = Table();
    table[handle.index - 1] = nullptr;
    table.Free(handle);
}

Object* Object::Resolve(ObjectHandle h) {
    Object* const* object = Table().Find(h);
    return object != nullptr ? *object : nullptr;
}

}  // namespace engine
