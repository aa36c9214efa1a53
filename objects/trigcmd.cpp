/*
 * Runs the command lists of the loaded trigger file: 16-bit opcodes with operands, up to the end
 * mark 0xFFFF. CTrigReader checks reads against the enclosing block and remembers a failure, which
 * ends the run. Trig_SkipOperands knows the operand shapes and Execute the actions; both must
 * consume the same bytes for an opcode, since checking a list, SkipCommand and failed conditionals
 * rely on the shapes alone. SRun carries the state of one run, such as open blocks and fog.
 * SendVisible and SendKillFromNode act on the objects behind a node's links.
 */
#include "objects/trigcmd.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "Pc/log.h"
#include "core/gamemain.h"
#include "core/sfx.h"
#include "core/spool.h"
#include "core/spoolqueue.h"
#include "core/util.h"
#include "frontend/front.h"
#include "modes/career.h"
#include "modes/panel.h"
#include "modes/tag.h"
#include "objects/background.h"
#include "objects/camera.h"
#include "objects/envitems.h"
#include "objects/gameobject.h"
#include "objects/item.h"
#include "objects/platform.h"
#include "objects/trigger.h"
#include "parkeditor/editorglobal.h"
#include "render/dbuffer.h"
#include "render/m3d.h"
#include "render/model.h"
#include "render/services.h"
#include "skater/combo.h"
#include "skater/physics.h"
#include "skater/rail.h"
#include "skater/ruvak.h"
#include "skater/video.h"

// Holds 15 characters and the terminator. Command 142 fills it and looks up GTrackRegion from the
// shortened name.
char GTrackName[16];
int GTrackRegion = -1;

namespace {
// Command 147's word: kept, never read.
int gStoredSetting;
}  // namespace

// ---- Reading operands ----

bool CTrigReader::Need(uint32_t n) {
  // A failure sticks: once mOk is false, later reads fail too, so a caller may read several
  // operands and test once. Testing mPos > mEnd first keeps the unsigned difference from wrapping
  // to a huge value.
  if (!mOk || mPos > mEnd || static_cast<uint32_t>(mEnd - mPos) < n) {
    mOk = false;
    return false;
  }
  return true;
}

// Leaves position and state alone. At the end of the block it gives 0xFFFF, the same as an end
// mark, without recording a failure.
uint16_t CTrigReader::Peek() const {
  if (!mOk || mPos > mEnd || mEnd - mPos < 2) return 0xFFFF;
  return static_cast<uint16_t>(mPos[0] | (mPos[1] << 8));
}

// Read byte by byte, low byte first, so neither the host's byte order nor the address alignment
// matters. A failed read also gives 0xFFFF; Ok tells it from a real end mark.
uint16_t CTrigReader::Word() {
  if (!Need(2)) return 0xFFFF;
  const uint16_t w = static_cast<uint16_t>(mPos[0] | (mPos[1] << 8));
  mPos += 2;
  return w;
}

int32_t CTrigReader::Long() {
  // Longs sit on multiples of 4 counted from mBase, not from the memory address. At offset 6 two
  // padding bytes are skipped and bytes 8 to 11 are read.
  const uint32_t misalign = static_cast<uint32_t>(mPos - mBase) & 3;
  if (misalign && !Need(4 - misalign)) return 0;
  if (misalign) mPos += 4 - misalign;
  if (!Need(4)) return 0;
  const uint32_t v = static_cast<uint32_t>(mPos[0]) | (static_cast<uint32_t>(mPos[1]) << 8) |
                     (static_cast<uint32_t>(mPos[2]) << 16) | (static_cast<uint32_t>(mPos[3]) << 24);
  mPos += 4;
  return static_cast<int32_t>(v);
}

// The result points into the block and is not a copy, so it lasts no longer than the block. A
// missing terminator or missing padding byte is a failure and gives an empty string.
const char* CTrigReader::String() {
  if (!mOk || mPos >= mEnd) {
    mOk = false;
    return "";
  }
  const void* nul = memchr(mPos, 0, static_cast<size_t>(mEnd - mPos));
  if (!nul) {
    mOk = false;
    return "";
  }
  const char* s = reinterpret_cast<const char*>(mPos);
  mPos = static_cast<const uint8_t*>(nul) + 1;
  // Strings are padded so that the next opcode starts at an even offset: "AB" at offset 10 has its
  // terminator at 12, and reading goes on at 14.
  if ((mPos - mBase) & 1) {
    if (mPos >= mEnd) {
      mOk = false;
      return "";
    }
    mPos++;
  }
  return s;
}

