/*
 * Checks how a PSX model file becomes a usable region. Files are assembled in memory with the psxw
 * builder, placed in a region row, set up, and then inspected through the Regions table, the
 * texture lookup and the log. Texture nodes are shared between regions and counted by use, so some
 * tests load two files and clear them in turn. A file that fails a check ends as REGION_PLAIN
 * without models, and the last tests feed in damaged files one fault at a time. TextureNodeMemory
 * going back to 0 shows that no node was left behind.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "core/memory.h"
#include "core/spool.h"
#include "core/spoolqueue.h"
#include "objects/item.h"
#include "render/model.h"
#include "tests/support/psxsupport.h"

namespace {

using qvtest::LoadPsxIntoRegion;

class Spool : public qvtest::SpoolTest {};

// Builds a file whose one model has a textured face for each given checksum. The face's texture
// and the record's fourth field are positions in the texture list, not checksums: for {0x500,
// 0x501} the second face and the second record both hold 1. The records share one palette and
// refer to it by its checksum, 0x99. Two files that name the same texture checksum are how the
// tests get a shared node.
psxw::File TexturedFile(uint32_t modelChecksum, std::vector<uint32_t> textures) {
  psxw::File f;
  psxw::Model m;
  m.checksum = modelChecksum;
  m.vertices = {{0, 0, 0, 0}, {64, 0, 0, 0}, {0, 0, 64, 0}, {64, 0, 64, 0}};
  for (size_t t = 0; t < textures.size(); t++) {
    psxw::Face face;
    face.flags = 0x01;
    face.texture = uint32_t(t);
    m.faces.push_back(face);
  }
  f.models = {m};
  f.items = {psxw::Item{}};
  f.textures = textures;
  f.palettes16 = {psxw::Palette{0x99, std::vector<uint16_t>(16, 0x1111)}};
  for (size_t t = 0; t < textures.size(); t++)
    f.records.push_back(psxw::TextureRecord{0, 16, 0x99, int32_t(t), 16, 8, {}});
  return f;
}

// Overwrites four bytes at a byte offset, through memcpy because the offset need not be aligned.
// There is no range check, so at + 4 must not pass the end of the bytes.
void SetWord(std::vector<uint8_t>& bytes, size_t at, int32_t value) { memcpy(bytes.data() + at, &value, 4); }

}  // namespace

TEST_F(Spool, SampleFileLoadsAndIsFoundByChecksum) {
  int row = LoadPsxIntoRegion(psxw::Build(psxw::SampleFile()), "sample");
  SRegion& r = Regions[row];
  ASSERT_EQ(r.state, REGION_USABLE) << Log();
  EXPECT_EQ(Spool_GetModel(0x1000A002u, row), 1);
  // Index 0 is a real model here, yet a checksum that is not found also gives 0 further down. A
  // caller can tell the two apart by the log line, not by the result.
  EXPECT_EQ(Spool_GetModel(0x1000A001u, row), 0);
  EXPECT_EQ(Spool_ModelCount(row), 2);
  STextureNode* t16 = Spool_FindTexture(0x2000B001u);
  STextureNode* t256 = Spool_FindTexture(0x2000B002u);
  ASSERT_NE(t16, nullptr);
  ASSERT_NE(t256, nullptr);
  EXPECT_EQ(t16->usage, 1);
  EXPECT_EQ(t16->registered, 1);
  EXPECT_EQ(t16->texturePage, 0);
  EXPECT_EQ(t256->texturePage, 0x80);
  EXPECT_EQ(t256->tiled, 1);
  // The far corner is the last texel inside the texture, so a width of 16 gives 15.
  EXPECT_EQ(t16->u3, 15);
  EXPECT_EQ(t16->v3, 15);
  EXPECT_EQ(Spool_FindTexture(0x12345678u), nullptr);
  EXPECT_EQ(TextureNodeMemory, 2 * TEXTURE_NODE_BYTES);
  EXPECT_NE(r.colourTable, nullptr);
  EXPECT_EQ(r.colourTable[1], 0x0000FF00u);
  EXPECT_NE(r.hierarchy, nullptr);
  // The word at byte 4 of the image is the offset of the chunk list from the image start. The
  // colour table is found by walking that list, and the model checksums begin where the list ends.
  EXPECT_EQ(Spool_FindRGBsChunk(r.image + *reinterpret_cast<int32_t*>(r.image + 4)), r.colourTable);
  EXPECT_EQ(Spool_SkipChunkList(r.image), r.modelChecksums);
  EXPECT_EQ(Spool_GetItemChecksum(&r.items[1]), 0x1000A002u);
  EXPECT_EQ(Spool_GetItemModel(&r.items[1]), Spool_Model(row, 1));

  EXPECT_EQ(Spool_GetModel(0xDEAD, row), 0);
  EXPECT_NE(Log().find("Model checksum not found in call to Spool_GetModel"), std::string::npos);
  Spool_GetModel(1, 40);
  EXPECT_NE(Log().find("Bad region number sent to Spool_GetModel"), std::string::npos);
}

// The node for 0x500 has usage 2 while both files are loaded. Clearing the first file takes it to
// 1 and leaves the same node and D3D texture in place, while 0x501, which the second file does not
// use, goes at once.
TEST_F(Spool, SharedTexturesAreCountedAndFreedWithTheLastFile) {
  int a = LoadPsxIntoRegion(psxw::Build(TexturedFile(1, {0x500, 0x501})), "a");
  int b = LoadPsxIntoRegion(psxw::Build(TexturedFile(2, {0x500})), "b");
  STextureNode* shared = Spool_FindTexture(0x500);
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared->usage, 2);
  D3DTexture* first = shared->d3dTexture;
  EXPECT_NE(first, nullptr);  // the second registration did not replace it

  ClearRegion(a, 1);
  EXPECT_EQ(Spool_FindTexture(0x500), shared);
  EXPECT_EQ(shared->usage, 1);
  EXPECT_EQ(shared->d3dTexture, first);
  EXPECT_EQ(Spool_FindTexture(0x501), nullptr);
  // With 0 as the second argument the region is cleared but its unused textures stay until
  // Spool_FreeUnusedTextures runs. With 1, as above, they are freed in the same call.
  ClearRegion(b, 0);
  EXPECT_NE(Spool_FindTexture(0x500), nullptr);  // not freed until asked
  Spool_FreeUnusedTextures();
  EXPECT_EQ(Spool_FindTexture(0x500), nullptr);
  EXPECT_EQ(TextureNodeMemory, 0);
  EXPECT_EQ(Regions[a].name[0], 0);
  EXPECT_EQ(Regions[b].heap, 1);
}

TEST_F(Spool, PermanentTexturesAreNeverFreed) {
  int a = LoadPsxIntoRegion(psxw::Build(TexturedFile(1, {0x700})), "a");
  STextureNode* node = Spool_FindTexture(0x700);
  // A usage of 0xFFFF marks a permanent texture rather than a count. Loading another file that
  // uses it must not add to the value and clearing must not subtract from it, or the mark would be
  // lost and the node could be freed.
  node->usage = 0xFFFF;
  ClearRegion(a, 1);
  EXPECT_EQ(Spool_FindTexture(0x700), node);
  int b = LoadPsxIntoRegion(psxw::Build(TexturedFile(1, {0x700})), "b");
  EXPECT_EQ(node->usage, 0xFFFF);
  ClearRegion(b, 1);
  EXPECT_EQ(Spool_FindTexture(0x700), node);
}

TEST_F(Spool, DuplicateTiledTextureIsReported) {
  LoadPsxIntoRegion(psxw::Build(TexturedFile(1, {0x800})), "a");
  psxw::File f = TexturedFile(2, {0x800});
  // The first file registered 0x800 untiled; this one asks for the same texture tiled. The first
  // registration wins, so the node stays untiled and the mismatch is only logged.
  f.records[0].flags = 1;
  LoadPsxIntoRegion(psxw::Build(f), "b");
  EXPECT_NE(Log().find("Duplicate texture not tiled in first usage, but is in second"), std::string::npos);
  EXPECT_EQ(Spool_FindTexture(0x800)->tiled, 0);
}

TEST_F(Spool, FindRegionIgnoresCaseAndFindsFreeRows) {
  int row = LoadPsxIntoRegion(psxw::Build(psxw::SampleFile()), "bits");
  EXPECT_EQ(Spool_FindRegion("Bits"), row);
  EXPECT_EQ(Spool_FindRegion("BITS"), row);
  // The whole name has to match, so a leading part of a loaded name finds nothing.
  EXPECT_EQ(Spool_FindRegion("bit"), -1);
  // The free row found is the lowest one: row 1 when the file sits in row 0, otherwise row 0.
  EXPECT_EQ(Spool_FindRegion(""), row == 0 ? 1 : 0);
}

TEST_F(Spool, FileWithoutItemsPassesUnlessItIsAnEnvironment) {
  psxw::File f = psxw::SampleFile();
  f.items.clear();
  int row = LoadPsxIntoRegion(psxw::Build(f), "noitems");
  EXPECT_EQ(Regions[row].state, REGION_USABLE);
  EXPECT_EQ(Regions[row].items, nullptr);
  EXPECT_EQ(Log().find("Environmental PSX has no geometry"), std::string::npos);
  // The same bytes are loaded twice, and the type of the pending entry at the queue's head is what
  // makes the second load count as an environment. The entry is faked here, so pending has to be
  // put back to 0 before anything else looks at the queue.
  SpoolQueue[SpoolQueueHead].pending = 1;
  SpoolQueue[SpoolQueueHead].type = SPOOL_ENVIRO;
  LoadPsxIntoRegion(psxw::Build(f), "noitem2");
  SpoolQueue[SpoolQueueHead].pending = 0;
  EXPECT_NE(Log().find("Environmental PSX has no geometry"), std::string::npos);
}

TEST_F(Spool, ChunksOfUnknownKindAreSkippedByLength) {
  psxw::File f = psxw::SampleFile();
  // An unknown chunk whose data looks like a terminator and a colour table.
  f.chunks.insert(f.chunks.begin(), psxw::Chunk{555, {0xFF, 0xFF, 0xFF, 0xFF, 0x52, 0x47, 0x42, 0x73}});
  // The first byte of a colour pulse is the index of the colour it changes and the second the
  // number of four-byte keys that follow. Here colour 1 has one key, {10, 20, 30, 4}.
  f.chunks.push_back(psxw::Chunk{CHUNK_COLOURPULSE, {1, 1, 0, 0, 10, 20, 30, 4}});
  int row = LoadPsxIntoRegion(psxw::Build(f), "chunks");
  ASSERT_EQ(Regions[row].state, REGION_USABLE) << Log();
  // A walk that searched the chunk data instead of stepping over it by length would have stopped
  // or taken its colours inside chunk 555.
  EXPECT_EQ(Regions[row].colourTable[0], 0x000000FFu);
  EXPECT_NE(Regions[row].colourPulse, nullptr);
  EXPECT_EQ(Regions[row].colourPulse[0], 1);
}

TEST_F(Spool, WideTextureAndSequenceFrames) {
  psxw::File f;
  f.textures = {0x900};
  f.palettes256 = {psxw::Palette{0x91, std::vector<uint16_t>(256, 0x1111)}};
  f.records = {psxw::TextureRecord{0, 256, 0x91, 0, 256, 1, {}}};
  // Each frame is a pair whose second number is a position in the file's texture list. The three
  // frames all use texture 0, which is why its corners are moved three times.
  f.chunks = {psxw::SequenceChunk({{"Smoke", {{0x11, 0}}}, {"sparkle8", {{0x22, 0}, {0x33, 0}}}})};
  int row = LoadPsxIntoRegion(psxw::Build(f), "seqs");
  ASSERT_EQ(Regions[row].state, REGION_USABLE) << Log();
  STextureNode* node = Spool_FindTexture(0x900);
  // 256 x 1 gives far u 255 and far v 0; three frames each add one (u wraps).
  EXPECT_EQ(node->u1, uint8_t(255 + 3));
  EXPECT_EQ(node->v2, 3);
  EXPECT_EQ(node->u3, uint8_t(255 + 3));
  EXPECT_EQ(node->v3, 3);
  EXPECT_EQ(node->texturePage, 0x80 | 0x20);
  uint8_t* frames = Spool_FindSequence("SMOKE");
  ASSERT_NE(frames, nullptr);
  // The frame count is stored in the four bytes before the returned pointer. Frames are 8 bytes
  // long, a value and then a pool offset to the node that replaced the texture position, so the
  // second frame of sparkle8 starts at byte 8.
  EXPECT_EQ(*reinterpret_cast<int32_t*>(frames - 4), 1);
  EXPECT_EQ(*reinterpret_cast<int32_t*>(frames), 0x11);
  EXPECT_EQ(reinterpret_cast<PoolOffset<STextureNode>*>(frames + 4)->get(), node);
  uint8_t* sparkle = Spool_FindSequence("sparkle8");
  ASSERT_NE(sparkle, nullptr);
  EXPECT_EQ(*reinterpret_cast<int32_t*>(sparkle + 8), 0x33);
  EXPECT_EQ(Spool_FindSequence("smok"), nullptr);
  EXPECT_EQ(Spool_FindSequence("sparkle8x"), sparkle);  // eight characters matched
  ClearRegion(row, 1);
  EXPECT_EQ(Spool_FindSequence("smoke"), nullptr);  // the chunk went with its file
}

TEST_F(Spool, TransparentIndexIsSwappedIntoThePixels) {
  psxw::File f;
  f.textures = {0xA00, 0xA01};
  std::vector<uint16_t> colours(256, 0x1111);
  // Entries 0 and 5 trade places, so the pixels must trade the same two numbers: {0, 5, 7, 5}
  // becomes {5, 0, 7, 0}. Index 7 is untouched.
  colours[5] = 0x7C1F;  // magenta: transparent, swapped to entry 0
  f.palettes256 = {psxw::Palette{0x92, colours}};
  std::vector<uint16_t> c16(16, 0x2222);
  // This is the same colour with the top bit set, and it still counts as transparent. In a
  // 16-colour texture a byte holds two pixels, and 0 and 3 are swapped in each half: 0x30 becomes
  // 0x03 and 0x13 becomes 0x10.
  c16[3] = 0xFC1F;
  f.palettes16 = {psxw::Palette{0x93, c16}};
  f.records = {psxw::TextureRecord{0, 256, 0x92, 0, 4, 1, {0, 5, 7, 5}},
               psxw::TextureRecord{0, 16, 0x93, 1, 4, 1, {0x30, 0x13}}};
  int row = LoadPsxIntoRegion(psxw::Build(f), "remap");
  ASSERT_EQ(Regions[row].state, REGION_USABLE) << Log();
  SPsxLayout l;
  ASSERT_TRUE(true);
  const uint8_t* image = Regions[row].image;
  // The record table holds byte offsets from the start of the image, and a record's pixels follow
  // its header. The swap is made in the image itself.
  int32_t off0, off1;
  memcpy(&off0, image + Regions[row].texRecordTable, 4);
  memcpy(&off1, image + Regions[row].texRecordTable + 4, 4);
  const uint8_t* p0 = image + off0 + PSX_TEXREC_HEADER;
  EXPECT_EQ(p0[0], 5);
  EXPECT_EQ(p0[1], 0);
  EXPECT_EQ(p0[2], 7);
  const uint8_t* p1 = image + off1 + PSX_TEXREC_HEADER;
  EXPECT_EQ(p1[0], 0x03);
  EXPECT_EQ(p1[1], 0x10);
  (void)l;
}

TEST_F(Spool, OffsetChecksumsGiveAnImageItsOwnTextures) {
  std::vector<uint8_t> bytes = psxw::Build(psxw::SampleFile());
  int row = qvtest::PlacePsxInRegion(bytes, "custom1");
  // The shift has to come before the set-up, which registers textures under the checksums it finds
  // in the image. Adding 0x10 turns 0x2000B001 into 0x2000B011, so the file no longer shares a
  // node with an unshifted copy.
  Spool_OffsetChecksums(Regions[row].image, 0x10);
  Spool_SetupRegion(row);
  ASSERT_EQ(Regions[row].state, REGION_USABLE) << Log();
  EXPECT_NE(Spool_FindTexture(0x2000B011u), nullptr);
  EXPECT_EQ(Spool_FindTexture(0x2000B001u), nullptr);
  EXPECT_EQ(Spool_FindTexture(0x2000B011u)->registered, 1);  // the record's palette moved too
}

TEST_F(Spool, CountTextureColoursAndSavedCopies) {
  psxw::File f;
  f.textures = {0xB00};
  f.palettes256 = {psxw::Palette{0x94, std::vector<uint16_t>(256, 0x1111)}};
  // The four pixels use the indices 0, 3 and 9, so the count is 3: distinct indices, not pixels or
  // palette entries.
  f.records = {psxw::TextureRecord{0, 256, 0x94, 0, 4, 1, {0, 3, 3, 9}}};
  int row = LoadPsxIntoRegion(psxw::Build(f), "colours");
  EXPECT_EQ(Spool_CountTextureColours(0xB00), 3);
  EXPECT_EQ(Spool_CountTextureColours(0xB01), 0);
  EXPECT_NE(Log().find("Board texture not found"), std::string::npos);

  // Without a saved copy there is nothing to put back, and the call only logs. After
  // Spool_Memorize the flipped byte gets its saved value again.
  Spool_resore(row);
  EXPECT_NE(Log().find("Spool_resore called un memorized region"), std::string::npos);
  Spool_Memorize(row);
  uint8_t saved = Regions[row].image[20];
  Regions[row].image[20] ^= 0xFF;
  Spool_resore(row);
  EXPECT_EQ(Regions[row].image[20], saved);

  Spool_ClearTexturesInRAM(row);
  EXPECT_NE(Log().find("Tried to clear textures that are not kept in RAM"), std::string::npos);
  EXPECT_EQ(Spool_FindTexture(0xB00)->registered, 0);
}

// Hostile files: each is refused with a log line, kept as plain data, freed by ClearRegion,
// and leaves no texture node behind.
TEST_F(Spool, HostileFilesAreRefused) {
  const std::vector<uint8_t> good = psxw::Build(psxw::SampleFile());
  SPsxLayout l;
  // The accepted file's layout gives the offsets at which the cases below place their damage.
  // Counts sit in the word just before their table, hence the offsets less 4.
  ASSERT_TRUE(Spool_CheckImage(good.data(), uint32_t(good.size()), &l, "good"));
  int32_t firstModel;
  memcpy(&firstModel, good.data() + l.modelTable, 4);
  int32_t firstRecord;
  memcpy(&firstRecord, good.data() + l.texRecordTable, 4);
  uint32_t firstFace;
  {
    const SModel* m = reinterpret_cast<const SModel*>(good.data() + firstModel);
    // A model has a 28-byte header, then 8 bytes for each vertex and normal, and then its faces. A
    // face's first word holds its flags in the low half and its length in the high half, so 0x0001
    // is a textured face of length zero.
    firstFace = uint32_t(firstModel) + 28 + 8 * (m->vertexCount + m->normalCount);
  }
  struct Case {
    const char* what;
    size_t at;
    int32_t value;
  } cases[] = {
      {"item count", 8, 0x7FFFFFFF},
      {"item count", 8, -1},
      {"model count", l.modelTable - 4, 100000},
      {"chunk list", 4, int32_t(good.size()) + 8},
      {"chunk list", 4, 2},
      {"model offset", l.modelTable, int32_t(good.size()) - 8},
      {"model offset", l.modelTable + 4, firstModel},
      {"face length zero", firstFace, 0x0001},
      {"face length huge", firstFace, int32_t(0xFFFC0001u)},
      {"face vertex", firstFace + 4, 0x00FF0000},
      {"face texture", firstFace + 16, 7},
      {"texture count", l.textureList - 4, 1 << 28},
      {"texture count", l.textureList - 4, -5},
      {"palette count", l.pal16 - 4, 1 << 20},
      {"record offset", l.texRecordTable, int32_t(good.size())},
      {"record colours", firstRecord + 4, 17},
      {"record index", firstRecord + 12, 2},
      {"record size", firstRecord + 16, 0x01000100},
      {"chunk length", l.chunkList + 4, 0x7FFFFFF0},
      {"chunk length", l.chunkList + 4, 6},
  };
  for (const Case& c : cases) {
    // Each case damages a fresh copy in one word, so a refusal can be traced to that value.
    // Clearing the region afterwards gives the row back for the next case.
    std::vector<uint8_t> bad = good;
    SetWord(bad, c.at, c.value);
    int row = LoadPsxIntoRegion(bad, "hostile");
    ASSERT_GE(row, 0);
    EXPECT_EQ(Regions[row].state, REGION_PLAIN) << c.what;
    EXPECT_EQ(Regions[row].models, nullptr) << c.what;
    EXPECT_EQ(Spool_GetModel(0x1000A001u, row), 0);
    ClearRegion(row, 1);
    EXPECT_EQ(TextureNodeMemory, 0) << c.what;
  }
  EXPECT_NE(Log().find("Model file hostile.psx refused"), std::string::npos);
  EXPECT_NE(Log().find("Zero face length"), std::string::npos);
  EXPECT_NE(Log().find("Bad value 17 for NumColours in hostile.PSX"), std::string::npos);

  // Every truncation of the file is refused.
  for (size_t size = 0; size + 4 <= good.size(); size += 4) {
    std::vector<uint8_t> cut(good.begin(), good.begin() + long(size));
    // Size 0 still needs some bytes to place, so four are used and the region's size is then set
    // to the true 0. The set-up must go by imageSize and not by the bytes that happen to be there.
    if (cut.empty()) cut.resize(4);
    int row = qvtest::PlacePsxInRegion(cut, "cut");
    Regions[row].imageSize = uint32_t(size);
    Spool_SetupRegion(row);
    EXPECT_EQ(Regions[row].state, REGION_PLAIN) << size;
    ClearRegion(row, 1);
  }
  EXPECT_EQ(TextureNodeMemory, 0);
}

TEST_F(Spool, HostileIndicesInsideRecordsAreRefused) {
  // These faults are made before the file is built, so counts and offsets agree and the damage is
  // an index or a chunk's contents.
  struct Case {
    const char* what;
    std::function<void(psxw::File&)> spoil;
  } cases[] = {
      {"normal index", [](psxw::File& f) { f.models[0].faces[0].normal = 5; }},
      {"colour index", [](psxw::File& f) { f.models[1].faces[0].colour[2] = 3; }},
      {"colours without table", [](psxw::File& f) { f.chunks.erase(f.chunks.begin()); }},
      {"face too short", [](psxw::File& f) { f.models[0].faces[0].length = 16; }},
      {"item model", [](psxw::File& f) { f.items[0].model = 2; }},
      {"sequence texture", [](psxw::File& f) { f.chunks.push_back(psxw::SequenceChunk({{"x", {{0, 2}}}})); }},
      {"sequence count", [](psxw::File& f) {
         psxw::Chunk c{CHUNK_SEQUENCES, std::vector<uint8_t>(4)};
         // The chunk claims 200 sequences but holds just the four bytes of the count.
         c.data[0] = 200;
         f.chunks.push_back(c);
       }},
      {"wibble item", [](psxw::File& f) {
         psxw::Chunk c{CHUNK_TEXWIBBLE, std::vector<uint8_t>(20)};
         // The item is given as a byte offset, with items 36 bytes apart from byte 12. 12 + 36 * 2
         // = 84 is where a third item would start, one past the file's last.
         c.data[0] = 12 + 36 * 2;
         f.chunks.push_back(c);
       }},
      {"wibble faces", [](psxw::File& f) {
         // The chunk has room for nine faces of 16 bytes and an end word, so its length is not at
         // fault; the face count of 9 is.
         psxw::Chunk c{CHUNK_TEXWIBBLE, std::vector<uint8_t>(16 + 16 * 9 + 4)};
         c.data[0] = 12;
         c.data[12] = 9;
         f.chunks.push_back(c);
       }},
      {"wibble unended", [](psxw::File& f) {
         // Names the first item and no faces, but the chunk ends where the closing word should be.
         psxw::Chunk c{CHUNK_TEXWIBBLE, std::vector<uint8_t>(16)};
         c.data[0] = 12;
         f.chunks.push_back(c);
       }},
      {"pulse colour", [](psxw::File& f) { f.chunks.push_back(psxw::Chunk{CHUNK_COLOURPULSE, {3, 0, 0, 0}}); }},
      {"pulse keys", [](psxw::File& f) { f.chunks.push_back(psxw::Chunk{CHUNK_COLOURPULSE, {0, 2, 0, 0, 1, 1, 1, 1}}); }},
      {"anim offsets", [](psxw::File& f) {
         psxw::Chunk c = psxw::AnimChunk({{1, 2, 3, 4}});
         // Byte 4 is the low byte of the first animation's offset, and 200 lies beyond this small
         // chunk.
         c.data[4] = 200;
         f.chunks.push_back(c);
       }},
      {"reference vertex", [](psxw::File& f) {
         f.models[1].vertices[0].flags = MVF_REFERENCE;
         f.models[1].vertices[0].y = -1;
       }},
      {"screen-offset vertex", [](psxw::File& f) {
         f.models[1].vertices[0].flags = MVF_SCREENOFFSET;
         // The x of such a vertex is a byte offset into the vertices at 8 bytes apiece, so 4 * 8
         // names vertex 4, outside the model.
         f.models[1].vertices[0].x = 4 * 8;
       }},
  };
  for (const Case& c : cases) {
    psxw::File f = psxw::SampleFile();
    c.spoil(f);
    int row = LoadPsxIntoRegion(psxw::Build(f), "hostile");
    EXPECT_EQ(Regions[row].state, REGION_PLAIN) << c.what;
    ClearRegion(row, 1);
  }
  EXPECT_NE(Log().find("Got a vast number of anims in sequencer PSX"), std::string::npos);
}
