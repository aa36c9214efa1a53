// Writes trick files ("tricks.bin"): the header of six 16-bit table offsets, the 17 key-table
// offsets, the 208 grind script offsets, the bail script offsets, the room of the two player
// tables, the list of all tricks, the key tables and the trick scripts, every reference a
// signed 16-bit little-endian byte offset from the start of the file. Scripts are written
// command by command from mnemonics with labels, or from a text description (Parse). Used by
// mktricks, the checks and the fuzz seeds; the header may be overridden to build damaged files.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

namespace trickw {

// Operand kinds: w word, b byte, t text, j target (a label or a plain offset), n a count and
// that many targets, M the menu-name command (opcode 80 and a text) that follows a lip sound.
struct OpInfo {
  uint8_t code;
  const char* name;
  const char* operands;
};
inline const std::vector<OpInfo>& Ops() {
  static const std::vector<OpInfo> ops = {
      {1, "anim", "w"},           {2, "restart", ""},          {3, "reverse", ""},
      {7, "end", ""},             {9, "step", "w"},            {10, "points", "w"},
      {11, "name", "t"},          {12, "award", ""},           {13, "wait", "w"},
      {14, "freeze", "w"},        {15, "velocity", "www"},     {16, "waitheld", "w"},
      {17, "hold", "w"},          {18, "ifheld", "j"},         {19, "modehold", ""},
      {20, "modeonce", ""},       {21, "jump", "j"},           {22, "yield", ""},
      {23, "lipbalance", "ww"},   {24, "blend", "w"},          {25, "exitscript", "j"},
      {26, "whilegrinding", ""},  {27, "railflip", "w"},       {28, "modebounce", ""},
      {29, "speed", "w"},         {30, "bail", ""},            {31, "liplog", "w"},
      {32, "trickdone", ""},      {33, "turn", "w"},           {34, "togglestance", ""},
      {35, "balancepoints", "w"}, {36, "ifgrind1", "j"},       {37, "ifgrind2", "j"},
      {38, "ifgrind3", "j"},      {39, "ifgrind4", "j"},       {40, "ifgrind5", "j"},
      {41, "railsound", "w"},     {42, "railollie", "j"},      {43, "spin", "www"},
      {44, "whilespinning", ""},  {45, "landingwindow", "w"},  {46, "damping", "w"},
      {47, "ifair", "j"},         {48, "splat", ""},           {49, "standup", ""},
      {50, "hideboard", ""},      {51, "showboard", ""},       {52, "ifgrind7", "j"},
      {53, "flipstance", ""},     {54, "sound", "w"},          {55, "soundvolume", "ww"},
      {56, "soundpitch", "www"},  {57, "random", "n"},         {58, "ifswitch", "j"},
      {59, "lockspin", ""},       {60, "unlockspin", ""},      {61, "gosub", "j"},
      {62, "return", ""},         {63, "railbail", "w"},       {64, "landingbail", "w"},
      {65, "ifgrind6", "j"},      {66, "shift", "w"},          {67, "ifstance", "j"},
      {68, "gravity", "w"},       {69, "vibrate", "www"},      {70, "dust", ""},
      {71, "iffaster", "wj"},     {72, "ifframe", "wj"},       {73, "handplant", "w"},
      {74, "land", ""},           {75, "ifbackwards", "j"},    {76, "ifstate", "bj"},
      {77, "turnaround", ""},     {78, "ifnollie", "j"},       {79, "lipsound", "wwwwM"},
      {80, "menuname", "t"},      {81, "cost", "w"},           {82, "manual", "b"},
      {83, "ifgroundmanual", "j"}, {84, "manualbalance", "w"}, {85, "nollie", "b"},
      {86, "crouchorstand", ""},  {87, "flipgrind", ""},       {88, "category", "w"},
  };
  return ops;
}
inline const OpInfo* FindOp(const std::string& name) {
  for (const OpInfo& o : Ops())
    if (name == o.name) return &o;
  return nullptr;
}

// An operand: a number, or a string (a text, or a label for a target).
using Arg = std::variant<int, std::string>;

// A script: bytes with labels and references to labels, resolved when the file is built.
class Script {
 public:
  // One command by mnemonic; a wrong operand list is noted and reported by Build.
  Script& operator()(const std::string& mnemonic, const std::vector<Arg>& args = {}) {
    const OpInfo* op = FindOp(mnemonic);
    if (!op) return Fail("unknown command " + mnemonic);
    Byte(op->code);
    size_t a = 0;
    for (const char* k = op->operands; *k; k++) {
      if (*k == 'M') Byte(80);
      if (*k != 'n' && a >= args.size()) return Fail("too few operands for " + mnemonic);
      const Arg& v = args.empty() ? Arg{0} : args[a < args.size() ? a : 0];
      switch (*k) {
        case 'w':
        case 'b':
          if (!std::holds_alternative<int>(v)) return Fail("a number is needed by " + mnemonic);
          if (*k == 'w') Word(std::get<int>(v)); else Byte(std::get<int>(v));
          a++;
          break;
        case 't':
        case 'M':
          if (!std::holds_alternative<std::string>(v)) return Fail("a text is needed by " + mnemonic);
          Text(std::get<std::string>(v));
          a++;
          break;
        case 'j':
          Target(v);
          a++;
          break;
        case 'n':
          Word(static_cast<int>(args.size()));
          for (const Arg& t : args) Target(t);
          a = args.size();
          break;
      }
    }
    if (a != args.size()) return Fail("too many operands for " + mnemonic);
    return *this;
  }
  // A label at the next byte (label names are shared by the whole file).
  Script& Label(const std::string& name) {
    mLabels.push_back({name, mBytes.size()});
    return *this;
  }
  // Raw bytes and words (for damaged scripts).
  Script& Byte(int v) {
    mBytes.push_back(static_cast<uint8_t>(v));
    return *this;
  }
  Script& Word(int v) {
    mBytes.push_back(static_cast<uint8_t>(v));
    mBytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
    return *this;
  }
  Script& Text(const std::string& s) {
    mBytes.insert(mBytes.end(), s.begin(), s.end());
    mBytes.push_back(0);
    return *this;
  }
  Script& Target(const Arg& t) {
    if (std::holds_alternative<int>(t)) return Word(std::get<int>(t));
    mRefs.push_back({std::get<std::string>(t), mBytes.size()});
    return Word(0);
  }

