#pragma once
// Counts every heap allocation of the program this is linked into: it replaces the global
// operator new. Tests and benchmarks use it to show that a step allocates nothing.
//
// It can also tally the allocations by call stack while recording is on, to find where they
// come from; the stacks read best in a build with debug information.

namespace testing_support {

// Allocations made so far by operator new (arrays and nothrow forms included).
long long HeapAllocations();

// While on, each allocation's call stack is tallied (in fixed storage: recording itself
// allocates nothing).
void RecordAllocationStacks(bool on);
// Prints the `top` most frequent stacks tallied so far to stderr, named through addr2line,
// and starts a new tally.
void PrintAllocationStacks(int top);

}  // namespace testing_support
