// The trigger file: loading and its checks, node queries, what the nodes create, pulses and
// signals along the links, firing trigger entries, the restart menus and restarts.
#include <gtest/gtest.h>

#include <algorithm>

#include "modes/career.h"
#include "objects/baddy.h"
#include "objects/campt.h"
#include "objects/car.h"
#include "objects/envitems.h"
#include "objects/platform.h"
#include "objects/powerup.h"
#include "parkeditor/editorglobal.h"
#include "skater/physics.h"
#include "skater/tricks.h"
#include "tests/objects/trig_fixture.h"

using namespace trigtest;
using namespace objtest;

namespace {

// The file begins with a 12-byte header, followed by one 32-bit offset per node, counted from the
// start of the file. The bytes are copied because the vector's data is not accessed as a uint32_t;
// i must lie within the table.
uint32_t TableEntry(const std::vector<uint8_t>& b, int i) {
  uint32_t v;
  memcpy(&v, &b[12 + 4 * i], 4);
  return v;
}
// Writes an offset back, which lets a test redirect a node to another record without moving any
// record data.
void SetTableEntry(std::vector<uint8_t>& b, int i, uint32_t v) { memcpy(&b[12 + 4 * i], &v, 4); }

// Collects the objects in list order, so a test can check how many a node made and then take one
// of them by index.
std::vector<CGameObject*> FromNode(CGameObject* head, int node) {
  std::vector<CGameObject*> v;
  for (CGameObject* o = head; o; o = Obj_Next(o))
    if (o->mNode == node) v.push_back(o);
  return v;
}

// The two nodes and the terminator make three. The loaded image is cut behind the terminator's
// 2-byte type word and rounded up to 4: a terminator at offset 72 would give (72 + 5) & ~3 = 76.
// The allocation shrinks to match, and the kept bytes equal those of the file.
TEST_F(TrigTest, LoadsThroughTheFileLayerAndEndsTheImageAtTheTerminator) {
  trigw::File f;
  f.nodes = {trigw::Restart("Start", {1, 2, 3}), trigw::Point(3, {-4, 5, -6}, {0})};
  std::vector<uint8_t> bytes = trigw::Build(f);
  const uint32_t terminator = TableEntry(bytes, 2);
  bytes.resize(bytes.size() + 40, 0xAB);  // junk after the terminator
  LoadThroughPack(bytes, "Lev");
  ASSERT_NE(pTrigFile, nullptr) << Log();
  EXPECT_EQ(NumNodes, 3);
  EXPECT_STREQ(TrigFileName, "Lev");
  EXPECT_EQ(TrigFileSize, (terminator + 2 + 3) & ~3u);
  EXPECT_EQ(Mem_GetAllocSize(pTrigFile), static_cast<int32_t>(TrigFileSize));
  EXPECT_EQ(memcmp(pTrigFile, bytes.data(), TrigFileSize), 0);
  EXPECT_EQ(Log().find("ASSERT"), std::string::npos) << Log();

  // Loading over a loaded file reports it and replaces it.
  LoadThroughPack(bytes, "Lev");
  EXPECT_TRUE(Logged("Old Trig file not deleted?"));
  EXPECT_EQ(NumNodes, 3);

  // A missing file is logged and leaves no file.
  Trig_LoadFile("Nope");
  EXPECT_EQ(pTrigFile, nullptr);
  EXPECT_TRUE(Logged("Nope.trg could not be opened"));
}

// Faults in the magic, the version and the zero field are reported one by one, yet the nodes stay
// usable. Loading is refused for damage to the structure, as the test of damaged files shows, not
// for these header values.
TEST_F(TrigTest, HeaderFaultsAreReportedAndTheFileIsStillUsed) {
  trigw::File f;
  f.nodes = {trigw::Restart("Start", {1, 2, 3})};
  f.version = 3;
  f.zero = 1;
  memcpy(f.magic, "_TRX", 4);
  ASSERT_TRUE(Install(f));
  EXPECT_TRUE(Logged(" test.trg Not a _TRG file"));
  EXPECT_TRUE(Logged("Wrong trigger file version. test.trg"));
  EXPECT_TRUE(Logged("Not a Skate trigger file, test.trg"));
  EXPECT_EQ(NumNodes, 2);
  EXPECT_STREQ(Trig_GetRestartName(0), "Start");
}

TEST_F(TrigTest, AFileWithoutTerminatorIsReportedAndKeptWhole) {
  trigw::File f;
  f.nodes = {trigw::Restart("Start", {1, 2, 3}), trigw::Point(3, {0, 0, 0})};
  f.terminate = false;
  std::vector<uint8_t> bytes = trigw::Build(f);
  // The added bytes belong to no node. Without a terminator there is no mark to cut at, so they
  // stay part of the image.
  bytes.resize(bytes.size() + 16);
  ASSERT_TRUE(InstallBytes(bytes));
  EXPECT_TRUE(Logged("Trig file test.trg is missing a terminator node"));
  EXPECT_EQ(TrigFileSize, bytes.size());
}

TEST_F(TrigTest, ATerminatorBeforeOtherNodesKeepsTheFileWhole) {
  // The table's last entry is a terminator whose record lies before a linked point's record.
  trigw::File f;
  f.nodes = {trigw::Restart("Start", {1, 2, 3}), trigw::Node{}, trigw::Point(3, {7, 8, 9})};
  f.terminate = false;
  std::vector<uint8_t> bytes = trigw::Build(f);
  const uint32_t terminator = TableEntry(bytes, 1), point = TableEntry(bytes, 2);
  // The two entries trade places: node 1 becomes the point and node 2 the terminator, though the
  // terminator's record still lies first in the file. Cutting behind it would remove the point's
  // data, which the position read below needs.
  SetTableEntry(bytes, 1, point);
  SetTableEntry(bytes, 2, terminator);
  ASSERT_TRUE(InstallBytes(bytes));
  EXPECT_EQ(TrigFileSize, bytes.size());
  EXPECT_TRUE(Logged("has node data after its terminator node"));
  CVector p{};
  ASSERT_NE(Trig_GetPosition(&p, 1), nullptr);
  EXPECT_EQ(p.z, 9 << 12);
}

// Every case breaks one rule of the file's structure and must leave no file and no nodes behind.
// Where the damaged record has to be the last one, terminate is false, so that a missing end runs
// into the end of the file and not into another record.
TEST_F(TrigTest, DamagedFilesAreRefused) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  auto base = [] {
    trigw::File f;
    f.nodes = {trigw::Restart("Start", {1, 2, 3}), trigw::Object(203, {1}, {0, 0, 0}, {0})};
    return f;
  };
  std::vector<uint8_t> good = trigw::Build(base());
  {
    std::vector<uint8_t> b = good;
    // The node count is stored with its low byte first at offset 8: 0xE8 + 0x03 * 256 = 1000, far
    // more offsets than the file has room for.
    b[8] = 0xE8;  // 1000 nodes
    b[9] = 0x03;
    cases.push_back({"node table past the end", b});
  }
  {
    std::vector<uint8_t> b = good;
    SetTableEntry(b, 0, static_cast<uint32_t>(b.size() + 100));
    cases.push_back({"node offset past the end", b});
  }
  {
    std::vector<uint8_t> b = good;
    // Records are read as 16-bit words, so an odd offset is refused even though it points inside
    // the file.
    SetTableEntry(b, 0, TableEntry(b, 0) | 1);
    cases.push_back({"odd node offset", b});
  }
  {
    trigw::File f = base();
    // The file has nodes 0 to 2 with its terminator. Link 0 is valid and 9 is not, so a check of
    // the first link alone would let this pass.
    f.nodes[1].links = {0, 9};
    cases.push_back({"link to a missing node", trigw::Build(f)});
  }
  {
    trigw::File f;
    f.nodes = {trigw::Point(3, {0, 0, 0})};
    f.terminate = false;
    std::vector<uint8_t> b = trigw::Build(f);
    // The link count follows the 2-byte type. 255 links need 510 bytes, which the record does not
    // have.
    b[TableEntry(b, 0) + 2] = 0xFF;  // 255 links in a record of 16 bytes
    cases.push_back({"link count past the end", b});
  }
  {
    trigw::File f;
    f.nodes = {trigw::Restart("abcdef", {0, 0, 0})};
    f.terminate = false;
    std::vector<uint8_t> b = trigw::Build(f);
    // The cut leaves three letters of the name and no end byte.
    b.resize(TableEntry(b, 0) + 4 + 18 + 3);  // cut inside the name
    cases.push_back({"name without its end", b});
  }
  {
    trigw::File f;
    f.nodes = {trigw::Autoexec(trigw::Commands().W(170).W(5).NoEnd())};
    f.terminate = false;
    cases.push_back({"command list without its end", trigw::Build(f)});
  }
  {
    trigw::File f;
    f.nodes = {trigw::Autoexec(trigw::Commands().W(133).W(1).W(0).NoEnd())};
    f.terminate = false;
    cases.push_back({"box list without its end", trigw::Build(f)});
  }
  {
    trigw::File f;
    f.nodes = {trigw::Autoexec(trigw::Commands().W(126).S("name"))};
    f.terminate = false;
    std::vector<uint8_t> b = trigw::Build(f);
    // Six bytes remain: the type, the opcode 126 and the letters "na". The string has no end
    // within the file.
    b.resize(TableEntry(b, 0) + 6);  // the string's first two bytes only
    cases.push_back({"string without its end", b});
  }
  {
    trigw::File f;
    f.nodes = {trigw::Object(203, {1, 2, 4, 4, 4, 4}, {0, 0, 0})};
    f.terminate = false;
    std::vector<uint8_t> b = trigw::Build(f);
    b.resize(TableEntry(b, 0) + 10);  // inside the flag bytes
    cases.push_back({"flag bytes without their end", b});
  }
  {
    trigw::File f;
    f.nodes = {trigw::Light({0, 0, 0}, {1, 2, 3, 4}, {})};
    f.terminate = false;
    std::vector<uint8_t> b = trigw::Build(f);
    b.resize(b.size() - 4);
    cases.push_back({"light record cut short", b});
  }
  // Ten bytes end before the 12-byte header does, so not even the header can be read in full.
  cases.push_back({"shorter than the header", std::vector<uint8_t>(good.begin(), good.begin() + 10)});
  for (const Case& c : cases) {
    EXPECT_FALSE(InstallBytes(c.bytes)) << c.what;
    EXPECT_EQ(pTrigFile, nullptr) << c.what;
    EXPECT_EQ(NumNodes, 0) << c.what;
  }
  // One refusal for each case shows that no damaged file was dropped without a message.
  EXPECT_EQ(Count("Trig file test.trg refused"), cases.size()) << Log();
  // The unchanged base file loads, which shows that the refusals come from the damage and not from
  // the records the cases start with.
  EXPECT_TRUE(InstallBytes(good));
}

