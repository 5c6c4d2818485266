// The process's arguments as wide text, the program path first.
#pragma once

#include <string>
#include <vector>

std::vector<std::wstring> ProgramArguments(int argc, char** argv);
