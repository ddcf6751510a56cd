/*
 * Marks each switch that differs, then writes once after both are updated, rather than once per
 * switch.
 */
#include "data/AppSetData.h"

void AppSetDataCtrl::SetSoundAndVibration(int sound, int virbration, bool Log) {
    (void)Log;
    if (data().Sound != sound) {
        data().Sound = sound;
        Mark();
    }
    if (data().Vibration != virbration) {
        data().Vibration = virbration;
        Mark();
    }
    if (dataChange) WriteData();
}