// Positions come back in 20.12 fixed point, so 10 becomes 10 << 12 = 40960. The call returns the
// address just behind the position data, where an object's angles follow, or null when the node
// has no position.
TEST_F(TrigTest, PositionsAndLinksOfEachNodeShape) {
  trigw::File f;
  trigw::Node obj = trigw::Object(203, {1, 2}, {10, -20, 30}, {2, 3});
  obj.angles = {100, 200, 300};
  trigw::Node cam = trigw::Point(13, {0, -5, 0}, {1});
  // Extra words follow the camera point's basic data; its position and links must still be found.
  cam.words = {1, 4, 0};
  f.nodes = {obj,
             trigw::PowerUp(4, {7, 8, 9}, 1, 0, 20, {0}),
             trigw::Point(1001, {-1, -2, -3}, {0, 1, 2}),
             cam,
             trigw::Autoexec(trigw::Commands()),
             trigw::Light({5, 5, 5}, {1, 2, 3, 4}, {})};
  ASSERT_TRUE(Install(f));
  CVector p{};
  const uint8_t* after = static_cast<const uint8_t*>(Trig_GetPosition(&p, 0));
  EXPECT_EQ(p.x, 10 << 12);
  EXPECT_EQ(p.y, -20 << 12);
  EXPECT_EQ(p.z, 30 << 12);
  int16_t angles[3];
  memcpy(angles, after, 6);
  EXPECT_EQ(angles[2], 300);
  EXPECT_NE(Trig_GetPosition(&p, 1), nullptr);
  EXPECT_EQ(p.z, 9 << 12);
  Trig_GetPosition(&p, 3);
  EXPECT_EQ(p.y, -5 << 12);
  Trig_GetPosition(&p, 5);
  EXPECT_EQ(p.x, 5 << 12);

  struct Links {
    int node;
    std::vector<uint16_t> want;
  } links[] = {{0, {2, 3}}, {1, {0}}, {2, {0, 1, 2}}, {3, {1}}};
  for (const Links& l : links) {
    const uint16_t* list = Trig_GetLinksPointer(l.node);
    ASSERT_NE(list, nullptr) << l.node;
    // The first word of a link list is its count and the node numbers follow it, so the slice
    // starts at list + 1.
    EXPECT_EQ(std::vector<uint16_t>(list + 1, list + 1 + list[0]), l.want) << l.node;
    EXPECT_EQ(Trig_LinkCount(l.node), static_cast<int>(l.want.size()));
  }
  EXPECT_EQ(Log().find("ASSERT"), std::string::npos) << Log();

  // Types without a position or links, and nodes out of range, are reported.
  CVector kept{1, 2, 3};
  EXPECT_EQ(Trig_GetPosition(&kept, 4), nullptr);
  // A failed call leaves the caller's vector as it was.
  EXPECT_EQ(kept.x, 1);
  EXPECT_TRUE(Logged("Unrecognized node type in\n Trig_GetPosition"));
  EXPECT_EQ(Trig_GetLinksPointer(5), nullptr);
  EXPECT_TRUE(Logged("Unrecognized node type in\n Trig_GetLinksPointer"));
  // Six nodes and the terminator make 7, so node 7 is the first one out of range.
  EXPECT_EQ(Trig_GetPosition(&kept, 7), nullptr);
  EXPECT_EQ(Trig_GetPosition(&kept, -1), nullptr);
  EXPECT_EQ(Count("Bad node sent to Trig_GetPosition"), 2u);
  EXPECT_EQ(Trig_GetLinksPointer(70), nullptr);
  EXPECT_TRUE(Logged("Bad node sent to Trig_GetLinksPointer"));
}