  std::vector<uint8_t> mBytes;
  std::vector<std::pair<std::string, size_t>> mLabels;
  std::vector<std::pair<std::string, size_t>> mRefs;
  std::string mError;

 private:
  Script& Fail(const std::string& why) {
    if (mError.empty()) mError = why;
    return *this;
  }
};

// A trick table entry: its button codes, the script (a label) and the flags.
struct Entry {
  std::vector<int> buttons;
  std::string script;
  int flags = 0;
};

struct File {
  std::vector<std::pair<std::string, Script>> scripts;  // each script's name labels its start
  std::map<std::string, std::vector<Entry>> tables;     // key tables by name
  std::string keyRows[17];                              // the key table of each roster row
  std::string grind[208];                               // "" takes the default script
  std::vector<std::string> bail;                        // by bail kind
  std::vector<Entry> all;
  std::string defaultScript;  // script of grind numbers without their own
  int playerTableWords = 512;
  std::optional<int16_t> header[6];  // overrides of the header words
};

namespace detail {
inline void Put16(std::vector<uint8_t>& out, size_t at, int v) {
  out[at] = static_cast<uint8_t>(v);
  out[at + 1] = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
}
inline void Add16(std::vector<uint8_t>& out, int v) {
  out.push_back(0);
  out.push_back(0);
  Put16(out, out.size() - 2, v);
}
}  // namespace detail

// The file image; empty with the reason in error when a label is unknown, a script has a
// wrong command or the file would reach 32768 bytes.
// The offsets of the labels (script names included) are given in labelsOut when asked.
inline std::vector<uint8_t> Build(const File& f, std::string* error = nullptr,
                                  std::map<std::string, size_t>* labelsOut = nullptr) {
  using detail::Add16;
  using detail::Put16;
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return std::vector<uint8_t>{};
  };
  std::vector<uint8_t> out(12, 0);
  std::map<std::string, size_t> labels;
  std::vector<std::pair<std::string, size_t>> refs;  // label, position of its word
  auto ref = [&](const std::string& name) {
    refs.push_back({name, out.size()});
    Add16(out, 0);
  };
  auto table = [&](const std::vector<Entry>& entries) {
    for (const Entry& e : entries) {
      Add16(out, static_cast<int>(e.buttons.size()));
      for (int b : e.buttons) Add16(out, b);
      ref(e.script);
      Add16(out, e.flags);
    }
    Add16(out, 0);
  };
  size_t header[6];
  header[0] = out.size();
  for (const std::string& t : f.keyRows) ref("table:" + t);
  header[1] = out.size();
  for (const std::string& g : f.grind) ref(g.empty() ? f.defaultScript : g);
  header[2] = out.size();
  for (const std::string& b : f.bail) ref(b);
  if (f.bail.empty()) Add16(out, 0);
  for (int p = 3; p <= 4; p++) {
    header[p] = out.size();
    out.resize(out.size() + 2 * static_cast<size_t>(f.playerTableWords), 0);
  }
  header[5] = out.size();
  table(f.all);
  for (const auto& [name, entries] : f.tables) {
    labels["table:" + name] = out.size();
    table(entries);
  }
  for (const auto& [name, s] : f.scripts) {
    if (!s.mError.empty()) return fail("script " + name + ": " + s.mError);
    const size_t base = out.size();
    labels[name] = base;
    for (const auto& [l, at] : s.mLabels) labels[l] = base + at;
    for (const auto& [l, at] : s.mRefs) refs.push_back({l, base + at});
    out.insert(out.end(), s.mBytes.begin(), s.mBytes.end());
  }
  if (out.size() >= 32768) return fail("the file reaches 32768 bytes");
  for (const auto& [name, at] : refs) {
    auto it = labels.find(name);
    if (it == labels.end()) return fail("unknown label " + name);
    Put16(out, at, static_cast<int>(it->second));
  }
  for (int i = 0; i < 6; i++) Put16(out, 2 * i, f.header[i] ? *f.header[i] : static_cast<int>(header[i]));
  if (labelsOut) *labelsOut = labels;
  return out;
}

