/*
 * Turns what happens during a level run into entries in the career block, and answers questions
 * about that block. Career_StartLevel has to run first: it numbers the money pickups and counts
 * gaps, pickups and goal items into GCareerRun, and the landing and collecting calls compare their
 * own counts with those totals. Reaching a total leads to Career_AwardGoal, which records the
 * goal, pays its prize and checks the cash goal again. Lasting progress sits in bit words per
 * level, while the bits in GCareerRun are cleared at each start. The other functions price stats,
 * sell tricks, test level needs and draw the goal checklist.
 */
#include "modes/careerrules.h"

#include <cstdio>
#include <cstring>

#include "Pc/log.h"
#include "Pc/sprite.h"
#include "core/fileio.h"
#include "core/memory.h"
#include "core/gamemain.h"
#include "core/sfx.h"
#include "core/util.h"
#include "frontend/loadscreen.h"
#include "modes/career.h"
#include "modes/message.h"
#include "objects/trigger.h"
#include "parkeditor/editorglobal.h"
#include "render/dbuffer.h"
#include "render/font.h"
#include "render/fontslots.h"
#include "render/image.h"
#include "skater/ruvak.h"
#include "skater/skatermanager.h"
#include "skater/video.h"

namespace {

// A gap table without its end marker stops here.
constexpr int kMaxGapRows = 4096;

void Message(const char* text) { Mess_AddMessage(text, GMessProgramPulse, 1, 0, 0); }

// The current character's record.
SCharacterProgress* Current() {
  // A slot outside the progress table falls back to record 0, so the index passed on lies within
  // 0..CAREER_CHARACTERS-1.
  int row = GSkaterManager.GetCurrentSkater();
  if (row < 0 || row >= CAREER_CHARACTERS) row = 0;
  return Career_GetProgress(row);
}

// The current level's row, null outside the table.
const SLevelInfo* Rules(int level = GLevel) { return LevelTable_Row(level); }

// Null both for a level without a table row and for a goal index out of range, so callers test the
// result unless the index has just come from Career_FindGoalOfType.
const SLevelGoal* Goal(int goal) {
  const SLevelInfo* row = Rules();
  return row && goal >= 0 && goal < CAREER_GOALS ? &row->goals[goal] : nullptr;
}

// A level outside the table counts as an ordinary one, so callers may pass GLevel unchecked.
bool Competition(int level) {
  return level >= 0 && level < LEVEL_TABLE_ROWS && GLevelTable[level].competition != 0;
}

// The career level the record operations use: GLevel, or -1 (reported when asked) on a level
// the career block holds nothing for, where nothing is read from or written to the records.
int CareerLevel(bool report = false) {
  if (GLevel >= 0 && GLevel < CAREER_LEVELS) return GLevel;
  if (report) QASSERT(0, "Invalid Level Number");
  return -1;
}

// Goal indexes become shift counts in the callers, so a bad one is reported and refused here.
bool GoodGoal(int goal) {
  if (goal >= 0 && goal < CAREER_GOALS) return true;
  QASSERT(0, "Invalid Goal number");
  return false;
}

// Walks the rows up to the wanted one because the table's length is known only by its end marker.
// With the marker in row 5, gap 5 gives null, and so does gap 7, where the loop stops at row 5
// without reading past it.
const SGapRecord* GapRecord(int gap) {
  if (!GGapTable || gap < 0 || gap >= kMaxGapRows) return nullptr;
  for (int i = 0; i < gap; i++)
    if (GGapTable[i].id == -1) return nullptr;
  return GGapTable[gap].id == -1 ? nullptr : &GGapTable[gap];
}

// The gap's name as a terminated text.
struct SGapName {
  // One byte longer than the record's field and zero-filled, so a name that uses all 36 bytes
  // still ends; a gap that is not in the table leaves the text empty.
  char text[sizeof(SGapRecord::name) + 1] = {};
  explicit SGapName(int gap) {
    if (const SGapRecord* g = GapRecord(gap)) memcpy(text, g->name, sizeof g->name);
  }
};

// Only the last four digits of the id are compared, and both ends of the range belong to it: id
// 20105 is tested as 105. The remainder keeps its sign, so a divider's -2 stays -2.
bool InLevel(const SGapRecord& g) {
  const SLevelInfo* r = Rules();
  if (!r) return false;
  const int id = g.id % 10000;
  return id >= r->gapRange[0] && id <= r->gapRange[1];
}

// The ordinal of a gap among the level's gaps that pass the filter, -1 when it is not in the
// table.
template <typename F>
int Ordinal(int gap, F pass) {
  if (!GGapTable) return -1;
  int n = 0;
  for (int i = 0; i < kMaxGapRows && GGapTable[i].id != -1; i++) {
    // This test comes before the count, so n holds the matching rows ahead of the gap, and the
    // first match gets 0.
    if (i == gap) return n;
    if (InLevel(GGapTable[i]) && pass(GGapTable[i])) n++;
  }
  return -1;
}

// Type 0 accepts gaps of either kind. A wrong kind or a wrong level is reported but still
// numbered, and a row that is not in the table gives 0, which is also the first gap's number.
// Callers that must tell these apart test the gap first, as Career_GapLanded does.
int CheckedOrdinal(int gap, int16_t type) {
  SGapName name(gap);
  const SGapRecord* g = GapRecord(gap);
  if (g && type == GAP_GOAL && g->careerType != type) QASSERT(0, "Gap %s not a goal gap", name.text);
  if (g && type == GAP_TRICK && g->careerType != type) QASSERT(0, "Gap %s not a trick gap", name.text);
  if (g && !InLevel(*g)) QASSERT(0, "Gap %s not in this level", name.text);
  const int n = Ordinal(gap, [type](const SGapRecord& r) { return !type || r.careerType == type; });
  if (n < 0) {
    QASSERT(0, "Gap %s not found ???", name.text);
    return 0;
  }
  return n;
}

// Purchases lower moneyToSpend alone. moneyEarned keeps the running total that
// Career_MeetsLevelNeeds compares with a level's price, so spending cannot close a level.
void AddMoney(SCharacterProgress* p, int32_t amount) {
  p->moneyEarned += amount;
  p->moneyToSpend += amount;
}

// The created-skater record of a roster row, null for any other row.
SCustomInfo* CustomInfo(int row) {
  if (row < 0 || row >= NUM_SKATERS || !(GSkaterProfiles[row].flags & SKATER_CUSTOM)) return nullptr;
  const int n = Get_Custom_Index(row);
  return n >= 0 && n < CUSTOM_SLOTS ? &GCareer.customSkaters[n] : nullptr;
}

int CurrentRow() {
  const int row = GSkaterManager.GetCurrentSkater();
  return row >= 0 && row < CAREER_CHARACTERS ? row : 0;
}

// The range 0..255 keeps trick >> 5 within 0..7 for the owned-trick words and lets the number fit
// the byte of a trick slot.
bool GoodTrick(const SCharacterProgress* p, int trick) {
  QASSERT(p, "No character progress");
  if (trick < 0 || trick > 255) {
    QASSERT(0, "Bad trick index");
    return false;
  }
  return p != nullptr;
}

// A competition level counts once as soon as its goals word holds any bit, so two medals on the
// same level still add 1.
int MedalCount(const SCharacterProgress* p) {
  int n = 0;
  for (int l = 0; l < CAREER_LEVELS; l++) n += Competition(l) && p->goals[l] ? 1 : 0;
  return n;
}

// The progress counters, each in a buffer of its own: a message keeps the caller's text.
char GoalItemText[64];
char GoalGapText[64];
char TrickGapText[64];

// Shows a counter again with its new count; the message of the older count comes off first.
void ShowCounter(char* text) {
  Mess_DeleteMessageByText(text);
  Message(text);
}

// A power-up node's subtype byte, followed by its pickup number; null when the node's record
// does not lie inside the loaded file.
uint8_t* PowerUpRecord(int node) {
  if (!pTrigFile || !pNodeTable || node < 0 || node >= NumNodes) return nullptr;
  uint32_t offset;
  memcpy(&offset, &pNodeTable[node], 4);
  // Written as a subtraction because offset + 4 could wrap round for a huge offset. The four bytes
  // are the two skipped below, the subtype and the pickup number: in a file of 100 bytes, offset
  // 96 passes and 97 does not.
  if (offset > TrigFileSize || TrigFileSize - offset < 4) return nullptr;
  return pTrigFile + offset + 2;
}

}  // namespace

