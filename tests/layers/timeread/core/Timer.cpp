/*
 * Gives the current time, taken from the engine's shared time value.
 */
#include "engine/time.h"

double Now() { return eng::Time::time; }
