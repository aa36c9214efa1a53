/*
 * Runs the word-coded scripts of level objects. An object's AI step latches its signal, then
 * counts down a wait or resumes RunScript at mScriptPos; that loop goes on until a command returns
 * 0, the script ends or the word limit is reached. CLevelBaddy handles smoke jets, rain and
 * looping sounds itself and passes other commands to CBaddy. Commands and variables pull their
 * operands from the same stream, so each must consume exactly its own words, or the next operand
 * would be taken for a command.
 */
#include "objects/baddy.h"

#include <cstring>

#include "Pc/log.h"
#include "core/gamemain.h"
#include "core/memory.h"
#include "core/sfx.h"
#include "core/spool.h"
#include "core/util.h"
#include "modes/career.h"
#include "objects/bit.h"
#include "objects/camera.h"
#include "objects/polyline.h"
#include "objects/powerup.h"
#include "objects/smokejet.h"
#include "objects/spark.h"
#include "objects/trigger.h"
#include "render/fade.h"
#include "skater/physics.h"
#include "skater/ruvak.h"
#include "skater/video.h"

int NumBaddies;
// A percentage copied into an object when it starts a sound, so a later change reaches only sounds
// started after it.
int LevelObjectSoundVolume = 100;

// Counts one collected goal object toward the goal of goal type 4; the HUD provides it.
void Panel_CollectGoalObject(int word);
// The weak empty body lets the program link without a HUD; a strong definition elsewhere takes its
// place.
__attribute__((weak)) void Panel_CollectGoalObject(int) {}

namespace {

constexpr int kCareerGame = 1;
constexpr int kSparkBitBudget = 250;
constexpr uint32_t kSmokeJetTexture = 0x68B7B136u;
constexpr uint32_t kSmokeJetTextureB = 0xA61814C4u;

// Command 0x42A2's word: kept, never read.
int gStoredScriptSetting;

CVector PosOf(const CItem* o) { return CVector{o->mPos[0], o->mPos[1], o->mPos[2]}; }

uint16_t Load16(const uint16_t* p) {
  uint16_t w;
  std::memcpy(&w, p, 2);
  return w;
}

// -1 stands for a level outside the career tables; callers test for it before indexing careerFlags
// or goals.
int CurrentLevel() { return GLevel >= 0 && GLevel < CAREER_LEVELS ? GLevel : -1; }

// Without a first player the progress of skater id 0 is used.
SCharacterProgress* FirstPlayerProgress() {
  return Career_GetProgress(GSkaters[0] ? GSkaters[0]->mSkaterId : 0);
}

CGameObject* FirstSkater() { return MechList; }

}  // namespace

// ---- Construction ----

CBaddy::CBaddy() {
  // The -1 values mean no node and no voice yet; Kill and the script variables test mNode for a
  // negative value.
  mCollisionRadius = 128;
  mNode = -1;
  mVoice = -1;
  mUpdatePeriod = -1;
  NumBaddies++;
}

CBaddy::~CBaddy() {
  QASSERT(NumBaddies > 0, "Negative NumBaddies");
  NumBaddies--;
  SFX_Stop(mVoice);
}

// Marks and hides the object without freeing it. Returns 0 when this call killed it and 1 when it
// was already dead, so repeated calls do no harm.
int CBaddy::Kill() {
  if (IsDead()) return 1;
  if (!mLinksFired && mNode >= 0) {
    // Set before the pulse goes out, because OBJ_DEAD is not set until afterwards: a chain of
    // links leading back here must not fire the links a second time.
    mLinksFired = 1;
    if (const uint16_t* links = Trig_GetLinksPointer(mNode)) Trig_SendPulseToLinks(links);
  }
  mStateFlags |= OBJ_DEAD;
  mRenderFlags |= ITEM_HIDE | ITEM_HIDE2;
  return 0;
}

// ---- Reading the script ----

namespace {
// Whether n words at p lie in the block the script reads from.
bool Readable(const CBaddy* b, const uint16_t* p, size_t n) {
  if (!p) return false;
  // The block's end is exclusive. Both bounds are tested before the subtraction, so the difference
  // is not negative when it is cast: with p on the last word of a block, one word can be read and
  // two cannot.
  if (b->mBlockBegin) return p >= b->mBlockBegin && p <= b->mBlockEnd && n <= static_cast<size_t>(b->mBlockEnd - p);
  // Outside a block the limit is the trigger file, and the length is given in bytes, two for each
  // word.
  return Trig_InFile(p, 2 * n);
}

void ReportOverrun(CBaddy* b) {
  // The flag stays set after the first report, so an object logs its overrun once.
  if (!b->mScriptOverrun)
    Log_Printf("Script of node %d runs past the end of its trigger file: it ends there\n", b->mNode);
  b->mScriptOverrun = 1;
}
}  // namespace

uint16_t CBaddy::NextWord() {
  // On failure the position does not move, so the caller gets SCRIPT_END as its operand and
  // RunScript's own check then stops the script at the same place.
  if (!Readable(this, mScriptPos, 1)) {
    ReportOverrun(this);
    return SCRIPT_END;
  }
  return Load16(mScriptPos++);
}