const SGapRecord* GGapTable;
int CareerGapsLanded;
SCareerRunState GCareerRun;

// ---- Goals ----

bool Career_GotGoal(int goal) {
  if (!GoodGoal(goal)) return false;
  const int level = CareerLevel();
  return level >= 0 && ((Current()->goals[level] >> goal) & 1);
}

// Reads the bits of this run, which Career_StartLevel clears, while Career_GotGoal reads the
// character's lasting record.
bool Career_GotGoalThisRun(int goal) {
  if (!GoodGoal(goal)) return false;
  return (GCareerRun.goalsDone >> goal) & 1;
}

int Career_CountGoals(const SCharacterProgress* progress, int level) {
  if (!progress || level < 0 || level >= CAREER_LEVELS) return 0;
  // The mask keeps the goal bits 0..9 and drops the other flags in the word, so 0x2005 counts as
  // 2.
  return Career_CountBits(progress->goals[level] & 0x3FFu);
}

int Career_CountLevelGoals() { return Career_CountGoals(Current(), CareerLevel()); }

// The first match in table order wins. The result is -1 when the level has no such goal and also
// when it has no table row.
int Career_FindGoalOfType(int goalType) {
  for (int i = 0; i < CAREER_GOALS; i++) {
    const SLevelGoal* g = Goal(i);
    if (g && g->type == goalType) return i;
  }
  return -1;
}

int Career_GotGoalOfType(int goalType) {
  const int goal = Career_FindGoalOfType(goalType);
  return goal >= 0 && Career_GotGoal(goal) ? 1 : 0;
}

