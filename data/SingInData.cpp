#include "data/SingInData.h"

#include "core/MessageCtrl.h"
#include "core/TimeTool.h"

bool SingInDataCtrl::CanSingIn() {
    // The stamp is a true UTC one and both dates are read in local time, as the new-day test
    // does: a local-shifted stamp against today's UTC date gave a second gift on one local
    // day east of UTC, or none right after local midnight west of it.
    return TimeTool::ISHour_24(data().lastSingInTime, TimeTool::ToTimestamp());
}

int SingInDataCtrl::NextCell() { return data().day >= 7 || data().day < 0 ? 0 : data().day; }

void SingInDataCtrl::SingIn() {
    SingInData& d = data();
    d.day += 1;
    d.lastSingInTime = TimeTool::ToTimestamp();
    eng::Log::Info(std::to_string(d.lastSingInTime));
    if (d.day > 7) d.day = 1;
    Mark();
    WriteData();
    MessageSend::Send(SingInMes::SingInClose);
}
