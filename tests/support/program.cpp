/*
 * Forks and execs a program, setting the extra environment in the child only.
 */
#include "tests/support/program.h"

#include <cstdlib>

#include <unistd.h>

namespace qvtest {

pid_t StartProgram(const std::string& path, const std::vector<std::pair<std::string, std::string>>& env) {
  pid_t child = fork();
  if (child == 0) {
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    std::string name = path.substr(path.find_last_of('/') + 1);
    execl(path.c_str(), name.c_str(), static_cast<char*>(nullptr));
    // Reached only if execl fails; _exit skips the exit handlers inherited from the parent.
    _exit(127);
  }
  return child;
}

}  // namespace qvtest
