/*
 * The constructor looks up the model's nodes and components once, and the other methods work on
 * those pointers, skipping the optional ones that are null. A caller has to check missing() before
 * using the model.
 */
#include "gameplay/Equip.h"

#include "engine/node.h"
#include "engine/render/animation.h"
#include "engine/render/particles.h"
#include "gameplay/LineRebdererAni.h"

Equip::Equip(eng::Node* root) : GameObj(root) {
    // Only the first gap is kept. Without "BulletChild" the lookups below it fail too, yet
    // missing_ still names "BulletChild", the real cause.
    auto need = [this](eng::Node* parent, const char* name) -> eng::Node* {
        eng::Node* n = parent ? parent->Find(name) : nullptr;
        if (!n && missing_.empty()) missing_ = name;
        return n;
    };
    if (!root) {
        missing_ = "the root";
        return;
    }
    Son = need(root, "BulletChild");
    grandSon = need(Son, "BulletGrandson");
    Line1 = need(grandSon, "Line1");
    Line2 = need(grandSon, "Line2");
    Line3 = need(grandSon, "Line3");
    if (!grandSon) return;
    // The first child of the tip carries the weapon's own animation, except on the plain gun.
    if (root->name() != kNoTimelineRoot && grandSon->childCount() > 0) {
        eng::Node* anim = grandSon->child(0);
        playable = anim->GetComponent<eng::PlayableDirector>();
        animator = anim->GetComponent<eng::Animator>();
    }
    if (Line1) lineReb = Line1->GetComponent<LineRebdererAni>();
    // "Snow" is required on this root alone, so other weapons are not reported as incomplete for
    // lacking it.
    if (root->name() == kBellRoot) bellShow = need(grandSon, "Snow");
}

// At most one line is on; None turns off all three.
void Equip::ChangeLine(ShowLine _shoLine) {
    SetActive(Line1, _shoLine == ShowLine::Line1);
    SetActive(Line2, _shoLine == ShowLine::Line2);
    SetActive(Line3, _shoLine == ShowLine::Line3);
}

void Equip::SetActive(eng::Node* trans, bool _active) {
    // Asking again for the line already shown returns here, so its particles run on without a
    // restart.
    if (!trans || trans->activeSelf() == _active) return;
    trans->SetActive(_active);
    if (!_active) return;
    for (std::size_t i = 0; i < trans->childCount(); ++i)
        if (auto* ps = trans->child(i)->GetComponent<eng::ParticleSystem>()) {
            // Cleared first, so particles left from the last showing do not appear again.
            ps->Clear();
            ps->Play();
        }
}

void Equip::SetPosition(eng::Vec3 _pos) {
    if (GameObj) GameObj->set_position(_pos);
}

void Equip::SetRotation(eng::Vec3 _rotate) {
    if (GameObj) GameObj->set_localEulerAngles(_rotate);
}

// StopTimeLine disables the director, so it is enabled again before Play. The line's component and
// its node are both switched, in the opposite order to the stop.
void Equip::PlayTimeLine() {
    if (playable) {
        if (!playable->enabled()) playable->set_enabled(true);
        playable->Play();
    }
    if (animator) animator->set_enabled(true);
    if (lineReb) {
        lineReb->set_enabled(true);
        lineReb->node()->SetActive(true);
    }
}

void Equip::StopTimeLine() {
    if (playable) {
        playable->Stop();
        playable->set_enabled(false);
    }
    if (animator) animator->set_enabled(false);
    if (lineReb) {
        lineReb->node()->SetActive(false);
        lineReb->set_enabled(false);
    }
}

namespace {
// Returns before going down, so everything below such a node keeps its layer as well.
void SetLayerBelow(eng::Node* n, int layer) {
    // Line and mask nodes draw on their own layer whatever the weapon is shown on.
    if (n->name() == "Line" || n->name() == "PhotoMask") return;
    n->set_layer(layer);
    for (std::size_t i = 0; i < n->childCount(); ++i) SetLayerBelow(n->child(i), layer);
}
}  // namespace

void Equip::NeedChangeLayer(int _layer) {
    if (GameObj) SetLayerBelow(GameObj, _layer);
}

void Equip::ShowBell(bool _show) {
    if (bellShow) bellShow->SetActive(_show);
}
