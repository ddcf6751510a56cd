#pragma once
// One instantiated weapon model: the nodes the gun's motions drive, the three line displays,
// the weapon's own animation, its render layer and the optional bell decoration. The model's
// nodes belong to the scene graph; the weapon cache (PreviewEquip) keeps the wrapper.
#include <string>

#include "engine/math.h"

namespace eng {
class Node;
class Animator;
class PlayableDirector;
}  // namespace eng
class LineRebdererAni;

// Which line display a weapon shows.
enum class ShowLine { None = 0, Line1 = 1, Line2 = 2, Line3 = 3 };

class Equip {
public:
    // Finds the named nodes below an instantiated model's root ("<template>(Clone)").
    explicit Equip(eng::Node* root);

    // The first required node the model lacks ("" when it has them all); such a model
    // cannot be used.
    const std::string& missing() const { return missing_; }

    eng::Node* GameObj = nullptr;   // the root object
    eng::Node* Son = nullptr;       // "BulletChild"
    eng::Node* grandSon = nullptr;  // "BulletGrandson", the tip
    eng::Node* Line1 = nullptr;
    eng::Node* Line2 = nullptr;
    eng::Node* Line3 = nullptr;
    eng::PlayableDirector* playable = nullptr;  // may be none
    eng::Animator* animator = nullptr;          // may be none
    LineRebdererAni* lineReb = nullptr;         // on "Line1"; may be none
    eng::Node* bellShow = nullptr;              // "Snow", only on the bell weapon

    eng::Node* _transfrom() const { return GameObj; }

    void ChangeLine(ShowLine _shoLine);
    // Changes the node's shown state only when it differs; a node turned on restarts the
    // particles of each direct child.
    void SetActive(eng::Node* trans, bool _active);
    void SetPosition(eng::Vec3 _pos);     // world position of the root
    void SetRotation(eng::Vec3 _rotate);  // local angles of the root
    void PlayTimeLine();
    void StopTimeLine();
    // The root and everything below go to the layer, except a "Line" or "PhotoMask" node and
    // everything below it.
    void NeedChangeLayer(int _layer);
    void ShowBell(bool _show);

    // Root names the rules compare against.
    static constexpr const char* kNoTimelineRoot = "Bullet(Clone)";
    static constexpr const char* kBellRoot = "Jingle Bell(Clone)";

private:
    std::string missing_;
};
