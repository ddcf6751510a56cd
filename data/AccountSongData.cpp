/*
 * Appends an id only if a linear search doesn't find it, so repeats neither grow the list nor mark
 * it.
 */
#include "data/AccountSongData.h"

#include <algorithm>

void AccountSongDataCtrl::AddIDFirst(int _id) {
    if (HasIdInFirst(_id)) return;
    data().FirstSongIDs.push_back(_id);
    eng::Log::Error("列表一  加入" + std::to_string(_id));
    Mark();
}

bool AccountSongDataCtrl::HasIdInFirst(int _id) {
    const auto& ids = data().FirstSongIDs;
    return std::find(ids.begin(), ids.end(), _id) != ids.end();
}