void Career_AwardGoalOfType(int goalType) {
  const int goal = Career_FindGoalOfType(goalType);
  if (goal < 0) {
    QASSERT(0, "Giving illegal goal type %d", goalType);
    return;
  }
  Career_AwardGoal(goal);
}

// The goal bit must be in the record before the tapes are recounted and before the cash goal is
// checked, since both read it. Refused calls return before the sound, the message and the money.
void Career_AwardGoal(int goal) {
  QASSERT(GGameType == 1, "Awarding tapes when not in career mode");
  if (!GoodGoal(goal)) return;
  const int level = CareerLevel(true);
  if (level < 0) return;  // another level's goals would land in the career level's record
  if (Career_GotGoal(goal)) {
    // Paying a goal twice would give its money and its count again.
    QASSERT(0, "Giving tape we've already got");
    return;
  }
  SFX_Play(380, 8192, 0);
  const SLevelGoal* g = Goal(goal);
  if (g && g->text) Message(g->text);
  SCharacterProgress* p = Current();
  GCareerRun.goalsDone |= 1u << goal;
  p->goals[level] = static_cast<uint16_t>(p->goals[level] | (1u << goal));
  // The total is counted afresh from the goal bits of all ordinary levels, so it cannot drift from
  // them. Competition levels are left out because their words hold medals.
  int tapes = 0;
  for (int l = 0; l < CAREER_LEVELS; l++)
    if (!Competition(l)) tapes += Career_CountGoals(p, l);
  p->tapes = static_cast<uint8_t>(tapes);
  if (GSkaters[0]) GSkaters[0]->mGoalsThisLevel++;
  if (g) AddMoney(p, g->prize);
  // This goal may have been the last one the cash goal waited for. The check can call back into
  // this function once more; it ends there, because the cash goal's own bit is then set.
  Career_CheckCashGoal();
}

void Career_CheckScoreGoals() {
  CRuvak* skater = GSkaters[0];
  // Score goals count only on the career levels (the panel asks every frame).
  if (!skater || CareerLevel() < 0) return;
  // One call can award several goals: a score of 20000 passes targets of 5000 and 15000 together.
  // The recorded bit keeps the next call from awarding them again.
  for (int i = 0; i < CAREER_GOALS; i++) {
    const SLevelGoal* g = Goal(i);
    if (g && g->type == GOAL_SCORE && static_cast<int64_t>(g->target) <= skater->mPanel.mScore && !Career_GotGoal(i))
      Career_AwardGoal(i);
  }
}

void Career_CheckCashGoal() {
  // Called after each award and each pickup, because either can be the last thing missing. The
  // collected count comes from the lasting record, so pickups from earlier runs count too, and a
  // level without pickups passes at once.
  if (Career_CountCashCollected() < GCareerRun.moneyPickups) return;
  const int level = CareerLevel();
  if (level < 0) return;
  // A competition level has no cash goal to award here; taking all its money sets the level's done
  // flag instead.
  if (Competition(GLevel)) {
    SCharacterProgress* p = Current();
    p->goals[level] = static_cast<uint16_t>(p->goals[level] | CAREER_LEVEL_DONE);
  } else if (!Career_GotGoalOfType(GOAL_CASH) && Career_CountLevelGoals() == 9) {
    // Nine recorded goals with the cash goal still open mean that the other nine are all in.
    Career_AwardGoalOfType(GOAL_CASH);
  }
}

uint32_t Career_GoalItemChecksum(int goal) {
  const SLevelGoal* g = Goal(goal);
  return g && g->type == GOAL_ITEMS ? static_cast<uint32_t>(g->target) : 0;
}

// ---- Gaps ----

int Career_CountBits(uint32_t word) { return __builtin_popcount(word); }

bool Career_IsGapInLevel(int gap) {
  const SGapRecord* g = GapRecord(gap);
  return g && InLevel(*g);
}

bool Career_IsGoalGap(int gap) {
  const SGapRecord* g = GapRecord(gap);
  return g && InLevel(*g) && g->careerType == GAP_GOAL;
}

bool Career_IsTrickGap(int gap) {
  const SGapRecord* g = GapRecord(gap);
  return g && InLevel(*g) && g->careerType == GAP_TRICK;
}

// The same gap has different numbers in these three. In a level whose gaps have types 1, 2, 1, the
// third is 2 among all gaps but 1 among the goal gaps. The first numbering selects the lasting bit
// in gapBits, the other two the bits of the current run.
int Career_GapIndex(int gap) { return CheckedOrdinal(gap, 0); }
int Career_GoalGapIndex(int gap) { return CheckedOrdinal(gap, GAP_GOAL); }
int Career_TrickGapIndex(int gap) { return CheckedOrdinal(gap, GAP_TRICK); }

bool Career_GotGap(int gap) {
  const int n = Career_GapIndex(gap);
  // The level's gap words hold 96 bits, so a higher ordinal has no bit to read.
  if (n >= CAREER_MAX_GAPS) return false;
  const int level = CareerLevel();
  return level >= 0 && ((GCareer.gapBits[level][n >> 5] >> (n & 31)) & 1);
}