// False stands for the end word as well as for a failed read, so a caller's while loop stops on
// both. The first three values are one corner, the last three the other.
bool CTrigReader::Box(int32_t corners[6]) {
  if (Peek() == 0x00FF) {
    Word();
    return false;
  }
  if (!mOk || Peek() == 0xFFFF) {
    // A box list must end with its own end word; the list's end or the block's end first is
    // a broken list.
    if (mOk && mEnd - mPos < 8) mOk = false;
  }
  for (int i = 0; i < 6; i++) corners[i] = Long();
  return mOk;
}

void CTrigReader::SkipBoxes() {
  int32_t corners[6];
  while (mOk && Box(corners)) {
  }
}

// ---- Operand shapes ----

bool Trig_SkipOperands(CTrigReader& r, uint16_t opcode) {
  // The result tells whether the opcode is known; a read that failed shows in r.Ok() instead. For
  // an unknown opcode no operand is consumed, so the word after it is taken as the next opcode.
  switch (opcode) {
    case 2:  // strings up to an empty one
      while (r.Ok()) {
        const char* s = r.String();
        if (!*s) break;
      }
      return true;
    case 3: case 4: case 5: case 10: case 11: case 12: case 102: case 103: case 175: case 115:
    case 121: case 122: case 129: case 136: case 137: case 149: case 152: case 158: case 173:
      return true;
    case 13: case 105: case 106: case 131: case 132: case 134: case 138: case 147: case 148:
    case 150: case 151: case 153: case 154: case 155: case 156: case 157: case 160: case 161:
    case 163: case 164: case 165: case 166: case 168: case 169: case 170: case 172: case 177:
    case 203: case 204: case 205:
      r.Word();
      return true;
    case 130: case 135: case 139: case 143: case 144: case 145: case 146: case 167: case 174:
    case 200: case 202:
      r.Word();
      r.Word();
      return true;
    case 104:
      r.Word();
      r.Word();
      r.Word();
      return true;
    case 119: case 126: case 127: case 128: case 140: case 142: case 159: case 162: case 176:
    case 178:
      r.String();
      return true;
    case 133:
      r.SkipBoxes();
      return true;
    case 141:
      r.Word();
      r.Word();
      r.SkipBoxes();
      return true;
    case 171:
      // Has to be read as a long and not as two words, because the padding depends on where the
      // opcode stood: an opcode at offset 4 is followed by two padding bytes, one at offset 6 by
      // none.
      r.Long();
      r.Word();
      r.Word();
      r.Word();
      return true;
    case 201:
      r.Long();
      r.Word();
      return true;
    default:
      return false;
  }
}

// Walks the list without running it. True means that the end mark was reached inside the block; an
// unknown opcode alone does not make the list fail.
bool Trig_CheckCommandList(const uint8_t* base, const uint8_t* position, const uint8_t* end) {
  CTrigReader r(base, position, end);
  for (;;) {
    const uint16_t op = r.Word();
    // Tested before the end mark, as a failed read returns 0xFFFF as well.
    if (!r.Ok()) return false;
    if (op == 0xFFFF) return true;
    Trig_SkipOperands(r, op);
    if (!r.Ok()) return false;
  }
}

namespace {

// The block a list lies in: the loaded file, or the shared SendPulse list of the item triggers.
bool ListBlock(const uint16_t* list, const uint8_t** base, const uint8_t** end) {
  // Finds the limits that the reader checks against, so a list in neither block cannot be run or
  // skipped. Two bytes are enough to ask for, an end mark alone being the shortest list.
  const uint8_t* p = reinterpret_cast<const uint8_t*>(list);
  if (pTrigFile && Trig_InFile(p, 2)) {
    *base = pTrigFile;
    *end = pTrigFile + TrigFileSize;
    return true;
  }
  if (list == TrigSendPulseList) {
    *base = p;
    *end = p + sizeof TrigSendPulseList;
    return true;
  }
  return false;
}

}  // namespace

// Gives the command after the one at position, or null at the end mark, on a broken list or for a
// position outside the known blocks. After an unknown opcode, which is reported, the result is the
// very next word.
const uint16_t* SkipCommand(const uint16_t* position) {
  const uint8_t* base;
  const uint8_t* end;
  if (!position || !ListBlock(position, &base, &end)) return nullptr;
  CTrigReader r(base, reinterpret_cast<const uint8_t*>(position), end);
  const uint16_t op = r.Word();
  if (op == 0xFFFF) return nullptr;
  if (!Trig_SkipOperands(r, op)) QASSERT(0, "Unknown command, need to update SkipCommand");
  if (!r.Ok()) return nullptr;
  return reinterpret_cast<const uint16_t*>(r.Position());
}

// ---- The interpreter ----

