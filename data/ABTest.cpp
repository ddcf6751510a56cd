/*
 * Converts an A/B group to its name and back through one table, so both directions use the same
 * spelling. Both fall back to Undefined, and a name must match exactly, including case.
 */
#include "data/ABTest.h"

#include <array>
#include <utility>

namespace {
// The player record stores these names, so a changed spelling would make groups saved earlier read
// as Undefined.
constexpr std::array<std::pair<ABTest, const char*>, 6> kGroups{{{ABTest::Undefined, "Undefined"},
                                                                 {ABTest::Archive, "Archive"},
                                                                 {ABTest::Base, "Base"},
                                                                 {ABTest::ExpertMd, "ExpertMd"},
                                                                 {ABTest::CoinGt, "CoinGt"},
                                                                 {ABTest::EquipEt, "EquipEt"}}};
}  // namespace

const char* ABTestName(ABTest group) {
    for (const auto& [g, name] : kGroups)
        if (g == group) return name;
    return "Undefined";
}

ABTest ABTestFromName(std::string_view name) {
    for (const auto& [g, n] : kGroups)
        if (name == n) return g;
    return ABTest::Undefined;
}