void Career_SetGapBit(int gap) {
  const int n = Career_GapIndex(gap);
  if (n >= CAREER_MAX_GAPS) {
    QASSERT(0, " over 96 gaps (%d)", n + 1);
    return;
  }
  const int level = CareerLevel();
  // The ordinal splits into word and bit: gap 70 is bit 6 of word 2, since 70 = 2 * 32 + 6.
  if (level >= 0) GCareer.gapBits[level][n >> 5] |= 1u << (n & 31);
}

bool Career_GotGoalGapThisRun(int gap) {
  const int n = Career_GoalGapIndex(gap);
  // The run keeps its goal gaps in one 32-bit word, and a shift by 32 or more is undefined, so the
  // range is tested first.
  return n < 32 && ((GCareerRun.goalGapsDone >> n) & 1);
}

bool Career_GotTrickGapThisRun(int gap) {
  const int n = Career_TrickGapIndex(gap);
  return n < 32 && ((GCareerRun.trickGapsDone >> n) & 1);
}

void Career_NoteGoalGap(int gap) {
  const int n = Career_GoalGapIndex(gap);
  if (n < 32) GCareerRun.goalGapsDone |= 1u << n;
}

void Career_NoteTrickGap(int gap) {
  const int n = Career_TrickGapIndex(gap);
  if (n < 32) GCareerRun.trickGapsDone |= 1u << n;
}

int Career_CountGoalGapsThisRun() { return Career_CountBits(GCareerRun.goalGapsDone); }
int Career_CountTrickGapsThisRun() { return Career_CountBits(GCareerRun.trickGapsDone); }

void Career_GapLanded(int gap) {
  CareerGapsLanded++;
  // A custom park adds to the landed count but leaves the career block alone.
  if (CustomParkLevel) return;
  SGapName name(gap);
  if (!Career_IsGapInLevel(gap)) {
    QASSERT(0, "Gap %s not in this level", name.text);
    return;
  }
  // Game types 1 to 3 all record the gap as landed; only type 1 goes on to the goals below.
  if (GGameType >= 1 && GGameType <= 3) Career_SetGapBit(gap);
  if (GGameType != 1) return;
  // The run's bit keeps a gap landed twice from counting twice, and once the goal is recorded no
  // more counters appear.
  if (Career_IsGoalGap(gap) && !Career_GotGoalGapThisRun(gap) && !Career_GotGoalOfType(GOAL_GAPS)) {
    // Noted before counting, so the count includes this gap: with three goal gaps in the level,
    // the third one landed makes 3 == 3 and awards the goal.
    Career_NoteGoalGap(gap);
    const int landed = Career_CountGoalGapsThisRun();
    if (landed == GCareerRun.goalGaps) {
      Career_AwardGoalOfType(GOAL_GAPS);
    } else {
      const SLevelGoal* g = Goal(Career_FindGoalOfType(GOAL_GAPS));
      snprintf(GoalGapText, sizeof GoalGapText, "%d of %d %s", landed, GCareerRun.goalGaps,
               g && g->countedName ? g->countedName : "");
      ShowCounter(GoalGapText);
    }
  } else if (Career_IsTrickGap(gap) && !Career_GotTrickGapThisRun(gap) && !Career_GotGoalOfType(GOAL_TRICK_GAPS)) {
    // A trick gap does not count yet. The panel remembers its index, and Career_TrickGapLanded
    // sets the bit when the combo lands. The panel has one field for it, so a later trick gap
    // replaces an earlier one.
    Log_Printf("Remembering we did the %s gap for trick\n", name.text);
    if (GSkaters[0]) GSkaters[0]->mPanel.mTrickGap = gap;
  }
}

void Career_TrickGapLanded(int gap) {
  SGapName name(gap);
  const SGapRecord* g = GapRecord(gap);
  if (!Career_IsGapInLevel(gap)) QASSERT(0, "Gap %s not in this level", name.text);
  const bool trick = Career_IsTrickGap(gap);
  if (!trick) QASSERT(0, "Gap %s not a trick gap", name.text);
  // Both answers are taken before anything is noted, because they also choose the message when the
  // gap does not count.
  const bool twice = trick && Career_GotTrickGapThisRun(gap);
  const bool done = Career_GotGoalOfType(GOAL_TRICK_GAPS) != 0;
  if (trick && !twice && !done) {
    Career_NoteTrickGap(gap);
    const int landed = Career_CountTrickGapsThisRun();
    if (landed == GCareerRun.trickGaps) {
      Career_AwardGoalOfType(GOAL_TRICK_GAPS);
    } else {
      snprintf(TrickGapText, sizeof TrickGapText, "%d of %d Trick Gaps", landed, GCareerRun.trickGaps);
      ShowCounter(TrickGapText);
    }
    return;
  }
  // Only a gap that was not counted gets here; it is reported with its reason and changes nothing.
  const int id = g ? g->id : -1;
  if (twice) QASSERT(0, "Gap %d %s awarded twice", id, name.text);
  else if (done) QASSERT(0, "Gap %d %s awarded when already got it", id, name.text);
  else QASSERT(0, "Unhandled Problem with trick gap goal %d %s\n", id, name.text);
}