namespace {

constexpr int kGameTypeHorse = 7;
constexpr int kGameTypeTag = 9;
// Rows a gap table may have before its end row; a longer one is taken as broken.
constexpr int kMaxGapRows = 1024;

// One run of a list.
struct SRun {
  CTrigReader r;
  int node;
  // Null when the run has no node; the commands that count pulses or test flags check it first.
  STrigEntry* entry;
  int atStart;
  // Blocks entered and not yet closed. It should be back at 0 when the list ends.
  int depth = 0;
  // Fog is held back until the list has ended, so the last fog command of a run wins.
  bool fogSet = false;
  int32_t fog[3] = {};
};

CRuvak* FirstSkater() { return static_cast<CRuvak*>(MechList); }

bool RequireNode(const SRun& run, const char* message) {
  if (run.node != TRIG_NO_NODE) return true;
  QASSERT(0, "%s", message);
  return false;
}

// The links of the run's node, null when it has none.
const uint16_t* Links(const SRun& run) {
  return run.node == TRIG_NO_NODE ? nullptr : Trig_GetLinksPointer(run.node);
}

// The first word is the count, and link i is links[1 + i]. A null record counts as no links, so
// loops over it do not start.
int LinkCount(const uint16_t* links) { return links ? links[0] : 0; }

// From whole units to 12 fraction bits: 100 becomes 409600.
CVector Corner(const int32_t* c) { return CVector{c[0] << 12, c[1] << 12, c[2] << 12}; }

// Skips the commands of a failed block up to and including its Endif.
void SkipBlock(SRun& run, bool forPulseCount) {
  for (;;) {
    // Peeking leaves the end mark unread, so the main loop finds it and stops there. Operands are
    // skipped by shape, as an operand word with the value 149 would otherwise pass for an Endif.
    const uint16_t op = run.r.Peek();
    if (!run.r.Ok() || op == 0xFFFF) return;
    run.r.Word();
    if (op == 149) return;
    if (forPulseCount && op == 148) QASSERT(0, "Cannot nest IfPulseCount");
    if (!Trig_SkipOperands(run.r, op)) QASSERT(0, "Unknown command, need to update SkipCommand");
  }
}

// A conditional: the block runs when the test holds, else it is skipped.
void Conditional(SRun& run, bool holds, bool forPulseCount) {
  // An entered block raises the depth and its Endif lowers it again. SkipBlock consumes the Endif
  // of a failed block itself, so the depth must stay untouched there.
  if (holds) run.depth++;
  else SkipBlock(run, forPulseCount);
}

// The index of the HORSE restart chosen by the front end, or -1 (reported) when none can be used.
void SelectHorseRestart(const char* noneMessage) {
  if (GHorseRestart != 0) QASSERT(0, "GHorseRestart != 0");
  if (GNumHorseRestarts == 0) {
    QASSERT(0, "%s", noneMessage);
    return;
  }
  // An index out of range leaves the current restart point as it is, without a report.
  if (GHorseRestart < 0 || GHorseRestart >= GNumHorseRestarts) return;
  Trig_SetRestartPoint(GHorseRestarts[GHorseRestart]);
}

void SelectRestart(const char* name) {
  // In this game type the name given by the command is ignored and the front end's choice decides.
  if (GGameType == kGameTypeHorse) SelectHorseRestart("NO Horse restart points found");
  else Trig_SetRestartPoint(name);
}

// The -1 lets callers leave the per-level progress arrays alone when GLevel has no entry in them.
int CurrentLevel() { return GLevel >= 0 && GLevel < CAREER_LEVELS ? GLevel : -1; }

SCharacterProgress* FirstPlayerProgress() {
  return Career_GetProgress(GSkaters[0] ? GSkaters[0]->mSkaterId : 0);
}

// Command 152: the current skater is killed and put back at the restart point its node links.
void KillRuvak(SRun& run) {
  CRuvak* skater = pCurrentSkater;
  if (CustomParkLevel) {
    SFX_Play(379, 8192, 0);
    SFX_Play(185 + Util_Random(3), 8192, 0);
  }
  const uint16_t* links = Links(run);
  // The node needs exactly one link, and it must lead to a restart node; otherwise the skater is
  // left as he is.
  const int count = LinkCount(links);
  if (count == 0) {
    QASSERT(0, "KILLRUVAK not linked to anything");
    return;
  }
  if (count > 1) {
    QASSERT(0, "KILLRUVAK linked to more than one thing");
    return;
  }
  const int restart = links[1];
  if (Trig_NodeType(restart) != TRIG_RESTART) {
    QASSERT(0, "KillRuvak liked to Non-restart node");
    return;
  }
  // Comes after the link checks, so a wrongly linked node is reported even with no current skater.
  if (!skater) return;
  Trig_PlaceSkater(skater, restart);
  // Adjusts the position that Trig_PlaceSkater has just set, so it must follow that call. 0x19000
  // is 25 whole units with 12 fraction bits.
  skater->mPos[1] -= 0x19000;
  // Both remembered positions are set to the new place, so comparing them with mPos shows no
  // movement from the jump.
  skater->mPreviousPosition = CVector{skater->mPos[0], skater->mPos[1], skater->mPos[2]};
  skater->mOldPos = skater->mPreviousPosition;
  skater->mVelocity = CVector{0, -0x4000, 0};
  skater->mAcceleration = CVector{0, 0, 0};
  BailCombo(skater);
  ClearSpinInput(skater);
  CancelTricks(skater);
  skater->mBailing = 0;
  skater->mPhysicsState = PHYS_GROUND;
  skater->mPrevPhysicsState = PHYS_GROUND;
  if (skater->mCamera) skater->mCamera->ResetAfterDeath();
  // Animation 0 from its first frame to its last; a next value of -1 means it does not turn back.
  skater->RunAnim(0, 0, -1, -1);
  if (GGameType == kGameTypeTag && skater->mIt) Tag_SwapIt();
  else skater->mPanel.StartLevelText();
  if (GGameType == kGameTypeHorse) skater->mHorseRunTimer = 0;
}

// The gap record at an index of the table, null when the table has no such row.
const SGapRecord* GapRow(int index) {
  // The rows before index are searched for the end row, so an index beyond the table is refused.
  // The row at index may itself be the end row, which the caller has to test.
  if (!GGapTable || index < 0 || index >= kMaxGapRows) return nullptr;
  for (int i = 0; i < index; i++)
    if (GGapTable[i].id == -1) return nullptr;
  return &GGapTable[index];
}

// Command 201: finish the gaps that end at this command point, then open the one it starts.
void GapCommand(SRun& run, int32_t endChecksum, int gapType) {
  CRuvak* skater = pCurrentSkater;
  // Gaps need a command point, since its checksum is what identifies the end of a gap. Nothing
  // opens or closes during a bail or a video playback.
  if (!skater || !run.entry || skater->mBailing || Video_IsPlayback()) return;
  const int32_t own = run.entry->checksum;
  if (endChecksum == own) QASSERT(0, "Gap command has own checksum");
  for (SGapSlot& slot : skater->mGapSlots) {
    // A checksum of 0 marks a free slot. A gap opened at point A stores the checksum of its end
    // point B; when B's command runs, its own checksum matches the slot and the gap is finished.
    // Several slots may end at the same point.
    if (slot.checksum == 0 || slot.checksum != static_cast<uint32_t>(own)) continue;
    // Freed before the row is looked at, so a missing or divider row does not keep the slot
    // occupied.
    slot.checksum = 0;
    const int index = slot.gap;
    const SGapRecord* gap = GapRow(index);
    if (!gap || gap->id == -1) continue;
    if (gap->id == -2) {
      QASSERT(0, "Checklist divider gap called");
      continue;
    }
    // The extra zeroed byte ends the name even when it fills its whole field in the table.
    char name[sizeof gap->name + 1] = {};
    memcpy(name, gap->name, sizeof gap->name);
    // Gaps with either of these flags are not scored here; they wait in one of two pending places,
    // where a newer one replaces the older.
    if (gap->flags & 0x08) {
      skater->mPendingGaps[0] = SPendingGap{index, run.node, gap->name, gap->points, gap->flags};
    } else if (gap->flags & 0x40) {
      skater->mPendingGaps[1] = SPendingGap{index, run.node, gap->name, gap->points, gap->flags};
    } else {
      // On the ground and outside a manual, a combo is opened and landed around the award, so the
      // gap is scored at once. Otherwise the award joins the tricks in progress.
      const bool grounded = skater->mPhysicsState == PHYS_GROUND && !skater->mManual;
      if (grounded) StartCombo(skater);
      AwardTrick(skater, name, -gap->points, 0, index);
      if (grounded) LandCombo(skater);
      skater->mScoredGap = 1;
      Career_GapLanded(index);
      SFX_Play(161, 8192, 0);
      Trig_SendPulseToLinks(Links(run));
    }
  }
  // With an end checksum of 0 the command finishes gaps but starts none.
  if (endChecksum == 0) return;
  int found = -1;
  // The slot stores the row's index and not its id, so the row is found here by id. The search
  // stops at the end row or after kMaxGapRows rows.
  for (int i = 0; GGapTable && i < kMaxGapRows && GGapTable[i].id != -1; i++) {
    if (GGapTable[i].id == gapType) {
      found = i;
      break;
    }
  }
  if (found < 0) {
    QASSERT(0, "gap type (%d) not found", gapType);
    return;
  }
  // Runs after the closing loop, so a slot freed by this same command can be used again at once.
  for (SGapSlot& slot : skater->mGapSlots) {
    if (slot.checksum != 0) continue;
    slot.checksum = static_cast<uint32_t>(endChecksum);
    slot.gap = found;
    slot.flags = GGapTable[found].flags;
    return;
  }
  QASSERT(0, "Too many gaps in list");
}

// Runs one command whose opcode has already been read. A case has to consume its operands even
// when it has no effect, or the next operand would be taken for an opcode.
void Execute(SRun& run, uint16_t op) {
  CTrigReader& r = run.r;
  switch (op) {
    case 2: {
      GNumCheatRestarts = 0;
      for (;;) {
        const char* s = r.String();
        if (!r.Ok() || !*s) break;
        // Goes on reading when the table is full, so that the remaining strings are still consumed
        // up to the empty one.
        if (GNumCheatRestarts >= TRIG_MAX_MENU_RESTARTS) {
          QASSERT(0, "Too many strings in SetCheatRestarts");
          continue;
        }
        // Keeps a pointer into the list's block, so the entry holds no longer than that block
        // does.
        GCheatRestarts[GNumCheatRestarts++] = s;
      }
      break;
    }
    case 3: {
      if (!RequireNode(run, "SendPulse command requires the command list to be associated with a node."))
        break;
      if (run.entry) {
        // At 0 the command no longer sends; 0xFFFF means without limit and is not counted down. A
        // count of 2 sends twice and then stops.
        if (run.entry->pulsesLeft == 0) break;
        Trig_SendPulseToLinks(Links(run));
        if (run.entry->pulsesLeft != 0xFFFF) run.entry->pulsesLeft--;
      } else {
        Trig_SendPulseToLinks(Links(run));
      }
      break;
    }
    case 4:
    case 5:
      if (RequireNode(run, "SendSuspend or SendActivate require the command list to be associated with a node."))
        Trig_SendActivateOrSuspend(Links(run), op);
      break;
    case 10:
      if (RequireNode(run, "SendSignal command requires the command list to be associated with a node."))
        Trig_SendSignal(Links(run));
      break;
    case 11:
    case 12:
      // Command 11 becomes mode 0, a plain kill, and command 12 mode 1, a hit or a break.
      SendKillFromNode(run.node, op - 11);
      break;
    case 13:
      SendVisible(run.node, r.Word());
      break;
    case 102: case 103: case 175:
      break;
    case 104:
      run.fog[0] = r.Word();
      run.fog[1] = r.Word();
      run.fog[2] = r.Word();
      run.fogSet = true;
      break;
    case 105:
      SFX_Play(static_cast<int16_t>(r.Word()), 8192, 0);
      break;
    case 106:
      SFX_Stop(static_cast<int16_t>(r.Word()));
      break;
    case 115:
      QASSERT(0, "Command no longer supported");
      break;
    case 119:
      r.String();
      break;
    case 121:
      QASSERT(0, "CamFollowPath not currently supported");
      break;
    case 122:
      QASSERT(0, "Clear other region not done yet");
      break;
    case 126:
    case 128: {
      const char* name = r.String();
      if (!r.Ok()) break;
      Spool_PSX(name, op == 126 ? 0 : 1, 0, 1);
      // In a run at the start the commands that follow may count on the loaded data; in other runs
      // the list goes on without waiting here.
      if (run.atStart) SpoolSync();
      break;
    }
    case 127: {
      const char* name = r.String();
      if (r.Ok()) Spool_ClearRegionByName(name);
      break;
    }
    case 129:
      SpoolSync();
      break;
    case 130: case 135: case 143: case 144: case 145: case 146: {
      const int16_t a = static_cast<int16_t>(r.Word());
      const int16_t b = static_cast<int16_t>(r.Word());
      Camera_DoScriptCommand(op, a, b);
      break;
    }
    case 131:
      Background_Show(r.Word());
      break;
    case 132:
      Background_Hide(r.Word());
      break;
    case 133: {
      int32_t c[6];
      while (r.Box(c)) Util_KillObjectsInBox(Corner(c), Corner(c + 3));
      break;
    }
    case 134: {
      const uint16_t n = r.Word();
      if (!run.entry) {
        QASSERT(0, "SetInitialPulses command requires a command point");
        break;
      }
      // The count is taken once. Running the command again does not refill pulses already spent.
      if (!run.entry->initialPulsesSet) {
        run.entry->pulsesLeft = n;
        run.entry->initialPulsesSet = 1;
      }
      break;
    }
    case 136:
      Rail_SetFlag(1);
      break;
    case 137:
      Rail_SetFlag(0);
      break;
    case 138:
      r.Word();
      QASSERT(0, "SeekXA not supported");
      break;
    case 139:
      r.Word();
      r.Word();
      QASSERT(0, "PlayXA not supported");
      break;
    case 140:
    case 176: {
      const char* name = r.String();
      if (!r.Ok()) break;
      // Remembered so that command 140 can tell a real change: messages are deleted if there was a
      // restart node before and it is now another one. Command 176 sets the restart without
      // touching them.
      const int before = GRestartNode;
      SelectRestart(name);
      if (op == 140 && before != 0xFFFF && GRestartNode != before) Mess_DeleteAllMessages();
      break;
    }
    case 141: {
      const int mode = r.Word();
      const int inside = r.Word() != 0;
      int32_t c[6];
      while (r.Box(c)) {
        if (mode < 2) {
          Util_SetVisibilityInBox(Corner(c), Corner(c + 3), mode != 0, inside);
        } else {
          // Modes from 2 up repeat modes 0 and 1 with no current skater: 2 passes false like 0, 3
          // passes true like 1. Both globals must be restored, as later commands of the list use
          // pCurrentSkater.
          CRuvak* savedSkater = pCurrentSkater;
          CGameObject* savedCollision = GCollisionSkater;
          pCurrentSkater = nullptr;
          GCollisionSkater = nullptr;
          Util_SetVisibilityInBox(Corner(c), Corner(c + 3), mode != 2, inside);
          pCurrentSkater = savedSkater;
          GCollisionSkater = savedCollision;
        }
      }
      break;
    }
    case 142: {
      const char* name = r.String();
      if (!r.Ok()) break;
      // Cuts the name to 15 characters; the region is then looked up under the shortened name.
      snprintf(GTrackName, sizeof GTrackName, "%s", name);
      GTrackRegion = Spool_FindRegion(GTrackName);
      if (ContestActive) {
        if (ContestTrackCount >= CONTEST_TRACKS) {
          QASSERT(0, "out of track spoolin buffers");
        } else {
          snprintf(ContestTrackNames[ContestTrackCount++], sizeof ContestTrackNames[0], "%.15s", name);
        }
      }
      break;
    }
    case 147:
      gStoredSetting = r.Word();
      break;
    case 148: {
      const uint16_t n = r.Word();
      if (!run.entry) QASSERT(0, "IfPulseCount command only valid for a command point");
      // The count has to match exactly. Without a command point the test fails and the block is
      // skipped.
      Conditional(run, run.entry && run.entry->pulseCount == n, true);
      break;
    }
    case 149:
      if (run.depth == 0) QASSERT(0, "Endif without if");
      else run.depth--;
      break;
    case 150:
      r.Word();
      SFX_ScriptHook150();
      break;
    case 151:
      r.Word();
      break;
    case 152:
      KillRuvak(run);
      break;
    case 153: case 154: case 160: case 161: case 164: case 165: case 168: case 172: {
      const int16_t a = static_cast<int16_t>(r.Word());
      Camera_DoScriptCommand(op, a, 0);
      break;
    }
    case 155:
      r.Word();
      SFX_ScriptHook155();
      break;
    case 156:
      r.Word();
      SFX_ScriptHook156();
      break;
    case 157:
      SFX_SetReverb(r.Word() & 0xFF);
      break;
    case 158:
      GameOver();
      break;
    case 159:
      r.String();
      SFX_ScriptHook159();
      break;
    case 162:
      r.String();
      QASSERT(0, "LoadAI command not supported!");
      break;
    case 163:
    case 177: {
      const uint16_t w = r.Word();
      if (MechList) FirstSkater()->mScriptSettings[op == 163 ? 0 : 1] = static_cast<int16_t>(w);
      break;
    }
    case 166:
      M3dDepthBiasDefaults[0] = static_cast<int16_t>(r.Word());
      break;
    case 169:
      M3dDepthBiasDefaults[1] = static_cast<int16_t>(r.Word());
      break;
    case 167: {
      const uint16_t zoom = r.Word();
      const uint16_t frames = r.Word();
      Camera_DoScriptCommand(op, static_cast<int16_t>(zoom), static_cast<int16_t>(frames));
      break;
    }
    case 170:
      SuspendDistance = r.Word();
      break;
    case 171: {
      const uint32_t checksum = static_cast<uint32_t>(r.Long());
      r.Word();
      r.Word();
      r.Word();
      if (r.Ok()) new CBackground(checksum, 0);
      break;
    }
    case 173:
      Camera_DoScriptCommand(op, 0, 0);
      break;
    case 174:
      r.Word();
      r.Word();
      break;
    case 178: {
      const char* name = r.String();
      // The name is read before the player count is tested, so the reader stands at the next
      // command in a one-player game too.
      if (!r.Ok() || GNumPlayers != 2) break;
      if (GGameType == kGameTypeHorse) SelectHorseRestart("NO Horse restart points found in SetRestart2");
      else Trig_SetRestartPoint(name);
      break;
    }
    case 200:
      r.Word();
      r.Word();
      break;
    case 201: {
      const int32_t end = r.Long();
      const int gapType = static_cast<int16_t>(r.Word());
      if (r.Ok()) GapCommand(run, end, gapType);
      break;
    }
    case 202: {
      const uint32_t high = r.Word();
      const uint32_t low = r.Word();
      // The high word comes first: 0x0012 and 0x3456 give 0x00123456.
      BackgroundColour = static_cast<int32_t>((high << 16) + low);
      Db_ApplyBackgroundColour();
      break;
    }
    case 203: {
      const int flag = static_cast<int16_t>(r.Word());
      if (flag < 0 || flag > 7) {
        QASSERT(0, "Illegal Flag (%d)", flag);
        break;
      }
      const int level = CurrentLevel();
      // Playback leaves the stored career alone. The range check above keeps the shifted bit
      // inside the byte: flag 3 sets 0x08.
      if (!Video_IsPlayback() && level >= 0) FirstPlayerProgress()->careerFlags[level] |= static_cast<uint8_t>(1 << flag);
      break;
    }
    case 204: {
      const int flag = static_cast<int16_t>(r.Word());
      // Stays false on every error below, so the block is skipped. During playback the bit comes
      // from GLevelGoalsDone and not from the player's progress.
      bool holds = false;
      if (!run.entry) QASSERT(0, "IfCareerFlag command only valid for a command point");
      else if (flag < 0 || flag > 7) QASSERT(0, "Illegal Flag (%d)", flag);
      else if (Video_IsPlayback()) holds = (GLevelGoalsDone >> flag) & 1;
      else if (CurrentLevel() >= 0) holds = (FirstPlayerProgress()->careerFlags[CurrentLevel()] >> flag) & 1;
      Conditional(run, holds, false);
      break;
    }
    case 205: {
      const int goal = static_cast<int16_t>(r.Word());
      bool holds = false;
      // Goals are bits 0 to 10 of the level's word, and they are read from the progress during
      // playback as well.
      if (!run.entry) QASSERT(0, "IfCareerFlag command only valid for a command point");
      else if (goal < 0 || goal > 10) QASSERT(0, "Illegal Goal (%d)", goal);
      else if (CurrentLevel() >= 0) holds = (FirstPlayerProgress()->goals[CurrentLevel()] >> goal) & 1;
      Conditional(run, holds, false);
      break;
    }
    default:
      QASSERT(0, "Unknown command\n ");
      break;
  }
}

}  // namespace

