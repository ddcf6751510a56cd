#pragma once
// `laneshot import FILE ...`: imports one audio file as a song, from the command line.
#include <string>
#include <vector>

// The arguments after "import". Returns the exit status: 0 imported (or imported before),
// 1 the file could not be imported, 2 bad arguments.
int RunImport(const std::vector<std::string>& args);