// ---- Money and goal items ----

int Career_GetCashIndex(int node) {
  if (node < 0 || node >= NumNodes || !pTrigFile || !pNodeTable) {
    QASSERT(0, "Bad Node number %d", node);
    return -1;
  }
  if (Trig_NodeType(node) != TRIG_POWERUP) {
    QASSERT(0, "Attemting to award non-powerup as money");
    return -1;
  }
  const uint8_t* record = PowerUpRecord(node);
  if (!record) return -1;
  // Career_StartLevel wrote this number beside the subtype. A pickup beyond the limit carries 255,
  // which fails the range test below and gives -1.
  const int n = record[1];
  return n < CAREER_MAX_MONEY ? n : -1;
}

int Career_GotMoney(int node) {
  const int n = Career_GetCashIndex(node);
  if (n < 0) return 0;
  const uint32_t* words;
  // Playback takes the collected bits from GLevelWords instead of the character's record.
  if (Video_IsPlayback()) {
    words = GLevelWords;
  } else {
    const int row = GSkaters[0] ? GSkaters[0]->mSkaterId : CurrentRow();
    const int level = CareerLevel();
    if (level < 0) return 0;
    words = Career_GetProgress(row >= 0 && row < CAREER_CHARACTERS ? row : 0)->moneyPickups[level];
  }
  return (words[n >> 5] >> (n & 31)) & 1;
}

void Career_CollectMoney(int node, int amount) {
  // Playback shows pickups being taken again, so neither the record nor the money may change.
  if (Video_IsPlayback()) return;
  const int n = Career_GetCashIndex(node);
  if (n < 0) return;
  SCharacterProgress* p = Current();
  const int level = CareerLevel();
  // The bit goes in before the cash check, which counts these bits. On a level without a record
  // only the money is paid.
  if (level >= 0) p->moneyPickups[level][n >> 5] |= 1u << (n & 31);
  AddMoney(p, amount);
  Career_CheckCashGoal();
  // The check above may just have awarded the cash goal, which shows its own text. This message is
  // for the other cases: a competition level, or a cash goal still waiting for other goals.
  if (Career_CountCashCollected() == GCareerRun.moneyPickups &&
      (Competition(GLevel) || !Career_GotGoalOfType(GOAL_CASH)))
    Message("Cash Icons Cleared");
}

int Career_CountCashCollected() {
  const int level = CareerLevel();
  if (level < 0) return 0;
  const uint32_t* w = Current()->moneyPickups[level];
  // Two words of 32 bits cover the 64 pickups of CAREER_MAX_MONEY.
  return Career_CountBits(w[0]) + Career_CountBits(w[1]);
}

void Career_CollectGoalItem() {
  // Items count per run, since Career_StartLevel resets this to 0, and they count even on a level
  // without an items goal.
  GCareerRun.goalItemsCollected++;
  const int goal = Career_FindGoalOfType(GOAL_ITEMS);
  if (goal < 0) return;
  if (GCareerRun.goalItemsCollected == GCareerRun.goalItems) {
    Career_AwardGoal(goal);
    return;
  }
  // Not null here, because Career_FindGoalOfType found this index through the same lookup.
  const SLevelGoal* g = Goal(goal);
  snprintf(GoalItemText, sizeof GoalItemText, "%d of %d %s", GCareerRun.goalItemsCollected, GCareerRun.goalItems,
           g->countedName ? g->countedName : "");
  ShowCounter(GoalItemText);
}

// ---- Medals and clearing ----

void Career_AwardMedal(int level, int bit) {
  QASSERT(GGameType == 1, "Awarding medal when not in career mode");
  if (level < 0 || level >= CAREER_LEVELS) {
    QASSERT(0, "Invalid Level Number");
    return;
  }
  SCharacterProgress* p = Current();
  // The medal is added to the level's word and the three totals are then counted from the bits, so
  // awarding the same medal twice leaves them unchanged. Two different medals on one level count
  // in both totals.
  p->goals[level] = static_cast<uint16_t>(p->goals[level] | bit);
  int gold = 0, silver = 0, bronze = 0;
  for (int l = 0; l < CAREER_LEVELS; l++) {
    if (!Competition(l)) continue;
    gold += (p->goals[l] & CAREER_GOLD) ? 1 : 0;
    silver += (p->goals[l] & CAREER_SILVER) ? 1 : 0;
    bronze += (p->goals[l] & CAREER_BRONZE) ? 1 : 0;
  }
  p->gold = static_cast<uint8_t>(gold);
  p->silver = static_cast<uint8_t>(silver);
  p->bronze = static_cast<uint8_t>(bronze);
}

bool Career_GotGoldMedal(const SCharacterProgress* progress) {
  if (!progress) {
    QASSERT(0, "No character progress");
    return false;
  }
  return Competition(0) && (progress->goals[0] & CAREER_GOLD);
}

