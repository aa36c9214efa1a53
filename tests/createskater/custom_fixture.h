// A custom slot's base model on the headless display device: one model per body part (two
// heads, a part in no group), twelve textures with a palette each, the part lists, a texture-set
// database and the bitmaps of "skatedit\" in the pack.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Pc/d3dfunc.h"
#include "Pc/texture.h"
#include "core/fileio.h"
#include "core/memory.h"
#include "core/spool.h"
#include "core/spoolmanager.h"
#include "core/spoolqueue.h"
#include "core/texnode.h"
#include "createskater/createspool.h"
#include "createskater/custominfo.h"
#include "createskater/custommodel.h"
#include "createskater/partdb.h"
#include "createskater/texturedb.h"
#include "render/palette.h"
#include "tests/support/device.h"
#include "tests/support/packwriter.h"
#include "tests/support/psxsupport.h"
#include "tools/bmpwriter.h"
#include "tools/cretexwriter.h"
#include "tools/psxwriter.h"

namespace qvtest {

constexpr uint32_t kTexBase = 0x2000B000u;
constexpr uint32_t kPalBase = 0x3000C000u;
constexpr int kTextures = 12;
// The textures: head skin, cap, chest, pelvis, upper arm, forearm, hand, thigh, shin, shoe,
// board, wheel.
enum { T_HEAD, T_CAP, T_CHEST, T_PELVIS, T_UARM, T_FARM, T_HAND, T_THIGH, T_SHIN, T_SHOE, T_BOARD, T_WHEEL };
inline uint32_t Tex(int t) { return kTexBase + static_cast<uint32_t>(t); }

struct FixturePart {
  const char* name;
  const char* variant;
  std::vector<int> textures;
};

// Model i of the base model; the anim list is the 19 part names with the board at 16.
inline const std::vector<FixturePart>& BaseParts() {
  static const std::vector<FixturePart> parts = {
      {"pelvis", "a", {T_PELVIS}},         {"stomach", "a", {T_CHEST}},         {"chest", "a", {T_CHEST}},
      {"head", "a", {T_HEAD, T_CAP}},      {"head", "b", {T_CAP, T_HEAD}},      {"left_bicep", "a", {T_UARM}},
      {"left_forearm", "a", {T_FARM}},     {"left_hand", "a", {T_HAND}},        {"right_bicep", "a", {T_UARM}},
      {"right_forearm", "a", {T_FARM}},    {"right_hand", "a", {T_HAND}},       {"left_thigh", "a", {T_THIGH}},
      {"left_shin", "a", {T_THIGH, T_SHIN}}, {"left_shoe", "a", {T_SHIN, T_SHOE}}, {"right_thigh", "a", {T_THIGH}},
      {"right_shin", "a", {T_THIGH, T_SHIN}}, {"right_shoe", "a", {T_SHIN, T_SHOE}}, {"board", "a", {T_BOARD, T_WHEEL}},
      {"front_wheel", "a", {T_WHEEL}},     {"back_wheel", "a", {T_WHEEL}},      {"hat", "x", {T_HEAD}},
  };
  return parts;
}

inline const char* const* AnimNames() {
  static const char* const names[19] = {"pelvis",     "stomach",      "chest",      "head",        "left_bicep",
                                        "left_forearm", "left_hand",  "right_bicep", "right_forearm", "right_hand",
                                        "left_thigh", "left_shin",    "left_shoe",  "right_thigh", "right_shin",
                                        "right_shoe", "board",        "front_wheel", "back_wheel"};
  return names;
}

// Colour word of every entry of a texture's palette: the cap's hue is 350 degrees.
inline uint16_t PaletteWord(int t) {
  switch (t) {
    case T_CAP: return 0x141F;     // red 31, blue 5
    case T_CHEST: return 0x001F;   // pure red
    default: return static_cast<uint16_t>(0x0421 * (t + 1));
  }
}

inline psxw::File BaseModelFile() {
  psxw::File f;
  for (int t = 0; t < kTextures; t++) {
    f.textures.push_back(Tex(t));
    f.palettes256.push_back(psxw::Palette{kPalBase + uint32_t(t), std::vector<uint16_t>(256, PaletteWord(t))});
    const uint16_t w = t == T_HEAD ? 32 : t == T_BOARD ? 64 : 16;
    const uint16_t h = t == T_HEAD || t == T_BOARD ? 32 : 16;
    f.records.push_back(psxw::TextureRecord{0, 256, kPalBase + uint32_t(t), t, w, h,
                                            std::vector<uint8_t>(size_t{w} * h, uint8_t(t + 1))});
  }
  const auto& parts = BaseParts();
  for (size_t i = 0; i < parts.size(); i++) {
    psxw::Model m;
    m.checksum = 0x1000A000u + uint32_t(i);
    // Models far apart: no seam is welded by accident.
    const int16_t x = static_cast<int16_t>(i * 200);
    m.vertices = {{x, 0, 0, 0}, {x, -64, 0, 0}, {int16_t(x + 64), -64, 0, 0}, {int16_t(x + 64), 0, 0, 0}};
    for (int t : parts[i].textures) {
      psxw::Face face;
      face.flags = 0x01 | 0x04;
      face.texture = uint32_t(t);
      m.faces.push_back(face);
    }
    m.normals.assign(m.vertices.size() + m.faces.size(), psxw::Vertex{0, -4096, 0, 0});
    f.models.push_back(m);
  }
  return f;
}

// An 8-bit bitmap whose every pixel is the index; its colours (which the texture's palette
// takes) are all one: hue 350 for the cap, pure red for the chest, a blue otherwise.
inline std::vector<uint8_t> Bitmap(const std::string& name, uint8_t index) {
  qvbmp::Rgb colour{96, 144, 200};
  if (name == "capblue0.bmp") colour = {248, 0, 40};
  if (name == "chestaa0.bmp") colour = {248, 0, 0};
  std::vector<qvbmp::Rgb> palette(256, colour);
  return qvbmp::WriteIndexed(16, 16, 8, palette, std::vector<uint8_t>(256, index));
}

// Set ids: heads 0 (no cap) and 1 (head "b" with a cap, same complexion); torsos 2 (tee),
// 3 (its logo) and 4 (long sleeves with a forearm); legs 5; shins 6; shoes 7.
inline qvcretex::File Looks(uint8_t legsFlag) {
  qvcretex::File f;
  f.heads = {{"a", "headskn1.bmp", "", "Short"}, {"b", "headskb1.bmp", "capblue0.bmp", "Cap"}};
  f.torsos = {{"a", 0, "chestaa0.bmp", "uarmtee0.bmp", "", "", "Tee"},
              {"a", 1, "chestlg0.bmp", "uarmtee0.bmp", "", "", "Logo"},
              {"a", 0, "chestln0.bmp", "uarmlng0.bmp", "farmlng0.bmp", "", "Long"}};
  f.legsList = {{"a", legsFlag}};
  f.legs = {{"a", "thighsh0.bmp", "Shorts"}};
  f.shins = {{"shinsoc0.bmp", "Socks"}};
  f.shoes = {{"shoeskt0.bmp", "Skate"}};
  return f;
}

// The bitmaps a build may ask for, each filled with its own index.
inline const std::map<std::string, uint8_t>& BitmapIndexes() {
  static const std::map<std::string, uint8_t> names = {
      {"headskn1.bmp", 40}, {"headskn3.bmp", 41}, {"headskb3.bmp", 42}, {"capblue0.bmp", 43},
      {"chestaa0.bmp", 44}, {"chestlg0.bmp", 45}, {"chestln0.bmp", 46}, {"uarmtee0.bmp", 47},
      {"uarmlng0.bmp", 48}, {"farmlng0.bmp", 49}, {"handopn3.bmp", 50}, {"thighsh0.bmp", 51},
      {"shinsoc0.bmp", 52}, {"shoeskt0.bmp", 53}, {"shoelkt0.bmp", 54}, {"handopn1.bmp", 55},
      {"headskb1.bmp", 56}, {"chestsk3.bmp", 57}, {"chestsk1.bmp", 58},
      {"headskn2.bmp", 59}, {"handopn2.bmp", 60}};
  return names;
}

class CustomSkaterTest : public testing::Test {
 protected:
  ScratchDir dir;
  CTextureSetDatabase* looks = nullptr;
  int base = -1;

