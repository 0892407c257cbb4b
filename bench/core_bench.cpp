// Benchmarks of the libretro core, through the project's own test frontend: a frame with one
// play pass on OFFENSIVE, and a duped frame of the idle menu.
// "core_bench CORE --repeat NAME N" runs one case's measured frame N times with no timing, for
// callgrind (collect inside BenchMeasuredFrames only); "core_bench CORE" times both.
#include "support/libretro/Frontend.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

std::string corePath;

// The RetroPad held down to each entry and B: the game on OFFENSIVE (the largest maze) or the menu.
std::unique_ptr<Frontend> StartOn(bool offensive)
{
    auto f = std::make_unique<Frontend>(corePath);
    if (!f->ok() || !f->Start()) {
        std::fprintf(stderr, "core_bench: %s\n", f->error.c_str());
        std::exit(1);
    }
    f->Run();
    if (offensive) {
        for (int i = 0; i < 6; ++i) {
            f->Tap(RETRO_DEVICE_ID_JOYPAD_DOWN);
            f->Run(20);
        }
        f->Tap(RETRO_DEVICE_ID_JOYPAD_B);
        // Past the first 180 repeats after the start, which the core sends as the whole picture:
        // an idle play pass then sends a dupe, as it does for the rest of the game.
        f->Run(180);
        // From here each frame lasts 55 ms: each is one play pass.
        f->frameTime = 55000;
    } else {
        // Frames of 1 ms: the menu's passes are 125 frames apart. The core sends the first 180
        // repeats after a start as the whole picture; from frame 256 the next pass is 119 frames
        // away, and each frame before it a dupe.
        f->frameTime = 1000;
        f->Run(252);
    }
    f->Run(3);
    return f;
}

} // namespace

// The frames measured: callgrind collects inside this function only.
extern "C" __attribute__((noinline)) void BenchMeasuredFrames(Frontend& f, int frames)
{
    f.Run(frames);
}

namespace {

void OffensivePass(benchmark::State& state)
{
    auto f = StartOn(true);
    for (auto _ : state)
        BenchMeasuredFrames(*f, 1);
}
BENCHMARK(OffensivePass);

void IdleMenuDupe(benchmark::State& state)
{
    auto f = StartOn(false);
    int frames = 0;
    for (auto _ : state) {
        // Stay clear of the menu's pass, once every 125 frames here.
        if (++frames % 100 == 0) {
            state.PauseTiming();
            f->Run(25);
            state.ResumeTiming();
        }
        BenchMeasuredFrames(*f, 1);
    }
}
BENCHMARK(IdleMenuDupe);

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CORE [--repeat OffensivePass|IdleMenuDupe N] [benchmark options]\n", argv[0]);
        return 2;
    }
    corePath = argv[1];
    if (argc == 5 && std::strcmp(argv[2], "--repeat") == 0) {
        const bool offensive = std::strcmp(argv[3], "OffensivePass") == 0;
        if (!offensive && std::strcmp(argv[3], "IdleMenuDupe") != 0) {
            std::fprintf(stderr, "core_bench: no case named %s\n", argv[3]);
            return 2;
        }
        auto f = StartOn(offensive);
        const int frames = std::atoi(argv[4]);
        const int dupesBefore = f->dupes;
        BenchMeasuredFrames(*f, frames);
        // The menu's frames measured were all dupes; OFFENSIVE's board (71 x 97 squares of 3
        // pixels, from (14, 13) to (303, 224)) was on the screen.
        const bool asMeant = offensive ? f->Pixel(14, 13) == 0xFFFFFF && f->Pixel(302, 223) == 0xFFFFFF
                                       : f->dupes - dupesBefore == frames;
        if (!asMeant)
            std::fprintf(stderr, "core_bench: %s did not measure what it should\n", argv[3]);
        return asMeant ? 0 : 1;
    }
    argv[1] = argv[0];
    ++argv;
    --argc;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