int32_t CBaddy::NextLong() {
  // A long starts on a 4-byte boundary counted from the start of the file or block. At byte 6 one
  // padding word is skipped and the value is read from byte 8; at byte 8 nothing is skipped.
  const uint8_t* base = mBlockBegin ? reinterpret_cast<const uint8_t*>(mBlockBegin) : pTrigFile;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(mScriptPos);
  if (base && p && ((p - base) & 3)) {
    NextWord();
    p = reinterpret_cast<const uint8_t*>(mScriptPos);
  }
  // Skipping the padding word may itself have run over the end, so the overrun flag is tested
  // before the position.
  if (mScriptOverrun || !Readable(this, mScriptPos, 2)) {
    ReportOverrun(this);
    return 0;
  }
  int32_t v;
  std::memcpy(&v, p, 4);
  mScriptPos += 2;
  return v;
}

// Returns a pointer into the script data, not a copy, and moves past the string in whole words.
// The word holding a zero byte ends it: "ABC" takes two words, and so does "AB", whose second word
// starts with the zero.
const char* CBaddy::NextString() {
  const char* s = reinterpret_cast<const char*>(mScriptPos);
  for (size_t n = 0;; n++) {
    if (!Readable(this, mScriptPos, 1)) {
      ReportOverrun(this);
      return "";
    }
    const uint16_t w = Load16(mScriptPos);
    mScriptPos++;
    // Little-endian: the low byte is the first character of the pair.
    if ((w & 0xFF) == 0 || (w >> 8) == 0) return s;
    (void)n;
  }
}

// The top bit is tested before the variable bit, so negative literals stay numbers: 0xFFFE reads
// as -2. ReadOperand lacks this test and looks up a variable whenever the variable bit is set.
int16_t CBaddy::ReadValue() {
  const uint16_t w = NextWord();
  if (w & 0x8000) return static_cast<int16_t>(w);
  if (w & SCRIPT_VARIABLE_BIT) return GetScriptVariable(w);
  return static_cast<int16_t>(w);
}

int16_t CBaddy::ReadOperand() {
  const uint16_t w = NextWord();
  // The lookup can consume further words, such as a register index, so an operand has no fixed
  // length.
  if (w & SCRIPT_VARIABLE_BIT) return GetScriptVariable(w);
  return static_cast<int16_t>(w);
}

// ---- Running ----

void CBaddy::RunScript(const uint16_t* start) {
  // The position is kept in the member, not in a local, because commands read operands through it
  // and jump by changing it.
  mScriptPos = start;
  for (int words = 0;; words++) {
    if (!Readable(this, mScriptPos, 1)) {
      ReportOverrun(this);
      mRunning = 0;
      return;
    }
    const uint16_t w = Load16(mScriptPos);
    // The end word is not consumed. With mRunning cleared, the next AI step kills the object.
    if (w == SCRIPT_END) {
      mRunning = 0;
      return;
    }
    // Stops a loop that never waits from hanging the game. mRunning stays set, so the script
    // resumes at this same word on the next step. The count covers commands and assignments, not
    // their operands.
    if (words >= BADDY_MAX_WORDS_PER_RUN) {
      Log_Printf("Script of node %d ran %d words without waiting: stopped for this frame\n", mNode, words);
      return;
    }
    // Remembers where the command began, since reading operands moves mScriptPos on.
    mCommandPos = mScriptPos;
    mScriptPos++;
    if (w & SCRIPT_COMMAND_BIT) {
      // A 0 gives up the rest of the frame; mScriptPos already stands where the script goes on.
      if (!DoScriptCommand(w)) return;
    } else if (w & SCRIPT_VARIABLE_BIT) {
      SetScriptVariable(w);
    } else {
      QASSERT(0, "Bad script command");
    }
  }
}

// Called with the position just after a failed condition's operands. Openers 0x4112 to 0x4116
// raise the depth: for an inner 0x4112 block the first ENDIF brings the depth from 1 back to 0,
// and the second one returns with the position just after it.
void CBaddy::SkipConditional() {
  int depth = 0;
  while (Readable(this, mScriptPos, 1)) {
    const uint16_t w = Load16(mScriptPos);
    if (w == SCRIPT_END) {
      QASSERT(0, "Mismatched conditionals");
      return;
    }
    mScriptPos++;
    if (w >= 0x4112 && w <= 0x4116) {
      depth++;
    } else if (w == SCRIPT_ENDIF) {
      if (depth == 0) return;
      depth--;
    }
  }
  ReportOverrun(this);
}

// ---- Commands ----

namespace {
// Explosions of 0x429A and 0x42A6: none of the types shows anything.
void Explosion(CBaddy* b, int type) {
  if (type == 0 || type == 1) return;
  // Type 2 carries two more operands, which are read and dropped to keep the script in step.
  if (type == 2) {
    b->ReadValue();
    b->ReadValue();
    return;
  }
  QASSERT(0, "Bad explosion type");
}

void Sparks(CBaddy* b, int count) {
  // The bit budget is tested once for the whole batch, while free memory is tested again before
  // each spark.
  if (NumBits >= kSparkBitBudget) return;
  Bit_SetEmitDirection(CShortVector{b->mAngles[0], b->mAngles[1], b->mAngles[2]});
  Bit_SetEmitSpread(CShortVector{512, 4096, 0});
  Bit_SetSparkSize(1);
  Bit_SetSparkStartRGB(128, 128, 128);
  Bit_SetSparkColourStep(4, 4, 4);
  for (int i = 0; i < count && Mem_GetFreeBytes(1) > 10000; i++) new CSpark(PosOf(b), 32, 8192, 32);
}

// Every object of that node on the list gets the bit, not just the first. CLevelBaddy::AI moves it
// into mSignal, where C_WAIT_SIGNAL looks for it.
void SignalNodeObjects(CGameObject* list, int node) {
  for (CGameObject* o = list; o; o = Obj_Next(o))
    if (o->mNode == node) o->mFrameFlags |= 1;
}

// Each of the two skaters has a water level of their own. An object made with no current skater
// sets both; otherwise the head of MechList owns entry 0 and anyone else entry 1.
void SetWaterLevel(CBaddy* b, CRuvak* creator) {
  if (!creator) {
    GWaterLevel[0] = GWaterLevel[1] = b->mPos[1];
  } else if (creator == static_cast<CGameObject*>(MechList)) {
    GWaterLevel[0] = b->mPos[1];
  } else {
    GWaterLevel[1] = b->mPos[1];
  }
}
}  // namespace