// One file holds a node of each kind that parsing treats differently. Flag 1 asks for creation at
// the start, and flag 2 makes the object active instead of suspended. Nodes that wait for a pulse
// must leave no object behind here.
TEST_F(TrigTest, ParsingCreatesObjectsEntriesAndRestartPoints) {
  trigw::File f;
  f.nodes = {
      trigw::Object(203, {1}, {1, 0, 0}),              // 0 created, suspended
      trigw::Object(203, {1, 2, 9}, {2, 0, 0}),        // 1 created, active (9 ignored)
      trigw::Object(402, {4, 2, 1}, {3, 0, 0}),        // 2 platform, never suspended by distance
      trigw::Object(213, {}, {4, 0, 0}),               // 3 car, not at start
      trigw::Object(203, {1}, {5, 0, 0}, {}, 7),       // 4 seedable: not created
      trigw::PowerUp(4, {6, 0, 0}, 1, 0, 300, {6}),    // 5 pick-up at start, drops
      trigw::PowerUp(5, {7, 0, 0}, 0, 1, 10),          // 6 pick-up on pulse only
      trigw::ItemTrigger(0x1234, {0}),                 // 7
      trigw::CommandPoint(0x5534, {}, trigw::Commands().W(170).W(4321)),  // 8, same bucket
      trigw::ItemTrigger(0x777, {}, 12),               // 9 trick object
      trigw::Point(13, {0, 0, 0}),                     // 10 camera point
      trigw::Light({0, 0, 0}, {1000, 1, 2, 3}, {1, 2, 3, 4, 5, 6}),       // 11
      trigw::Light({0, 0, 0}, {1000, 1, 2, 3}, {}, true),                 // 12 on pulse
      trigw::Restart("A", {0, 0, 0}),                  // 13
      trigw::Restart("Ho_B", {0, 0, 0}),               // 14
      trigw::Object(999, {1}, {0, 0, 0}),              // 15 unknown kind
      trigw::ItemTrigger(0x1234, {}, 9),               // 16
  };
  ASSERT_TRUE(Install(f));
  Trig_ParseNodes();
  EXPECT_EQ(TrigParseCount, 1);

  ASSERT_EQ(FromNode(SuspendedList, 0).size(), 1u);
  CGameObject* suspended = FromNode(SuspendedList, 0)[0];
  // A suspended object sits in SuspendedList, while mHomeList remembers the list it returns to
  // when it wakes.
  EXPECT_EQ(suspended->mHomeList, &BaddyList);
  EXPECT_EQ(suspended->mKind, 203);
  EXPECT_EQ(suspended->mPos[0], 1 << 12);
  EXPECT_EQ(suspended->mStateFlags & (OBJ_SUSPENDED | OBJ_SUSPENDABLE), OBJ_SUSPENDED | OBJ_SUSPENDABLE);
  ASSERT_EQ(FromNode(BaddyList, 1).size(), 1u);
  EXPECT_EQ(Members(BaddyList).size(), 1u);
  ASSERT_EQ(Members(EnvironmentalObjectList).size(), 1u);
  EXPECT_EQ(EnvironmentalObjectList->mNode, 2);
  EXPECT_EQ(EnvironmentalObjectList->mStateFlags & OBJ_SUSPENDABLE, 0);
  ASSERT_EQ(Members(PowerUpList).size(), 1u);
  CPowerUp* pickUp = static_cast<CPowerUp*>(PowerUpList);
  EXPECT_EQ(pickUp->mNode, 5);
  EXPECT_EQ(pickUp->mKind, 4);
  EXPECT_EQ(pickUp->mFlags, POWERUP_DROP);
  EXPECT_EQ(pickUp->mLife, 1);  // a letter outside a career game counts as gained: it vanishes at once
  EXPECT_EQ(pickUp->mHasLinkNode, 1);
  EXPECT_EQ(pickUp->mLinkNode, 5);
  EXPECT_EQ(Members(SuspendedList).size(), 1u);
  EXPECT_TRUE(Logged("TRYING TO SEED?"));
  EXPECT_TRUE(Logged("Bad object type in Trig_CreateObject"));

  // Three entries, newest first, two in the same bucket as the command point.
  EXPECT_EQ(TrigEntryBytes, 3 * TRIG_ENTRY_BYTES);
  ASSERT_NE(pTrigEntries, nullptr);
  EXPECT_EQ(pTrigEntries->node, 16);
  std::vector<int> bucket;
  // The bucket is the checksum's low byte: 0x1234 and 0x5534 both end in 0x34. New entries go to
  // the front, which gives 16, 8, 7.
  for (STrigEntry* e = TrigEntryHash[0x34]; e; e = e->nextInBucket) bucket.push_back(e->node);
  EXPECT_EQ(bucket, (std::vector<int>{16, 8, 7}));
  // Item triggers have no list of their own and share the built-in one that sends a pulse along
  // their links. A command point's entry refers to the list in its node.
  EXPECT_EQ(pTrigEntries->commands, TrigSendPulseList);
  EXPECT_EQ(Trig_FindEntry(8)->checksum, 0x5534);
  EXPECT_EQ(Trig_FindEntry(8)->commands, Trig_GetCommandList(8));
  EXPECT_EQ(Trig_FindEntry(7), nullptr);  // only command points are found by node

  ASSERT_NE(TrickObList, nullptr);
  EXPECT_EQ(TrickObList->mNode, 9);
  EXPECT_EQ(CamptCount, 1);
  // Node 12 also describes a light, but it waits for its pulse, so just one exists after parsing.
  ASSERT_EQ(LevelLightCount, 1);
  CLevelLight* light = static_cast<CLevelLight*>(NonRenderedBitList);
  EXPECT_EQ(light->mLife, 11);
  EXPECT_EQ(light->mPolyKind, LEVEL_LIGHT_KIND);
  EXPECT_EQ(light->mRange, 1000);
  EXPECT_EQ(light->mSpoke[2], 6);

  ASSERT_EQ(GNumRestartPoints, 2);
  EXPECT_STREQ(GRestartPoints[0], "A");
  EXPECT_STREQ(GRestartPoints[1], "Ho_B");
  // No list has set a menu, so the default one takes both restart names, while the HORSE list
  // takes the name with the matching prefix.
  EXPECT_EQ(GNumCheatRestarts, 2);
  ASSERT_EQ(GNumHorseRestarts, 1);
  EXPECT_STREQ(GHorseRestarts[0], "Ho_B");

  // Freeing empties the entry list, its byte count and the hash buckets together; a bucket left
  // filled would still point to freed entries.
  Trig_FreeTriggers();
  EXPECT_EQ(TrigEntryBytes, 0);
  EXPECT_EQ(pTrigEntries, nullptr);
  EXPECT_EQ(TrigEntryHash[0x34], nullptr);
  Trig_UnloadFile();
  Trig_ParseNodes();
  EXPECT_TRUE(Logged("No trigger file to parse"));
}

