#pragma once
// Scenes loaded by name. "Scenes/<name>" is a JSON file {"roots": [node, ...]}, each node laid
// out as in a template (engine/res/template.h). One scene is active at a time: loading another
// destroys the roots the previous scene made and builds the new ones; roots made any other way
// (the start-up scene, pooled objects) survive every scene change.
//
// A scene file is checked whole before anything is torn down, so a bad or missing file leaves
// the active scene as it is and logs an error naming the file and the node.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/node.h"

namespace eng {

// An asynchronous load: the file is read and checked on the first frame after the request,
// the scene swapped in on the next one.
class SceneLoad {
public:
    const std::string& sceneName() const { return name_; }
    bool isDone() const { return done_; }
    // 0 requested, 0.9 read and checked, 1 swapped in (or failed).
    float progress() const { return progress_; }
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }

private:
    friend class Scenes;
    std::string name_;
    std::string error_;
    float progress_ = 0;
    bool done_ = false;
    int step_ = 0;
    std::shared_ptr<const void> asset_;
};

class Scenes {
public:
    // Whether a scene file of that name exists (it may still be malformed).
    static bool Exists(std::string_view name);
    // Forgets the loaded, active and pending scenes (the reset between tests).
    static void Reset();
    // Loads at once; false (and the error) when the file is missing or bad.
    static bool Load(std::string_view name, std::string* error = nullptr);
    // Starts a load; the engine steps it once per frame with its per-frame work.
    static std::shared_ptr<SceneLoad> LoadAsync(std::string name);

    // The picture files the scene's nodes name (its file read and checked once, as a load
    // would); empty, with the error logged, when the file is missing or bad.
    static std::vector<std::string> Pictures(std::string_view name);

    // The active scene's name; empty before any scene was loaded.
    static const std::string& ActiveName();
    // The roots the active scene made that still exist.
    static std::vector<Node*> ActiveRoots();
    // The first node of that name in the active scene (depth first, roots in order).
    static Node* FindInActive(std::string_view name);

private:
    friend class SceneStepper;
    static void Step(SceneLoad& op);
};

}  // namespace eng
