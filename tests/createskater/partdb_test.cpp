/*
 * Checks how CPartDatabase turns a part list, an animation list and a loaded model region into
 * body groups, variant numbers, animation parts and texture lists. The helpers build a small model
 * file in memory and pack it with normal and low-detail part lists. Start must run before a
 * database is made, because the constructor looks for the region and the lists that Start
 * provides. The tests then read the public tables and the error log, and cover the limits on
 * textures and variants as well as a slot with no region.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/fileio.h"
#include "core/spool.h"
#include "createskater/partdb.h"
#include "tests/support/packwriter.h"
#include "tests/support/psxsupport.h"
#include "tools/psxwriter.h"

namespace {

using Parts = std::vector<std::pair<std::string, std::string>>;

std::vector<uint8_t> Text(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// A textured quad on texture t of the file's list.
psxw::Face Quad(uint32_t t) {
  psxw::Face f;
  f.flags = 0x01 | 0x04;
  f.texture = t;
  return f;
}

// Texture t of the model file has the checksum kTex + t, so the tests can name a texture by its
// offset.
constexpr uint32_t kTex = 0x2000B000u;

// One model per part; textures[i] lists the texture indexes of model i's faces.
psxw::File BaseModel(const std::vector<std::vector<uint32_t>>& textures) {
  psxw::File f;
  psxw::Palette p16{0x3000C001u, {}};
  // Multiplying by 0x0421 puts i into all three five-bit colour components, which gives a ramp of
  // greys: colour 3 is 0x0C63.
  for (int i = 0; i < 16; i++) p16.colours.push_back(uint16_t(i * 0x0421));
  f.palettes16 = {p16};
  for (int t = 0; t < 6; t++) {
    f.textures.push_back(kTex + t);
    f.records.push_back(psxw::TextureRecord{0, 16, p16.checksum, t, 16, 16, {}});
  }
  for (size_t i = 0; i < textures.size(); i++) {
    psxw::Model m;
    m.checksum = 0x1000A000u + uint32_t(i);
    m.vertices = {{0, 0, 0, 0}, {0, -64, 0, 0}, {64, -64, 0, 0}, {64, 0, 0, 0}};
    m.normals = {{0, -4096, 0, 0}};
    // An empty index list makes a model with no faces, and so a part with no textures.
    for (uint32_t t : textures[i]) m.faces.push_back(Quad(t));
    f.models.push_back(m);
  }
  return f;
}

const Parts kNormal = {{"head", "a"},   {"head", "b"},  {"chest", "a"}, {"stomach", "a"},
                       {"pelvis", "a"}, {"board", "a"}, {"hat", "x"}};
// The same parts as kNormal with the two heads swapped. Numbered by first appearance, "b" would be
// variant 0 here but is 1 in the normal list.
const Parts kLow = {{"head", "b"},   {"head", "a"},  {"chest", "a"}, {"stomach", "a"},
                    {"pelvis", "a"}, {"board", "a"}, {"hat", "x"}};

// The mixed case and the longer names test the matching, which ignores case and accepts a part
// name inside a longer one. The last match wins: "head" fits both "HEAD" at 4 and "forehead" at
// 18, and gets 18.
Parts AnimParts() {
  Parts p;
  const char* names[19] = {"pelvis", "torso",  "CHEST", "neck",  "HEAD",  "luparm", "lloarm",
                           "lhand",  "ruparm", "rloarm", "rhand", "lthigh", "lcalf", "lfoot",
                           "rthigh", "rcalf",  "BOARD", "stomachs", "forehead"};
  for (const char* n : names) p.push_back({n, "0"});
  return p;
}

class PartDbTest : public qvtest::SpoolTest {
 protected:
  int row = -1;
  void Start(const Parts& animParts, const std::vector<qvtest::PackFile>& more = {}) {
    std::vector<qvtest::PackFile> files = {
        {"data/", "jl7def.psh", Text(psxw::PartsFile("JL7DEF", kNormal))},
        {"data/", "jl7def_L.psh", Text(psxw::PartsFile("JL7DEF_L", kLow))},
        {"data/", "anims_fe.psh", Text(psxw::PartsFile("ANIMS_FE", animParts))}};
    files.insert(files.end(), more.begin(), more.end());
    qvtest::WriteBytes("Demo.pkr", qvtest::BuildPackImage(files));
    FileIO_Init();
    // There are seven models for the seven listed parts, in the same order. The first repeats a
    // texture and the third uses six, one more than a part can hold.
    row = qvtest::LoadPsxIntoRegion(
        psxw::Build(BaseModel({{0, 0}, {1, 0}, {0, 1, 2, 3, 4, 5}, {}, {}, {3}, {}})), "jl7def1");
    ASSERT_GE(row, 0);
  }
};

TEST_F(PartDbTest, GroupsVariantsAnimPartsAndTextures) {
  Start(AnimParts());
  auto* db = new CPartDatabase(1, 0);
  EXPECT_EQ(db->mRegion, row);
  ASSERT_EQ(db->mPartCount, 7);
  struct Row {
    const char* name;
    int32_t group, variant, anim;
  };
  // One value word shared within a group is one variant; other groups count on their own.
  const Row rows[] = {{"head", 0, 0, 18},  {"head", 0, 1, 18},  {"chest", 1, 0, 2},
                      {"stomach", 1, 0, 17}, {"pelvis", 2, 0, 0}, {"board", 3, 0, 16},
                      {"hat", -1, -1, -1}};
  for (int i = 0; i < 7; i++) {
    EXPECT_STREQ(db->mParts[i].name, rows[i].name);
    EXPECT_EQ(db->mParts[i].bodyGroup, rows[i].group) << i;
    EXPECT_EQ(db->mParts[i].variant, rows[i].variant) << i;
    EXPECT_EQ(db->mParts[i].animPart, rows[i].anim) << i;
  }
  EXPECT_EQ(db->mVariantCounts[0], 2);
  EXPECT_EQ(db->mVariantCounts[1], 1);
  // The variant index comes first and the group second: [1][0] is the second head. Read the other
  // way round it would be the chest's "a".
  EXPECT_STREQ(db->mVariantNames[1][0], "b");
  EXPECT_EQ(db->FindVariant("b", 0), 1);
  EXPECT_EQ(db->FindVariant("b", 1), -1);
  // The groups run from 0 to 3, so 4 is refused with a log line and -1.
  EXPECT_EQ(db->FindVariant("a", 4), -1);
  EXPECT_EQ(db->FindBodyGroup("left_hand"), 1);
  EXPECT_EQ(db->FindBodyGroup("back_wheel"), 3);
  // Group names are matched with case, unlike animation names, so "Head" is not found although
  // "head" is in group 0.
  EXPECT_EQ(db->FindBodyGroup("Head"), -1);
  const std::string log = Log();
  EXPECT_NE(log.find("Part not found"), std::string::npos);
  EXPECT_NE(log.find("invalid body group"), std::string::npos);
  EXPECT_NE(log.find("Invalid anim index for hat pelvis"), std::string::npos);

  // Textures: each distinct checksum once, at most five per part.
  EXPECT_EQ(db->mParts[0].checksumCount, 1);
  EXPECT_EQ(db->mParts[0].checksums[0], kTex);
  // Checksums keep the order in which the faces first use them, so texture 1 comes before texture
  // 0 here.
  ASSERT_EQ(db->mParts[1].checksumCount, 2);
  EXPECT_EQ(db->mParts[1].checksums[0], kTex + 1);
  EXPECT_EQ(db->mParts[1].checksums[1], kTex);
  EXPECT_EQ(db->mParts[2].checksumCount, 5);
  EXPECT_EQ(db->mParts[2].checksums[4], kTex + 4);
  EXPECT_EQ(db->mParts[3].checksumCount, 0);
  EXPECT_EQ(db->mParts[5].checksums[0], kTex + 3);
  // The third model's sixth texture, kTex + 5, is dropped and logged. The first five stay.
  EXPECT_NE(Log().find("Too many unique checksums in part"), std::string::npos);
  EXPECT_EQ(Log().find("No checksums?"), std::string::npos);

  uint32_t list[32];
  int count = 0;
  // The database was built from row, so the next region is refused as a source.
  db->CollectModelTextures(row + 1, 0, list, &count);
  EXPECT_NE(Log().find("Can't use non-source region"), std::string::npos);

  // Deleting the database frees its region.
  delete db;
  EXPECT_EQ(Regions[row].name[0], 0);
}

TEST_F(PartDbTest, LowDetailKeepsTheNormalVariantNumbers) {
  Start(AnimParts());
  auto* db = new CPartDatabase(1, 1);
  ASSERT_EQ(db->mPartCount, 7);
  EXPECT_EQ(db->mParts[0].variant, 1);  // "b" is the normal model's second head
  EXPECT_EQ(db->mParts[1].variant, 0);
  EXPECT_EQ(db->mParts[2].variant, 0);
  // The name table is renumbered along with the parts, so a variant number means the same head in
  // both levels of detail.
  EXPECT_STREQ(db->mVariantNames[0][0], "a");
  EXPECT_STREQ(db->mVariantNames[1][0], "b");
  EXPECT_NE(Log().find("remapping b head 0->1"), std::string::npos);
  EXPECT_NE(Log().find("remapping a head 1->0"), std::string::npos);
  delete db;
}

TEST_F(PartDbTest, SeventeenthVariantAndAnimListCount) {
  Parts many;
  for (int i = 0; i < 17; i++) many.push_back({"head", "v" + std::to_string(i)});
  Parts short19 = AnimParts();
  // This leaves 18 names where 19 are expected. The mismatch is logged, but the names that remain
  // are still matched.
  short19.pop_back();
  Start(short19, {{"data/", "jl7many.psh", Text(psxw::PartsFile("jl7many", many))}});
  auto* db = new CPartDatabase(1, 0);
  EXPECT_NE(Log().find("Wrong number of parts"), std::string::npos);
  EXPECT_EQ(db->mParts[0].animPart, 4);  // "HEAD": "forehead" is not in the shorter list
  // Checked before the second list is loaded, so the same message found later must come from
  // LoadParts.
  EXPECT_EQ(Log().find("Too many groups"), std::string::npos);
  db->LoadParts("jl7many");
  // Loading a list replaces the earlier one: the count is 17, not 7 + 17.
  ASSERT_EQ(db->mPartCount, 17);
  EXPECT_EQ(db->mVariantCounts[0], 16);
  EXPECT_EQ(db->mParts[15].variant, 15);
  // A group holds 16 variants, numbered 0 to 15. The seventeenth part stays in the table but gets
  // no variant number.
  EXPECT_EQ(db->mParts[16].variant, -1);
  EXPECT_NE(Log().find("Too many groups"), std::string::npos);
  // The table now lists 17 parts while the region still holds seven models, and the call logs an
  // error.
  db->CollectTextures(row);
  EXPECT_NE(Log().find("Has the part name table been built yet?"), std::string::npos);
  delete db;

  // No region of the slot.
  auto* none = new CPartDatabase(3, 0);
  // The region name is built from the slot number. With no such region the constructor still
  // finishes, and the database can be deleted with mRegion at -1.
  EXPECT_EQ(none->mRegion, -1);
  EXPECT_NE(Log().find("Could not find region jl7def3"), std::string::npos);
  delete none;
}

}  // namespace