// Object, pick-up and light nodes can be pulsed straight after the install, since they are built
// from the file's data. A command point needs the entry made by parsing, so its pulse is reported
// before Trig_ParseNodes and works after it.
TEST_F(TrigTest, PulsesCreateObjectsRunCommandPointsAndAreBoundedOnCycles) {
  trigw::File f;
  f.nodes = {
      trigw::Object(213, {}, {0, 0, 0}),                          // 0
      trigw::PowerUp(5, {0, 0, 0}, 0, 1, 10),                      // 1
      trigw::CommandPoint(3, {0}, trigw::Commands().W(3)),         // 2: pulses the car node
      trigw::Light({0, 0, 0}, {9, 1, 2, 3}, {}, true),             // 3
      trigw::CommandPoint(4, {5, 6}, trigw::Commands().W(3)),      // 4: a cycle with 5
      trigw::CommandPoint(5, {4}, trigw::Commands().W(3)),         // 5
      trigw::Object(203, {2}, {0, 0, 0}),                          // 6
      trigw::Autoexec(trigw::Commands()),                          // 7
  };
  ASSERT_TRUE(Install(f));
  Trig_SendPulseToNode(0);
  Trig_SendPulseToNode(0);
  EXPECT_EQ(FromNode(SuspendedList, 0).size(), 2u);  // a new car on every pulse, suspended
  Trig_SendPulseToNode(1);
  EXPECT_EQ(Members(PowerUpList).size(), 1u);
  Trig_SendPulseToNode(3);
  EXPECT_EQ(LevelLightCount, 1);
  Trig_SendPulseToNode(2);
  EXPECT_TRUE(Logged("Sent pulse to command point node before command point was created"));
  Trig_SendPulseToNode(9);  // node 8 is the terminator
  Trig_SendPulseToNode(-1);
  EXPECT_EQ(Count("Bad node sent to Trig_SendPulseToNode"), 2u);
  Trig_SendPulseToNode(7);  // nothing happens for other types

  // Parsing adds no object for nodes 0 and 6, because neither has flag 1. The counts below
  // therefore come from pulses alone.
  Trig_ParseNodes();
  Trig_SendPulseToNode(2);
  EXPECT_EQ(Trig_FindEntry(2)->pulseCount, 1);
  EXPECT_EQ(FromNode(SuspendedList, 0).size(), 3u);

  // The cycle 4 -> 5 -> 4 ... ends, cut at the pulse depth, and says so once.
  Trig_SendPulseToNode(4);
  EXPECT_EQ(Count("links of test.trg run in a cycle or too wide"), 1u);
  const size_t made = FromNode(BaddyList, 6).size();
  EXPECT_GT(made, 0u);
  EXPECT_LE(made, static_cast<size_t>(TRIG_MAX_PULSE_DEPTH));
  // A later walk starts with a fresh budget.
  Trig_SendPulseToNode(6);
  EXPECT_EQ(FromNode(BaddyList, 6).size(), made + 1);
}

