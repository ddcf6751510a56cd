#pragma once
// Pictures the game knows it is about to show, asked of the renderer ahead of time: they are
// decoded off the frame and handed to the driver a part per frame, so the frame that first
// shows them does not wait (and the ones left idle, given back meanwhile, come back the same
// way). With no renderer (headless) nothing is asked.
#include <string>
#include <string_view>

#include "core/UIView.h"

namespace PicturesAhead {

// Whether the game is drawn (there is something to ask).
bool Drawing();
// Every picture the view's template names.
void View(UIView view);
// Reads (and keeps) the view's template without asking for its pictures: a large template
// read at a calm moment rather than in the frame that opens the view.
void Template(UIView view);
// Every picture the scene file names.
void Scene(std::string_view name);
// Every picture the pooled track objects' templates name.
void Pools();
// One picture file.
void File(const std::string& file);

}  // namespace PicturesAhead
