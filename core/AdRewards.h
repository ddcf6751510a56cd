#pragma once
// What a rewarded advertisement pays, and who pays it. Each reward's owner (the song list, the
// death dialog, the results, the store, the sign-in, the coin dialogs) registers one payer for
// its type; the advertisement manager calls it on the frame after the reward was earned and
// knows nothing of the owners.
#include <functional>

// The integer of the request travels with it (an amount of coins or an id).
enum class ADRewardType {
    None = 0,
    Song = 1,
    Gold = 2,
    EquipGold = 3,
    SingIn = 4,
    ContinueGame = 5,
    GetEquip = 6,
    GetScene = 7,
    TitleGold = 8,
    AccountGold = 9,
    Turntable = 10,
    Gift = 11
};
inline constexpr int kADRewardTypeCount = 12;
const char* ADRewardTypeName(ADRewardType t);

class AdRewards {
public:
    using Payer = std::function<void(int idOrCount)>;
    // One payer per type; registering again replaces it (a rebuilt game registers anew).
    static void Register(ADRewardType type, Payer payer);
    static bool Has(ADRewardType type);
    // Pays through the owner; false when the type has none (nothing is paid).
    static bool Pay(ADRewardType type, int idOrCount);
    // The integer of the request pending now. Coin rewards read it when their coins land,
    // which may be after a newer request replaced the one that was paid.
    static int PendingCount();
    static void SetPendingSource(std::function<int()> source);
};
