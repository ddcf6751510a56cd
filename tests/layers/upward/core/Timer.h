#pragma once
// Points up: the check must refuse it.
#include "gameplay/Track.h"