// Returns 1 to go on with the next word in the same frame, or 0 to end the run. Commands that do
// nothing still read their operands.
int CBaddy::DoScriptCommand(uint16_t command) {
  switch (command) {
    case 0x4101:  // C_GOTO
    case 0x4102: {  // C_GOTO_WAIT
      const uint16_t label = NextWord();
      if (label >= MAX_BADDY_LABELS) QASSERT(0, "C_GOTO out of bounds");
      else if (!mLabels[label]) QASSERT(0, "C_GOTO to uninitialised label");
      else mScriptPos = mLabels[label];
      // Both forms jump, but 0x4102 also ends the run, so a loop closed with it goes round once
      // per run instead of spinning up to the word limit.
      return command == 0x4101;
    }
    case 0x4104: {  // C_LABEL
      const uint16_t label = NextWord();
      // The stored position lies after the label number, so a jump lands on the first word of the
      // labelled code.
      if (label >= MAX_BADDY_LABELS) QASSERT(0, "Label exceeds MAX_BADDY_LABELS");
      else mLabels[label] = mScriptPos;
      return 1;
    }
    case 0x4105: {  // C_FIND_LABELS
      // Scans ahead without moving mScriptPos, so that a C_GOTO can reach a label the script has
      // not run through yet. The recorded place, p + 2, is the same one C_LABEL would store.
      for (const uint16_t* p = mScriptPos; Readable(this, p, 1) && Load16(p) != SCRIPT_END; p++) {
        if (Load16(p) != 0x4104 || !Readable(this, p + 1, 1)) continue;
        const uint16_t label = Load16(p + 1);
        if (label >= MAX_BADDY_LABELS) QASSERT(0, "Label exceeds MAX_BADDY_LABELS");
        else mLabels[label] = p + 2;
      }
      return 1;
    }
    case 0x4106: {  // C_SET_SCRIPT_NODE
      const int node = ReadOperand();
      if (Trig_NodeType(node) != TRIG_SCRIPTPOINT) {
        QASSERT(0, "C_SET_SCRIPT_NODE for non SCRIPTPOINT node");
        return 1;
      }
      CVector unused;
      const uint8_t* after = static_cast<const uint8_t*>(Trig_GetPosition(&unused, node));
      // The script starts three words after the position data. The label table is not cleared, so
      // old labels still point into the previous script until they are set again.
      if (after) mScriptPos = reinterpret_cast<const uint16_t*>(after + 6);
      return 1;
    }
    case 0x4107:  // C_WAIT_FRAME
      return 0;
    case 0x4110:  // C_ADD
    case 0x4111: {  // C_SUB
      const uint16_t variable = NextWord();
      if (!(variable & SCRIPT_VARIABLE_BIT)) {
        QASSERT(0, "Bad C_ADD syntax");
        return 1;
      }
      // Reading the variable may consume words of its own, such as the index of a register; their
      // range is noted so that the write below can be given the same words.
      const uint16_t* operands = mScriptPos;
      const int16_t value = GetScriptVariable(variable);
      const uint16_t* operandsEnd = mScriptPos;
      const int16_t amount = ReadOperand();
      const int16_t result = static_cast<int16_t>(command == 0x4110 ? value + amount : value - amount);
      // The variable's own operand words and the result, read back by the assignment.
      uint16_t block[8];
      const ptrdiff_t n = operandsEnd - operands;
      // At most seven operand words fit, since the eighth place may be needed for the result.
      if (n < 0 || n >= 8) {
        QASSERT(0, "Bad C_ADD syntax");
        return 1;
      }
      for (ptrdiff_t i = 0; i < n; i++) block[i] = Load16(operands + i);
      block[n] = static_cast<uint16_t>(result);
      const uint16_t* resume = mScriptPos;
      // SetScriptVariable takes its value from the script stream, so the stream is pointed at the
      // block for one call. Adding 5 to register 3 when it holds 10 gives the block {3, 15}: the
      // index, then the new value.
      mBlockBegin = block;
      mBlockEnd = block + n + 1;
      mScriptPos = block;
      SetScriptVariable(variable);
      // The block lives on the stack, so the pointers must be cleared before returning. The script
      // then resumes after the amount operand.
      mBlockBegin = mBlockEnd = nullptr;
      mScriptPos = resume;
      return 1;
    }
    case 0x4112:
    case 0x4113:
    case 0x4114: {
      // Read in separate statements because the order matters: the first operand in the script is
      // the left side of the comparison.
      const int16_t a = ReadOperand();
      const int16_t b = ReadOperand();
      const bool holds = command == 0x4112 ? a > b : command == 0x4113 ? a < b : a == b;
      if (!holds) SkipConditional();
      return 1;
    }
    case 0x4115:
    case 0x4116: {
      const int32_t mask = NextWord();
      // 0x4115 needs all bits of the mask set and 0x4116 needs none set. With flags 2 and mask 3
      // neither holds.
      const bool holds = command == 0x4115 ? (mScriptFlags & mask) == mask : (mScriptFlags & mask) == 0;
      if (!holds) SkipConditional();
      return 1;
    }
    case SCRIPT_ENDIF:
      // Reached when the condition held and its body has run; nothing is left to do.
      return 1;
    case 0x4121: {  // C_SET_CAREER_FLAG
      // Read before the game type is tested, so the word is consumed outside career games too.
      const uint16_t flag = NextWord();
      if (GGameType != kCareerGame) return 1;
      if (flag > 7) {
        QASSERT(0, "Illegal Flag (%d)", flag);
        return 1;
      }
      const int level = CurrentLevel();
      // Playback leaves the stored progress alone. Flag 3 sets bit value 8 in the level's byte.
      if (!Video_IsPlayback() && level >= 0) FirstPlayerProgress()->careerFlags[level] |= static_cast<uint8_t>(1 << flag);
      return 1;
    }
    case 0x4122: {  // C_IF_CAREER_FLAG
      const uint16_t flag = NextWord();
      bool holds = false;
      if (flag > 7) QASSERT(0, "Illegal Flag (%d)", flag);
      else if (Video_IsPlayback()) holds = (GLevelGoalsDone >> flag) & 1;
      else if (CurrentLevel() >= 0) holds = (FirstPlayerProgress()->careerFlags[CurrentLevel()] >> flag) & 1;
      if (!holds) SkipConditional();
      return 1;
    }
    case 0x4123: {  // C_IF_GOAL
      const uint16_t goal = NextWord();
      bool holds = false;
      if (goal > 10) QASSERT(0, "Illegal Goal (%d)", goal);
      else if (CurrentLevel() >= 0) holds = (FirstPlayerProgress()->goals[CurrentLevel()] >> goal) & 1;
      if (!holds) SkipConditional();
      return 1;
    }
    case 0x4200:  // C_SET_PSX
      SetPSX(NextString());
      return 1;
    case 0x4201: {  // C_CYCLE_ANIM
      const uint16_t anim = NextWord();
      const uint16_t direction = NextWord();
      // The low byte is taken as signed, so 0xFF plays with direction -1.
      CycleAnim(anim, static_cast<int8_t>(direction & 0xFF));
      return 1;
    }
    case 0x4202:  // C_RUN_ANIM
      RunAnim(NextWord(), 0, -1, -1);
      return 1;
    case 0x4203:  // C_SHOW
      mRenderFlags &= ~ITEM_HIDE;
      return 1;
    case 0x4204:  // C_HIDE
      mRenderFlags |= ITEM_HIDE | ITEM_HIDE2;
      return 1;
    case 0x4205:  // C_KILL
      // Kill only marks the object, so the script runs on until its next wait or its end.
      Kill();
      return 1;
    case 0x4226:  // C_STOP
      mVelocity = CVector{0, 0, 0};
      return 1;
    case 0x4227: {  // C_SET_TIMER
      const uint16_t n = NextWord();
      if (n) {
        mTimer[0] = static_cast<uint8_t>(n);
        mTimer[1] = 0;
        // Bit value 2 tells whether a timer was set, and a script can test it with 0x4115 or
        // 0x4116.
        mScriptFlags |= 2;
      } else {
        mScriptFlags &= ~2;
      }
      return 1;
    }
    case 0x4240:  // C_END_SCRIPT
      mRunning = 0;
      return 0;
    case 0x4280:  // C_WAIT
      // AI counts the wait down first and runs the script on the step after it reaches 0: a wait
      // of 3 resumes on the fourth step, and a wait of 0 on the next one.
      mWaitFrames = ReadOperand();
      return 0;
    case 0x4281:  // C_WAIT_SIGNAL
      // mSignal is the copy AI took before running the script, so a signal sent to this object
      // during the run is seen on the next step at the earliest.
      if (mSignal & 1) return 1;
      StepBack();
      return 0;
    case 0x4290:  // C_PLAY_SOUND
      SFX_Play(static_cast<int16_t>(NextWord()), 8192, 0);
      return 1;
    case 0x4291:  // C_PLAY_POSITIONAL_SOUND
      SFX_PlayPositional(static_cast<int16_t>(NextWord()), PosOf(this), 0);
      return 1;
    case 0x4292:  // C_SPARKS
      Sparks(this, NextWord());
      return 1;
    case 0x4293:  // C_SET_FMV_CHECKSUM
      Log_Printf("ignoring script cmd: setting fmv checksum %x\n", static_cast<unsigned>(NextLong()));
      return 1;
    case 0x4294:  // C_START_FMV
      Log_Printf("ignoring script cmd: starting fmv\n");
      return 1;
    case 0x4295:
      return 1;
    case 0x4296:
      NextWord();
      SFX_ScriptHook155();
      return 1;
    case 0x4297:
      NextWord();
      SFX_ScriptHook156();
      return 1;
    case 0x4298: {  // C_SHAKE_CAMERA
      const int kind = ReadOperand();
      // Shake's numbering differs from the script's: 0 becomes 2, 1 stays 1 and any other value
      // becomes 0.
      if (CameraList) static_cast<CCamera*>(CameraList)->Shake(PosOf(this), kind == 0 ? 2 : kind == 1 ? 1 : 0);
      return 1;
    }
    case 0x4299:  // C_SET_FMV_TRACK
      Log_Printf("ignoring script cmd: setting fmv track %d\n", NextWord());
      return 1;
    case 0x429A:  // C_EXPLODE_AT_NODE
      // The node is read and dropped to reach the explosion type behind it.
      ReadValue();
      Explosion(this, NextWord());
      return 1;
    case 0x42A6:  // C_EXPLODE
      Explosion(this, NextWord());
      return 1;
    case 0x429C: {  // C_FLASH
      // Separate declarators are evaluated left to right; the same calls written as function
      // arguments would have no guaranteed order.
      const uint16_t r = NextWord(), g = NextWord(), b = NextWord();
      const uint16_t frames = NextWord(), priority = NextWord();
      Fade_StartFlash(r & 0xFF, g & 0xFF, b & 0xFF, frames, 0, priority);
      return 1;
    }
    case 0x429D:  // C_START_FRAMEBUFFER_FMV
      Log_Printf("ignoring script cmd: starting framebuffer fmv\n");
      return 1;
    case 0x429E:  // C_SET_WATER_LEVEL
      SetWaterLevel(this, CreatorSkater());
      return 1;
    case 0x42A0: {  // C_CREATE_POWERUP
      const int kind = ReadOperand();
      const uint16_t flags = NextWord();
      const uint16_t life = NextWord();
      const int16_t rise = static_cast<int16_t>(NextWord());
      CPowerUp* p = PowerUp_Create(kind, PosOf(this), flags, life, -1);
      // The pick-up rises: vertical acceleration rise << 12, vertical decay shift 5.
      if (p) p->SetRise(rise << 12, 5);
      return 1;
    }
    case 0x42A2:
      gStoredScriptSetting = NextWord();
      return 1;
    case 0x42A3:
      QASSERT(0, "C_PLAY_XA not supported");
      return 1;
    case 0x42B0:
      NextString();
      return 1;
    case 0x42B1: {  // C_SIGNAL_LINKS
      const uint16_t* links = Trig_GetLinksPointer(ReadOperand());
      if (links) Trig_SendSignal(links);
      return 1;
    }
    case 0x42B2: {  // C_PULSE_LINKS
      const uint16_t* links = Trig_GetLinksPointer(ReadOperand());
      if (links) Trig_SendPulseToLinks(links);
      return 1;
    }
    case 0x42B3: {  // C_SIGNAL_NODE
      const int node = ReadOperand();
      SignalNodeObjects(BaddyList, node);
      SignalNodeObjects(EnvironmentalObjectList, node);
      return 1;
    }
    case 0x42B4:  // C_PULSE_NODE
      Trig_SendPulseToNode(ReadOperand());
      return 1;
    case 0x42C0: {  // C_COLLECT_GOAL_OBJECT
      const uint16_t word = NextWord();
      // Counts in a career game only, while the goal of type 4 is still open, and not during
      // playback.
      if (GGameType == kCareerGame && !Career_GotGoalOfType(4) && !Video_IsPlayback()) Panel_CollectGoalObject(word);
      return 1;
    }
    case 0x450A:
      QASSERT(0, "C_PLAY_POSITIONAL_XA not supported");
      return 1;
    default:
      QASSERT(0, "Unknown script command");
      return 1;
  }
}

