/*
 * Hands the arguments after the program name to RunLaunch and returns its result.
 */
#include <vector>

#include "app/Launcher.h"

int main(int argc, char** argv) { return RunLaunch(std::vector<std::string>(argv + 1, argv + argc)); }