// Two command points share one checksum, and each firing runs the first entry in the bucket that
// this player has not fired yet. Their links lead to different nodes, so the counts for nodes 3
// and 2 tell which entry ran.
TEST_F(TrigTest, FiringRunsOneEntryPerTouchAndRearmsAfterLeaving) {
  trigw::File f;
  f.nodes = {
      trigw::CommandPoint(0x42, {2}, trigw::Commands().W(3)),  // 0: second in the bucket
      trigw::CommandPoint(0x42, {3}, trigw::Commands().W(3)),  // 1: first in the bucket
      trigw::Object(203, {2}, {0, 0, 0}),                      // 2
      trigw::Object(213, {2}, {0, 0, 0}),                      // 3
  };
  ASSERT_TRUE(Install(f));
  Trig_ParseNodes();
  CRuvak* one = MakeSkater(0);
  CRuvak* two = MakeSkater(1);
  two->mPlayer = 1;
  auto made = [&](int node) { return FromNode(BaddyList, node).size(); };
  // One frame of a skater: touch bits cleared, the collision step, re-arming.
  auto frame = [&](CRuvak* skater, bool touching) {
    // Players 0 and 1 get the bits 1 and 2, which keeps their touches apart within one entry.
    const int bit = skater->mPlayer + 1;
    pCurrentSkater = skater;
    // The order matters: the collision step marks the touched entries after the clearing, and
    // re-arming then frees those left unmarked. Without the clearing, an old touch would keep an
    // entry fired for good.
    Trig_ClearTouchBits(bit);
    if (touching) Trig_FireTrigger(0x42);
    Trig_RearmTriggers(bit);
    pCurrentSkater = nullptr;
  };
  frame(one, true);
  EXPECT_EQ(made(3), 1u);  // the bucket's first entry
  EXPECT_EQ(made(2), 0u);
  frame(one, true);        // still touching: the first is still fired, so the second runs
  EXPECT_EQ(made(3), 1u);
  EXPECT_EQ(made(2), 1u);
  frame(one, true);        // both fired: nothing
  EXPECT_EQ(made(3), 1u);
  EXPECT_EQ(made(2), 1u);
  // Player 2's touches do not touch player 1's bits.
  frame(two, true);
  EXPECT_EQ(made(3), 2u);
  // 3 is both players' bits, 1 | 2. The other entry has been fired by player 1 alone.
  EXPECT_EQ(Trig_FindEntry(1)->fired, 3);
  EXPECT_EQ(Trig_FindEntry(0)->fired, 1);
  frame(one, false);       // left for a frame: re-armed
  // Re-arming player 1 takes away bit 1 and leaves player 2's bit: 3 becomes 2.
  EXPECT_EQ(Trig_FindEntry(1)->fired, 2);
  EXPECT_EQ(Trig_FindEntry(0)->fired, 0);
  frame(one, true);
  EXPECT_EQ(made(3), 3u);
  EXPECT_EQ(made(2), 1u);
  Trig_FireTrigger(0x43);  // no entry
  EXPECT_EQ(made(3), 3u);
}