// ---- Variables ----

void CBaddy::SetScriptVariable(uint16_t variable) {
  // The value comes from the stream at mScriptPos, which is the script itself for an assignment
  // and the temporary block for C_ADD and C_SUB.
  switch (variable) {
    case 0x2100:
      mHitValue = static_cast<int16_t>(NextWord());
      return;
    case 0x2101:
      mCollisionRadius = static_cast<int16_t>(NextWord());
      return;
    case 0x2114:
      mVar2114 = static_cast<int16_t>(NextWord());
      return;
    case 0x2115:
      mVar2115 = static_cast<int16_t>(NextWord());
      return;
    case 0x2120: {
      const int index = NextWord() & 0xFF;
      // The index word comes before the value, and the value may itself be a variable, so one
      // register can be copied into another.
      const int16_t value = ReadValue();
      if (index >= BADDY_REGISTERS) QASSERT(0, "Bad register index");
      else mRegisters[index] = value;
      return;
    }
    case 0x2121:
      mSpeed = static_cast<int16_t>(NextWord());
      return;
    case 0x2122:
      mVar2122 = static_cast<int16_t>(NextWord());
      return;
    case 0x2125: {
      const uint16_t index = NextWord();
      const int16_t value = static_cast<int16_t>(NextWord());
      if (index >= BADDY_ATTRIBUTES) QASSERT(0, "Attribute index out of bounds");
      else mAttributes[index] = value;
      return;
    }
    case 0x212C:
      mByteVar2C = static_cast<uint8_t>(NextWord());
      return;
    case 0x212D:
      mByteVar2D = static_cast<uint8_t>(NextWord());
      return;
    case 0x212E:
      NextWord();
      return;
    case 0x212F:
      // The checksum is looked up in the object's present region, so a script that changes its
      // model file with C_SET_PSX must do that first.
      mModel = static_cast<uint16_t>(Spool_GetModel(static_cast<uint32_t>(NextLong()), mRegion));
      return;
    case 0x2131:
      if (NextWord()) mRenderFlags |= ITEM_DARK_PASS;
      else mRenderFlags &= ~ITEM_DARK_PASS;
      return;
    case 0x2135:
      NextLong();
      return;
    case 0x2140:
    case 0x2141:
    case 0x2142:
      // Scripts use whole units while mPos keeps 12 fraction bits: 5 is stored as 20480. Reading
      // the variable shifts back and drops the fraction.
      mPos[variable - 0x2140] = ReadValue() << 12;
      return;
    default:
      QASSERT(0, "Unknown script variable");
      return;
  }
}

