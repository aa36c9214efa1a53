// The contest of a competition level: the player skates three heats against seven computer
// competitors, five judges mark each run, the two best heats make a competitor's total, and the
// places after the third heat give a medal and its prize money. Also the text screens the
// in-game front end shows while judging, for the standings, the result and the closing screen.
#pragma once
#include <cstdint>

class CPowerUp;

constexpr int CONTEST_COMPETITORS = 8;
constexpr int CONTEST_JUDGES = 5;
constexpr int CONTEST_HEATS = 3;
// Competitor definitions: the player in slot 0, then computer competitors.
constexpr int8_t CONTEST_COMPUTER = -1;
extern const int8_t GContestDefinitions[CONTEST_COMPETITORS];

// Mark anchors in tenths of a mark (999 is 99.9), set by CContest::Reset.
extern int16_t ContestMarkA0, ContestMarkA1, ContestMarkA2, ContestMarkA3, ContestMarkA4;

struct SCompetitor {
  uint8_t human;         // 1 for the player
  uint8_t playerNumber;  // 0 or 1; 255 for a computer competitor
  uint8_t character;     // roster id
  uint8_t costume;
  uint8_t cls;           // skill class 0-6 of a computer competitor; every final place once known
  uint8_t playerSlot;    // the definition value; 255 for a computer competitor
  int16_t heats[CONTEST_HEATS];  // tenths of a mark, 0 until scored
  int16_t total;                 // the two best heats
};

struct SJudge {
  uint8_t favoured;  // competitor 0-7
  uint8_t favour;    // 0-29
  uint8_t disfavoured;
  uint8_t disfavour;
};

class CContest {
 public:
  // A new competition: competitors, classes, judges and the mark anchors.
  void Reset();
  // Marks the player's run on the first call after it; counts the judging frames.
  void JudgeRun();
  // The five judges' marks of competitor k's run with score and bail count; the heat score
  // goes into the current heat.
  void MarkRun(int k, int32_t score, int bails);
  // A computer competitor's heat score (nothing for a human).
  void ScoreAICompetitor(int i);
  // The next human competitor; false (and back to the first) when the heat is over.
  bool NextCompetitor();
  // The sum of the competitor's heats less the lowest one.
  int Total(int k) const;
  void ComputeTotals();
  // The running order by total, highest first.
  void SortByTotal();

  void ShowJudgesTable();
  void ShowStandings();
  void ShowRunResult();
  void UpdateMedalScreen(int* mode, int* accept);
  void ShowMedals();
  // Type 10 gold, 11 silver, 12 bronze: prize money and the career's medal, and the medal model.
  void AwardMedal(int type);
  void ShowPrizeMoney(int amount);
  bool IsMedalShown() const;
  void RemoveMedals();
  // The scrolling heat caption; gives the scroll counter.
  int DrawHeatBanner();

  SCompetitor mCompetitors[CONTEST_COMPETITORS];
  uint8_t mHumans;
  int32_t mJudgeCounter;
  int32_t mScoreboardCounter;
  int32_t mMedalCounter;  // grows by 4 a frame on the result screen
  uint8_t mShown;         // the table or standings shown in full; the result screen's sound flag
  uint8_t mJudgeSound;
  SJudge mJudges[CONTEST_JUDGES];
  // The marks of the last judged run, its lowest and highest judge and the three-mark sum.
  int16_t mMarks[CONTEST_JUDGES];
  uint8_t mLowJudge;
  uint8_t mHighJudge;
  int32_t mMarkSum;
  uint8_t mRunningOrder[CONTEST_COMPETITORS];
  uint8_t mHeat;      // heat number
  uint8_t mCurrent;   // current competitor
  uint8_t mPrevious;  // previous competitor
  int32_t mMedalMask;  // bit GLevel: the character holds a medal on the level
  int32_t mPrize;
  CPowerUp* mMedals[3];
  char mCaptionBuffer[160];
  const char* mCaption;  // null: no caption
  int32_t mCaption2;     // the banner's scroll counter
  uint8_t mHeatStartSound;
  uint8_t mFade;        // a fade-out to the closing movie runs
  uint8_t mPrizeAdded;  // this medal's prize has been paid
  uint8_t mClosingNotice;  // the closing notice of the last level is showing
  int32_t mFinalVideo;     // 1 the ending movie, 2 none
};

extern CContest GContest;

// Mode 36 input: the closing screen and the ending movie.
void EndGameLogic(int* mode, int* accept);
// Medals on all three contest levels / golds on all three.
bool Contest_HasAllMedals();
bool Contest_HasAllGolds();
// True in career mode on a competition level chosen in the front end, or while a contest runs.
bool InCompetition();
void ResetContestIfCompetition();
// Set while a contest runs (nothing sets it yet).
extern int ContestActive;
// The track model files a contest has spooled (trigger command 142): up to 15 names of up to
// 15 characters.
constexpr int CONTEST_TRACKS = 15;
extern char ContestTrackNames[CONTEST_TRACKS][16];
extern int ContestTrackCount;

// The front end's side of the contest screens: the movie to play and the mode after it, the
// leave-contest flag, and the "yes" entry of its yes/no menu.
extern int GFrontMovie;
extern int GFrontMovieNextMode;
extern int GFrontLeaveContest;
void Front_SelectYes();
// A career announcement that takes over from the screen given; false when there is none.
bool Front_CheckCareerProgress(int mode);
// 255 while the medal models are not loaded.
extern uint8_t MedalsRegion;
