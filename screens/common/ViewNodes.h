#pragma once
// Looking up a screen's named nodes: a missing one is an error line naming the screen and the
// path (the screen then carries on without it), so a broken template shows at once.
#include <string>

#include "engine/log.h"
#include "engine/node.h"

namespace view_nodes {

inline eng::Node* NodeAt(eng::Node* root, const char* screen, const std::string& path) {
    eng::Node* n = root ? root->Find(path) : nullptr;
    if (!n) eng::Log::Error(std::string(screen) + ": no node \"" + path + "\"");
    return n;
}

template <class C>
C* CompAt(eng::Node* root, const char* screen, const std::string& path) {
    eng::Node* n = NodeAt(root, screen, path);
    if (!n) return nullptr;
    C* c = n->GetComponent<C>();
    if (!c) eng::Log::Error(std::string(screen) + ": node \"" + path + "\" lacks its component");
    return c;
}

}  // namespace view_nodes
