/*
 * Turns the generated park into a trigger image and offers it to the trigger code.
 * BuildTriggerFile first gathers node objects in one linked list, where a node's place in the list
 * is the index by which other nodes refer to it. It then sizes the image from the nodes' largest
 * sizes, and each node writes its record at the address where the previous one ended. Nodes must
 * therefore be appended in their final order, and links filled in before the writing pass. The
 * same build refills CustomParkGaps and resets the restart counters.
 */
#include "parkeditor/triggen.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "Pc/log.h"
#include "core/gamemain.h"
#include "core/memory.h"
#include "objects/trigger.h"
#include "parkeditor/editorglobal.h"
#include "parkeditor/gapcurtain.h"
#include "parkeditor/hiddenfaces.h"
#include "parkeditor/levelgen.h"
#include "parkeditor/parkbuild.h"
#include "parkeditor/parkrails.h"
#include "render/dbuffer.h"

SGapRecord CustomParkGaps[PARK_GAPS + 1];

namespace {

constexpr int kGameTypeHorse = 7;

// Little-endian writes that keep track of the position.
struct CWriter {
  uint8_t* start;
  uint8_t* p;
  void W16(int v) {
    // Going through unsigned keeps only the low 16 bits, so -1 is stored as FF FF and the shift
    // below never sees a negative value.
    const uint16_t u = static_cast<uint16_t>(v);
    p[0] = static_cast<uint8_t>(u);
    p[1] = static_cast<uint8_t>(u >> 8);
    p += 2;
  }
  void W32(int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; i++) p[i] = static_cast<uint8_t>(u >> (8 * i));
    p += 4;
  }
  // Pads to a 4-byte boundary of the address; gives the pad bytes.
  int Pad4() {
    int n = 0;
    // The padding depends on where the record lands, not on its own length: an address ending in 2
    // takes two zero bytes, an aligned one none. The same node can thus write records of different
    // lengths.
    while (reinterpret_cast<uintptr_t>(p) & 3) {
      *p++ = 0;
      n++;
    }
    return n;
  }
  int Written() const { return static_cast<int>(p - start); }
};

int Finish(CGenNode* node, int written) {
  // A negative slack would mean that the record outgrew the size counted for it when the image was
  // allocated.
  node->mSlack = node->mFixedSize - written;
  return written;
}

}  // namespace

int CGenNode::GetSize() {
  QASSERT(mFixedSize != 0, "fake node size not set");
  return mFixedSize;
}

// 38 is the longest form: 4 bytes of header, 2 of padding, 12 of position, 6 of angles, 6 of name
// and 8 of commands.
CGenRestartNode::CGenRestartNode(const SStartPoint& point, int twoPlayer, int horse, int32_t sky)
    : CGenNode(38), mX(point.x), mLevel(point.level), mZ(point.z), mRotation(point.rotation), mTwoPlayer(twoPlayer),
      mHorse(horse), mSky(sky) {}

int CGenRestartNode::Write(uint8_t* address) {
  CWriter w{address, address};
  w.W16(TRIG_RESTART);
  w.W16(0);
  w.Pad4();
  // Cells are 340 units wide and the park is centred on the origin; 170 moves to the middle of the
  // cell. With ParkWidth 16, cell 8 gives 170 and cell 7 gives -170.
  w.W32((mX - ParkWidth / 2) * 340 + 170);
  w.W32(-10 - 170 * mLevel);
  // Z runs against the cell numbers: with ParkDepth 16, cell 7 gives 170 and cell 8 gives -170.
  w.W32((ParkDepth / 2 - mZ) * 340 - 170);
  w.W16(0);
  // A quarter turn is 1024 and the mask wraps at 4096, so rotation 0 gives 3072, 1 gives 2048 and
  // 3 gives 0.
  w.W16(((-1 - mRotation) * 1024) & 0xFFF);
  w.W16(0);
  char name[6] = {};
  // A HORSE slot takes precedence over the player flag: slot 0 is HO_A, slot 2 is HO_C. The
  // longest names have five characters, which with the terminator just fill the six bytes.
  if (mHorse >= 0) snprintf(name, sizeof name, "HO_%c", 'A' + mHorse);
  else snprintf(name, sizeof name, "%s", mTwoPlayer ? "RE_2P" : "HO_1P");
  memcpy(w.p, name, 6);
  w.p += 6;
  Log_Printf("restart point at %d,%d,%d,%d\n", mX, mLevel, mZ, mRotation);
  Log_Printf("I am setting the sky color in the node to %x\n", static_cast<unsigned>(mSky));
  w.W16(202);
  // The colour goes high half first, unlike W32: 0x00123456 is written as 0x0012, then 0x3456.
  w.W16(static_cast<int>(static_cast<uint32_t>(mSky) >> 16));
  w.W16(mSky & 0xFFFF);
  w.W16(0xFFFF);
  return Finish(this, w.Written());
}