int16_t CBaddy::GetScriptVariable(uint16_t variable) {
  switch (variable) {
    case 0x2100:
      return mHitValue;
    case 0x2120: {
      const int index = NextWord() & 0xFF;
      if (index < BADDY_REGISTERS) return mRegisters[index];
      QASSERT(0, "Bad register index");
      return 0;
    }
    case 0x2129:
      return static_cast<int16_t>(Util_Random(NextWord()));
    case 0x212A:
      if (mNode < 0) QASSERT(0, "V_MY_NODE in script object with no node");
      return mNode;
    case 0x212B: {
      const uint16_t* links = Trig_GetLinksPointer(ReadOperand());
      // Both words must lie in the file, hence 4 bytes. A first word of 0 means no links;
      // otherwise the word after it is the result.
      if (!links || !Trig_InFile(links, 4) || Load16(links) == 0) return 0;
      return static_cast<int16_t>(Load16(links + 1));
    }
    case 0x212C:
      return mByteVar2C;
    case 0x212D:
      return mByteVar2D;
    case 0x212E:
      QASSERT(0, "V_VERTICAL_COMPLIANCE variable has been removed");
      return 0;
    case 0x2132: {
      const CGameObject* skater = FirstSkater();
      // The same value as the cap below, so a missing skater looks as far away as possible.
      if (!skater) return 8191;
      const int32_t d = Util_DistanceXZ(PosOf(this), PosOf(skater));
      return static_cast<int16_t>(d > 8191 ? 8191 : d);
    }
    case 0x2133: {
      const CGameObject* skater = FirstSkater();
      if (!skater) return 0;
      CVector eye = PosOf(this);
      // y grows downwards, so subtracting the height raises the eye above the object's position.
      eye.y -= mEyeHeight << 12;
      return Util_IsLineClear(eye, PosOf(skater)) ? 1 : 0;
    }
    case 0x2136:
      return 0;
    case 0x2140:
    case 0x2141:
    case 0x2142:
      return static_cast<int16_t>(mPos[variable - 0x2140] >> 12);
    case 0x2150:
    case 0x2151:
    case 0x2152: {
      const CGameObject* skater = FirstSkater();
      return skater ? static_cast<int16_t>(skater->mPos[variable - 0x2150] >> 12) : 0;
    }
    default:
      QASSERT(0, "Unknown script variable, maybe value above 8191 ?");
      return 0;
  }
}

