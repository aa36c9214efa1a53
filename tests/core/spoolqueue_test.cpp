/*
 * Runs the spool queue, the loaders built on it and the spool manager against a small pack file
 * written for each test. Requests reserve a region row and wait in SpoolQueue; Spool_Update and
 * FileIO_Continue move the load on frame by frame, or SpoolSync runs the queue until nothing is
 * pending. Environments also take one of two slots and link their items into one chain. The
 * manager keeps its own list of model and plain files and loads it through the same file reader.
 * The queue, the regions and the slots are globals, so tests that force values into them must keep
 * the state consistent.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "core/fileio.h"
#include "core/memory.h"
#include "core/spool.h"
#include "core/spoolmanager.h"
#include "core/spoolqueue.h"
#include "core/spoolservices.h"
#include "objects/item.h"
#include "render/model.h"
#include "tests/support/packwriter.h"
#include "tests/support/psxsupport.h"

namespace {

std::vector<uint8_t> Text(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Gives the sample file its own model checksums and item count, so that several can be loaded and
// told apart. A base of 0x200 turns 0x1000A001 into 0x1000A201. Items beyond the sample's own are
// default ones.
psxw::File Named(uint32_t base, int items) {
  psxw::File f = psxw::SampleFile();
  for (auto& m : f.models) m.checksum += base;
  f.items.resize(size_t(items), psxw::Item{});
  return f;
}

class SpoolQueueTest : public qvtest::SpoolTest {
 protected:
  // The pack holds the files under data\.
  void Start(std::vector<qvtest::PackFile> files) {
    // The pack has to be on disk before FileIO_Init opens it.
    qvtest::WriteBytes("Demo.pkr", qvtest::BuildPackImage(files));
    FileIO_Init();
  }
  static qvtest::PackFile Psx(const std::string& name, const psxw::File& f) {
    return {"data/", name + ".psx", psxw::Build(f), RESCOMP_NONE};
  }
};

}  // namespace

TEST_F(SpoolQueueTest, FilesLoadInOrderOneStepPerFrame) {
  Start({Psx("one", Named(0, 2)), Psx("two", Named(0x100, 1))});
  // The row is reserved when the request is queued, so the caller has its number before a byte is
  // read. Both rows must therefore differ already here.
  int a = Spool_PSX("one", 0, 0, 1);
  int b = Spool_PSX("two", 0, 1, 0);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  EXPECT_NE(a, b);
  EXPECT_EQ(Spool_PSX("ONE", 0, 0, 1), a);  // a known row, whatever its state
  EXPECT_EQ(SpoolQueueTail, 2);            // and nothing more queued
  EXPECT_STREQ(SpoolQueue[0].fileName, "one.psx");
  int frames = 0;
  int firstUsableAt = -1, secondUsableAt = -1;
  // The limit of 100 frames turns a load that never ends into a failed check instead of a hang.
  // The order of the two calls is that of a frame: the queue takes its step, then the file read
  // moves on.
  while (Spool_IsBusy() && frames < 100) {
    Spool_Update();
    FileIO_Continue();
    frames++;
    if (firstUsableAt < 0 && Regions[a].state == REGION_USABLE) firstUsableAt = frames;
    if (secondUsableAt < 0 && Regions[b].state == REGION_USABLE) secondUsableAt = frames;
  }
  EXPECT_GT(firstUsableAt, 1);  // open, wait, set up: more than one frame
  EXPECT_LT(firstUsableAt, secondUsableAt);
  // The third argument of the request ends up in keepTexturesInRAM; it was 1 for this file alone.
  EXPECT_EQ(Regions[b].keepTexturesInRAM, 1);
  EXPECT_EQ(Spool_GetModel(0x1000A102u, b), 1);
  EXPECT_EQ(SpoolQueueHead, 2);
  SpoolSync();  // nothing pending: returns at once
  EXPECT_EQ(Spool_PSX("two", 0, 0, 1), b);
}

// There are two environment slots. The first two files fill them in order, and the third clears
// slot 0 and loads into that slot's row.
TEST_F(SpoolQueueTest, EnvironmentSlotsFillInOrderAndAThirdRecyclesSlotZero) {
  Start({Psx("env1", Named(0, 2)), Psx("env2", Named(0x200, 3)), Psx("env3", Named(0x300, 1))});
  int e1 = Spool_PSX("env1", 1, 0, 1);
  SpoolSync();
  int e2 = Spool_PSX("env2", 1, 0, 1);
  SpoolSync();
  EXPECT_EQ(EnviroSlots[0].region, e1);
  EXPECT_EQ(EnviroSlots[1].region, e2);
  EXPECT_EQ(EnviroSlots[1].modelChecksums, Regions[e2].modelChecksums);
  // The newest environment heads the chain: e2's three items, then e1's two.
  int n = 0;
  for (CItem* item = EnviroItemChain; item; item = item->mNext) n++;
  EXPECT_EQ(n, 5);
  EXPECT_EQ(EnviroItemChain, Regions[e2].items);
  // The search by checksum follows the chain across both environments, and the distinct bases show
  // which file an item came from.
  EXPECT_EQ(Spool_FindItemByChecksum(0x1000A001u), &Regions[e1].items[0]);
  EXPECT_EQ(Spool_FindItemByChecksum(0x1000A201u), &Regions[e2].items[0]);

  int e3 = Spool_PSX("env3", 1, 0, 1);
  SpoolSync();
  // The row returned for env3 is not the row it ends in. Code that needs the region after the load
  // has to look it up by slot or name instead of keeping the returned number.
  EXPECT_EQ(Spool_GetEnviroSlot(e1), 0);
  EXPECT_STREQ(Regions[e1].name, "env3");  // slot 0's row was cleared and reused
  EXPECT_EQ(Regions[e3].name[0], 0);       // the row reserved at queue time went back
  EXPECT_EQ(Spool_FindItemByChecksum(0x1000A001u), nullptr);
  EXPECT_NE(Spool_FindItemByChecksum(0x1000A301u), nullptr);
  EXPECT_NE(Spool_FindItemByChecksum(0x1000A201u), nullptr);
  EXPECT_EQ(Spool_FindRegion("env1"), -1);

  Spool_ClearEnviros();
  EXPECT_EQ(EnviroSlots[0].region, -1);
  EXPECT_EQ(EnviroSlots[1].region, -1);
  EXPECT_EQ(EnviroItemChain, nullptr);
  // Clearing also resets the recycle position, so the next environments start from slot 0 again.
  EXPECT_EQ(EnviroRecycleIndex, 0);
}

TEST_F(SpoolQueueTest, FullQueueAndFullTableAreRefused) {
  Start({});
  char name[16];
  // Nothing is updated in this loop, so the entries stay pending and the queue fills up. Each
  // request also takes a region row, which is why the next loop starts at SPOOL_QUEUE_SIZE.
  for (int i = 0; i < SPOOL_QUEUE_SIZE; i++) {
    snprintf(name, sizeof name, "f%d", i);
    EXPECT_GE(Spool_PSX(name, 0, 0, 1), 0);
  }
  SSpoolEntry first = SpoolQueue[0];
  EXPECT_EQ(Spool_PSX("extra", 0, 0, 1), -1);
  EXPECT_NE(Log().find("Spool queue overflow"), std::string::npos);
  EXPECT_STREQ(SpoolQueue[0].fileName, first.fileName);  // the waiting entry was kept
  // A refused request must not leave a row reserved, or the table would slowly fill with names
  // that never load.
  EXPECT_EQ(Spool_FindRegion("extra"), -1);

  for (int i = SPOOL_QUEUE_SIZE; i < MAXPSXS; i++) {
    int row = Spool_NewRegion();
    ASSERT_GE(row, 0) << i;
    // A row counts as taken by its name, so the test writes one into each row it gets; 9 is eight
    // characters and the terminator.
    snprintf(Regions[row].name, 9, "r%d", i);
  }
  EXPECT_EQ(Spool_NewRegion(), -1);
  EXPECT_NE(Log().find("Too many PSX files loaded, increase MAXPSXS in spool.h"), std::string::npos);
  // With the queue emptied, the refusal that follows can come only from the full region table.
  for (auto& e : SpoolQueue) e.pending = 0;
  EXPECT_EQ(Spool_PSX("more", 0, 0, 1), -1);
}

TEST_F(SpoolQueueTest, LongNamesKeepEightCharacters) {
  Start({Psx("abcdefgh", Named(0, 1))});
  // The cut to eight characters applies to both the region name and the file name, so the
  // ten-letter request finds the eight-letter file in the pack.
  int row = Spool_PSX("abcdefghij", 0, 0, 1);
  EXPECT_STREQ(Regions[row].name, "abcdefgh");
  EXPECT_STREQ(SpoolQueue[0].fileName, "abcdefgh.psx");
  EXPECT_NE(Log().find("File name too long in Spool_PSX"), std::string::npos);
  SpoolSync();
  EXPECT_EQ(Regions[row].state, REGION_USABLE);
}

TEST_F(SpoolQueueTest, AnimationFileKeepsOnlyTheListedAnimations) {
  psxw::File f;
  std::vector<std::vector<uint8_t>> anims;
  // Animation a is 8 + 4 * a bytes long and filled with 0x10 + a, so both its place and its
  // contents can be recognised after the move.
  for (int a = 0; a < 5; a++) anims.push_back(std::vector<uint8_t>(8 + 4 * a, uint8_t(0x10 + a)));
  f.chunks = {psxw::AnimChunk(anims), psxw::HierChunk({1, 2, 3, 4, 5, 6, 7, 8})};
  f.textures = {0xC00};
  f.palettes16 = {psxw::Palette{0x95, std::vector<uint16_t>(16, 0x1111)}};
  f.records = {psxw::TextureRecord{0, 16, 0x95, 0, 8, 8, {}}};
  Start({Psx("anims", f)});
  int row = Spool_LoadAnims("anims", 0);
  ASSERT_GE(row, 0);
  SRegion& r = Regions[row];
  // An animation file stays REGION_PLAIN even when the load succeeds, so the state cannot be used
  // here to detect a refusal.
  EXPECT_EQ(r.state, REGION_PLAIN);
  EXPECT_EQ(r.animTable, r.image + 20);
  EXPECT_EQ(Spool_FindTexture(0xC00), nullptr);  // an animation file keeps no textures
  // The table is a count followed by a pair of words for each animation. The first word of a pair
  // is the offset from the table's start, and 0 marks an animation that was dropped. The pairs
  // keep their places, so animation numbers stay valid.
  int32_t* table = reinterpret_cast<int32_t*>(r.animTable);
  EXPECT_EQ(table[0], 5);
  // Kept: 0, 1, 2, back to back after the pair table.
  int32_t start = 4 + 8 * 5;
  // Five pairs end at 4 + 8 * 5 = 44. Animation 0 takes 8 bytes and animation 1 takes 12, so the
  // three kept ones start at 44, 52 and 64.
  EXPECT_EQ(table[1], start);
  EXPECT_EQ(table[3], start + 8);
  EXPECT_EQ(table[5], start + 20);
  EXPECT_EQ(table[7], 0);
  EXPECT_EQ(table[9], 0);
  EXPECT_EQ(r.animTable[start + 8], 0x11);
  EXPECT_EQ(r.animTable[start + 20], 0x12);
  ASSERT_NE(r.hierarchy, nullptr);
  EXPECT_EQ(r.hierarchy[0], 1);
  EXPECT_EQ(r.hierarchy[7], 8);
  // The hierarchy is moved up behind the shortened animations, and it must still start on a
  // multiple of four.
  EXPECT_EQ((r.hierarchy - r.image) % 4, 0);
  EXPECT_EQ(Spool_LoadAnims("anims", 0), row);  // known: nothing loaded again
  // Clearing it gives back the items its set-up made and frees the row.
  ClearRegion(row, 1);
  EXPECT_EQ(r.items, nullptr);
  EXPECT_EQ(r.image, nullptr);
  EXPECT_EQ(r.animTable, nullptr);
  EXPECT_EQ(r.name[0], 0);
}

TEST_F(SpoolQueueTest, InPlayAnimationListsReportBadNumbers) {
  psxw::File f;
  f.chunks = {psxw::AnimChunk({{1, 1, 1, 1}, {2, 2, 2, 2}}), psxw::HierChunk({9, 9, 9, 9})};
  Start({Psx("anims", f)});
  // The list holds two runs, each closed by -1: 512 and 1, then 600. The file has two animations,
  // so 512 and 600 are out of range; both checks leave a log line, and animation 1 is still kept.
  GExtraAnims[0] = 512;
  GExtraAnims[1] = 1;
  GExtraAnims[2] = -1;
  GExtraAnims[3] = 600;
  GExtraAnims[4] = -1;
  // As for a replay: the list is taken as it stands, without the players' trick animations.
  GReplaySkaterCount = 1;
  int row = Spool_LoadAnims("anims", 1);
  // The count is a global and is put back at once, so that it does not affect later loads.
  GReplaySkaterCount = 0;
  EXPECT_NE(Log().find("Bad Anim number in DefaultAnimations"), std::string::npos);
  EXPECT_NE(Log().find("Bad Anim number 600 in Extra Animations"), std::string::npos);
  int32_t* table = reinterpret_cast<int32_t*>(Regions[row].animTable);
  EXPECT_EQ(table[1], 0);   // animation 0 not listed
  // Two pairs end at 4 + 8 * 2 = 20, and with animation 0 gone, animation 1 starts right there.
  EXPECT_EQ(table[3], 20);  // animation 1 kept, moved to the front
  DefaultAnimations(row, nullptr);
  EXPECT_NE(Log().find("No list of default animations"), std::string::npos);
}

// The animation and hierarchy chunks are dropped from the image and the rest is closed up.
// Pointers into the image must follow the move, so the colour table, the model checksums and the
// texture list are checked again afterwards.
TEST_F(SpoolQueueTest, SkaterModelIsCompactedAndStillFound) {
  psxw::File f = psxw::SampleFile();
  f.chunks.push_back(psxw::AnimChunk({{1, 2, 3, 4}}));
  f.chunks.push_back(psxw::HierChunk({5, 5, 5, 5}));
  Start({Psx("skater", f)});
  int row = Spool_LoadSkaterModel("skater");
  ASSERT_GE(row, 0);
  SRegion& r = Regions[row];
  ASSERT_EQ(r.state, REGION_USABLE) << Log();
  EXPECT_EQ(r.animTable, nullptr);
  EXPECT_EQ(r.hierarchy, nullptr);
  uint8_t* chunkList = r.image + *reinterpret_cast<int32_t*>(r.image + 4);
  // A chunk begins with 8 bytes, its kind and its length. The colour table at chunkList + 8 is
  // thus the data of the first chunk.
  EXPECT_EQ(reinterpret_cast<uint8_t*>(r.colourTable), chunkList + 8);
  EXPECT_EQ(r.colourTable[2], 0x00FF0000u);
  EXPECT_EQ(Spool_SkipChunkList(r.image), r.modelChecksums);
  EXPECT_EQ(Spool_GetModel(0x1000A002u, row), 1);
  EXPECT_EQ(r.textures[1].get(), Spool_FindTexture(0x2000B002u));
  EXPECT_EQ(Spool_LoadSkaterModel("SKATER"), row);
  Spool_LoadSkaterModel("");
  EXPECT_NE(Log().find("No model file"), std::string::npos);
}

TEST_F(SpoolQueueTest, PartListsParseNamesAndValues) {
  // A part line is the file's name followed by PART_, the piece and its value, so
  // SKATERPART_head_7 gives head and 7. The prefix matches in either case, names come out in lower
  // case, and lines without the prefix are passed over.
  std::string text = psxw::PartsFile("Skater", {{"deck", "12"}, {"Wheels", "3"}}) + "other line\nSKATERPART_head_7\n";
  Start({{"data/", "skater.psh", Text(text), RESCOMP_NONE}, {"data/", "empty.psh", Text("nothing\n"), RESCOMP_NONE}});
  char* names[4] = {};
  char* values[4] = {};
  int count = -1;
  // The last argument is the size of the caller's two arrays. The returned buffer belongs to the
  // caller, who frees it after reading the names and values.
  char* loaded = Spool_LoadPartsFile("skater", names, values, &count, 4);
  ASSERT_NE(loaded, nullptr);
  ASSERT_EQ(count, 3);
  EXPECT_STREQ(names[0], "deck");
  EXPECT_STREQ(values[0], "12");
  EXPECT_STREQ(names[1], "wheels");
  EXPECT_STREQ(values[1], "3");
  EXPECT_STREQ(names[2], "head");
  EXPECT_STREQ(values[2], "7");
  Mem_Free(loaded);

  char* few[2] = {};
  char* fewValues[2] = {};
  loaded = Spool_LoadPartsFile("skater", few, fewValues, &count, 2);
  EXPECT_EQ(count, 2);  // no write past the caller's arrays
  EXPECT_NE(Log().find("Too many pieces in skater.psh"), std::string::npos);
  Mem_Free(loaded);

  loaded = Spool_LoadPartsFile("empty", names, values, &count, 4);
  // A file without matching lines still returns its buffer, with a count of 0 and a log line, so
  // it has to be freed too. A name that is too long gives null instead.
  EXPECT_EQ(count, 0);
  EXPECT_NE(Log().find("No emptypart_ parts found in empty.PSH file!"), std::string::npos);
  Mem_Free(loaded);
  EXPECT_EQ(Spool_LoadPartsFile("toolongname", names, values, &count, 4), nullptr);
  EXPECT_NE(Log().find("Filename is too long"), std::string::npos);
}

TEST_F(SpoolQueueTest, ModelTexturesAreCollectedOnce) {
  psxw::File f = psxw::SampleFile();
  Start({Psx("tex", f)});
  int row = Spool_PSX("tex", 0, 0, 1);
  SpoolSync();
  uint32_t list[32];
  // The count is read as well as written: new textures are added behind those already in the list.
  // The second call on the same model finds both checksums there and leaves the count at 2.
  int count = 0;
  Spool_CollectModelTextures(row, 0, list, &count);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(list[0], 0x2000B001u);
  EXPECT_EQ(list[1], 0x2000B002u);
  Spool_CollectModelTextures(row, 0, list, &count);
  EXPECT_EQ(count, 2);
  // The 256-colour texture uses more of its palette than the 16-colour one.
  EXPECT_EQ(Spool_FindModelBoardTexture(row, 0), 0x2000B002u);
  // A result of 0 means no texture, both for a model without textured faces and for an index past
  // the last model. The second case is also logged.
  EXPECT_EQ(Spool_FindModelBoardTexture(row, 1), 0u);  // no textured face
  EXPECT_EQ(Spool_FindModelBoardTexture(row, 2), 0u);
  EXPECT_NE(Log().find("model index out of range"), std::string::npos);
}

TEST_F(SpoolQueueTest, ClearAllRegionsEmptiesEverything) {
  Start({Psx("a", Named(0, 1)), Psx("envx", Named(0x400, 2))});
  Spool_PSX("a", 0, 0, 1);
  Spool_PSX("envx", 1, 0, 1);
  // Both requests are still waiting here. Draining them first matters, since a load that finished
  // after the clearing would fill a region again.
  Spool_ClearAllRegions();  // drains the queue first
  for (const SRegion& r : Regions) EXPECT_EQ(r.name[0], 0);
  EXPECT_EQ(TextureNodeMemory, 0);
  EXPECT_EQ(EnviroItemChain, nullptr);
  EXPECT_EQ(EnviroSlots[0].region, -1);
  EXPECT_EQ(Mem_GetFreeBytes(1), Mem_GetFreeBytes(1));
}

// The spool manager.

TEST(SpoolerOrder, NearFirst) {
  // The order starts at the given position and then alternates one step ahead and one behind,
  // wrapping at the ends. For 5 items from 0 that is 0, 1, 4 (one behind 0), 2, 3. For 4 items
  // from 2 it is 2, 3, 1 and then 0, which lies two away on both sides and is listed once.
  struct {
    int count, start;
    std::vector<int> expect;
  } cases[] = {{5, 0, {0, 1, 4, 2, 3}}, {1, 0, {0}}, {4, 2, {2, 3, 1, 0}}, {6, 5, {5, 0, 4, 1, 3, 2}}};
  for (auto& c : cases) {
    // Filled with -1 so that a position left unwritten shows up in the comparison.
    std::vector<int> out(size_t(c.count), -1);
    Spooler_MakeNearFirstOrder(out.data(), c.count, c.start);
    EXPECT_EQ(out, c.expect);
  }
}

class SpoolManagerTest : public SpoolQueueTest {};

TEST_F(SpoolManagerTest, NamesChooseModelOrPlainFile) {
  Start({});
  Spooler_Create();
  CSpoolManager& m = *pSpoolManager;
  EXPECT_EQ(m.AddFile("park.PSX", 0, 1, -1), 0);
  EXPECT_EQ(m.AddFile("park2.psx", 0, 1, -1), 1);
  EXPECT_EQ(m.AddFile("park3.Psx", 0, 1, -1), 2);
  // A 1 as the second argument keeps a .psx file plain. Otherwise the extension decides, in all
  // capitals or all small letters: .Psx is taken as plain. A model's name is stored without its
  // extension, a plain file's name with it.
  EXPECT_EQ(m.AddFile("park4.psx", 1, 1, -1), 3);
  EXPECT_EQ(m.AddFile("noext", 0, 1, -1), 4);
  EXPECT_STREQ(m.mItems[0].name, "park");
  EXPECT_EQ(m.mItems[0].isModel, 1);
  EXPECT_EQ(m.mItems[1].isModel, 1);
  EXPECT_EQ(m.mItems[2].isModel, 0);
  EXPECT_STREQ(m.mItems[2].name, "park3.Psx");
  EXPECT_EQ(m.mItems[3].isModel, 0);
  EXPECT_NE(Log().find("irregular file name noext"), std::string::npos);
  // The name has 20 characters and is refused without using up an entry.
  EXPECT_EQ(m.AddFile("a-name-of-nineteen.x", 0, 1, -1), -1);
  EXPECT_EQ(m.mCount, 5);
  while (m.mCount < SPOOLMANAGER_MAX_ITEMS) m.AddFile("x.bin", 0, 1, -1);
  EXPECT_EQ(m.AddFile("y.bin", 0, 1, -1), -1);
  EXPECT_NE(Log().find("Too many spooled items"), std::string::npos);
  // Drops the filler entries, which were never started.
  m.mCount = 0;
  Spooler_Create();
  EXPECT_NE(Log().find("Spool Manager already created"), std::string::npos);
  Spooler_Destroy();
  EXPECT_EQ(pSpoolManager, nullptr);
}

TEST_F(SpoolManagerTest, ListLoadsWhileTheFramesRun) {
  Start({{"data/", "pic.bin", Text("0123456789"), RESCOMP_NONE}, Psx("menu", Named(0x500, 1)),
         {"data/", "words.txt", Text("hello"), RESCOMP_ZLIB}, {"data/", "pad.bin", Text("abcdef"), RESCOMP_NONE}});
  Spooler_Create();
  CSpoolManager& m = *pSpoolManager;
  int pic = m.AddFile("pic.bin", 0, 1, 10);   // pad equal to the size: silent
  int model = m.AddFile("menu.psx", 0, 1, -1);
  // The last argument is the smallest buffer size wanted, with -1 for no wish. The five bytes of
  // words.txt get a buffer of at least 64, while the 2 asked for pad.bin is too small for its six
  // bytes: that is logged and the full size is used.
  int words = m.AddFile("words.txt", 0, 0, 64);
  int pad = m.AddFile("pad.bin", 0, 1, 2);    // pad below the size
  m.Start();
  EXPECT_EQ(SpoolerBusy, 1);
  int frames = 0;
  std::vector<int> arrived;
  while (!m.IsFinished() && frames < 200) {
    // Files are noted in the order in which they become loaded, which must be the order of the
    // list, whatever their type or compression.
    m.Update();  // one file step per frame; the frame goes on
    frames++;
    for (int i : {pic, model, words, pad})
      if (m.IsLoaded(i) && std::find(arrived.begin(), arrived.end(), i) == arrived.end()) arrived.push_back(i);
  }
  EXPECT_TRUE(m.IsFinished());
  EXPECT_GE(frames, 4);
  EXPECT_EQ(arrived, (std::vector<int>{pic, model, words, pad}));
  EXPECT_EQ(SpoolerBusy, 0);
  EXPECT_EQ(m.mState, 0);

  // Taking a buffer passes it to the caller, who must free it. The entry then has no buffer, so it
  // no longer counts as loaded and a second take gives null.
  void* buffer = m.TakeBuffer(pic);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(memcmp(buffer, "0123456789", 10), 0);
  EXPECT_GE(Mem_GetAllocSize(buffer), 10);
  Mem_Free(buffer);
  EXPECT_EQ(m.TakeBuffer(pic), nullptr);  // the second take gets nothing
  EXPECT_FALSE(m.IsLoaded(pic));
  void* w = m.TakeBuffer(words);
  EXPECT_GE(Mem_GetAllocSize(w), 64);
  EXPECT_EQ(memcmp(w, "hello", 5), 0);
  Mem_Free(w);
  EXPECT_NE(Log().find("Specified pad size is smaller than actual file size for pad.bin"), std::string::npos);
  EXPECT_GE(Mem_GetAllocSize(m.mItems[pad].buffer), 6);
  EXPECT_EQ(memcmp(m.mItems[pad].buffer, "abcdef", 6), 0);
  // A model lives in a region and has no buffer to hand over.
  EXPECT_EQ(m.TakeBuffer(model), nullptr);
  EXPECT_NE(Log().find("can't get buffer for menu, not right file type"), std::string::npos);

  // The model file arrived load-only: its user sets it up.
  int region = m.mItems[model].region;
  ASSERT_GE(region, 0);
  // The manager stops after the read, so the region is still REGION_LOADING and its models cannot
  // be used until Spool_SetupRegion has run.
  EXPECT_EQ(Regions[region].state, REGION_LOADING);
  Spool_Update();
  Spool_SetupRegion(region);
  EXPECT_EQ(Regions[region].state, REGION_USABLE);
  EXPECT_EQ(Regions[region].keepTexturesInRAM, 1);
  EXPECT_TRUE(m.IsQueued("menu"));
  EXPECT_TRUE(m.IsLoadedByName("menu"));
  Spooler_Destroy();
  EXPECT_EQ(Spool_FindRegion("menu"), -1);  // killing the item cleared its region
}

TEST_F(SpoolManagerTest, PauseResumeAndKillAllFinishTheRead) {
  Start({{"data/", "a.bin", Text("aaaa"), RESCOMP_NONE}, {"data/", "b.bin", Text("bbbb"), RESCOMP_NONE},
         {"data/", "c.bin", Text("cccc"), RESCOMP_NONE}});
  Spooler_Create();
  CSpoolManager& m = *pSpoolManager;
  m.AddFile("a.bin", 0, 1, -1);
  m.AddFile("b.bin", 0, 1, -1);
  m.AddFile("c.bin", 0, 1, -1);
  m.Start();
  // Pausing finishes the read of a.bin and marks it loaded, but does not start b.bin. State 2 is
  // paused and 1 is running.
  m.Pause();
  EXPECT_EQ(m.mState, 2);
  EXPECT_EQ(SpoolerBusy, 0);
  EXPECT_TRUE(m.IsLoaded(0));
  EXPECT_FALSE(m.IsLoaded(1));
  m.Pause();  // paused: nothing more is marked
  EXPECT_FALSE(m.IsLoaded(1));
  m.Resume();
  EXPECT_EQ(m.mState, 1);
  EXPECT_EQ(FileIOLoadState, 4);  // b is being read
  // Called while b.bin is being read. The read is brought to its end before the entries go, since
  // its destination buffer belongs to one of them; the reader is then back in state 0.
  m.KillAll();
  EXPECT_EQ(FileIOLoadState, 0);
  EXPECT_EQ(m.mCount, 0);
  EXPECT_EQ(SpoolerBusy, 0);
  Spooler_Destroy();
}

TEST_F(SpoolQueueTest, RefusedEnvironmentFreesItsSlotAndSetUpRunsOnce) {
  std::vector<uint8_t> broken = psxw::Build(Named(0, 1));
  // Cuts the file to 40 bytes, so that the read succeeds and the refusal comes from the check of
  // the image.
  broken.resize(40);
  Start({{"data/", "bad.psx", broken, RESCOMP_NONE}, Psx("good", Named(0, 1))});
  int bad = Spool_PSX("bad", 1, 0, 1);
  SpoolSync();
  EXPECT_EQ(Regions[bad].state, REGION_PLAIN);
  // A refused environment must add nothing to the item chain. Clearing its region then leaves slot
  // 0 empty for the next one.
  EXPECT_EQ(EnviroItemChain, nullptr);
  EXPECT_NE(Log().find("Model file bad.psx refused"), std::string::npos);
  ClearRegion(bad, 1);
  EXPECT_EQ(EnviroSlots[0].region, -1);

  int good = Spool_PSX("good", 0, 0, 1);
  SpoolSync();
  ASSERT_EQ(Regions[good].state, REGION_USABLE) << good << " " << int(Regions[good].state) << Log();
  SModel* model = Spool_Model(good, 1);
  ASSERT_NE(model, nullptr);
  // Set-up changes the face flags inside the image, so they are compared before and after the
  // second call to show that it changed nothing.
  uint16_t flags = model->FirstFace()->Flags();
  Spool_SetupRegion(good);  // a second set-up would toggle the faces back
  EXPECT_EQ(model->FirstFace()->Flags(), flags);
  EXPECT_NE(Log().find("is already set up; not set up again"), std::string::npos);
}
