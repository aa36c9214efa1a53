/*
 * Checks the texture-set database, from reading cretex.bin to stepping through the loaded sets.
 * The tests describe a file with the cretex writer, turn it into bytes and either place it in a
 * resource pack for the default constructor or pass it straight to Parse. The resulting sets are
 * numbered in file order, grouped into families by their root id, and point to texture entries
 * that sets can share. Messages are checked through the log file, which keeps earlier lines, so a
 * check that something was not logged has to come before the call that logs it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/fileio.h"
#include "core/init.h"
#include "core/memory.h"
#include "createskater/texturedb.h"
#include "tests/support/packwriter.h"
#include "tests/support/testsupport.h"
#include "tools/cretexwriter.h"

namespace {

std::string Log() { return qvtest::ReadFile("QVPCERR.LOG"); }
bool Logged(const std::string& text) { return Log().find(text) != std::string::npos; }

class TextureDbTest : public ::testing::Test {
 protected:
  qvtest::ScratchDir dir;
  // The pool has to exist before its heaps can be split.
  void SetUp() override {
    Mem_CreatePool();
    Init_SplitHeaps(16);
  }
  void TearDown() override { Mem_DestroyPool(); }

  // A database read from cretex.bin in the resource pack.
  CTextureSetDatabase* FromFile(const std::vector<uint8_t>& bytes) {
    // The pack must be on disk before FileIO_Init, and FileIO_Init must run before the
    // constructor, which reads the file at once.
    qvtest::WriteBytes("Demo.pkr", qvtest::BuildPackImage({{"data/", "cretex.bin", bytes}}));
    FileIO_Init();
    return new CTextureSetDatabase;
  }
  CTextureSetDatabase* FromImage(const qvcretex::File& file, bool* accepted = nullptr) {
    std::vector<uint8_t> bytes = qvcretex::Write(file);
    // The constructor argument 0 gives an empty database that reads no file, so Parse alone
    // decides what goes in. The caller deletes the result, even when the image was refused.
    auto* db = new CTextureSetDatabase(0);
    bool ok = db->Parse(bytes.data(), static_cast<int32_t>(bytes.size()), "cretex.bin");
    if (accepted) *accepted = ok;
    return db;
  }
};

// Does not check i, which must be below the set's textureCount.
const char* Tex(const STextureSet* set, int i) { return set->textures[i]->name; }

TEST_F(TextureDbTest, SampleFileFamiliesKindsAndTextures) {
  CTextureSetDatabase* db = FromFile(qvcretex::Write(qvcretex::Sample()));
  // Heads, torsos, legs, shins and shoes, in the order in which the sets get their ids.
  ASSERT_EQ(db->mCount, 4 + 5 + 3 + 2 + 2);
  struct Row {
    // root is -1 for a set that starts a family, otherwise the id of the set that does. In the
    // sample, flag is 1 for heads with a cap and torsos with a forearm texture, which is also why
    // their count is one higher.
    int32_t root, kind, count, flag;
    const char* group;
    const char* display;
  };
  const Row rows[] = {
      {-1, 0, 1, 0, "head_a", "Light Short"}, {0, 0, 2, 1, "head_b", "Light Cap"},
      {-1, 0, 1, 0, "head_a", "Dark Short"},  {2, 0, 2, 1, "head_b", "Dark Cap"},
      {-1, 1, 3, 0, "tshirt", "T-Shirt"},     {4, 1, 3, 0, "tshirt", "T-Shirt Logo 1"},
      {4, 1, 3, 0, "tshirt", "T-Shirt Logo 2"}, {-1, 1, 4, 1, "longslv", "Long Sleeve"},
      {7, 1, 4, 1, "longslv", "Long Sleeve Logo"}, {-1, 4, 1, 1, "shorts", "Shorts"},
      {-1, 4, 1, 0, "pants", "Pants"},        {-1, 4, 1, 0, "pants", "Jeans"},
      {-1, 5, 1, 0, "DUMMY", "Bare"},         {-1, 5, 1, 0, "DUMMY", "Socks"},
      {-1, 6, 1, 0, "DUMMY", "Skate Shoes"},  {-1, 6, 1, 0, "DUMMY", "High Tops"},
  };
  for (int i = 0; i < db->mCount; i++) {
    const STextureSet& s = db->mSets[i];
    EXPECT_EQ(s.id, i);
    EXPECT_EQ(s.root, rows[i].root) << i;
    EXPECT_EQ(s.kind, rows[i].kind) << i;
    EXPECT_EQ(s.textureCount, rows[i].count) << i;
    EXPECT_EQ(s.flag, rows[i].flag) << i;
    EXPECT_STREQ(s.groupName, rows[i].group) << i;
    EXPECT_STREQ(s.displayName, rows[i].display) << i;
  }
  EXPECT_STREQ(Tex(db->FindSet(1), 1), "capblan0.bmp");
  // Every torso ends with the open hand, stored once.
  STextureEntry* hand = db->FindSet(4)->textures[2];
  EXPECT_STREQ(hand->name, "handopn1.bmp");
  for (int id = 4; id <= 8; id++) {
    const STextureSet* s = db->FindSet(id);
    // Compares pointers, not names: the sets must share one entry.
    EXPECT_EQ(s->textures[s->textureCount - 1], hand) << id;
  }
  EXPECT_STREQ(Tex(db->FindSet(7), 2), "farmlng.bmp");
  // The logo variants' chest textures recolour only the first half of their palette.
  EXPECT_EQ(db->FindSet(4)->textures[0]->partialRecolour, 0);
  EXPECT_EQ(db->FindSet(5)->textures[0]->partialRecolour, 1);
  EXPECT_EQ(db->FindSet(8)->textures[0]->partialRecolour, 1);
  EXPECT_EQ(db->FindSet(5)->textures[1]->partialRecolour, 0);
  // Names sorted, indexes in insertion order.
  CTextureDatabase& t = db->mTextures;
  // The pointer table is kept in name order for lookup, so a position in mEntries is not the
  // texture's index; that number is given on insertion and stays with the entry.
  for (int i = 1; i < t.mCount; i++) EXPECT_LT(strcmp(t.mEntries[i - 1]->name, t.mEntries[i]->name), 0);
  EXPECT_EQ(db->FindSet(0)->textures[0]->index, 0);
  EXPECT_EQ(hand->index, 7);  // after headskn1a, 1b, capblan0, 2a, 2b, chesttee, uarmtee
  EXPECT_EQ(db->FindSet(99), nullptr);
  delete db;
}

TEST_F(TextureDbTest, ComplexionDigitChangesStartNewRoots) {
  qvcretex::File f;
  // The digit after "skn" decides the families: 1, 1, 2, 1, 1 and none give the roots -1, 0, -1,
  // -1, 3 and -1. Each head is compared with the one before it, not with all earlier ones.
  f.heads = {{"h", "headskn1a.bmp", "", "A"},
             {"h", "HEADSKN1B.BMP", "", "B"},
             {"h", "headskn2a.bmp", "", "C"},
             {"h", "headskn1c.bmp", "", "D"},
             {"h", "headskn1d.bmp", "capskn1.bmp", "E"},
             {"h", "short", "", "F"}};
  CTextureSetDatabase* db = FromImage(f);
  ASSERT_EQ(db->mCount, 6);
  EXPECT_EQ(db->mSets[0].root, -1);
  EXPECT_EQ(db->mSets[1].root, 0);
  EXPECT_EQ(db->mSets[2].root, -1);
  EXPECT_EQ(db->mSets[3].root, -1);  // digit 1 again, after digit 2: a new root
  EXPECT_EQ(db->mSets[4].root, 3);
  EXPECT_EQ(db->mSets[5].root, -1);  // no digit at all
  // Names are stored in lower case, whatever the file holds.
  EXPECT_STREQ(Tex(&db->mSets[1], 0), "headskn1b.bmp");
  // A digit in the cap's name is only reported; the set is still added.
  EXPECT_TRUE(Logged("Cap should not have skin tone"));
  // Upper case finds the lower-case entry.
  EXPECT_EQ(db->mTextures.FindOrAdd("HeadSkn1A.bmp"), db->mSets[0].textures[0]);
  delete db;
}

TEST_F(TextureDbTest, TorsoFamiliesAndLegsFlags) {
  qvcretex::File f;
  // A first torso that is already a variant belongs to the family of its own id.
  f.torsos = {{"t", 1, "c0.bmp", "u.bmp", "", "", "V0"},
              {"t", 0, "c1.bmp", "u.bmp", "", "", "R1"},
              {"t", 2, "c2.bmp", "u.bmp", "f.bmp", "", "V2"}};
  // Pairs of a group name and the flag for legs of that group; a group without a pair gets 0.
  f.legsList = {{"SHORTS", 3}, {"pants", 5}, {"pants", 7}};
  f.legs = {{"shorts", "a.bmp", "A"}, {"pants", "b.bmp", "B"}, {"Shorts", "c.bmp", "C"},
            {"none", "d.bmp", "D"}};
  CTextureSetDatabase* db = FromImage(f);
  ASSERT_EQ(db->mCount, 7);
  EXPECT_EQ(db->mSets[0].root, 0);
  EXPECT_EQ(db->mSets[1].root, -1);
  // A variant joins the latest root before it, here set 1, not the family that set 0 began.
  EXPECT_EQ(db->mSets[2].root, 1);
  EXPECT_EQ(db->mSets[2].flag, 1);
  EXPECT_EQ(db->mSets[2].textureCount, 4);
  EXPECT_EQ(db->mSets[3].flag, 3);  // list names are lower-cased
  EXPECT_EQ(db->mSets[4].flag, 7);  // the last pair of that name
  EXPECT_EQ(db->mSets[5].flag, 0);  // entry names are compared as they stand
  EXPECT_EQ(db->mSets[6].flag, 0);
  delete db;
}

// Heads: roots 0, 3, 5 (families 0-2, 3-4, 5); torsos: one root 6 with variants 7, 8.
qvcretex::File Families() {
  qvcretex::File f;
  f.heads = {{"h", "headskn1a.bmp", "", "0"}, {"h", "headskn1b.bmp", "", "1"},
             {"h", "headskn1c.bmp", "", "2"}, {"h", "headskn2a.bmp", "", "3"},
             {"h", "headskn2b.bmp", "", "4"}, {"h", "headskn3a.bmp", "", "5"}};
  f.torsos = {{"t", 0, "c0.bmp", "u.bmp", "", "", "6"},
              {"t", 1, "c1.bmp", "u.bmp", "", "", "7"},
              {"t", 1, "c2.bmp", "u.bmp", "", "", "8"}};
  f.shoes = {{"s.bmp", "9"}};
  return f;
}

// With filter -1, Step moves between the roots of the current set's kind; with a root's id it
// moves within that family. A current set outside the family counts as its root: filter 0 from set
// 5 gives 1, the set after root 0.
TEST_F(TextureDbTest, StepWalksRootsAndFamiliesWithWrap) {
  CTextureSetDatabase* db = FromImage(Families());
  ASSERT_EQ(db->mCount, 10);
  struct Case {
    int32_t filter, current, direction, expected;
  };
  const Case cases[] = {
      {-1, 0, 1, 3},  {-1, 3, 1, 5},  {-1, 5, 1, 0},   // roots, wrapping past the last
      {-1, 0, -1, 5}, {-1, 1, 1, 3},  {-1, 4, -1, 3},  // from a variant its own root counts
      {-1, 4, 1, 5},  {0, 0, 1, 1},   {0, 2, 1, 0},    // a family, root included
      {0, 0, -1, 2},  {3, 4, 1, 3},   {-1, 6, 1, 6},   // one torso root: itself
      {6, 8, 1, 6},   {-1, 9, 1, 9},  {-1, 9, -1, 9},  // one shoe set
      {0, 5, 1, 1},   {3, 1, 1, 4},
  };
  for (const Case& c : cases)
    EXPECT_EQ(db->Step(c.filter, c.current, c.direction), c.expected)
        << c.filter << " " << c.current << " " << c.direction;
  // An unknown id comes back unchanged, so the caller keeps its selection.
  EXPECT_EQ(db->Step(-1, 42, 1), 42);
  EXPECT_TRUE(Logged("Could not find curr ID"));

  EXPECT_EQ(db->FirstOfKind(0), 0);
  EXPECT_EQ(db->FirstOfKind(1), 6);
  // Kind 2 has no sets of its own and is answered with the first torso, while kind 3 gives -1.
  EXPECT_EQ(db->FirstOfKind(2), 6);
  EXPECT_EQ(db->FirstOfKind(3), -1);
  EXPECT_EQ(db->FirstOfKind(6), 9);

  // Searches backwards from the given id, that id included, for a set whose root field equals the
  // filter. From 5 with filter 3, set 5 has root -1 and is passed over, and set 4 matches.
  EXPECT_EQ(db->FindPrevInFamily(-1, 2), 0);
  EXPECT_EQ(db->FindPrevInFamily(-1, 3), 3);
  EXPECT_EQ(db->FindPrevInFamily(3, 5), 4);
  EXPECT_EQ(db->FindPrevInFamily(6, 8), 8);
  EXPECT_FALSE(Logged("Could not find root"));
  // The root itself has -1 in its root field, so it does not match its own id: the search fails,
  // is logged and still gives 6.
  EXPECT_EQ(db->FindPrevInFamily(6, 6), 6);
  EXPECT_TRUE(Logged("Could not find root"));
  delete db;
}

TEST_F(TextureDbTest, FullTablesStopAtTheirLimits) {
  qvcretex::File f;
  // Enough shins to overflow the set table but not the 512 texture entries, so the textures of
  // sets that found no room are still counted.
  for (int i = 0; i < 460; i++) f.shins.push_back({"s" + std::to_string(i) + ".bmp", "S"});
  CTextureSetDatabase* db = FromImage(f);
  EXPECT_EQ(db->mCount, TEXDB_MAX_SETS);
  EXPECT_EQ(db->mTextures.mCount, 460);
  EXPECT_TRUE(Logged("Too many texture sets"));
  delete db;

  CTextureDatabase* names = new CTextureDatabase;
  for (int i = 0; i < 520; i++) {
    STextureEntry* e = names->FindOrAdd(("T" + std::to_string(i)).c_str());
    if (i < TEXDB_MAX_TEXTURES) {
      ASSERT_NE(e, nullptr);
      // The index follows the order of insertion although "t10" sorts before "t2".
      EXPECT_EQ(e->index, i);
    } else {
      EXPECT_EQ(e, nullptr);
    }
  }
  EXPECT_EQ(names->mCount, TEXDB_MAX_TEXTURES);
  EXPECT_TRUE(Logged("Too many textures"));
  names->Dump();
  EXPECT_TRUE(Logged("Texture database contains 512 entries:"));
  delete names;
}

TEST_F(TextureDbTest, DamagedFilesAreRefusedWhole) {
  // Cutting at every length ends the data inside each field in turn. The zero counts show that
  // Parse adds nothing until the whole file has been checked.
  const std::vector<uint8_t> good = qvcretex::Write(qvcretex::Sample());
  // Every cut short image is refused and adds nothing.
  for (size_t n = 0; n < good.size(); n++) {
    auto* db = new CTextureSetDatabase(0);
    EXPECT_FALSE(db->Parse(good.data(), static_cast<int32_t>(n), "cretex.bin")) << n;
    EXPECT_EQ(db->mCount, 0) << n;
    EXPECT_EQ(db->mTextures.mCount, 0) << n;
    delete db;
  }
  EXPECT_TRUE(Logged("cretex.bin refused: the file ends"));

  // Starts true so that a false can only have come from Parse.
  bool accepted = true;
  qvcretex::File longName = qvcretex::Sample();
  // 16 characters, one more than the field can hold with its terminator.
  longName.shoes[1].texture = "sixteen_chars.bm";
  CTextureSetDatabase* db = FromImage(longName, &accepted);
  EXPECT_FALSE(accepted);
  EXPECT_EQ(db->mCount, 0);
  EXPECT_TRUE(Logged("too long a text for a shin or shoe texture"));
  delete db;

  qvcretex::File longSet = qvcretex::Sample();
  longSet.torsos[0].display = std::string(32, 'x');
  db = FromImage(longSet, &accepted);
  EXPECT_FALSE(accepted);
  delete db;
  // The longest display name that fits: 31 characters are kept whole, while 32 refuse the file.
  longSet.torsos[0].display = std::string(31, 'x');
  db = FromImage(longSet, &accepted);
  EXPECT_TRUE(accepted);
  EXPECT_EQ(strlen(db->FindSet(4)->displayName), 31u);
  delete db;

  qvcretex::File legs = qvcretex::Sample();
  // 13 more names exceed the limit of 12 however many the sample already lists.
  for (int i = 0; i < 13; i++) legs.legsList.push_back({"g" + std::to_string(i), 1});
  db = FromImage(legs, &accepted);
  EXPECT_FALSE(accepted);
  EXPECT_TRUE(Logged("more than 12 names in the legs list"));
  delete db;

  // A missing file leaves the database empty.
  qvtest::WriteBytes("Demo.pkr", qvtest::BuildPackImage({{"data/", "other.bin", {1, 2, 3}}}));
  // Run again so that the new pack, which has no cretex.bin, is the one searched.
  FileIO_Init();
  db = new CTextureSetDatabase;
  EXPECT_EQ(db->mCount, 0);
  EXPECT_TRUE(Logged("No file"));
  delete db;

  // Bytes after the sixth list are not read.
  std::vector<uint8_t> tail = good;
  tail.insert(tail.end(), {'x', 'y'});
  db = new CTextureSetDatabase(0);
  EXPECT_TRUE(db->Parse(tail.data(), static_cast<int32_t>(tail.size()), "cretex.bin"));
  EXPECT_EQ(db->mCount, 16);
  delete db;
}

}  // namespace
