// Writer of model files (".psx") and part lists (".psh"), from the same description as the
// loader: header, item records, model table, model records, chunk list ended by -1, model and
// texture checksums, palettes and texture records. Used by the psxmake tool, the tests, the
// fuzz seeds and the benchmark.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace psxw {

struct Vertex {
  int16_t x = 0, y = 0, z = 0;
  uint8_t flags = 0;
};

struct Face {
  uint16_t flags = 0;
  uint8_t vertex[4] = {0, 1, 2, 3};
  uint8_t colour[4] = {128, 128, 128, 0};
  uint16_t normal = 0;
  uint16_t flags2 = 0;
  uint32_t texture = 0;  // index into the file's texture list
  uint8_t uv[8] = {};
  uint32_t window = 0;
  uint32_t length = 0;   // 0: the smallest record its flags need
};

inline uint32_t FaceLength(const Face& f) {
  if (f.length) return f.length;
  if ((f.flags & 0x23) == 0x23) return 32;
  if (f.flags & 0x01) return 28;
  return 16;
}

struct Model {
  uint32_t checksum = 0;
  uint8_t flags = 0x08;  // new-style bounding box
  uint8_t flags2 = 0;
  int32_t radius = 0;
  int16_t box[6] = {};
  int16_t lodDistance = -1;
  uint16_t nextLod = 0xFFFF;
  std::vector<Vertex> vertices;
  std::vector<Vertex> normals;
  std::vector<Face> faces;
};

struct Item {
  int16_t renderFlags = 0;
  int32_t x = 0, y = 0, z = 0;
  uint16_t model = 0;
};

struct Palette {
  uint32_t checksum = 0;
  std::vector<uint16_t> colours;  // 16 or 256
};

struct TextureRecord {
  int32_t flags = 0;  // bit 0 tiled
  int32_t colours = 256;
  uint32_t paletteChecksum = 0;
  int32_t index = 0;
  uint16_t width = 0, height = 0;
  std::vector<uint8_t> pixels;  // empty: zero pixels of the size the colour count calls for
};

struct Chunk {
  int32_t tag = 0;
  std::vector<uint8_t> data;
};

struct Sequence {
  std::string name;
  std::vector<std::pair<int32_t, int32_t>> frames;  // frame offsets word, texture index
};

struct File {
  int32_t word0 = 0;
  std::vector<Item> items;
  std::vector<Model> models;
  std::vector<Chunk> chunks;
  std::vector<uint32_t> textures;
  std::vector<Palette> palettes16;
  std::vector<Palette> palettes256;
  std::vector<TextureRecord> records;
};

class Out {
 public:
  std::vector<uint8_t> bytes;
  void u8(uint8_t v) { bytes.push_back(v); }
  void u16(uint16_t v) { raw(&v, 2); }
  void i16(int16_t v) { raw(&v, 2); }
  void u32(uint32_t v) { raw(&v, 4); }
  void i32(int32_t v) { raw(&v, 4); }
  void raw(const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    bytes.insert(bytes.end(), b, b + n);
  }
  void pad4() {
    while (bytes.size() & 3) bytes.push_back(0);
  }
  void put32(size_t at, uint32_t v) { memcpy(bytes.data() + at, &v, 4); }
  size_t size() const { return bytes.size(); }
};

inline void WriteModel(Out& o, const Model& m) {
  o.u8(m.flags);
  o.u8(m.flags2);
  o.u16(static_cast<uint16_t>(m.vertices.size()));
  o.u16(static_cast<uint16_t>(m.normals.size()));
  o.u16(static_cast<uint16_t>(m.faces.size()));
  o.i32(m.radius);
  for (int16_t b : m.box) o.i16(b);
  o.i16(m.lodDistance);
  o.u16(m.nextLod);
  for (const auto* list : {&m.vertices, &m.normals})
    for (const Vertex& v : *list) {
      o.i16(v.x);
      o.i16(v.y);
      o.i16(v.z);
      o.u8(v.flags);
      o.u8(0);
    }
  for (const Face& f : m.faces) {
    uint32_t length = FaceLength(f);
    size_t start = o.size();
    o.u32(f.flags | (length << 16));
    o.raw(f.vertex, 4);
    o.raw(f.colour, 4);
    o.u16(f.normal);
    o.u16(f.flags2);
    o.u32(f.texture);
    o.raw(f.uv, 8);
    o.u32(f.window);
    // Cut or pad the record to its length.
    o.bytes.resize(start + length, 0);
  }
}

inline size_t PixelBytes(const TextureRecord& t) {
  return t.colours == 16 ? size_t{t.width} * t.height / 2 : size_t{t.width} * t.height;
}

