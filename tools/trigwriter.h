// Writes trigger files (".trg"): the "_TRG" header, the node offset table and the node records
// with their link lists, object records, names and command lists, laid out as the game reads
// them (little-endian; pads to 4 counted from the start of the file; strings padded to an even
// offset). Used by mktrig, the checks and the fuzz seeds; fields may be set to values the game
// refuses, to build damaged files.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace trigw {

using Box = std::array<int32_t, 6>;  // first corner x, y, z, second corner x, y, z (whole units)

// A command list: opcodes and operands in order; Build ends it with 0xFFFF unless told not to.
class Commands {
 public:
  // An opcode or a plain operand word.
  Commands& W(uint16_t word) { return Add(kWord, word); }
  // A string operand (NUL-terminated, padded to an even offset).
  Commands& S(const std::string& text) {
    Item i{kString, 0, text, {}};
    mItems.push_back(i);
    return *this;
  }
  // A pad to 4, then an int32.
  Commands& L(int32_t value) { return Add(kLong, static_cast<uint32_t>(value)); }
  // A box list ended by the word 0x00FF.
  Commands& B(const std::vector<Box>& boxes) {
    Item i{kBoxes, 0, {}, boxes};
    mItems.push_back(i);
    return *this;
  }
  // Leaves the end word out (a list that runs on).
  Commands& NoEnd() {
    mEnd = false;
    return *this;
  }
  bool Empty() const { return mItems.empty(); }

  // Appends the list to a file image being built (offsets count from its start).
  void Emit(std::vector<uint8_t>& out) const {
    for (const Item& i : mItems) {
      switch (i.kind) {
        case kWord:
          Put16(out, static_cast<uint16_t>(i.value));
          break;
        case kLong:
          Pad4(out);
          Put32(out, i.value);
          break;
        case kString:
          PutString(out, i.text);
          break;
        case kBoxes:
          for (const Box& b : i.boxes) {
            Pad4(out);
            for (int32_t v : b) Put32(out, static_cast<uint32_t>(v));
          }
          Put16(out, 0x00FF);
          break;
      }
    }
    if (mEnd) Put16(out, 0xFFFF);
  }

  static void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  }
  static void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; i++) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  static void Pad4(std::vector<uint8_t>& out) {
    while (out.size() % 4) out.push_back(0);
  }
  static void PutString(std::vector<uint8_t>& out, const std::string& s) {
    out.insert(out.end(), s.begin(), s.end());
    out.push_back(0);
    if (out.size() % 2) out.push_back(0);
  }

 private:
  enum Kind { kWord, kLong, kString, kBoxes };
  struct Item {
    Kind kind;
    uint32_t value;
    std::string text;
    std::vector<Box> boxes;
  };
  Commands& Add(Kind kind, uint32_t value) {
    mItems.push_back(Item{kind, value, {}, {}});
    return *this;
  }
  std::vector<Item> mItems;
  bool mEnd = true;
};

// One node. Only the fields of its type are written (see Build).
struct Node {
  int16_t type = 255;
  std::vector<uint16_t> links;
  int16_t kind = 0;                  // object kind (types 1, 7), pick-up kind (type 5, a byte)
  std::vector<uint8_t> flags;        // object flag bytes (1, 2, 4); the 0xFF end is added
  std::array<int32_t, 3> position{}; // whole units
  std::array<int16_t, 3> angles{};
  int32_t checksum = 0;
  std::string name;                  // restart points
  Commands commands;                 // AUTOEXEC, command points, restart points
  int16_t createAtStart = 0;         // pick-ups
  int16_t dropWord = 0;
  uint16_t life = 0xFFFF;
  std::array<uint16_t, 4> light{};   // range, glow radius, fringe width, flicker
  std::array<uint8_t, 6> colours{};  // centre r, g, b, spoke r, g, b
  std::array<int16_t, 3> words{};    // the three int16 of a SCRIPTPOINT; camera kind and preset
  std::vector<uint8_t> extra;        // appended after the known part (class data, rail data...)
};

struct File {
  char magic[4] = {'_', 'T', 'R', 'G'};
  uint16_t version = 2;
  uint16_t zero = 0;
  std::vector<Node> nodes;  // the terminator is appended unless terminate is false
  bool terminate = true;
};

inline void EmitLinks(std::vector<uint8_t>& out, const Node& n) {
  Commands::Put16(out, static_cast<uint16_t>(n.links.size()));
  for (uint16_t l : n.links) Commands::Put16(out, l);
}

inline void EmitPosition(std::vector<uint8_t>& out, const Node& n) {
  for (int32_t v : n.position) Commands::Put32(out, static_cast<uint32_t>(v));
}

inline void EmitAngles(std::vector<uint8_t>& out, const Node& n) {
  for (int16_t v : n.angles) Commands::Put16(out, static_cast<uint16_t>(v));
}

