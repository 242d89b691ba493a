#pragma once
// The shared part of every test program's entry point. A test program whose tests load
// templates has a Main.cpp of its own that registers the tested module first:
//
//     int main(int argc, char** argv) {
//         game::RegisterLevelTypes();
//         return engine::testing::RunTests(argc, argv);
//     }

namespace engine::testing {

// Process-wide test set-up, then every test the command line selects; the program's exit code.
int RunTests(int argc, char** argv);

}  // namespace engine::testing