// --- the text description ---
//
//   # a comment
//   script NAME            a script starts; its commands follow, one a line:
//     MNEMONIC ARG...      numbers, "texts", or label names for targets
//     label NAME           a jump target at this point
//   table NAME             a key table; its entries follow:
//     entry CODE... SCRIPT FLAGS
//   keys ROW|all TABLE     the default key table of a roster row (0-16) or of every row
//   grind N[-M] SCRIPT     the script of grind numbers N to M
//   default SCRIPT         the script of the grind numbers not named
//   bail KIND SCRIPT
//   all CODE... SCRIPT FLAGS   an entry of the list of all tricks
namespace detail {
inline bool Tokens(const std::string& line, std::vector<std::string>* out, std::vector<bool>* quoted) {
  size_t i = 0;
  while (i < line.size()) {
    if (isspace(static_cast<unsigned char>(line[i]))) {
      i++;
      continue;
    }
    if (line[i] == '#') break;
    if (line[i] == '"') {
      const size_t end = line.find('"', i + 1);
      if (end == std::string::npos) return false;
      out->push_back(line.substr(i + 1, end - i - 1));
      quoted->push_back(true);
      i = end + 1;
      continue;
    }
    size_t j = i;
    while (j < line.size() && !isspace(static_cast<unsigned char>(line[j]))) j++;
    out->push_back(line.substr(i, j - i));
    quoted->push_back(false);
    i = j;
  }
  return true;
}
inline bool Number(const std::string& s, int* v) {
  if (s.empty()) return false;
  char* end = nullptr;
  const long n = strtol(s.c_str(), &end, 0);
  if (*end) return false;
  *v = static_cast<int>(n);
  return true;
}
// CODE... SCRIPT FLAGS from token k on.
inline bool ParseEntry(const std::vector<std::string>& t, size_t k, Entry* e) {
  if (t.size() < k + 3) return false;
  for (size_t i = k; i + 2 < t.size(); i++) {
    int v;
    if (!Number(t[i], &v)) return false;
    e->buttons.push_back(v);
  }
  e->script = t[t.size() - 2];
  return Number(t.back(), &e->flags);
}
}  // namespace detail