inline std::vector<uint8_t> Build(const File& f) {
  Out o;
  o.i32(f.word0);
  o.u32(0);  // chunk-list offset, below
  o.i32(static_cast<int32_t>(f.items.size()));
  for (const Item& it : f.items) {
    size_t start = o.size();
    o.i16(it.renderFlags);
    o.u16(0);
    o.i32(it.x);
    o.i32(it.y);
    o.i32(it.z);
    o.bytes.resize(start + 22, 0);
    o.u16(it.model);
    o.bytes.resize(start + 36, 0);
  }
  o.i32(static_cast<int32_t>(f.models.size()));
  size_t table = o.size();
  for (size_t i = 0; i < f.models.size(); i++) o.u32(0);
  for (size_t i = 0; i < f.models.size(); i++) {
    o.put32(table + 4 * i, static_cast<uint32_t>(o.size()));
    WriteModel(o, f.models[i]);
  }
  o.pad4();
  o.put32(4, static_cast<uint32_t>(o.size()));
  for (const Chunk& c : f.chunks) {
    o.i32(c.tag);
    uint32_t length = static_cast<uint32_t>((c.data.size() + 3) & ~size_t{3});
    o.u32(length);
    o.raw(c.data.data(), c.data.size());
    o.pad4();
  }
  o.i32(-1);
  for (const Model& m : f.models) o.u32(m.checksum);
  o.i32(static_cast<int32_t>(f.textures.size()));
  for (uint32_t t : f.textures) o.u32(t);
  for (const auto* list : {&f.palettes16, &f.palettes256}) {
    size_t n = list == &f.palettes16 ? 16 : 256;
    o.i32(static_cast<int32_t>(list->size()));
    for (const Palette& p : *list) {
      o.u32(p.checksum);
      for (size_t c = 0; c < n; c++) o.u16(c < p.colours.size() ? p.colours[c] : 0);
    }
  }
  o.i32(static_cast<int32_t>(f.records.size()));
  size_t records = o.size();
  for (size_t i = 0; i < f.records.size(); i++) o.u32(0);
  for (size_t i = 0; i < f.records.size(); i++) {
    const TextureRecord& t = f.records[i];
    o.put32(records + 4 * i, static_cast<uint32_t>(o.size()));
    o.i32(t.flags);
    o.i32(t.colours);
    o.u32(t.paletteChecksum);
    o.i32(t.index);
    o.u16(t.width);
    o.u16(t.height);
    std::vector<uint8_t> pixels = t.pixels;
    pixels.resize(PixelBytes(t), 0);
    o.raw(pixels.data(), pixels.size());
    o.pad4();
  }
  return o.bytes;
}

// Chunk 69: sprite sequences.
inline Chunk SequenceChunk(const std::vector<Sequence>& sequences) {
  Out o;
  o.i32(static_cast<int32_t>(sequences.size()));
  for (const Sequence& s : sequences) {
    char name[8] = {};
    memcpy(name, s.name.data(), s.name.size() < 8 ? s.name.size() : 8);
    o.raw(name, 8);
    o.i32(static_cast<int32_t>(s.frames.size()));
    for (auto [offsets, texture] : s.frames) {
      o.i32(offsets);
      o.i32(texture);
    }
  }
  return Chunk{69, o.bytes};
}

// The "RGBs" colour table.
inline Chunk ColourChunk(const std::vector<uint32_t>& colours) {
  Out o;
  for (uint32_t c : colours) o.u32(c);
  return Chunk{0x73424752, o.bytes};
}

// Chunk 42: the animation count, (offset, 0) pairs counted from the count word, the bytes.
inline Chunk AnimChunk(const std::vector<std::vector<uint8_t>>& anims, int32_t tag = 42) {
  Out o;
  o.i32(static_cast<int32_t>(anims.size()));
  uint32_t at = 4 + 8 * static_cast<uint32_t>(anims.size());
  for (const auto& a : anims) {
    o.u32(at);
    o.u32(0);
    at += static_cast<uint32_t>((a.size() + 3) & ~size_t{3});
  }
  for (const auto& a : anims) {
    o.raw(a.data(), a.size());
    o.pad4();
  }
  return Chunk{tag, o.bytes};
}

inline Chunk HierChunk(const std::vector<uint8_t>& data) { return Chunk{0x52454948, data}; }

// A part list: one line "<base>part_<piece>_<value> <comment>" per entry.
inline std::string PartsFile(const std::string& base, const std::vector<std::pair<std::string, std::string>>& parts) {
  std::string text;
  for (const auto& [piece, value] : parts) text += base + "part_" + piece + "_" + value + "\tpart\n";
  return text;
}

// A grid of textured quads over an environment: rows x columns faces sharing a vertex grid.
inline Model GridModel(uint32_t checksum, int rows, int columns, int textures) {
  Model m;
  m.checksum = checksum;
  int cells = 0;
  // Each model keeps below 256 vertices: faces index them with one byte.
  for (int r = 0; r <= rows; r++)
    for (int c = 0; c <= columns; c++) m.vertices.push_back(Vertex{int16_t(c * 64), 0, int16_t(r * 64), 0});
  for (int r = 0; r < rows; r++)
    for (int c = 0; c < columns; c++, cells++) {
      Face f;
      f.flags = 0x01 | 0x04;
      int base = r * (columns + 1) + c;
      f.vertex[0] = uint8_t(base);
      f.vertex[1] = uint8_t(base + 1);
      f.vertex[2] = uint8_t(base + columns + 1);
      f.vertex[3] = uint8_t(base + columns + 2);
      f.normal = 0;
      f.texture = uint32_t(cells % textures);
      m.faces.push_back(f);
    }
  m.normals.push_back(Vertex{0, -4096, 0, 0});
  return m;
}

