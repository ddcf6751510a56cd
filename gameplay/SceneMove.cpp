/*
 * Scrolls a corridor endlessly by recycling its segments. Start collects the node's children and
 * registers for the frame step; EngineUpdate moves the front segment, sends it to the back once it
 * has passed, and places the others behind the front one. OnDestroy undoes the registration and
 * takes the scroller off the manager's list.
 */
#include "gameplay/SceneMove.h"

#include <algorithm>

#include "engine/res/template.h"
#include "gameplay/SceneMgr.h"

void SceneMove::Start() {
    eng::Node* n = node();
    bridgeCount = static_cast<int>(n->childCount());
    if (ISNewScene) {
        Width = 40;
        moveSpeed = 20;
    }
    bridgeS.clear();
    for (std::size_t i = 0; i < n->childCount(); ++i) bridgeS.push_back(n->child(i));
    eng::World::Get().AddUpdatable(this);
}

void SceneMove::OnDestroy() {
    eng::World::Get().RemoveUpdatable(this);
    // The manager must never step a scroller of a scene that is gone.
    if (SceneMgr* m = SceneMgr::InstanceOrNull()) std::erase(m->sceneMoves, this);
}

void SceneMove::EngineUpdate(float dt) {
    if (!isActiveAndEnabled() || bridgeS.empty()) return;
    eng::Node* first = bridgeS.front();
    eng::Vec3 p = first->localPosition();
    p.z -= moveSpeed * dt;
    first->set_localPosition(p);
    // With Width 100 the limit is −110. A front segment going from −109.8 to −110.2 moves to the
    // back, and the next one, at −9.8, leads.
    if (p.z <= -10 - Width) {
        bridgeS.erase(bridgeS.begin());
        bridgeS.push_back(first);
    }
    const float f = bridgeS.front()->localPosition().z;
    // Positions are computed from the front segment rather than moved one by one, so rounding
    // cannot open gaps. With three segments and the front at −9.8 the others stand at 90.2 and
    // 190.2.
    for (int k = 1; k < bridgeCount && k < static_cast<int>(bridgeS.size()); ++k) {
        eng::Vec3 q = bridgeS[k]->localPosition();
        q.z = f + Width * static_cast<float>(k);
        bridgeS[k]->set_localPosition(q);
    }
}