// A HORSE point's name starts with a capital H, an o in either case and an underscore. Ho_1, HO_2
// and Ho_8 qualify; hO_3 and ho_4 fail on the first letter, H_5 and Hx_6 on the second, and HO7 on
// the third. All eight still enter the default menu.
TEST_F(TrigTest, RestartMenusAndHorsePoints) {
  trigw::File f;
  for (const char* name : {"Ho_1", "HO_2", "hO_3", "ho_4", "H_5", "Hx_6", "HO7", "Ho_8"})
    f.nodes.push_back(trigw::Restart(name, {0, 0, 0}));
  ASSERT_TRUE(Install(f));
  // The missing AUTOEXEC list is reported, but the default menu and the HORSE list are filled all
  // the same.
  Trig_RunAutoexec();
  EXPECT_TRUE(Logged("Did not find AUTOEXEC in trig file"));
  EXPECT_EQ(GRestartNode, 0xFFFF);
  ASSERT_EQ(GNumHorseRestarts, 3);
  EXPECT_STREQ(GHorseRestarts[0], "Ho_1");
  EXPECT_STREQ(GHorseRestarts[1], "HO_2");
  EXPECT_STREQ(GHorseRestarts[2], "Ho_8");
  EXPECT_EQ(GNumCheatRestarts, 8);

  // At most 19 menu entries, 40 restart points.
  trigw::File many;
  // 41 names exceed both limits. The menu stops at 19 without a report, while the table of restart
  // points keeps R0 to R39 and reports that R40 does not fit.
  for (int i = 0; i < 41; i++) many.nodes.push_back(trigw::Restart("R" + std::to_string(i), {0, 0, 0}));
  ASSERT_TRUE(Install(many));
  Trig_ParseNodes();
  EXPECT_EQ(GNumCheatRestarts, 19);
  EXPECT_FALSE(Logged("Error in setting up default restart menu"));
  EXPECT_EQ(GNumRestartPoints, TRIG_MAX_RESTARTS);
  EXPECT_STREQ(GRestartPoints[39], "R39");
  EXPECT_TRUE(Logged("Too many restart points"));
  EXPECT_EQ(GNumHorseRestarts, 0);

  // A generated park without HORSE points takes its first restart point as the only one.
  CustomParkLevel = 1;
  Trig_ParseNodes();
  ASSERT_EQ(GNumHorseRestarts, 1);
  EXPECT_STREQ(GHorseRestarts[0], "R0");
  // The flag is a global and is set back so that the steps after it do not run as a generated
  // park.
  CustomParkLevel = 0;

  Trig_UnloadFile();
  EXPECT_EQ(GNumCheatRestarts, 0);
  EXPECT_EQ(GNumHorseRestarts, 0);
  // Unloading empties the menu and the HORSE list; the restart point table has its own call to
  // clear it.
  Trig_ClearRestartPoints();
  EXPECT_EQ(GNumRestartPoints, 0);
  EXPECT_EQ(GRestartPoints[0], nullptr);
}