// Each condition is worked out on its own, without stopping at the first failure, so that the log
// can name everything still missing.
bool Career_IsCleared(int row) {
  const SCharacterProgress* p = Career_GetProgress(row);
  // The last three career levels of the full career; a level the arrays do not hold is not done.
  auto levelDone = [p](int level) { return level < CAREER_LEVELS && (p->goals[level] & CAREER_LEVEL_DONE); };
  // The totals are tested for equality, not as minimums. They are the ones Career_AwardGoal and
  // Career_AwardMedal recount from the bits.
  const bool tapes = p->tapes == CAREER_TAPES_TO_CLEAR;
  const bool gold = p->gold == 3;
  const bool l2 = levelDone(2), l5 = levelDone(5), l7 = levelDone(7);
  if (tapes && gold && l2 && l5 && l7) {
    Log_Printf("Level Cleared!!!\n");
    return true;
  }
  Log_Printf("Level NOT Cleared for skater %d!!!\n", row);
  if (!tapes) Log_Printf("Not Enoung tapes %d, need %d\n", p->tapes, CAREER_TAPES_TO_CLEAR);
  if (!gold) Log_Printf("Not enough gold %d, need 3\n", p->gold);
  if (!l2) Log_Printf("Not clear Marseille\n");
  if (!l5) Log_Printf("Not clear SS\n");
  if (!l7) Log_Printf("Not clear Bull\n");
  return false;
}

bool Career_JustCleared() {
  if (GGameType != 1) return false;
  int row = Get_Selected_Skater(0);
  if (row < 0 || row >= CAREER_CHARACTERS) row = 0;
  // clearedAtStart was taken when the level began, so this is true only for the run that completed
  // the career and not for later ones.
  return Career_IsCleared(row) && !GCareerRun.clearedAtStart;
}

// ---- Stats and tricks ----

int32_t Career_GetStatPointCost() {
  const int row = CurrentRow();
  const SCharacterProgress* p = Career_GetProgress(row);
  int32_t sum = 0;
  for (int8_t s : p->stats) sum += s;
  // Unspent points count as if already placed, so moving one into a stat does not change the
  // price.
  if (const SCustomInfo* c = CustomInfo(row)) sum += c->pointsLeft;
  int32_t base = 0;
  const int custom = Get_Custom_Skater(0);
  if (custom >= 0 && custom < NUM_SKATERS)
    for (int8_t s : GSkaterProfiles[custom].stats) base += s;
  // A character below the created skaters' base would get a negative price: a point never
  // pays its buyer.
  const int32_t cost = 50 * (sum - base) - 200;
  return cost > 0 ? cost : 0;
}

bool Career_RaiseStat(int stat, int32_t cost) {
  if (stat < 0 || stat > 9) {
    QASSERT(0, "Stat index out of range");
    return false;
  }
  const int row = CurrentRow();
  SCharacterProgress* p = Career_GetProgress(row);
  // The cap of 10 is tested before paying, so a refused raise costs neither money nor a point.
  if (p->stats[stat] >= 10) return false;
  SCustomInfo* c = CustomInfo(row);
  // While initialRevision is set, a created skater pays with free points and the cost is ignored.
  if (c && c->initialRevision) {
    if (c->pointsLeft <= 0) return false;
    c->pointsLeft--;
  } else {
    if (p->moneyToSpend < cost) return false;
    p->moneyToSpend -= cost;
  }
  p->stats[stat]++;
  return true;
}

bool Career_LowerStat(int stat) {
  if (stat < 0 || stat > 9) {
    QASSERT(0, "Stat index out of range");
    return false;
  }
  const int row = CurrentRow();
  SCharacterProgress* p = Career_GetProgress(row);
  if (p->stats[stat] < 1) return false;
  SCustomInfo* c = CustomInfo(row);
  if (c && c->initialRevision) {
    // At most five points can be unspent, so lowering stops once five are back in hand.
    if (c->pointsLeft > 4) return false;
    c->pointsLeft++;
    p->stats[stat]--;
    return true;
  }
  // The stat goes down before the price is asked, so the refund is what that point cost. Raising
  // from a difference of 5 costs 50; lowering from 6 back to 5 asks the price at 5 and returns 50.
  p->stats[stat]--;
  p->moneyToSpend += Career_GetStatPointCost();
  return true;
}

bool Career_HasTrick(const SCharacterProgress* progress, int trick) {
  if (!GoodTrick(progress, trick)) return false;
  // Trick 37 is bit 5 of word 1.
  return (progress->tricksOwned[trick >> 5] >> (trick & 31)) & 1;
}

bool Career_BuyTrick(SCharacterProgress* progress, int trick, int32_t cost) {
  if (!GoodTrick(progress, trick)) return false;
  // Tested before anything changes, so a refused purchase leaves money and tricks as they were.
  if (progress->moneyToSpend < cost) return false;
  progress->moneyToSpend -= cost;
  progress->tricksOwned[trick >> 5] |= 1u << (trick & 31);
  return true;
}

