// A fresh pool and empty object lists for the object checks, with objects that record what
// the passes do to them.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/init.h"
#include "core/memory.h"
#include "core/spool.h"
#include "objects/gameobject.h"
#include "objects/objservices.h"
#include "skater/ruvak.h"
#include "tests/support/testsupport.h"

namespace objtest {

// What happened, in order: "P3" PreAI of object 3, "A3" its AI, "R3" ReleaseDisplay, "D3" deleted.
inline std::vector<std::string> Trace;

class CTraced : public CGameObject {
 public:
  CTraced(CGameObject** list, int id) : mList(list), mId(id) { ObjectList_Insert(this, list); }
  ~CTraced() override {
    Trace.push_back("D" + std::to_string(mId));
    ObjectList_Unlink(this, mList);
  }
  void PreAI() override { Trace.push_back("P" + std::to_string(mId)); }
  void AI() override {
    Trace.push_back("A" + std::to_string(mId));
    if (mKillSelf) Kill();
    if (mKillOther) mKillOther->Kill();
  }
  void ReleaseDisplay() override { Trace.push_back("R" + std::to_string(mId)); }

  CGameObject** mList;
  int mId;
  bool mKillSelf = false;
  CGameObject* mKillOther = nullptr;
};

inline void Place(CItem* o, int x, int y, int z) {
  o->mPos[0] = x << 12;
  o->mPos[1] = y << 12;
  o->mPos[2] = z << 12;
}

// A skater at the head of MechList, as player n.
inline CRuvak* MakeSkater(int n) {
  CRuvak* s = new CRuvak;
  GSkaters[n] = s;
  return s;
}

class ObjectsTest : public testing::Test {
 protected:
  void SetUp() override {
    Mem_CreatePool();
    Init_SplitHeaps(16);
    for (CGameObject** l : Lists()) *l = nullptr;
    GSkaters[0] = GSkaters[1] = nullptr;
    RuvakCount = 0;
    GNumPlayers = 1;
    GFrameTimeFactor = 256;
    GGameClock = 0;
    SuspendDistance = 13000;
    Trace.clear();
  }
  void TearDown() override {
    for (CGameObject** l : Lists()) *l = nullptr;
    GSkaters[0] = GSkaters[1] = nullptr;
    memset(Regions, 0, sizeof(Regions));
    Mem_DestroyPool();
  }
  static std::vector<CGameObject**> Lists() {
    return {&MechList, &CameraList, &BaddyList, &EnvironmentalObjectList, &BackgroundList, &PowerUpList,
            &SuspendedList};
  }
  static std::vector<CGameObject*> Members(CGameObject* head) {
    std::vector<CGameObject*> v;
    for (CGameObject* o = head; o; o = Obj_Next(o)) v.push_back(o);
    return v;
  }
  std::string Log() { return qvtest::ReadFile(dir.file("QVPCERR.LOG")); }
  qvtest::ScratchDir dir;
};

}  // namespace objtest