// The true argument marks the list of node 1 as the one for two players. One player ends up with
// 100 from node 0 and two players with 200 from node 1.
TEST_F(TrigTest, AutoexecListsOfTheGameSize) {
  trigw::File f;
  f.nodes = {trigw::Autoexec(trigw::Commands().W(170).W(100)), trigw::Autoexec(trigw::Commands().W(170).W(200), true),
             trigw::Autoexec(trigw::Commands().W(166).W(7))};
  ASSERT_TRUE(Install(f));
  Trig_RunAutoexec();
  EXPECT_EQ(SuspendDistance, 100);
  GNumPlayers = 2;
  // Cleared so that the 200 must come from the second call.
  SuspendDistance = 0;
  Trig_RunAutoexec();
  EXPECT_EQ(SuspendDistance, 200);
  EXPECT_FALSE(Logged("Did not find AUTOEXEC"));
}

// The first part goes through what a restart needs, one missing thing at a time: a selected node,
// a name that exists, a node of the restart type and a skater. The second part checks where the
// skaters are placed.
TEST_F(TrigTest, RestartsPlaceTheSkatersAndRunTheRestartList) {
  trigw::File f;
  f.nodes = {trigw::Restart("Start", {10, -20, 30}, {5, 1024, 7}, trigw::Commands().W(170).W(777)),
             trigw::Restart("re_2p", {100, 0, -100}, {0, 2048, 0}),
             trigw::Point(3, {0, 0, 0})};
  ASSERT_TRUE(Install(f));
  Trig_ExecuteRestart();
  EXPECT_TRUE(Logged("Tried to execute a restart with no restart node set"));
  Trig_SetRestartPoint("nope");
  EXPECT_TRUE(Logged("Restart point nope not found in test"));
  // A name that is not found selects nothing, so the node stays at its unset value.
  EXPECT_EQ(GRestartNode, 0xFFFF);
  GRestartNode = 2;
  Trig_ExecuteRestart();
  EXPECT_TRUE(Logged("Eh? Restart node isn't a restart node!"));
  Trig_SetRestartPoint("START");
  EXPECT_EQ(GRestartNode, 0);
  Trig_ExecuteRestart();
  EXPECT_TRUE(Logged("Tried to execute a restart with a NULL MechList"));

  CRuvak* s = MakeSkater(0);
  s->mVelocity = CVector{5, 5, 5};
  Trig_ExecuteRestart();
  EXPECT_EQ(s->mPos[0], 10 << 12);
  // The skater stands exactly at the point's height here; the lift that the KillRuvak command adds
  // is not part of a plain restart.
  EXPECT_EQ(s->mPos[1], -20 << 12);
  EXPECT_EQ(s->mPreviousPosition.z, 30 << 12);
  EXPECT_EQ(s->mAngles[0], 5);
  EXPECT_EQ(s->mAngles[1], 1024);
  EXPECT_EQ(SuspendDistance, 777);
  // Yaw 1024 - 2048: a quarter turn from the base axes; up is straight up.
  EXPECT_EQ(s->mUp.y, -4096);
  EXPECT_EQ(s->mForward.z, 0);
  // A full turn is 4096, so 1024 is a quarter, and 4096 is also the length of a unit axis. The
  // tolerance of 1 allows for rounding in the fixed-point sine, and abs leaves the sign of the
  // direction open.
  EXPECT_NEAR(std::abs(s->mForward.x), 4096, 1);
  EXPECT_EQ(s->mSide.x, 0);
  EXPECT_NEAR(std::abs(s->mSide.z), 4096, 1);

  // Two players: the first of MechList (the second skater made) goes to the "RE_2P" point.
  CRuvak* t = MakeSkater(1);
  GNumPlayers = 2;
  Trig_ExecuteRestart();
  EXPECT_EQ(t->mPos[0], 100 << 12);
  EXPECT_EQ(t->mPos[2], -100 << 12);
  EXPECT_EQ(t->mPreviousPosition.x, 100 << 12);
  EXPECT_EQ(t->mAngles[1], 2048);
  EXPECT_EQ(s->mPos[0], 10 << 12);
  // In HORSE both stay at the restart point.
  GGameType = 7;
  Trig_ExecuteRestart();
  EXPECT_EQ(t->mPos[0], 10 << 12);
}