void Trig_RunCommandList(const uint16_t* list, int node, int atStart) {
  const uint8_t* base;
  const uint8_t* end;
  if (!list) return;
  // Without a known block there is no limit to check the reads against, so the list is refused.
  if (!ListBlock(list, &base, &end)) {
    Log_Printf("Command list outside the trigger file not run\n");
    return;
  }
  SRun run{CTrigReader(base, reinterpret_cast<const uint8_t*>(list), end), node,
           node == TRIG_NO_NODE ? nullptr : Trig_FindEntry(node), atStart};
  // Paired with Trig_EndWalk below. The loop is left by break alone, so a broken list passes
  // through the closing call too.
  Trig_BeginWalk();
  for (;;) {
    const uint16_t op = run.r.Word();
    if (!run.r.Ok() || op == 0xFFFF) break;
    Execute(run, op);
    // A command that ran out of data ends the run; the effects of the commands before it remain.
    if (!run.r.Ok()) break;
  }
  Trig_EndWalk();
  if (!run.r.Ok()) Log_Printf("Command list of node %d runs past the end of %s.trg\n", node, TrigFileName);
  // Applied once and after the walk, even when the list broke off later.
  if (run.fogSet) M3dInit_SetFog(run.fog[0], run.fog[1], run.fog[2]);
  if (run.depth != 0) QASSERT(0, "Missing Endif");
}