inline bool Parse(const std::string& text, File* f, std::string* error) {
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  Script* script = nullptr;
  std::vector<Entry>* entries = nullptr;
  auto fail = [&](const std::string& why) {
    if (error) *error = "line " + std::to_string(lineNo) + ": " + why;
    return false;
  };
  while (std::getline(in, line)) {
    lineNo++;
    std::vector<std::string> t;
    std::vector<bool> q;
    if (!detail::Tokens(line, &t, &q)) return fail("unclosed text");
    if (t.empty()) continue;
    const std::string& w = t[0];
    int a = 0, b = 0;
    if (w == "script" && t.size() == 2) {
      f->scripts.push_back({t[1], Script{}});
      script = &f->scripts.back().second;
      entries = nullptr;
    } else if (w == "table" && t.size() == 2) {
      entries = &f->tables[t[1]];
      script = nullptr;
    } else if (w == "entry" && entries) {
      Entry e;
      if (!detail::ParseEntry(t, 1, &e)) return fail("bad entry");
      entries->push_back(e);
    } else if (w == "all") {
      Entry e;
      if (!detail::ParseEntry(t, 1, &e)) return fail("bad entry");
      f->all.push_back(e);
    } else if (w == "keys" && t.size() == 3) {
      if (t[1] == "all") {
        for (std::string& r : f->keyRows) r = t[2];
      } else if (detail::Number(t[1], &a) && a >= 0 && a < 17) {
        f->keyRows[a] = t[2];
      } else {
        return fail("bad roster row");
      }
    } else if (w == "grind" && t.size() == 3) {
      const size_t dash = t[1].find('-');
      if (!detail::Number(t[1].substr(0, dash), &a)) return fail("bad grind number");
      b = a;
      if (dash != std::string::npos && !detail::Number(t[1].substr(dash + 1), &b)) return fail("bad grind number");
      if (a < 0 || b > 207 || a > b) return fail("grind numbers run 0-207");
      for (int n = a; n <= b; n++) f->grind[n] = t[2];
    } else if (w == "default" && t.size() == 2) {
      f->defaultScript = t[1];
    } else if (w == "bail" && t.size() == 3) {
      if (!detail::Number(t[1], &a) || a < 0 || a > 255) return fail("bad bail kind");
      if (f->bail.size() <= static_cast<size_t>(a)) f->bail.resize(a + 1, t[2]);
      f->bail[a] = t[2];
    } else if (w == "label" && script && t.size() == 2) {
      script->Label(t[1]);
    } else if (script && FindOp(w)) {
      std::vector<Arg> args;
      for (size_t i = 1; i < t.size(); i++) {
        int v;
        if (!q[i] && detail::Number(t[i], &v))
          args.push_back(v);
        else
          args.push_back(t[i]);
      }
      (*script)(w, args);
      if (!script->mError.empty()) return fail(script->mError);
    } else {
      return fail("cannot read \"" + line + "\"");
    }
  }
  return true;
}

}  // namespace trickw