// ---- Helpers nothing calls ----

int CBaddy::SkaterSeesMe(int yawLimit, int pitchLimit, int range) {
  CGameObject* skater = FirstSkater();
  // A missing or dead skater counts as not seeing; ISeeSkater does the same with viewer and target
  // exchanged.
  if (!skater || skater->IsDead()) return 0;
  return Util_IsInViewCone(skater, this, yawLimit, pitchLimit, range);
}

int CBaddy::ISeeSkater(int yawLimit, int pitchLimit, int range) {
  CGameObject* skater = FirstSkater();
  if (!skater || skater->IsDead()) return 0;
  return Util_IsInViewCone(this, skater, yawLimit, pitchLimit, range);
}

void CBaddy::MoveStep() {
  mMotionScratch = ZeroShortVector;
  mMotionCleared = 0;
  // Acceleration and decay come before the move, so this step already uses the new speed.
  mVelocity += mAcceleration;
  mVelocity.Decay(mVelocityDecay);
  mVelocity.ZeroSmall();
  for (int i = 0; i < 3; i++) mPos[i] += (&mVelocity.x)[i];
  // Angles wrap into 0 to 4095: 4090 turned by 10 becomes 4.
  mAngles[0] = static_cast<int16_t>((mAngles[0] + mAngularVelocity.x) & 0xFFF);
  mAngles[1] = static_cast<int16_t>((mAngles[1] + mAngularVelocity.y) & 0xFFF);
  mAngles[2] = static_cast<int16_t>((mAngles[2] + mAngularVelocity.z) & 0xFFF);
  int16_t* av[3] = {&mAngularVelocity.x, &mAngularVelocity.y, &mAngularVelocity.z};
  const int16_t aa[3] = {mAngularAcceleration.x, mAngularAcceleration.y, mAngularAcceleration.z};
  const int8_t shift[3] = {mAngularDecay.x, mAngularDecay.y, mAngularDecay.z};
  for (int i = 0; i < 3; i++) {
    int v = *av[i] + aa[i];
    // A shift of 3 takes off an eighth, so 100 becomes 88, while a shift of 0 takes off the whole
    // value. What is left between -1 and 1 is set to 0.
    v -= v >> shift[i];
    if (v >= -1 && v <= 1) v = 0;
    *av[i] = static_cast<int16_t>(v);
  }
}