void Career_SetTrickSlot(SCharacterProgress* progress, int slot, int trick) {
  if (slot < 0 || slot >= CAREER_TRICK_SLOTS) {
    QASSERT(0, "Assignable trick out of range");
    return;
  }
  if (!GoodTrick(progress, trick)) return;
  progress->trickSlots[slot] = static_cast<uint8_t>(trick);
}

bool Career_AssignSpecialTrick(SCharacterProgress* progress, int keySlot, int trick) {
  if (!progress) {
    QASSERT(0, "No character progress");
    return false;
  }
  // The table stores keys as bytes, so the comparisons below use the same width.
  const uint8_t key = static_cast<uint8_t>(keySlot);
  // Trick 255 means no trick and clears the key. This succeeds even when the key held nothing.
  if (trick == 255) {
    for (int i = 0; i < CAREER_SPECIAL_SLOTS; i++) {
      if (progress->specialKeys[i] != key) continue;
      progress->specialKeys[i] = progress->specialTricks[i] = 255;
      return true;
    }
    return true;
  }
  // The key's old entry is freed first. That keeps one trick per key, and a full table still
  // accepts a new trick for a key already in it.
  for (int i = 0; i < CAREER_SPECIAL_SLOTS; i++)
    if (progress->specialKeys[i] == key) progress->specialKeys[i] = progress->specialTricks[i] = 255;
  for (int i = 0; i < CAREER_SPECIAL_SLOTS; i++) {
    if (progress->specialTricks[i] != 255) continue;
    progress->specialTricks[i] = static_cast<uint8_t>(trick);
    progress->specialKeys[i] = key;
    return true;
  }
  // Reached when every entry belongs to another key; nothing was added.
  return false;
}

// ---- Level access ----

bool Career_MeetsLevelNeeds(int level, const SCharacterProgress* progress) {
  if (!progress) return false;
  // The needs of all earlier levels must be met as well, so a level cannot open ahead of one
  // before it. Each row asks for either medals or money: where unlockMedals is set, its
  // unlockMoney is not looked at.
  for (int n = 0; n <= level && n < LEVEL_TABLE_ROWS; n++) {
    const SLevelInfo& r = GLevelTable[n];
    if (r.unlockMedals) {
      if (MedalCount(progress) < r.unlockMedals) return false;
    } else if (progress->moneyEarned < r.unlockMoney) {
      return false;
    }
  }
  return true;
}

namespace {
bool AnyRecordMeets(int level) {
  for (int i = 0; i < CAREER_CHARACTERS; i++)
    if (Career_MeetsLevelNeeds(level, Career_GetProgress(i))) return true;
  return false;
}
}  // namespace

bool Career_IsLevelOpen(int level, int gameType) {
  // Career play depends on the current character alone. For types 2 to 4 one qualifying character
  // opens the level for everyone, and for the remaining types levels up to 3 are open without any
  // test.
  if (gameType == 1) return Career_MeetsLevelNeeds(level, Current());
  if (gameType >= 2 && gameType <= 4) return AnyRecordMeets(level);
  return level <= 3 || AnyRecordMeets(level);
}

int32_t Career_GetLevelUnlockNeed(int level) {
  if (Career_MeetsLevelNeeds(level, Current())) return 0;
  const SLevelInfo* r = Rules(level);
  if (!r) return 0;
  // The sign tells the two needs apart: -2 means two medals, 5000 means that much money earned,
  // and 0 means nothing is left to meet.
  return r->unlockMedals ? -r->unlockMedals : r->unlockMoney;
}

// No newly opened level is ever announced.
int32_t Career_CountOpenLevels(int) { return 0; }

// ---- Level start ----

void Career_StartLevel() {
  SCharacterProgress* p = Current();
  GCareerRun.moneyAtStart = p->moneyEarned;
  GCareerRun.openLevelsAtStart = Career_CountOpenLevels(1);
  GCareerRun.gaps = GCareerRun.goalGaps = GCareerRun.trickGaps = 0;
  GCareerRun.moneyPickups = 0;
  // Has to be taken before the run awards anything, or Career_JustCleared could not tell a new
  // clear from an old one.
  GCareerRun.clearedAtStart = Career_IsCleared(CurrentRow()) ? 1 : 0;
  GCareerRun.goalItems = GCareerRun.goalItemsCollected = 0;
  GCareerRun.goalsDone = GCareerRun.goalGapsDone = GCareerRun.trickGapsDone = 0;

  // Uses the same end marker, row limit and level test as the ordinals, so the totals match the
  // numbers that gaps get later.
  for (int i = 0; GGapTable && i < kMaxGapRows && GGapTable[i].id != -1; i++) {
    const SGapRecord& g = GGapTable[i];
    if (!InLevel(g)) continue;
    GCareerRun.gaps++;
    if (g.careerType == GAP_GOAL) GCareerRun.goalGaps++;
    if (g.careerType == GAP_TRICK) GCareerRun.trickGaps++;
  }
  if (GCareerRun.gaps > CAREER_MAX_GAPS) QASSERT(0, " over 96 gaps (%d)", GCareerRun.gaps);

  if (!pTrigFile || !pNodeTable) return;
  // Numbers are given in node order, so the same level file gives a pickup the same bit in the
  // record on every run.
  for (int n = 0; n < NumNodes; n++) {
    if (Trig_NodeType(n) != TRIG_POWERUP) continue;
    uint8_t* record = PowerUpRecord(n);
    if (!record) continue;
    const uint8_t subtype = record[0];
    if (subtype >= 24 && subtype <= 26) {
      // The pickup number sits beside the subtype; past 64 the bits would run out.
      if (GCareerRun.moneyPickups >= CAREER_MAX_MONEY) {
        QASSERT(0, "Too many money pickups (%d)", GCareerRun.moneyPickups + 1);
        // 255 marks a pickup without a bit. Career_GetCashIndex returns -1 for it, so it is never
        // counted or paid.
        record[1] = 0xFF;
        continue;
      }
      record[1] = static_cast<uint8_t>(GCareerRun.moneyPickups++);
    } else if (subtype == 33) {
      GCareerRun.goalItems++;
    }
  }
}

