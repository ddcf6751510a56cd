#pragma once
#include "core/Timer.h"