// ---- The scripted level object ----

CLevelBaddy::CLevelBaddy(const void* record, int node) {
  // Kept because pCurrentSkater may differ by the time the script asks whose water level to set.
  mCreator = pCurrentSkater;
  // The record holds position, angles and script one after the other, so each reader's result is
  // where the next part starts.
  const void* script = ReadAngles(ReadPosition(record));
  mRenderFlags |= ITEM_HIDE | ITEM_HIDE2;
  mStateFlags &= ~OBJ_TARGETABLE;
  mSoundPeriod = -1;
  mLoopVoice = -1;
  mScriptPos = static_cast<const uint16_t*>(script);
  mRunning = 1;
  mNode = static_cast<int16_t>(node);
  ObjectList_Insert(this, &BaddyList);
  mCollisionRadius = 0;
  mKind = 203;
}

CLevelBaddy::~CLevelBaddy() {
  ObjectList_Unlink(this, &BaddyList);
  SFX_Stop(mLoopVoice);
  delete mSmokeJet;
  mSmokeJet = nullptr;
  // The streak handles live inside the array, so the lines must be deleted before it is freed.
  for (int i = 0; i < mStreakCount && mStreaks; i++) delete mStreaks[i].line.get();
  if (mStreaks) Mem_Free(mStreaks);
  mStreaks = nullptr;
  mStreakCount = 0;
}

CRuvak* CLevelBaddy::CreatorSkater() const { return mCreator; }

void CLevelBaddy::StartSmokeJet(uint32_t texture, int display) {
  uint16_t w[6];
  // All six operands are read before the test for an existing jet, so a refused command is still
  // consumed in full.
  for (uint16_t& v : w) v = NextWord();
  if (mSmokeJet) {
    QASSERT(0, "C_SMOKEJET_ON command with existing jet");
    return;
  }
  mSmokeJet = new CSmokeJet(PosOf(this), CShortVector{mAngles[0], mAngles[1], mAngles[2]}, static_cast<int16_t>(w[0]),
                            SMOKEJET_PERMANENT, w[1], static_cast<int16_t>(w[2]), static_cast<int16_t>(w[3]),
                            static_cast<int16_t>(w[4]), w[5] & 0xFF, texture);
  // The jet belongs to this object: only its destructor deletes it.
  mSmokeJet->mProtected = 1;
  if (display) mSmokeJet->mWobble = 1;
}

void CLevelBaddy::PlaceStreak(SStreak& s, bool atCreation) {
  const CGameObject* skater = GSkaters[0] ? static_cast<CGameObject*>(GSkaters[0]) : FirstSkater();
  CVector base = skater ? PosOf(skater) : PosOf(this);
  // A streak that is put back follows the head of MechList; at creation the first player's skater
  // is preferred, and this object serves when there is no skater.
  if (!atCreation && FirstSkater()) base = PosOf(FirstSkater());
  CVector pos = base;
  pos.x += (Util_Random(2400) - 1200) << 12;
  // The offset is about 800 to 1200 units up, so streaks start above the skater and fall.
  pos.y += (Util_Random(400) - 1200) << 12;
  pos.z += (Util_Random(2400) - 1200) << 12;
  // The velocity is chosen once; a streak put back later keeps its own.
  if (atCreation) {
    s.velocity.x = (Util_Random(16) - 8) << 12;
    s.velocity.y = (Util_Random(48) + 48) << 12;
    s.velocity.z = (Util_Random(16) - 8) << 12;
  }
  s.line.get()->mStart = pos;
}

namespace {
// The tail of a streak: where it was a step ago, moved along with half the camera's motion.
CVector StreakTail(const CVector& at, const CVector& velocity) {
  CVector tail = at;
  tail -= velocity;
  if (CameraList) {
    const CVector& cv = CameraList->mVelocity;
    // With the streak at y 1000, its velocity 60 and the camera's 20, the tail lies at 1000 - 60 +
    // 10 = 950.
    tail += CVector{cv.x / 2, cv.y / 2, cv.z / 2};
  }
  return tail;
}
}  // namespace

void CLevelBaddy::StartRain(int count) {
  if (count < 0) count = 0;
  if (count > BADDY_MAX_STREAKS) {
    Log_Printf("C_RAIN of %d streaks cut to %d\n", count, BADDY_MAX_STREAKS);
    count = BADDY_MAX_STREAKS;
  }
  mStreakCount = static_cast<uint16_t>(count);
  // A count of 0 leaves the pointer null, which AI takes to mean there is no rain.
  mStreaks = count ? static_cast<SStreak*>(Mem_Alloc(static_cast<int32_t>(sizeof(SStreak) * count), 0, 1, nullptr)) : nullptr;
  for (int i = 0; i < count; i++) {
    SStreak& s = mStreaks[i];
    CGPolyLine* line = new CGPolyLine(1);
    s.line.set(line);
    line->mProtected = 1;
    // The top byte of the colour word is kept and only the three colour bytes are replaced; the
    // tail gets darker values than the start.
    line->mStartColour = (line->mStartColour & 0xFF000000u) | 64u | (64u << 8) | (80u << 16);
    line->mSegments[0].colour = (line->mSegments[0].colour & 0xFF000000u) | 16u | (16u << 8) | (32u << 16);
    line->SetSemiTrans();
    // Must come before the tail is worked out, which needs both the start point and the velocity
    // set here.
    PlaceStreak(s, true);
    line->mSegments[0].point = StreakTail(line->mStart, s.velocity);
    line->mPos = line->mStart;
  }
}

