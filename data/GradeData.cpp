/*
 * Keeps the answer to the rating prompt; OldPlayNewDay moves lastCloseTime forward when it returns
 * true, so it fires once per new day.
 */
#include "data/GradeData.h"

#include "core/TimeTool.h"

void GradeDataCtrl::Close() {
    data().grade = 1;
    data().lastCloseTime = TimeTool::ToTimestamp();
    Mark();
}

void GradeDataCtrl::Grade() {
    data().grade = 2;
    Mark();
}

bool GradeDataCtrl::NewDay() { return TimeTool::ISHour_24(data().lastCloseTime); }

bool GradeDataCtrl::OldPlayNewDay() {
    if (!NewDay()) return false;
    data().lastCloseTime = TimeTool::ToTimestamp();
    Mark();
    return true;
}
