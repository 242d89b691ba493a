/*
 * Registers the render types before the tests run and returns their result.
 */
#include "engine/render/Render.h"
#include "tests/support/TestMain.h"

int main(int argc, char** argv) {
    engine::RegisterRenderTypes();
    return engine::testing::RunTests(argc, argv);
}
