// Trick files: "mktricks SOURCE.txt OUT.bin" builds a trick file from its text description
// (see tools/trickwriter.h); "mktricks seeds SOURCE.txt DIR" writes the fuzz seeds: the sample
// file, a file of every command, and two damaged ones.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/trickwriter.h"

namespace {

bool Save(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) {
    fprintf(stderr, "mktricks: cannot write %s\n", path.c_str());
    return false;
  }
  const bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return fclose(f) == 0 && ok;
}

bool Read(const std::string& path, trickw::File* f) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    fprintf(stderr, "mktricks: cannot read %s\n", path.c_str());
    return false;
  }
  std::stringstream s;
  s << in.rdbuf();
  std::string error;
  if (!trickw::Parse(s.str(), f, &error)) {
    fprintf(stderr, "mktricks: %s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  return true;
}

bool BuildAndSave(const trickw::File& f, const std::string& path) {
  std::string error;
  std::vector<uint8_t> bytes = trickw::Build(f, &error);
  if (bytes.empty()) {
    fprintf(stderr, "mktricks: %s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  return Save(path, bytes);
}

// One script holding every command once, its jumps leading on to the next command.
trickw::File EveryCommand() {
  trickw::File f;
  trickw::Script s;
  int label = 0;
  for (const trickw::OpInfo& op : trickw::Ops()) {
    if (op.code == 7) continue;
    std::vector<trickw::Arg> args;
    const std::string next = "next" + std::to_string(label++);
    for (const char* k = op.operands; *k; k++) {
      if (*k == 'w' || *k == 'b') args.push_back(1);
      if (*k == 't' || *k == 'M') args.push_back(std::string("Text"));
      if (*k == 'j' || *k == 'n') args.push_back(next);
    }
    s(op.name, args).Label(next);
  }
  s("end");
  f.scripts.push_back({"every", s});
  f.defaultScript = "every";
  f.tables["t"] = {trickw::Entry{{1, 9}, "every", 20}};
  for (std::string& r : f.keyRows) r = "t";
  f.bail = {"every"};
  f.all = f.tables["t"];
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3) {
    trickw::File f;
    return Read(argv[1], &f) && BuildAndSave(f, argv[2]) ? 0 : 1;
  }
  if (argc == 4 && std::string(argv[1]) == "seeds") {
    const std::string dir = argv[3];
    trickw::File sample;
    if (!Read(argv[2], &sample)) return 1;
    bool ok = BuildAndSave(sample, dir + "/sample.bin") && BuildAndSave(EveryCommand(), dir + "/every.bin");
    // A table offset past the end, and a script whose jump leads back onto itself.
    trickw::File bad = sample;
    bad.header[1] = 32000;
    std::vector<uint8_t> b = trickw::Build(bad);
    ok = ok && !b.empty() && Save(dir + "/badheader.bin", b);
    trickw::File loop = EveryCommand();
    trickw::Script spin;
    spin.Label("again")("jump", {std::string("again")});
    loop.scripts.push_back({"loop", spin});
    loop.bail = {"loop"};
    ok = ok && BuildAndSave(loop, dir + "/loop.bin");
    return ok ? 0 : 1;
  }
  fprintf(stderr, "usage: mktricks SOURCE.txt OUT.bin | mktricks seeds SOURCE.txt DIR\n");
  return 2;
}
