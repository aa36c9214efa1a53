// Writes "cretex.bin", the texture-set file of create-a-skater: NUL-terminated strings (and a
// raw byte in two places) in six lists, each ended by an empty string:
//   heads   group, head texture, cap texture (may be empty), display name
//   torsos  group, variant byte (0 a new torso style, else a logo of the latest style),
//           chest, upper arm, forearm (may be empty), a spare string, display name
//   legs list  group name followed by its flag byte (at most 12)
//   legs    group, thigh texture, display name
//   shins   texture, display name
//   shoes   texture, display name
// Character 8 of a head texture is its complexion digit ('1' the first); a cap's is '0'.
// Used by mkcretex, the checks and the fuzz seeds.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qvcretex {

struct Head {
  std::string group, head, cap, display;
};
struct Torso {
  std::string group;
  uint8_t variant = 0;
  std::string chest, upperArm, forearm, spare, display;
};
struct LegsGroup {
  std::string name;
  uint8_t flag = 0;
};
struct Legs {
  std::string group, thigh, display;
};
struct Simple {
  std::string texture, display;
};

struct File {
  std::vector<Head> heads;
  std::vector<Torso> torsos;
  std::vector<LegsGroup> legsList;
  std::vector<Legs> legs;
  std::vector<Simple> shins, shoes;
};

namespace detail {
inline void Put(std::vector<uint8_t>& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
}
}  // namespace detail

// A list entry whose first string is empty would end its list early; the writer leaves that
// to the caller (damaged files are made on purpose for the checks).
inline std::vector<uint8_t> Write(const File& file) {
  using detail::Put;
  std::vector<uint8_t> out;
  for (const Head& h : file.heads) {
    Put(out, h.group);
    Put(out, h.head);
    Put(out, h.cap);
    Put(out, h.display);
  }
  out.push_back(0);
  for (const Torso& t : file.torsos) {
    Put(out, t.group);
    out.push_back(t.variant);
    Put(out, t.chest);
    Put(out, t.upperArm);
    Put(out, t.forearm);
    Put(out, t.spare);
    Put(out, t.display);
  }
  out.push_back(0);
  for (const LegsGroup& g : file.legsList) {
    Put(out, g.name);
    out.push_back(g.flag);
  }
  out.push_back(0);
  for (const Legs& l : file.legs) {
    Put(out, l.group);
    Put(out, l.thigh);
    Put(out, l.display);
  }
  out.push_back(0);
  for (const Simple& s : file.shins) {
    Put(out, s.texture);
    Put(out, s.display);
  }
  out.push_back(0);
  for (const Simple& s : file.shoes) {
    Put(out, s.texture);
    Put(out, s.display);
  }
  out.push_back(0);
  return out;
}

// The sample data set's looks: two complexions of two heads each, two torso styles with logos,
// two legs groups, and a few shins and shoes.
inline File Sample() {
  File f;
  f.heads = {{"head_a", "headskn1a.bmp", "", "Light Short"},
             {"head_b", "headskn1b.bmp", "capblan0.bmp", "Light Cap"},
             {"head_a", "headskn2a.bmp", "", "Dark Short"},
             {"head_b", "headskn2b.bmp", "capblan0.bmp", "Dark Cap"}};
  f.torsos = {{"tshirt", 0, "chesttee.bmp", "uarmtee.bmp", "", "", "T-Shirt"},
              {"tshirt", 1, "chestlg1.bmp", "uarmtee.bmp", "", "", "T-Shirt Logo 1"},
              {"tshirt", 1, "chestlg2.bmp", "uarmtee.bmp", "", "", "T-Shirt Logo 2"},
              {"longslv", 0, "chestlng.bmp", "uarmlng.bmp", "farmlng.bmp", "", "Long Sleeve"},
              {"longslv", 1, "chestll1.bmp", "uarmlng.bmp", "farmlng.bmp", "", "Long Sleeve Logo"}};
  f.legsList = {{"shorts", 1}, {"pants", 0}};
  f.legs = {{"shorts", "thighsht.bmp", "Shorts"},
            {"pants", "thighpnt.bmp", "Pants"},
            {"pants", "thighjns.bmp", "Jeans"}};
  f.shins = {{"shinbare.bmp", "Bare"}, {"shinsock.bmp", "Socks"}};
  f.shoes = {{"shoeskt1.bmp", "Skate Shoes"}, {"shoehi1.bmp", "High Tops"}};
  return f;
}

}  // namespace qvcretex
