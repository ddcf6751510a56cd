#pragma once
// A purchase changes two records: the thing bought and the player's coins. They live in two
// files, so the thing bought is written first: a crash between the two writes leaves it owned
// with the coins still there, never the coins gone without it.
#include <functional>

class IDataCtrl;

class Purchase {
public:
    // Writes the bought item's record, then the player record.
    static void Commit(IDataCtrl& item);
    // Called between the two writes (tests kill the process there).
    static inline std::function<void()> betweenWrites;
};