void Career_ShowGoalChecklist(int choice) {
  static const char kFont[] = "q9goal.fnt";
  static const char kBackground[] = "q9bgd6.bmp";
  // The page is still drawn when the font does not load: the background and the ticks appear,
  // without any text.
  CFont* font = FontTools_Load(kFont);
  if (font) {
    font->SetRGB(128, 128, 128);
    font->scale = 4096;
  }
  const int32_t size = FileIO_Open(kBackground);
  if (size <= 0) {
    Log_Printf("\nFile %s not found", kBackground);
    // The early exits also release the font, which is otherwise unloaded at the end.
    if (font) FontTools_Unload(kFont);
    return;
  }
  auto* data = static_cast<uint8_t*>(Mem_Alloc(size, 1, 1, nullptr));
  if (!data) {
    if (font) FontTools_Unload(kFont);
    return;
  }
  FileIO_Load(data);
  FileIO_Sync();
  // The previous picture and prompt are freed before their pointers are replaced. The new ones
  // outlive this call, unlike the tick image, which is deleted below.
  delete LoadScreenPicture;
  LoadScreenPicture = new D3DSprite(data, size, kBackground, 0);
  auto* tick = new CBmpImage("q9_scrib.bmp", 1, 0, 0);
  delete LoadScreenButton;
  LoadScreenButton = new CBmpImage(choice ? "q9press2.bmp" : "q9pressx.bmp", 1, 0, 0);

  const char* levelName = GLevel >= 0 && GLevel < LEVEL_TABLE_ROWS ? GLevelTable[GLevel].name : "";
  char title[96];
  snprintf(title, sizeof title, "%s Checklist", levelName);
  // Both display buffers get the page.
  for (int frame = 0; frame < 2; frame++) {
    Db_BeginFrame();
    if (font) {
      font->hAlign = 1;
      font->Print(256, 40, title, 0);
    }
    for (int i = 0; i < CAREER_GOALS; i++) {
      const SLevelGoal* g = Goal(i);
      if (!g) break;
      // Rows are 16 apart: goal 3 prints at y 108, with its tick at 98.
      const int y = 60 + 16 * i;
      if (Career_GotGoal(i)) tick->Draw(105, y - 10, 0);
      if (!font) continue;
      const char* text = g->ChecklistText();
      font->hAlign = 0;
      if (text) font->Print(130, y, text, 0);
      char money[16];
      snprintf(money, sizeof money, "$%d", static_cast<int>(g->prize));
      // The font keeps its alignment between calls, so it is set again before each column and
      // before the title.
      font->hAlign = 2;
      font->Print(407, y, money, 0);
    }
    LoadScreenPicture->Draw(pDoubleBuffer->ViewOT, 0, 0);
    Db_EndFrame();
  }
  delete tick;
  if (font) FontTools_Unload(kFont);
}

void Career_DebugRandomise() {
  Log_Printf("%d %d %d %d\n", static_cast<int>(sizeof(SCareer)), static_cast<int>(sizeof(SCharacterProgress)),
             static_cast<int>(sizeof(SCustomInfo)), LOADED_TRICK_BYTES);
  static const uint16_t Medals[] = {CAREER_GOLD, CAREER_SILVER, CAREER_BRONZE, 0x2000};
  for (SCharacterProgress& p : GCareer.progress) {
    p.moneyEarned = Util_Random(400) * 1000;
    // Multiplied before dividing, so the percentage is not lost to whole-number division: 10000 *
    // 37 / 100 = 3700.
    p.moneyToSpend = p.moneyEarned * Util_Random(100) / 100;
    for (int l = 0; l < CAREER_LEVELS; l++) {
      // New bits are added to those already there, so repeated use fills the records up. An
      // ordinary level draws from the ten goal bits, a competition level gets one entry from
      // Medals.
      if (Competition(l)) p.goals[l] = static_cast<uint16_t>(p.goals[l] | Medals[Util_Random(4)]);
      else p.goals[l] = static_cast<uint16_t>(p.goals[l] | Util_Random(1024));
    }
  }
}
