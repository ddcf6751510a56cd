/*
 * Tells the engine and the pools how to build track types they know only by a name or a pool type.
 * Components get a reader that fills their fields from named properties; the pooled types get a
 * factory.
 */
#include "gameplay/WorldRegistry.h"

#include "core/PoolMgr.h"
#include "engine/res/template.h"
#include "gameplay/LBX.h"
#include "gameplay/LX.h"
#include "gameplay/LineRebdererAni.h"
#include "gameplay/SceneMove.h"

// Can be called repeatedly: the static's initialiser runs on the first call, and later calls find
// it done and register nothing.
void RegisterWorldTypes() {
    static const bool done = [] {
        // The strings are the lookup keys: a member can be renamed freely, but its string must
        // keep matching the data.
        eng::ComponentRegistry::Register<SceneMove>("SceneMove", [](SceneMove& m, eng::PropReader& r) {
            r.Float("Width", m.Width);
            r.Float("moveSpeed", m.moveSpeed);
            r.Bool("ISNewScene", m.ISNewScene);
        });
        eng::ComponentRegistry::Register<LineRebdererAni>("LineRebdererAni",
                                                          [](LineRebdererAni& a, eng::PropReader& r) {
                                                              r.Int("lengthOfLineRenderer", a.lengthOfLineRenderer);
                                                              r.Vector3("DingDian", a.DingDian);
                                                              r.Vector3("SuiJi", a.SuiJi);
                                                              r.Vector3("PingPong", a.PingPong);
                                                              r.Float("GenSuiSpeed", a.GenSuiSpeed);
                                                              r.Float("RaoDongSpeed", a.RaoDongSpeed);
                                                              r.Bool("Follow", a.Follow);
                                                              r.Float("DingDianJuli", a.DingDianJuli);
                                                          });
        // Registering creates no object; the lambda does so when it is called, and hands it over
        // as the IPool base.
        PoolMgr::RegisterFactory(PoolType::LBX, [] { return static_cast<IPool*>(EntityBase::Create<LBX>()); });
        PoolMgr::RegisterFactory(PoolType::LX, [] { return static_cast<IPool*>(EntityBase::Create<LX>()); });
        return true;
    }();
    (void)done;
}
