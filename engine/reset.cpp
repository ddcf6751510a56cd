#include "engine/reset.h"

#include "engine/context.h"

namespace eng {

void ResetAll() { Context::Rebuild(); }

}  // namespace eng
