// Running the built program as a child process for the whole-program checks.
#pragma once
#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace qvtest {

// Starts the program at path in the working folder with the given settings added to its
// environment; returns the child's id, or -1 if no child could be made.
pid_t StartProgram(const std::string& path, const std::vector<std::pair<std::string, std::string>>& env);

}  // namespace qvtest
