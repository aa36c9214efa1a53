// The process entry: joins the arguments into a Windows-style command line and runs WinMain.
#include <string>

#include "Pc/winmain.h"

int main(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; i++) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return WinMain(nullptr, nullptr, line.data(), SW_SHOWNORMAL);
}