int TrigGen_RailKind(int kind, int theme) {
  // Rows are kinds 13 to 15 and columns are themes, so kind 14 in theme 0 becomes 2. A theme out
  // of range leaves the kind unchanged.
  static const int kPlaceholders[3][PARK_THEMES] = {{0, 1, 0, 1}, {2, 1, 2, 1}, {0, 2, 0, 2}};
  if (kind >= 13 && kind <= 15 && theme >= 0 && theme < PARK_THEMES) return kPlaceholders[kind - 13][theme];
  return kind;
}

int CGenRailNode::Write(uint8_t* address) {
  CWriter w{address, address};
  w.W16(TRIG_RAILPOINT);
  // Absence is -1, because 0 is a valid node index. The next rail point is written before the
  // trick object.
  mLinkCount = (mNextRail >= 0) + (mTrickOb >= 0);
  w.W16(mLinkCount);
  if (mNextRail >= 0) w.W16(mNextRail);
  if (mTrickOb >= 0) w.W16(mTrickOb);
  // Counted in 16-bit words, to match the size check below.
  mPad = w.Pad4() / 2;
  w.W32(mPoint->x);
  w.W32(mPoint->y);
  w.W32(mPoint->z);
  const int theme = GenerateThemeNumber >= 0 && GenerateThemeNumber < PARK_THEMES ? GenerateThemeNumber : 0;
  w.W16(TrigGen_RailKind(mPoint->kind, theme));
  w.W16(0xFFFF);
  // The 20 bytes are type, link count, position, kind and end mark. Two links and one pad word
  // bring it to 26, the size given in the constructor.
  const int expected = 20 + 2 * (mLinkCount + mPad);
  if (w.Written() != expected) QASSERT(0, "incorrect size of generated node, %d vs %d", w.Written(), expected);
  return Finish(this, w.Written());
}

int CGenTrickObNode::Write(uint8_t* address) {
  CWriter w{address, address};
  w.W16(TRIG_TRICKOB);
  w.W16(0);
  w.Pad4();
  w.W32(mChecksum);
  w.W16(0xFFFF);
  return Finish(this, w.Written());
}

int CGenGapNode::Write(uint8_t* address) {
  CWriter w{address, address};
  w.W16(TRIG_COMMAND_POINT);
  w.W16(0);
  w.Pad4();
  w.W32(mChecksum);
  w.W16(201);
  // The checksum ended on a boundary and the 16-bit command follows it, so this pad is always two
  // bytes.
  w.Pad4();
  w.W32(mOther);
  w.W16(mGapId);
  w.W16(0xFFFF);
  return Finish(this, w.Written());
}

int CGenKillNode::Write(uint8_t* address) {
  CWriter w{address, address};
  w.W16(TRIG_COMMAND_POINT);
  w.W16(1);
  w.W16(mLinked);
  w.Pad4();
  w.W32(mChecksum);
  w.W16(152);
  w.W16(0xFFFF);
  return Finish(this, w.Written());
}

int CGenEndNode::Write(uint8_t* address) {
  CWriter w{address, address};
  w.W16(TRIG_TERMINATOR);
  return Finish(this, w.Written());
}