// A small complete file: two items, a textured model (a 16-colour and a 256-colour texture),
// a model with per-vertex colours from the colour table, both palette kinds, a colour table,
// a hierarchy and a chunk of an unknown kind.
inline File SampleFile() {
  File f;
  Model ground = GridModel(0x1000A001u, 2, 4, 2);
  ground.radius = 300 << 12;
  Model post;
  post.checksum = 0x1000A002u;
  post.vertices = {{0, 0, 0, 0}, {0, -128, 0, 0}, {32, -128, 0, 0}, {32, 0, 0, 0}};
  Face tri;
  tri.flags = 0x10 | 0x0800;
  tri.vertex[0] = 0;
  tri.vertex[1] = 1;
  tri.vertex[2] = 2;
  tri.colour[0] = 0;
  tri.colour[1] = 1;
  tri.colour[2] = 2;
  Face quad;
  quad.flags = 0x0080;  // stored hidden
  post.faces = {tri, quad};
  f.models = {ground, post};
  f.items = {Item{0, 0, 0, 0, 0}, Item{0, 100 << 12, 0, 50 << 12, 1}};
  f.textures = {0x2000B001u, 0x2000B002u};
  Palette p16{0x3000C001u, {}};
  for (int i = 0; i < 16; i++) p16.colours.push_back(uint16_t(i * 0x0421));
  Palette p256{0x3000C002u, {}};
  for (int i = 0; i < 256; i++) p256.colours.push_back(uint16_t((i * 37) & 0x7FFF));
  f.palettes16 = {p16};
  f.palettes256 = {p256};
  TextureRecord t16{0, 16, p16.checksum, 0, 16, 16, {}};
  for (int i = 0; i < 128; i++) t16.pixels.push_back(uint8_t((i & 15) | ((i * 3 & 15) << 4)));
  TextureRecord t256{1, 256, p256.checksum, 1, 32, 32, {}};
  for (int i = 0; i < 1024; i++) t256.pixels.push_back(uint8_t(i * 7));
  f.records = {t16, t256};
  f.chunks = {ColourChunk({0x000000FFu, 0x0000FF00u, 0x00FF0000u}), Chunk{1234, {1, 2, 3, 4}},
              HierChunk({0, 0, 0, 0, 1, 0, 0, 0})};
  return f;
}

// A large environment: rows of 100 textured quads, one model and item per row, 64 textures
// of 32 x 32 with one 256-colour palette.
inline File EnvironmentFile(int faces) {
  File f;
  const int columns = 100;
  const int textures = 64;
  for (int t = 0; t < textures; t++) {
    f.textures.push_back(0x4000D000u + uint32_t(t));
    f.records.push_back(TextureRecord{0, 256, 0x5000E000u, t, 32, 32, {}});
  }
  f.palettes256 = {Palette{0x5000E000u, std::vector<uint16_t>(256, 0x4210)}};
  int made = 0;
  for (int m = 0; made < faces; m++) {
    int n = faces - made < columns ? faces - made : columns;
    f.models.push_back(GridModel(0x6000F000u + uint32_t(m), 1, n, textures));
    f.items.push_back(Item{0, (m % 50) * (64 << 12) * columns, 0, (m / 50) * (64 << 12), uint16_t(m)});
    made += n;
  }
  return f;
}

// Chunk 10: the zone grid. cells[z][x] lists item indices of cell (x, z); the two leading
// words of each cell record are written as 0.
struct ZoneGrid {
  int32_t minX = 0, minZ = 0, maxX = 0, maxZ = 0;  // 12 fraction bits
  int16_t cellsX = 0, cellsZ = 0;
  std::vector<std::vector<std::vector<int32_t>>> cells;
};

inline Chunk ZoneChunk(const ZoneGrid& g) {
  Out o;
  o.i32(g.minX);
  o.i32(g.minZ);
  o.i32(g.maxX);
  o.i32(g.maxZ);
  o.i16(g.cellsX);
  o.i16(g.cellsZ);
  for (int z = 0; z < g.cellsZ; z++)
    for (int x = 0; x < g.cellsX; x++) {
      const std::vector<int32_t> none;
      const std::vector<int32_t>& list =
          size_t(z) < g.cells.size() && size_t(x) < g.cells[z].size() ? g.cells[z][x] : none;
      o.i32(0);
      o.i32(0);
      o.i32(static_cast<int32_t>(list.size()));
      for (int32_t i : list) o.i32(i);
      o.i32(0);
    }
  return Chunk{10, o.bytes};
}

inline bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return fclose(f) == 0 && ok;
}

}  // namespace psxw