  void SetUp() override {
    ASSERT_TRUE(OpenTestDevice(320, 240));
    AllowAnyTextureSize();
    UseReplacementTextures = 0;
    Pal_Init(256, 80);
    pSpoolTextureTable = &SpoolDefaultTextureTable;
    Spool_Reset();
    GCreateSpooler.Reset();
  }
  void TearDown() override {
    GCreateSpooler.Reset();
    Spooler_Destroy();
    GBuildTexSetDb = nullptr;
    delete looks;
    Spool_ClearAllRegions();
    D3dfunc_ReleaseAll(1);
    Mem_DestroyPool();
  }
  // The pack (with any extra files), slot 1's base model region and the looks (legs list flag
  // as given).
  void Start(uint8_t legsFlag = 1, const std::vector<PackFile>& extra = {}) {
    std::vector<std::pair<std::string, std::string>> parts, anims;
    for (const FixturePart& p : BaseParts()) parts.push_back({p.name, p.variant});
    for (int i = 0; i < 19; i++) anims.push_back({AnimNames()[i], "0"});
    std::vector<PackFile> files = {
        {"data/", "jl7def.psh", Text(psxw::PartsFile("JL7DEF", parts))},
        {"data/", "anims_fe.psh", Text(psxw::PartsFile("ANIMS_FE", anims))}};
    for (const auto& [name, index] : BitmapIndexes()) files.push_back({"data/skatedit/", name, Bitmap(name, index)});
    files.insert(files.end(), extra.begin(), extra.end());
    WriteBytes("Demo.pkr", BuildPackImage(files));
    FileIO_Init();
    base = LoadPsxIntoRegion(psxw::Build(BaseModelFile()), "jl7def1");
    ASSERT_GE(base, 0);
    looks = new CTextureSetDatabase(0);
    const std::vector<uint8_t> image = qvcretex::Write(Looks(legsFlag));
    ASSERT_TRUE(looks->Parse(image.data(), int32_t(image.size()), "cretex.bin"));
    ASSERT_EQ(looks->mCount, 8);
    GCustomInfo[1] = SCustomInfo{};
    for (SCustomColour& c : GCustomInfo[1].colours) c = SCustomColour{0, 128, 128, 0};
    GCustomInfo[1].weight = 100;
  }
  static std::vector<uint8_t> Text(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }
  std::string Log() { return ReadFile(dir.file("QVPCERR.LOG")); }
  // The first pixel of a texture: the bitmap index once replaced.
  static int Pixel(int t) {
    STextureNode* node = Spool_FindTexture(Tex(t));
    if (!node || !node->d3dTexture || !node->d3dTexture->pixels) return -1;
    return node->d3dTexture->pixels[0];
  }
  static int Index(const char* bitmap) { return BitmapIndexes().at(bitmap); }
  // A skater of slot 1 with its region made.
  CCustomSkater* Make(int useSpooler = 0) {
    auto* skater = new CCustomSkater(1, 0, nullptr);
    NameParts(skater->mPartDb);
    skater->LoadInfo(1);
    skater->mUseSpooler = useSpooler;
    skater->CreateRegion(1);
    return skater;
  }
  // The part list reader ends a piece name at its first "_", so the body part names are put
  // into the database here, with their groups, variants and animation parts.
  static void NameParts(CPartDatabase* db) {
    const auto& parts = BaseParts();
    ASSERT_EQ(db->mPartCount, static_cast<int>(parts.size()));
    memset(db->mVariantNames, 0, sizeof(db->mVariantNames));
    for (int g = 0; g < PARTDB_GROUPS; g++) {
      snprintf(db->mVariantNames[0][g], PARTDB_NAME_CHARS, "a");
      db->mVariantCounts[g] = 1;
    }
    snprintf(db->mVariantNames[1][0], PARTDB_NAME_CHARS, "b");
    db->mVariantCounts[0] = 2;
    for (size_t i = 0; i < parts.size(); i++) {
      SBodyPart& part = db->mParts[i];
      snprintf(part.name, sizeof(part.name), "%s", parts[i].name);
      part.bodyGroup = -1;
      for (int g = 0; g < PARTDB_GROUPS; g++)
        for (int k = 0; k < BodyGroupParts[g].count; k++)
          if (strcmp(BodyGroupParts[g].names[k], part.name) == 0) part.bodyGroup = g;
      part.variant = part.bodyGroup < 0 ? -1 : strcmp(parts[i].variant, "b") == 0 ? 1 : 0;
      part.animPart = -1;
      for (int a = 0; a < 19; a++)
        if (strcmp(AnimNames()[a], part.name) == 0) part.animPart = a;
    }
  }
  // The full look of Create_BuildSkater: head, body sets, shoes.
  void Dress(CCustomSkater* skater, int head, int torso, int skinTone) {
    GBuildTexSetDb = looks;
    skater->ApplyTextureSet(TEXSET_HEAD, head, skinTone);
    skater->ApplyBodySets(torso, 5, 6, skinTone);
    skater->ApplyTextureSet(TEXSET_SHOES, 7, skinTone);
    GBuildTexSetDb = nullptr;
  }
};

}  // namespace qvtest
