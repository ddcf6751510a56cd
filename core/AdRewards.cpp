/*
 * Looks up one callable per reward type by the type's integer value, and asks a replaceable source
 * for the pending count. Both are function-local statics, built on first use, so registering
 * during another file's static initialisation works.
 */
#include "core/AdRewards.h"

#include <array>
#include <iterator>

namespace {
const char* const kNames[kADRewardTypeCount] = {"None",      "Song",         "Gold",      "EquipGold",
                                                "SingIn",    "ContinueGame", "GetEquip",  "GetScene",
                                                "TitleGold", "AccountGold",  "Turntable", "Gift"};
std::array<AdRewards::Payer, kADRewardTypeCount>& Payers() {
    static std::array<AdRewards::Payer, kADRewardTypeCount> p;
    return p;
}
std::function<int()>& Source() {
    static std::function<int()> s;
    return s;
}
int Index(ADRewardType t) {
    // Values outside 0 to 11 fall back to slot 0, so a 12 is named "None" instead of reading past
    // the arrays.
    const int i = static_cast<int>(t);
    return i >= 0 && i < kADRewardTypeCount ? i : 0;
}
}  // namespace

const char* ADRewardTypeName(ADRewardType t) { return kNames[Index(t)]; }

void AdRewards::Register(ADRewardType type, Payer payer) {
    if (type != ADRewardType::None) Payers()[Index(type)] = std::move(payer);
}

bool AdRewards::Has(ADRewardType type) { return static_cast<bool>(Payers()[Index(type)]); }

bool AdRewards::Pay(ADRewardType type, int idOrCount) {
    // A copy: a payer may register again while it runs.
    const Payer payer = Payers()[Index(type)];
    if (!payer) return false;
    payer(idOrCount);
    return true;
}

// Zero without a source, because calling an empty std::function throws.
int AdRewards::PendingCount() { return Source() ? Source()() : 0; }

void AdRewards::SetPendingSource(std::function<int()> source) { Source() = std::move(source); }
