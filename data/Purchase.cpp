/*
 * Writes two records in sequence; an unset betweenWrites is skipped.
 */
#include "data/Purchase.h"

#include "data/UserData.h"

void Purchase::Commit(IDataCtrl& item) {
    item.WriteData();
    if (betweenWrites) betweenWrites();
    UserDataCtrl::Instance().WriteData();
}
