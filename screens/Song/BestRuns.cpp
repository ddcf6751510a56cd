/*
 * Holds one pointer to the registered runs, null until Register is called.
 */
#include "screens/Song/BestRuns.h"

namespace {
IBestRuns* gRuns = nullptr;
}  // namespace

void IBestRuns::Register(IBestRuns* runs) { gRuns = runs; }

IBestRuns* IBestRuns::Get() { return gRuns; }