// Appends one node record (starting at a multiple of 4).
inline void EmitNode(std::vector<uint8_t>& out, const Node& n) {
  using C = Commands;
  C::Put16(out, static_cast<uint16_t>(n.type));
  switch (n.type) {
    case 1:
    case 7:
      C::Put16(out, static_cast<uint16_t>(n.kind));
      C::Put16(out, 0);
      EmitLinks(out, n);
      out.insert(out.end(), n.flags.begin(), n.flags.end());
      out.push_back(0xFF);
      C::Pad4(out);
      EmitPosition(out, n);
      EmitAngles(out, n);
      break;
    case 2:
    case 9:
    case 12:
    case 14:
      EmitLinks(out, n);
      C::Pad4(out);
      C::Put32(out, static_cast<uint32_t>(n.checksum));
      break;
    case 6:
      EmitLinks(out, n);
      C::Pad4(out);
      C::Put32(out, static_cast<uint32_t>(n.checksum));
      n.commands.Emit(out);
      break;
    case 4:
    case 15:
      n.commands.Emit(out);
      break;
    case 5:
      out.push_back(static_cast<uint8_t>(n.kind));
      out.push_back(0);
      EmitLinks(out, n);
      C::Pad4(out);
      EmitPosition(out, n);
      C::Put16(out, static_cast<uint16_t>(n.createAtStart));
      C::Put16(out, static_cast<uint16_t>(n.dropWord));
      C::Put16(out, n.life);
      break;
    case 8:
      EmitLinks(out, n);
      C::Pad4(out);
      EmitPosition(out, n);
      EmitAngles(out, n);
      C::PutString(out, n.name);
      n.commands.Emit(out);
      break;
    case 3:
    case 1001:
    case 10:
    case 11:
      EmitLinks(out, n);
      C::Pad4(out);
      EmitPosition(out, n);
      break;
    case 13:
      EmitLinks(out, n);
      C::Pad4(out);
      EmitPosition(out, n);
      C::Put16(out, static_cast<uint16_t>(n.words[0]));
      C::Put16(out, static_cast<uint16_t>(n.words[1]));
      break;
    case 1000:
      EmitLinks(out, n);
      C::Pad4(out);
      EmitPosition(out, n);
      for (int16_t w : n.words) C::Put16(out, static_cast<uint16_t>(w));
      break;
    case 500:
    case 501:
      C::Pad4(out);
      EmitPosition(out, n);
      for (uint16_t v : n.light) C::Put16(out, v);
      for (uint8_t c : n.colours) C::Put16(out, c);
      break;
    default:
      break;
  }
  out.insert(out.end(), n.extra.begin(), n.extra.end());
}

inline std::vector<uint8_t> Build(const File& f) {
  std::vector<Node> nodes = f.nodes;
  if (f.terminate) nodes.push_back(Node{});
  std::vector<uint8_t> out(f.magic, f.magic + 4);
  Commands::Put16(out, f.version);
  Commands::Put16(out, f.zero);
  Commands::Put32(out, static_cast<uint32_t>(nodes.size()));
  const size_t table = out.size();
  out.resize(table + 4 * nodes.size());
  for (size_t i = 0; i < nodes.size(); i++) {
    Commands::Pad4(out);
    const uint32_t offset = static_cast<uint32_t>(out.size());
    std::memcpy(&out[table + 4 * i], &offset, 4);
    EmitNode(out, nodes[i]);
  }
  Commands::Pad4(out);
  return out;
}

// Node makers for the common cases.
inline Node Restart(const std::string& name, std::array<int32_t, 3> position,
                    std::array<int16_t, 3> angles = {}, Commands commands = {}) {
  Node n;
  n.type = 8;
  n.name = name;
  n.position = position;
  n.angles = angles;
  n.commands = commands;
  return n;
}

inline Node Autoexec(Commands commands, bool twoPlayer = false) {
  Node n;
  n.type = twoPlayer ? 15 : 4;
  n.commands = commands;
  return n;
}

inline Node CommandPoint(int32_t checksum, std::vector<uint16_t> links, Commands commands) {
  Node n;
  n.type = 6;
  n.checksum = checksum;
  n.links = links;
  n.commands = commands;
  return n;
}

inline Node ItemTrigger(int32_t checksum, std::vector<uint16_t> links, int16_t type = 2) {
  Node n;
  n.type = type;
  n.checksum = checksum;
  n.links = links;
  return n;
}

inline Node Object(int16_t kind, std::vector<uint8_t> flags, std::array<int32_t, 3> position,
                   std::vector<uint16_t> links = {}, int16_t type = 1) {
  Node n;
  n.type = type;
  n.kind = kind;
  n.flags = flags;
  n.position = position;
  n.links = links;
  return n;
}

inline Node PowerUp(int16_t kind, std::array<int32_t, 3> position, int16_t createAtStart,
                    int16_t dropWord, uint16_t life, std::vector<uint16_t> links = {}) {
  Node n;
  n.type = 5;
  n.kind = kind;
  n.position = position;
  n.createAtStart = createAtStart;
  n.dropWord = dropWord;
  n.life = life;
  n.links = links;
  return n;
}

// A node of a type that is only a position and links (3, 10, 11, 1001; 13 and 1000 add words).
inline Node Point(int16_t type, std::array<int32_t, 3> position, std::vector<uint16_t> links = {}) {
  Node n;
  n.type = type;
  n.position = position;
  n.links = links;
  return n;
}

inline Node Light(std::array<int32_t, 3> position, std::array<uint16_t, 4> settings,
                  std::array<uint8_t, 6> colours, bool onPulse = false) {
  Node n;
  n.type = onPulse ? 501 : 500;
  n.position = position;
  n.light = settings;
  n.colours = colours;
  return n;
}

}  // namespace trigw