// Signal type 4 activates and 5 suspends. The command point links to itself as well, and the walk
// has to pass over that link without a report.
TEST_F(TrigTest, SignalsActivationAndSuspension) {
  trigw::File f;
  f.nodes = {trigw::Object(203, {1}, {0, 0, 0}),    // 0 starts suspended
             trigw::Object(402, {1, 2}, {0, 0, 0}),  // 1 active platform
             trigw::CommandPoint(1, {0, 1, 2}, trigw::Commands()),
             trigw::CommandPoint(2, {}, trigw::Commands())};
  ASSERT_TRUE(Install(f));
  Trig_ParseNodes();
  CGameObject* baddy = FromNode(SuspendedList, 0)[0];
  CGameObject* platform = EnvironmentalObjectList;
  const uint16_t* links = Trig_GetLinksPointer(2);
  Trig_SendActivateOrSuspend(links, 4);
  // The same object moves back to its home list; waking creates no new one.
  EXPECT_EQ(BaddyList, baddy);
  EXPECT_EQ(baddy->mStateFlags & OBJ_SUSPENDED, 0);
  Trig_SendSignal(links);
  EXPECT_EQ(baddy->mFrameFlags & 1, 1);
  EXPECT_EQ(platform->mFrameFlags & 1, 1);
  Trig_SendActivateOrSuspend(links, 5);
  EXPECT_EQ(Members(SuspendedList).size(), 2u);
  EXPECT_EQ(BaddyList, nullptr);
  EXPECT_EQ(EnvironmentalObjectList, nullptr);
  // The home list must survive the suspension, since the next activation uses it to put the
  // platform back.
  EXPECT_EQ(platform->mHomeList, &EnvironmentalObjectList);
  Trig_SendActivateOrSuspend(links, 4);
  EXPECT_EQ(SuspendedList, nullptr);
  EXPECT_EQ(Log().find("ASSERT"), std::string::npos) << Log();

  Trig_SendActivateOrSuspend(links, 6);
  EXPECT_TRUE(Logged("Bad signaltype"));
  Trig_SendActivateOrSuspend(Trig_GetLinksPointer(3), 4);
  EXPECT_TRUE(Logged("Node sending an activate or\n suspen is not linked\n to anything"));
  Trig_SendSignal(Trig_GetLinksPointer(3));
  EXPECT_TRUE(Logged("Node sending a signal is not linked\n to anything"));
}

// No restart point is selected here, yet the restart succeeds, so building the file also selects
// its node 0. The second node is the terminator.
TEST_F(TrigTest, TheBuiltInTestFile) {
  Trig_BuildTestFile();
  ASSERT_EQ(NumNodes, 2);
  EXPECT_STREQ(Trig_GetRestartName(0), "ack");
  CVector p{};
  Trig_GetPosition(&p, 0);
  EXPECT_EQ(p.y, -2000 << 12);
  EXPECT_EQ(Trig_NodeType(1), TRIG_TERMINATOR);
  CRuvak* s = MakeSkater(0);
  Trig_ExecuteRestart();
  EXPECT_EQ(s->mPos[1], -2000 << 12);
  EXPECT_EQ(s->mAngles[2], 33);
  EXPECT_EQ(Log().find("ASSERT"), std::string::npos) << Log();
}

}  // namespace

namespace {

// Both objects start suspended. Being near a skater wakes node 0 alone, because flag 4 takes node
// 1 out of that check. Command 4 in the command point's list then activates it through the link.
TEST_F(TrigTest, ASuspendedObjectWithFlag4WakesOnlyBySendActivate) {
  trigw::File f;
  f.nodes = {trigw::Object(203, {1}, {0, 0, 0}), trigw::Object(203, {1, 4}, {0, 0, 0}),
             trigw::CommandPoint(1, {1}, trigw::Commands().W(4))};
  ASSERT_TRUE(Install(f));
  Trig_ParseNodes();
  MakeSkater(0);
  ASSERT_EQ(Members(SuspendedList).size(), 2u);
  WakeSuspended();  // the skater stands on both
  ASSERT_EQ(Members(SuspendedList).size(), 1u);
  EXPECT_EQ(SuspendedList->mNode, 1);
  Trig_SendPulseToNode(2);
  EXPECT_EQ(SuspendedList, nullptr);
  EXPECT_EQ(Members(BaddyList).size(), 2u);
}

}  // namespace