void CLevelBaddy::StepStreaks() {
  const CGameObject* skater = FirstSkater();
  for (int i = 0; i < mStreakCount; i++) {
    SStreak& s = mStreaks[i];
    CGPolyLine* line = s.line.get();
    line->mStart += s.velocity;
    // A streak whose start has passed below the skater's ground point is moved back above the
    // skater.
    if (skater && line->mStart.y > skater->mGroundPoint.y) PlaceStreak(s, false);
    line->mPos = line->mStart;
    // Worked out after a possible move, so the streak does not stretch from its old place to the
    // new one.
    line->mSegments[0].point = StreakTail(line->mStart, s.velocity);
  }
}

int CLevelBaddy::DoScriptCommand(uint16_t command) {
  switch (command) {
    case 0x42A1:  // C_SMOKEJET_ON
      StartSmokeJet(kSmokeJetTexture, 0);
      return 1;
    case 0x429B:  // C_SMOKEJET_ON_B
      StartSmokeJet(kSmokeJetTextureB, 1);
      return 1;
    case 0x4504:  // C_SMOKEJET_ON_C
      // This form has four extra words ahead of the usual six.
      for (int i = 0; i < 4; i++) NextWord();
      StartSmokeJet(kSmokeJetTextureB, 1);
      return 1;
    case 0x429F:  // C_SMOKEJET_OFF
      if (!mSmokeJet) {
        QASSERT(0, "C_SMOKEJET_OFF command with no jet");
        return 1;
      }
      delete mSmokeJet;
      // Cleared so that a later C_SMOKEJET_ON is accepted and the destructor does not delete the
      // jet twice.
      mSmokeJet = nullptr;
      return 1;
    case 0x4503: {  // C_RAIN
      const int count = ReadOperand();
      if (mStreaks) {
        // A second rain replaces the first rather than losing its streaks.
        for (int i = 0; i < mStreakCount; i++) delete mStreaks[i].line.get();
        Mem_Free(mStreaks);
        mStreaks = nullptr;
        mStreakCount = 0;
      }
      StartRain(count);
      return 1;
    }
    case 0x4506:  // C_MOVE_TO_SKATER
      if (MechList)
        for (int i = 0; i < 3; i++) mPos[i] = MechList->mPos[i];
      return 1;
    case 0x4507:  // C_START_SOUND
      // The old voice is stopped while its handle is still known; the next line overwrites it.
      SFX_Stop(mLoopVoice);
      mLoopVoice = SFX_Play(static_cast<int16_t>(NextWord()), 8192, 0);
      // -1 turns off the positional update in AI, as this sound has no place in the level.
      mSoundPeriod = -1;
      mVolumePercent = LevelObjectSoundVolume;
      return 1;
    case 0x4508: {  // C_START_POSITIONAL_SOUND
      const int16_t id = static_cast<int16_t>(NextWord());
      const int16_t period = static_cast<int16_t>(NextWord());
      SFX_Stop(mLoopVoice);
      mSoundPeriod = period;
      mLoopVoice = SFX_PlayPositional(id, PosOf(this), 0);
      mVolumePercent = LevelObjectSoundVolume;
      return 1;
    }
    case 0x4509:  // C_STOP_SOUND
      SFX_Stop(mLoopVoice);
      mLoopVoice = -1;
      return 1;
    case 0x4700:  // C_SET_FLAG_100
      if (NextWord()) mScriptFlags |= 0x100;
      else mScriptFlags &= ~0x100;
      return 1;
    default:
      // Commands without a case here go to the shared set, which also reports unknown ones.
      return CBaddy::DoScriptCommand(command);
  }
}

void CLevelBaddy::AI() {
  mRenderFlags |= ITEM_HIDE | ITEM_HIDE2;
  // Copied before the bit is cleared, so the script sees the signal for this one step. mByteVar2C
  // counts the steps that had a signal; several signals between two steps count once.
  mSignal = mFrameFlags;
  if (mFrameFlags & 1) {
    mByteVar2C++;
    mFrameFlags &= ~1;
  }
  if (mRunning) {
    if (mWaitFrames > 0) mWaitFrames--;
    else RunScript(mScriptPos);
  } else {
    // A script that ended in one step leads to the kill in the next, and that is when the node's
    // links are pulsed.
    Kill();
  }
  // -1 means no updates, 0 only at level frame 0, and 10 at frames 0, 10, 20 and so on.
  if (mSoundPeriod != -1 && (mSoundPeriod == 0 ? GLevelFrameCount == 0 : GLevelFrameCount % mSoundPeriod == 0)) {
    const int master = SFXMasterVolume;
    // The master volume is lowered just for this one call, so that the object's percentage
    // applies: 80 at 50 per cent gives 40. It must be put back at once, or other sounds would get
    // quieter too.
    SFXMasterVolume = master * mVolumePercent / 100;
    SFX_UpdatePositional(mLoopVoice, PosOf(this));
    SFXMasterVolume = master;
  }
  if (mStreaks) StepStreaks();
}
