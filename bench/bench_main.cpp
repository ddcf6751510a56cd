/*
 * Wires the game before the benchmark library runs, and exits 1 on arguments it rejects.
 */
#include <benchmark/benchmark.h>

#include "app/GameWiring.h"

int main(int argc, char** argv) {
    WireGame();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