void SendVisible(int node, int flag) {
  if (node < 0 || node >= NumNodes) {
    QASSERT(0, "Bad node sent to SendVisible");
    return;
  }
  // The bits that hide an item. With two players and a current skater just one is used: 0x40 for
  // the first skater in MechList, 0x01 for the other; otherwise both change together.
  uint16_t bits = 0x41;
  if (pCurrentSkater && GNumPlayers == 2)
    bits = pCurrentSkater == static_cast<CGameObject*>(MechList) ? 0x40 : 0x01;
  const uint16_t* links = Trig_GetLinksPointer(node);
  const int count = LinkCount(links);
  auto apply = [&](CItem* item) {
    if (!item) return;
    // A non-zero flag shows the item by clearing the bits, zero hides it by setting them. Bits
    // outside the mask are kept.
    if (flag) item->mRenderFlags &= static_cast<uint16_t>(~bits);
    else item->mRenderFlags |= bits;
  };
  for (int i = 0; i < count; i++) {
    const int linked = links[1 + i];
    switch (Trig_NodeType(linked)) {
      case TRIG_ITEM_TRIGGER: case TRIG_ITEM_TRIGGER_B: case TRIG_TRICKOB: case TRIG_GOALOB: {
        int32_t checksum;
        if (Trig_GetChecksum(linked, &checksum)) apply(Spool_FindItemByChecksum(static_cast<uint32_t>(checksum)));
        break;
      }
      case TRIG_POWERUP:
        for (CGameObject* o = PowerUpList; o; o = Obj_Next(o)) {
          // Power-ups are found by their node number, not by a checksum, and the search ends at
          // the first match.
          if (o->mNode == linked) {
            apply(o);
            break;
          }
        }
        break;
      default:
        QASSERT(0, "SendVisible to non-crate");
        break;
    }
  }
}