void CLevelGen::BuildTriggerFile() {
  if (!mPlayMode) return;
  // What the build no longer needs.
  LevelGen_ReleaseModelFaces();
  LevelGen_FreeThemeRails(this);
  const int theme = GenerateThemeNumber >= 0 && GenerateThemeNumber < PARK_THEMES ? GenerateThemeNumber : 0;
  const int32_t sky = ThemeColours[theme][1][1];
  BackgroundColour = sky;

  CGenNode* list = nullptr;
  CGenNode** tail = &list;
  int count = 0;
  // Gives the new node's zero-based index, which is what links to it must hold.
  auto append = [&](CGenNode* node) {
    *tail = node;
    tail = &node->mNext;
    return count++;
  };

  // Start points: player 1 (unless a HORSE park starts only at its horse points), player 2.
  const bool skipFirst = GGameType == kGameTypeHorse && mHorseCount > 0 && !mStarts[0].placed;
  for (int player = skipFirst ? 1 : 0; player < 2; player++) {
    SStartPoint point = mStarts[player];
    // An unplaced start goes to the middle of the park, player 2 two cells further along x: in a
    // 16 by 16 park, cells 8,8 and 10,8.
    if (!point.placed) {
      point.x = static_cast<uint8_t>(ParkWidth / 2 + 2 * player);
      point.level = 5;
      point.z = static_cast<uint8_t>(ParkDepth / 2);
      point.rotation = 1;
    }
    append(new CGenRestartNode(point, player, -1, sky));
  }
  QASSERT(list != nullptr, "NodeList should be set up at this point");
  for (int slot = 0; slot < LEVELGEN_MAX_HORSE_POINTS; slot++)
    if (mHorse[slot].placed) {
      QASSERT(count > 0, "no previous node");
      append(new CGenRestartNode(mHorse[slot], 0, slot, sky));
    }

  // A rail node per point, string by string.
  int railNodes = 0;
  for (SRailString* s = mRailStrings; s; s = s->next) railNodes += s->count;
  std::vector<CGenRailNode*> rails(static_cast<size_t>(railNodes), nullptr);
  // All rail nodes are appended before any of their trick objects, so they have consecutive
  // indices and a link can be computed as firstRail plus the point's position.
  const int firstRail = count;
  int r = 0;
  for (SRailString* s = mRailStrings; s; s = s->next) {
    int n = 0;
    for (SRailPoint* p = s->PointList; p && n < s->count && r < railNodes; p = p->next, n++) {
      rails[r++] = new CGenRailNode(p);
      append(rails[r - 1]);
    }
  }
  // Their links: the next point, and the trick object of the piece where a run of points
  // from one piece starts.
  r = 0;
  for (SRailString* s = mRailStrings; s; s = s->next) {
    const int first = firstRail + r;
    // Reset for each string, so a new string gets its own trick object even if it goes on with the
    // same piece.
    int previousModel = -1;
    int n = 0;
    for (SRailPoint* p = s->PointList; p && n < s->count && r < railNodes; p = p->next, n++, r++) {
      CGenRailNode* node = rails[r];
      if (!node) {
        QASSERT(0, "rail node undefined");
        continue;
      }
      if (p->model != previousModel) {
        node->mTrickOb = append(new CGenTrickObNode(p->model + 1));
        previousModel = p->model;
      }
      // Three points from index 10 link 10 to 11 and 11 to 12; the last links back to 10 in a loop
      // and otherwise keeps -1.
      if (n + 1 < s->count) node->mNextRail = firstRail + r + 1;
      else if (s->loop) {
        if (!p->next) QASSERT(0, "rail does not loop properly");
        node->mNextRail = first;
      }
    }
  }

  // A trick object per piece and floor tile, named by its item number.
  int item = 1;
  // Numbering runs on across both lists: after three pieces the first floor tile is item 4.
  for (EditorOutModel* list2 : {mOutList, mFloorList})
    for (EditorOutModel* out = list2; out; out = out->next) append(new CGenTrickObNode(item++));

  // The gap sides, and the park's gap table.
  for (int g = 0; g < PARK_GAPS; g++) {
    CustomParkGaps[g] = SGapRecord{};
    CustomParkGaps[g].id = static_cast<int16_t>(PARK_GAP_ID_BASE + g);
  }
  CustomParkGaps[PARK_GAPS] = SGapRecord{};
  CustomParkGaps[PARK_GAPS].id = -1;
  for (GapPiece* c = mGapCurtains; c; c = c->next) {
    append(new CGenGapNode(c->itemNumber, c->otherSide ? c->otherSide->itemNumber : 0, PARK_GAP_ID_BASE + c->gapIndex));
    // Both sides get a node, but only the side with side0 set fills the table row.
    if (!c->side0 || !GapTab || c->gapIndex < 0 || c->gapIndex >= PARK_GAPS) continue;
    const SParkGap& gap = GapTab[c->gapIndex];
    SGapRecord& row = CustomParkGaps[c->gapIndex];
    // The extra zero byte ends a name that uses all PARK_GAP_NAME_SIZE characters.
    char name[PARK_GAP_NAME_SIZE + 1] = {};
    memcpy(name, gap.name, PARK_GAP_NAME_SIZE);
    snprintf(row.name, sizeof row.name, "[%s]", name);
    const int value = gap.pointValue >= 0 && gap.pointValue < GAP_POINT_VALUES ? gap.pointValue : 0;
    row.points = static_cast<int16_t>(GapPointValues[value]);
    // The kind's bits say in which states a pending check of the gap is lost.
    row.flags = gap.kind;
  }

  // Link 0 is the first node of the list, which is a restart point.
  for (SPitNode* pit = mPits; pit; pit = pit->next) append(new CGenKillNode(0, pit->item));
  append(new CGenEndNode());

  // This is an upper bound: a 12-byte header, a 4-byte offset per node and each record at its
  // longest. Whatever the records don't use stays zero at the end.
  int32_t size = 12 + 4 * count;
  for (CGenNode* n = list; n; n = n->mNext) size += n->GetSize();
  auto* image = static_cast<uint8_t*>(Mem_Alloc(size, 1, 1, nullptr));
  memset(image, 0, static_cast<size_t>(size));
  memcpy(image, "_TRG", 4);
  image[4] = 2;
  memcpy(image + 8, &count, 4);
  // The node table holds each record's offset from the image's start.
  uint8_t* to = image + 12 + 4 * count;
  int index = 0;
  for (CGenNode* n = list; n; n = n->mNext, index++) {
    const uint32_t offset = static_cast<uint32_t>(to - image);
    // Offsets come from the running position, since record lengths vary with their padding.
    memcpy(image + 12 + 4 * index, &offset, 4);
    to += n->Write(to);
  }
  while (list) {
    CGenNode* next = list->mNext;
    delete list;
    list = next;
  }
  if (!Trig_InstallImage(image, size, "park")) Log_Printf("The park's trigger file was refused\n");
  GNumRestartPoints = 0;
  GNumHorseRestarts = 0;
  GRestartNode = 0;
}
