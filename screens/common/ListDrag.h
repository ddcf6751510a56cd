#pragma once
// What the drivers that scroll a list as a player does share (the bot in the store, the song
// list's row finder): a node's rect in top-left screen pixels, and one slow drag along a
// viewport, held still before the release so the list does not fling.
#include "engine/frame_task.h"
#include "engine/ui/rect_transform.h"

namespace list_drag {

// The rect after a layout pass; false when the node is not on screen.
bool TopLeftRect(const eng::RectTransform* rt, eng::Rect* out);

// Drags down the middle of the viewport, from a quarter in towards its other side, ending at
// `reach` of its height from where it started (0.5: half a viewport); `up` moves the content
// up. Takes 42 frames, the last touch (the release) queued for the frame after; false when the
// game ended meanwhile.
eng::Task<bool> Drag(eng::Rect view, bool up, float reach);

}  // namespace list_drag