// Mode 0 kills or hides the linked objects, while mode 1 hits or breaks them. Links to node types
// not handled here are passed over without a report.
void SendKillFromNode(int node, int mode) {
  if (node < 0 || node >= NumNodes) {
    QASSERT(0, "Bad node sent to SendKillFromNode");
    return;
  }
  const uint16_t* links = Trig_GetLinksPointer(node);
  const int count = LinkCount(links);
  for (int i = 0; i < count; i++) {
    const int linked = links[1 + i];
    switch (Trig_NodeType(linked)) {
      case TRIG_OBJECT: {
        bool knocked = false;
        for (CGameObject* o = EnvironmentalObjectList; o;) {
          // Fetched before the object is touched, because a knock, kill or hit may take it out of
          // the list.
          CGameObject* next = Obj_Next(o);
          CPlatform* platform = static_cast<CPlatform*>(o);
          // The platform flag is tested before mScriptFlags, as that field exists in a CPlatform
          // alone.
          if (o->mNode == linked && (o->mRenderFlags & ITEM_PLATFORM) && (platform->mScriptFlags & 0x10)) {
            o->mRenderFlags |= ITEM_NEVER_COLLIDED;
            // Without bit 0x20 the platform is knocked instead of killed, and its own links are
            // pulsed, not those of the sending node. With the bit it is marked and then goes on to
            // the kill below.
            if (!(platform->mScriptFlags & 0x20)) {
              Trig_SendPulseToLinks(Trig_GetLinksPointer(linked));
              platform->mLinksFired = 1;
              if (pCurrentSkater) platform->Knock(pCurrentSkater, pCurrentSkater->mVelocity);
              knocked = true;
            }
          }
          o = next;
        }
        // One knocked platform settles this link, so the kill or hit is left out.
        if (knocked) break;
        for (CGameObject* list : {BaddyList, EnvironmentalObjectList}) {
          for (CGameObject* o = list; o;) {
            CGameObject* next = Obj_Next(o);
            if (o->mNode == linked) {
              if (mode == 0) o->Kill();
              else o->Hit(o->mHitValue, ZeroVector, nullptr);
            }
            o = next;
          }
        }
        break;
      }
      case TRIG_ITEM_TRIGGER:
      case TRIG_ITEM_TRIGGER_B: {
        int32_t checksum;
        if (!Trig_GetChecksum(linked, &checksum)) break;
        CItem* item = Spool_FindItemByChecksum(static_cast<uint32_t>(checksum));
        if (!item) break;
        // Mode 1 breaks the item; otherwise it stays in place and both hiding bits are set.
        if (mode == 1) Exp_BreakItem(item, nullptr, 0xFFFF);
        else item->mRenderFlags |= 0x41;
        break;
      }
      case TRIG_RAILPOINT:
      case TRIG_RAILDEF:
        Rail_DisableRail(linked);
        break;
      case TRIG_LIGHT:
      case TRIG_LIGHT_ON_PULSE:
        for (CBit* b = NonRenderedBitList; b; b = b->mNext) {
          // For level lights mLife is compared with the node number, so the kind has to be tested
          // first.
          if (b->mPolyKind == LEVEL_LIGHT_KIND && b->mLife == linked) {
            b->Die();
            // Leaves the loop at once, so b->mNext is not read after the light has died.
            break;
          }
        }
        break;
      default:
        break;
    }
  }
}
