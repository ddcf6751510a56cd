/*
 * A coroutine that waits one frame, yielding false if the wait fails.
 */
#include "engine/frame_task.h"

eng::Task<bool> Twice() {
    if (!co_await eng::NextFrame{}) co_return false;
    co_return true;
}
