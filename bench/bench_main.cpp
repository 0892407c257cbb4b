// Benchmarks. With no arguments beyond Google Benchmark's own, times every case.
// "tangleway_bench --repeat NAME N" runs one case N times with no timing, for callgrind.
#include "bench/BenchCases.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int RepeatCase(const char* name, int times)
{
    for (const BenchCase& c : BenchCases()) {
        if (c.name != name)
            continue;
        c.setUp(c.arg);
        BenchMeasuredRepeat(c, times);
        return 0;
    }
    std::fprintf(stderr, "tangleway_bench: no case named %s\n", name);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    // Prints a line per case: its name, then each floor function after a tab, as in
    // MazeDraw/level_6/16bpp, SDL_MapRGB, SDL_FillRect.
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
        for (const BenchCase& c : BenchCases()) {
            std::printf("%s", c.name.c_str());
            for (const std::string& f : c.floorFunctions)
                std::printf("\t%s", f.c_str());
            std::printf("\n");
        }
        return 0;
    }
    // atoi turns a count that is not a number into 0: the case is set up, runs no times and exits
    // with 0.
    if (argc == 4 && std::strcmp(argv[1], "--repeat") == 0)
        return RepeatCase(argv[2], std::atoi(argv[3]));

    for (const BenchCase& c : BenchCases()) {
        // Google Benchmark may call this several times to settle the iteration count, so a set-up
        // must bear repeating; it runs before the state loop and is not timed.
        benchmark::RegisterBenchmark(c.name.c_str(), [&c](benchmark::State& state) {
            c.setUp(c.arg);
            for (auto _ : state)
                c.run(c.arg);
        });
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
