// The game entry and the level loop: the game's own main program, the frame sequence of a
// level, frame timing and the end of a run.
#pragma once
#include <cstdint>

class CRuvak;

// Game state, set by the shell before LaunchGame.
extern int GLevel;
extern int GGameType;  // EGameType: 1 career, 2 practice, ... 7 HORSE, 8 graffiti, 9 tag, 10 contest
extern int GNumPlayers;
// 0 while the level runs; any other value ends the frame loop: 2 the head of MechList is
// dead, 7 restart in place, 8 leave the level, 9 a replay or demo could not be loaded.
extern int GLevelState;
extern CRuvak* GSkaters[2];
// 0 while a run goes on, 1 from GameOver until the end-of-level screen opens.
extern int GState;
extern int EndRunCountdown;
extern int EndRunCameraTurn;
extern int BlockPad1;
extern int BlockPad2;
extern int QueuedMovie;           // 0 = none
extern int ResumeMovieFrontMode;  // 48 = none
extern uint8_t GLevelGoalsDone;
extern uint32_t GLevelWords[2];
extern int GLevelFrameCount;

// Frame timing: 256 = one 30 Hz frame.
extern int GFrameTimeFactor;
extern int GFrameTimeFactorSq;
extern int GFrameTicksScaled;
extern int GGameClock;

int GameMain();
void ShowTitleScreen();
void LaunchGame(int level);
void RunLevel();
void StartLevel();
void StartLevelObjects();
void CreateSkaters();
void SetupSkaterModel(int player, CRuvak* skater, const char* modelName);
int LoadDemo();
void Video_Startup();
int SetupLevelMM();

void ReadInput();
void UpdateFrame();
void UpdateIdleAnims();
void BlockInputAfterRun();
void DrawFrame();
void UpdateFrameTiming();
void ResetFrameTiming();
void FrameEnd();
void PlayQueuedFMV();
void GameOver();
void ReplaceTextureWithBMP(uint32_t checksum, const char* fileName);
// The game-type, level and skater names for the console's debug text (no output here).
void PrintGameInfo();

void EntryHook();
void FrameShownHook();

// The name of the next attract-mode demo ("DemoA.rec" ... "DemoJ.rec").
const char* LoadDemo_NextName();
// Frame-timing internals, for checks: the three-frame history and the last game tick seen.
void FrameTiming_Get(int history[3], int* lastGameTick, int* accumulator);

// Whole-program runs. From the environment: QUARVEL_FRAMES=N ends each frame loop after N
// frames (the title's wait ends, a level run leaves the level); QUARVEL_FRAMETICKS=T makes
// every frame of a loop take exactly T ticks of a fake clock. GameMain reads both.
void GameRun_Init();
void GameRun_SetFrameLimit(int frames);   // 0 = none
void GameRun_SetFrameTicks(int ticks);    // 0 = real time
// At the top of each frame of a loop: moves the fake clock on by the fixed step.
void GameRun_FrameStep();
// Counts the frame of the current loop; true once the loop has run its N frames.
bool GameRun_FrameLimitReached();
void GameRun_NewLoop();
