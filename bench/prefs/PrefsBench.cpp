// One committed write of the preferences store, as the game does it when a value changes.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/prefs/Prefs.h"

namespace {

void PrefsWrite(benchmark::State& state) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "vantrel-bench-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) {
        state.SkipWithError("cannot create a temporary folder");
        return;
    }
    const std::filesystem::path dir(buffer.data());
    {
        engine::PrefsStore store((dir / "prefs.sqlite").string());
        if (!store.IsPersistent()) {
            state.SkipWithError("the preferences file could not be opened");
        }
        // A level keeps automatic checkpoints off; checkpoints happen at quiet moments.
        store.SetAutoCheckpoint(false);
        int32_t value = 0;
        int64_t writes = 0;
        for (auto _ : state) {
            store.SetInt("Gem", ++value);
            if (++writes % 1000 == 0) {
                state.PauseTiming();
                store.Checkpoint();
                state.ResumeTiming();
            }
        }
        state.SetItemsProcessed(writes);
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(PrefsWrite)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
