#pragma once

#include <benchmark/benchmark.h>

// Runs the program's benchmarks under the application object `app` that main made first
// (the kit's clients and stores need one); unknown arguments fail the run.
inline int runBenchmarks(int& argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
