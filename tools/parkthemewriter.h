// Writer of a park theme's model files: "SkEd%d" (one model and one item per piece model id,
// each a box the size of its footprint and height), "SkEd%d_L" and the walls of each grid size
// "SkEd%d_W%d", and the theme's rail chains "SkEd%d_T.trg". Built on the model file writer; used by the tests and the sample data.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/psxwriter.h"
#include "tools/trigwriter.h"

namespace parktheme {

constexpr int MODELS = 158;
constexpr uint32_t TEXTURE = 0x5EED0001u;
constexpr uint32_t PALETTE = 0x5EED0101u;

struct Size {
  int xCells, zCells, levels;
  bool flat;  // a floor tile: only its top face
};

// The model checksum of a piece of a theme.
inline uint32_t ModelChecksum(int theme, int id) { return 0x7A000000u + uint32_t(theme) * 0x1000u + uint32_t(id); }

// The footprint and height of each piece model id of the sample theme.
inline Size PieceSize(int id) {
  switch (id) {
    case 21: case 36: return {1, 1, 0, true};
    case 23: case 43: return {2, 1, 0, true};
    case 121: case 42: return {2, 2, 0, true};
    case 72: return {2, 2, 1, false};
    case 71: return {2, 1, 1, false};
    case 34: return {1, 1, 1, false};
    case 73: return {2, 2, 2, false};
    case 74: return {2, 1, 2, false};
    case 75: return {1, 1, 2, false};
    case 76: return {2, 2, 3, false};
    case 77: return {2, 1, 3, false};
    case 78: return {1, 1, 3, false};
    case 83: case 99: case 120: case 89: case 91: case 92: case 90: case 84: return {2, 2, 1, false};
    case 5: return {2, 2, 1, false};
    default: return {1, 1, 1, false};
  }
}

// A box from (x0, y0, z0) to (x1, y1, z1) (y down: y0 is the top). Every face is wound
// anticlockwise about its outward normal; the top face is textured.
inline psxw::Model Box(uint32_t checksum, int x0, int y0, int z0, int x1, int y1, int z1, bool flat) {
  psxw::Model m;
  m.checksum = checksum;
  m.box[0] = int16_t(x1);
  m.box[1] = int16_t(x0);
  m.box[2] = int16_t(y1);
  m.box[3] = int16_t(y0);
  m.box[4] = int16_t(z1);
  m.box[5] = int16_t(z0);
  m.radius = ((x1 - x0) + (z1 - z0)) << 12;
  auto v = [&](int x, int y, int z) {
    m.vertices.push_back(psxw::Vertex{int16_t(x), int16_t(y), int16_t(z), 0});
    return uint8_t(m.vertices.size() - 1);
  };
  auto quad = [&](uint8_t a, uint8_t b, uint8_t c, uint8_t d, bool textured) {
    psxw::Face f;
    // Stored drawable (the loader turns bit 0x80 into "drawn").
    f.flags = textured ? 0x0001 | 0x0004 : 0x0004;
    f.vertex[0] = a;
    f.vertex[1] = b;
    f.vertex[2] = c;
    f.vertex[3] = d;
    f.texture = 0;
    m.faces.push_back(f);
  };
  // Top (normal -y).
  quad(v(x0, y0, z0), v(x1, y0, z0), v(x1, y0, z1), v(x0, y0, z1), true);
  if (!flat) {
    quad(v(x1, y0, z0), v(x1, y1, z0), v(x1, y1, z1), v(x1, y0, z1), false);  // +x
    quad(v(x0, y0, z0), v(x0, y0, z1), v(x0, y1, z1), v(x0, y1, z0), false);  // -x
    quad(v(x0, y0, z1), v(x1, y0, z1), v(x1, y1, z1), v(x0, y1, z1), false);  // +z
    quad(v(x0, y0, z0), v(x0, y1, z0), v(x1, y1, z0), v(x1, y0, z0), false);  // -z
  }
  m.normals.push_back(psxw::Vertex{0, -4096, 0, 0});
  return m;
}

inline void AddTexture(psxw::File& f) {
  f.textures = {TEXTURE};
  psxw::Palette p{PALETTE, {}};
  for (int i = 0; i < 16; i++) p.colours.push_back(uint16_t(i * 0x0421));
  f.palettes16 = {p};
  f.records = {psxw::TextureRecord{0, 16, PALETTE, 0, 16, 16, {}}};
}

// The theme file: model i is the box of piece id i, standing on y = 0 from the cell corner.
inline psxw::File ThemeFile(int theme) {
  psxw::File f;
  for (int id = 0; id < MODELS; id++) {
    Size s = PieceSize(id);
    int height = s.flat ? 0 : 170 * s.levels;
    f.models.push_back(Box(ModelChecksum(theme, id), 0, -height, 0, 340 * s.xCells, 0,
                           340 * s.zCells, s.flat));
    f.items.push_back(psxw::Item{0, 0, 0, 0, uint16_t(id)});
  }
  AddTexture(f);
  return f;
}

// The lights file: one small marker model.
inline psxw::File LightsFile(int theme) {
  psxw::File f;
  f.models.push_back(Box(0x7B000000u + uint32_t(theme), 0, -10, 0, 10, 0, 10, true));
  AddTexture(f);
  return f;
}

// The walls of a grid: one wall model along each of the four edges, as items at the edges.
inline psxw::File WallsFile(int theme, int width, int depth) {
  psxw::File f;
  int hw = width * 340 / 2, hd = depth * 340 / 2;
  f.models.push_back(Box(0x7C000000u + uint32_t(theme) * 16u, -hw, -340, 0, hw, 0, 20, false));
  f.models.push_back(Box(0x7C000001u + uint32_t(theme) * 16u, 0, -340, -hd, 20, 0, hd, false));
  f.items = {psxw::Item{0, 0, 0, hd << 12, 0}, psxw::Item{0, 0, 0, (-hd - 20) << 12, 0},
             psxw::Item{0, -hw << 12, 0, 0, 1}, psxw::Item{0, (hw - 20) * 4096, 0, 0, 1}};
  AddTexture(f);
  return f;
}

// One rail chain of a piece model: points relative to the model's item (whole units), the
// rail kind of each point and whether the last point leads back to the first.
struct Rail {
  int piece;
  std::vector<std::array<int32_t, 3>> points;
  int16_t kind;
  bool loop;
};

// The sample theme's rails: a straight rail over the low rail piece (kind 13, which the park
// turns into the theme's own kind) and a loop round the top of the 1 x 1 and 2 x 2 risers.
inline std::vector<Rail> ThemeRails() {
  return {
      {56, {{0, -170, 170}, {170, -170, 170}, {340, -170, 170}}, 13, false},
      {34, {{0, -170, 0}, {340, -170, 0}, {340, -170, 340}, {0, -170, 340}}, 1, true},
      {72, {{0, -170, 0}, {680, -170, 0}, {680, -170, 680}, {0, -170, 680}}, 2, true},
  };
}

// A rail node: position, then its flags word (the rail kind) and an end word.
inline trigw::Node RailNode(std::array<int32_t, 3> position, int16_t kind, std::vector<uint16_t> links) {
  trigw::Node n = trigw::Point(10, position, links);
  n.extra = {uint8_t(kind), uint8_t(uint16_t(kind) >> 8), 0xFF, 0xFF};
  return n;
}

// The theme's trigger file "SkEd%d_T": each chain starts with a rail node linked to the next
// point and to a trick object whose checksum names the piece model.
inline trigw::File RailFile(int theme, const std::vector<Rail>& rails) {
  trigw::File f;
  f.nodes.push_back(trigw::Restart("HO_1P", {0, 0, 0}));
  for (const Rail& r : rails) {
    const uint16_t trickOb = uint16_t(f.nodes.size());
    trigw::Node t;
    t.type = 12;
    t.checksum = int32_t(ModelChecksum(theme, r.piece));
    f.nodes.push_back(t);
    const uint16_t first = uint16_t(f.nodes.size());
    const size_t n = r.points.size();
    for (size_t i = 0; i < n; i++) {
      std::vector<uint16_t> links;
      if (i + 1 < n) links.push_back(uint16_t(first + i + 1));
      else if (r.loop) links.push_back(first);
      if (i == 0) links.push_back(trickOb);
      f.nodes.push_back(RailNode(r.points[i], r.kind, links));
    }
  }
  return f;
}

inline trigw::File RailFile(int theme) { return RailFile(theme, ThemeRails()); }

}  // namespace parktheme
