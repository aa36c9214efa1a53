// Trigger files for the sample data set and the fuzz seeds.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/trigwriter.h"

namespace {

bool Save(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) {
    fprintf(stderr, "mktrig: cannot write %s\n", path.c_str());
    return false;
  }
  const bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return fclose(f) == 0 && ok;
}

// The sample level: the one-player start, the second player's start, a HORSE point, the
// level-start lists that select the start, and a command point that counts its pulses.
trigw::File SampleLevel() {
  trigw::File f;
  f.nodes.push_back(trigw::Restart("P1_START", {0, 0, 0}, {0, 0, 0}));
  f.nodes.push_back(trigw::Restart("RE_2P", {300, 0, 0}, {0, 1024, 0}));
  f.nodes.push_back(trigw::Restart("HO_1P", {0, 0, 500}, {0, 2048, 0}));
  trigw::Commands start;
  start.W(176).S("P1_START").W(170).W(13000);
  f.nodes.push_back(trigw::Autoexec(start));
  trigw::Commands start2;
  start2.W(176).S("P1_START");
  f.nodes.push_back(trigw::Autoexec(start2, true));
  return f;
}

// Seeds: the sample level, every node type with links, a file of command lists with every
// operand kind, and a graph whose links form a cycle.
std::vector<std::pair<std::string, trigw::File>> Seeds() {
  std::vector<std::pair<std::string, trigw::File>> seeds;
  seeds.push_back({"sample.trg", SampleLevel()});

  trigw::File all;
  all.nodes.push_back(trigw::Restart("Ho_start", {10, -20, 30}, {1, 2, 3}));
  all.nodes.push_back(trigw::Object(203, {1, 2}, {100, 0, 100}, {2}));
  all.nodes.push_back(trigw::CommandPoint(0x1234, {3}, trigw::Commands().W(148).W(1).W(3).W(149)));
  all.nodes.push_back(trigw::Point(3, {0, 0, 0}, {0, 1}));
  all.nodes.push_back(trigw::ItemTrigger(0x5678, {2}));
  all.nodes.push_back(trigw::PowerUp(4, {5, 6, 7}, 1, 0, 300, {2}));
  all.nodes.push_back(trigw::Point(10, {1, 2, 3}, {7}));
  all.nodes.push_back(trigw::Point(11, {4, 5, 6}, {6}));
  trigw::Node cam = trigw::Point(13, {0, -100, 0});
  cam.words = {1, 2, 0};
  all.nodes.push_back(cam);
  all.nodes.push_back(trigw::Light({1, 2, 3}, {1000, 50, 10, 3}, {255, 200, 100, 50, 25, 10}));
  all.nodes.push_back(trigw::Light({1, 2, 3}, {1000, 50, 10, 3}, {1, 2, 3, 4, 5, 6}, true));
  trigw::Node trick = trigw::ItemTrigger(0x9ABC, {}, 12);
  all.nodes.push_back(trick);
  all.nodes.push_back(trigw::Object(402, {4}, {0, 0, 0}, {}, 7));
  all.nodes.push_back(trigw::Autoexec(trigw::Commands().W(176).S("Ho_start")));
  seeds.push_back({"alltypes.trg", all});

  trigw::File cmds;
  trigw::Commands c;
  c.W(2).S("one").S("three").S("").W(104).W(1).W(2).W(3).W(133).B({{0, 0, 0, 10, 10, 10}});
  c.W(141).W(1).W(1).B({{-5, -5, -5, 5, 5, 5}, {1, 1, 1, 2, 2, 2}}).W(171).L(0x11223344).W(0).W(0).W(0);
  c.W(201).L(0x55).W(3).W(142).S("track").W(204).W(2).W(126).S("odd").W(149).W(9999);
  cmds.nodes.push_back(trigw::Autoexec(c));
  cmds.nodes.push_back(trigw::CommandPoint(0x55, {}, trigw::Commands().W(134).W(2).W(3).W(13).W(0)));
  seeds.push_back({"commands.trg", cmds});

  trigw::File cycle;
  cycle.nodes.push_back(trigw::CommandPoint(1, {1}, trigw::Commands().W(3)));
  cycle.nodes.push_back(trigw::CommandPoint(2, {0, 2}, trigw::Commands().W(3)));
  cycle.nodes.push_back(trigw::Object(203, {2}, {0, 0, 0}));
  cycle.nodes.push_back(trigw::Autoexec(trigw::Commands()));
  seeds.push_back({"cycle.trg", cycle});

  // Rails: a chain of kind 2, a closed loop, a node only in two-player games and a start
  // node; each rail node's flags word follows its position.
  trigw::File rails;
  rails.nodes.push_back(trigw::Restart("Start", {0, 0, 0}));
  auto rail = [](std::array<int32_t, 3> p, std::vector<uint16_t> links, uint16_t flags) {
    trigw::Node n = trigw::Point(10, p, links);
    n.extra = {uint8_t(flags), uint8_t(flags >> 8)};
    return n;
  };
  rails.nodes.push_back(rail({100, -50, 200}, {2}, 0x0002));
  rails.nodes.push_back(rail({300, -50, 200}, {3, 4}, 0x0000));
  rails.nodes.push_back(rail({500, -50, 200}, {}, 0x0020));
  rails.nodes.push_back(rail({500, -50, 400}, {5}, 0x8040));
  rails.nodes.push_back(rail({700, -50, 400}, {6}, 0xFFFF));
  rails.nodes.push_back(rail({700, -50, 600}, {5}, 0x0001));
  seeds.push_back({"rails.trg", rails});
  return seeds;
}

}  // namespace

// Usage: mktrig sample <file>   the sample level's trigger file
//        mktrig seeds <folder>  the trigger fuzz target's seed files
int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: mktrig sample <file> | mktrig seeds <folder>\n");
    return 2;
  }
  const std::string what = argv[1];
  if (what == "sample") return Save(argv[2], trigw::Build(SampleLevel())) ? 0 : 1;
  if (what == "seeds") {
    for (const auto& [name, file] : Seeds())
      if (!Save(std::string(argv[2]) + "/" + name, trigw::Build(file))) return 1;
    return 0;
  }
  fprintf(stderr, "mktrig: unknown kind %s\n", what.c_str());
  return 2;
}
