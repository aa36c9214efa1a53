// Crowd ambience on levels with a crowd: a looping murmur whose channel levels drift, cheers
// that grow with landed combos, groans and boos at bails.
#pragma once
#include "core/util.h"

extern int CrowdVoice;        // the murmur's voice, -1 when none
extern int CrowdLeft, CrowdRight;              // the murmur's channel levels (0..8191)
extern int CrowdLeftTarget, CrowdRightTarget;  // the levels they drift towards
extern int CrowdExcitement;   // extra cheers still to come

void Crowd_Start();
void Crowd_Stop();
void Crowd_Update();
void Crowd_ReactLanded(int score);
void Crowd_ReactBail(int impact);
void Crowd_ReactBailedCombo(int score);
void Crowd_Cheer(int strength);
void Crowd_LevelHook();
void Crowd_ResetVoice();
int Crowd_LevelHasCrowd();

// Services of other subsystems that the crowd reads. Until the module that owns one is
// linked, a weak default in core/crowd.cpp stands in for it.
extern int GLevel;     // row of the level table being played
extern int GGameType;  // 1 is a career game
