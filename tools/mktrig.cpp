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

// The script words of an object record (which starts two bytes past a multiple of 4).
std::vector<uint8_t> ScriptBytes(const trigw::Commands& script) {
  std::vector<uint8_t> out(2, 0);
  script.Emit(out);
  return std::vector<uint8_t>(out.begin() + 2, out.end());
}

// Seeds of the scripted-object fuzz target: scripts with labels, conditionals, arithmetic,
// waits, smoke jets, rain and sounds; and a car on a loop of road nodes.
std::vector<std::pair<std::string, trigw::File>> ScriptSeeds() {
  std::vector<std::pair<std::string, trigw::File>> seeds;
  trigw::File f;
  trigw::Node a = trigw::Object(203, {1, 2}, {100, -50, 300}, {1});
  trigw::Commands s;
  s.NoEnd();
  s.W(0x4105).W(0x2120).W(0).W(5).W(0x4104).W(1).W(0x4110).W(0x2120).W(0).W(1);
  s.W(0x4114).W(0x2120).W(0).W(9).W(0x4113).W(1).W(2).W(0x4120).W(0x4122).W(1).W(0x4120);
  s.W(0x42A1).W(720).W(1005).W(90).W(90).W(90).W(3).W(0x4503).W(4).W(0x4508).W(3).W(2);
  s.W(0x2140).W(0x2129).W(100).W(0x4200).S("c_taxi").W(0x4293).L(0x1234).W(0x4280).W(2);
  s.W(0x4281).W(0x42B3).W(0).W(0x429F).W(0x4102).W(1).W(0x4100);
  a.extra = ScriptBytes(s);
  f.nodes.push_back(a);
  f.nodes.push_back(trigw::CommandPoint(0x100, {0}, trigw::Commands().W(10)));
  trigw::Node point = trigw::Point(1000, {0, 0, 0});
  point.extra = ScriptBytes(trigw::Commands().NoEnd().W(0x4106).W(2).W(0x4107).W(0x4100));
  f.nodes.push_back(point);
  seeds.push_back({"script.trg", f});

  trigw::File cars;
  cars.nodes.push_back(trigw::Object(213, {1, 2}, {0, 0, 0}, {2}));
  cars.nodes.push_back(trigw::Object(219, {1, 2}, {0, 0, 0}, {3}));
  cars.nodes.push_back(trigw::Point(3, {0, 0, 0}, {3}));
  cars.nodes.push_back(trigw::Point(3, {500, -20, 0}, {4}));
  cars.nodes.push_back(trigw::Point(3, {500, 0, 800}, {2}));
  seeds.push_back({"cars.trg", cars});
  return seeds;
}

}  // namespace

// Usage: mktrig sample <file>   the sample level's trigger file
//        mktrig seeds <folder>  the trigger fuzz target's seed files
//        mktrig scripts <folder>  the scripted-object fuzz target's seed files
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
  if (what == "scripts") {
    for (const auto& [name, file] : ScriptSeeds())
      if (!Save(std::string(argv[2]) + "/" + name, trigw::Build(file))) return 1;
    return 0;
  }
  fprintf(stderr, "mktrig: unknown kind %s\n", what.c_str());
  return 2;
}
