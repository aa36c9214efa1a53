/*
 * Turns the rail chains of a theme's trigger file into the rails of a finished park. The chains
 * are first stored with their source pieces, relative to the piece's position; CreateRails then
 * places a turned copy for each piece in the park and merges the copies in two passes, loops with
 * loops first, then open strings. The editing steps copy a string's links into a vector, reorder
 * that and link it again. Points are allocated singly and belong to one string at a time, so each
 * merge either moves a point to the surviving string or frees it.
 */
#include "parkeditor/parkrails.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "Pc/log.h"
#include "core/spool.h"
#include "core/spoolservices.h"
#include "core/vector.h"
#include "objects/trigger.h"
#include "parkeditor/levelgen.h"
#include "render/model.h"
#include "skater/rail.h"

namespace {

using PointVec = std::vector<SRailPoint*>;

// A chain longer than this is a broken list (a cycle that does not pass the first point).
constexpr int kMaxPoints = 100000;
// Combinations one merge may make before it gives up.
constexpr int kMaxMergeSteps = 200000;

// The points of a string in order (a loop once round).
PointVec Points(const SRailString* s) {
  // The vector holds the string's own points, not copies, so it goes stale as soon as one of them
  // is freed.
  PointVec v;
  if (!s) return v;
  for (SRailPoint* p = s->PointList; p && static_cast<int>(v.size()) < kMaxPoints; p = p->next) {
    v.push_back(p);
    if (p->next == s->PointList) break;
  }
  return v;
}

// Makes the string the points in this order.
void Relink(SRailString* s, const PointVec& v, int loop) {
  // Points left out of v are not freed here, and the box is not updated; callers do both. An empty
  // v leaves a string without points, which is how a merged string gives up its points before its
  // record is freed.
  s->loop = v.empty() ? 0 : loop;
  s->PointList = v.empty() ? nullptr : v[0];
  for (size_t i = 0; i < v.size(); i++) v[i]->next = i + 1 < v.size() ? v[i + 1] : (loop ? v[0] : nullptr);
  s->count = static_cast<int>(v.size());
}

void Recount(SRailString* s) {
  // Strings below two points keep their old box, since Countpoints would assert on them.
  if (s->PointList && Points(s).size() >= 2) Countpoints(s);
}

bool BoxesTouch(const SRailString* a, const SRailString* b) {
  // A cheap test before the point by point comparisons. It relies on current boxes, so a string
  // has to be recounted whenever its points change.
  for (int k = 0; k < 3; k++)
    if (a->min[k] - RAIL_POINT_SLACK > b->max[k] + RAIL_POINT_SLACK ||
        b->min[k] - RAIL_POINT_SLACK > a->max[k] + RAIL_POINT_SLACK)
      return false;
  return true;
}

int IndexEqual(const PointVec& v, const SRailPoint* p) {
  // Gives the first point within the slack, which need not be the nearest one.
  for (size_t i = 0; i < v.size(); i++)
    if (RailString_PointsEqual(v[i], p)) return static_cast<int>(i);
  return -1;
}

}  // namespace

SRailPoint* RailPoint_New(int x, int y, int z, int kind, int model) {
  auto* p = static_cast<SRailPoint*>(Spool_AllocAligned(sizeof(SRailPoint), 0));
  p->x = static_cast<int16_t>(x);
  p->y = static_cast<int16_t>(y);
  p->z = static_cast<int16_t>(z);
  p->kind = kind;
  p->model = model;
  p->next = nullptr;
  return p;
}

SRailString* RailString_New() { return static_cast<SRailString*>(Spool_AllocAligned(sizeof(SRailString), 0)); }

void RailString_Free(SRailString* string) {
  if (!string) return;
  // The points are gathered before the first is freed, so the walk does not read a next link out
  // of freed memory.
  for (SRailPoint* p : Points(string)) Spool_FreeAligned(p);
  Spool_FreeAligned(string);
}

void RailSet_Free(SRailString* set) {
  while (set) {
    SRailString* next = set->next;
    RailString_Free(set);
    set = next;
  }
}

int RailSet_Count(const SRailString* set) {
  int n = 0;
  for (; set; set = set->next) n++;
  return n;
}

void RailString_AddPoint(SRailString* string, SRailPoint* point, int closeLoop) {
  QASSERT(string != nullptr, "string is NULL");
  QASSERT(point != nullptr, "new point is NULL");
  if (!string || !point) return;
  if (closeLoop && !string->PointList) {
    QASSERT(0, "cannot make a loop");
    return;
  }
  if (string->loop) {
    QASSERT(0, "can't add new points to a loop");
    return;
  }
  // The string owns the point from here on. Its box is not updated, so Countpoints has to run once
  // the last point is in.
  PointVec v = Points(string);
  v.push_back(point);
  Relink(string, v, closeLoop ? 1 : 0);
}

void RailString_Reverse(SRailString* string) {
  PointVec v = Points(string);
  // A loop then starts at its former last point. The box stays valid because the points are the
  // same.
  PointVec r(v.rbegin(), v.rend());
  Relink(string, r, string->loop);
}

void RailString_OrientLoop(SRailString* string) {
  if (!string || !string->loop) return;
  PointVec v = Points(string);
  if (v.empty()) return;
  // The sums are kept wide: a loop round a large park overflows 16 bits.
  int32_t sx = 0, sz = 0;
  for (SRailPoint* p : v) {
    sx += p->x;
    sz += p->z;
  }
  const int32_t n = static_cast<int32_t>(v.size());
  // The average of the points serves as the loop's centre, and the first edge not in line with it
  // decides for the whole loop. For (x, z) points (0,0), (0,10), (10,10), (10,0) the centre is
  // (5,5) and the first edge gives 10 * -5 = -50, so the loop is reversed; the reversed order
  // gives +50 and is kept.
  const int32_t cx = sx / n, cz = sz / n;
  for (size_t i = 0; i < v.size(); i++) {
    const SRailPoint* p = v[i];
    const SRailPoint* q = v[(i + 1) % v.size()];
    const int64_t cross = int64_t(q->z - p->z) * (p->x - cx) - int64_t(q->x - p->x) * (p->z - cz);
    if (cross > 0) return;
    if (cross < 0) {
      RailString_Reverse(string);
      return;
    }
  }
  QASSERT(0, "messed up rail loop");
}

int Countpoints(SRailString* string) {
  if (!string || !string->PointList) {
    QASSERT(0, "point list undefined in Countpoints()");
    if (string) string->count = 0;
    return 0;
  }
  PointVec v = Points(string);
  if (v.size() < 2) QASSERT(0, "In Countpoints(), not enough points in list");
  // The starting values need not lie outside the park: the 60 cell grid reaches 30 * 340 = 10200.
  // If all x are 10200, min stays 10000 and max becomes 10200, a box that is larger than needed
  // but still holds the points.
  int16_t mn[3] = {10000, 10000, 10000}, mx[3] = {-10000, -10000, -10000};
  for (SRailPoint* p : v) {
    const int16_t c[3] = {p->x, p->y, p->z};
    for (int k = 0; k < 3; k++) {
      if (c[k] < mn[k]) mn[k] = c[k];
      if (c[k] > mx[k]) mx[k] = c[k];
    }
  }
  for (int k = 0; k < 3; k++) {
    string->min[k] = mn[k];
    string->max[k] = mx[k];
  }
  string->count = static_cast<int>(v.size());
  if (string->count < 2) QASSERT(0, "not enough points in rail string, only %d", string->count);
  return string->count;
}

bool RailString_PointsEqual(const SRailPoint* a, const SRailPoint* b) {
  // The slack applies to each axis on its own and includes its limit. Equality does not carry
  // over: a may match b and b match c while a and c are too far apart.
  return a && b && std::abs(a->x - b->x) <= RAIL_POINT_SLACK && std::abs(a->y - b->y) <= RAIL_POINT_SLACK &&
         std::abs(a->z - b->z) <= RAIL_POINT_SLACK;
}

SRailString* RailString_Place(const SRailString* string, int x, int y, int z, int rotation, int model) {
  QASSERT(string != nullptr, "NULL rail string");
  if (!string) return nullptr;
  QASSERT(string->PointList != nullptr, "Empty rail string");
  if (!string->PointList) return nullptr;
  if (rotation < 0 || rotation > 3) {
    QASSERT(0, "weird rotation");
    return nullptr;
  }
  SRailString* placed = RailString_New();
  PointVec out;
  for (const SRailPoint* p : Points(string)) {
    // The turn is about the piece's own origin, so it comes before the offset. The point (100, 0)
    // in x and z goes to (0, 100), (-100, 0) and (0, -100) for rotations 1, 2 and 3. Nothing is
    // mirrored, so a loop keeps its direction.
    int px = p->x, pz = p->z;
    switch (rotation) {
      case 1: px = -p->z; pz = p->x; break;
      case 2: px = -p->x; pz = -p->z; break;
      case 3: px = p->z; pz = -p->x; break;
      default: break;
    }
    out.push_back(RailPoint_New(px + x, p->y + y, pz + z, p->kind, model));
  }
  Relink(placed, out, string->loop);
  Recount(placed);
  return placed;
}

namespace {

// Joins two open point lists where head's last point is tail's first: the shared point stays
// once (with the kind of tail's first), and when the far ends meet too the result is a loop.
bool JoinEnds(PointVec& head, PointVec& tail, const char* headShort, PointVec* joined, int* loop) {
  // All refusals come before the first change, so after a false result both lists and their points
  // are untouched. Two points are needed on each side because the test for doubling back looks at
  // the neighbours of the shared point.
  if (tail.size() < 2) {
    QASSERT(0, "to next not defined");
    return false;
  }
  if (head.size() < 2) {
    QASSERT(0, "%s", headShort);
    return false;
  }
  // The two would run back along each other.
  if (RailString_PointsEqual(head[head.size() - 2], tail[1])) return false;
  // The kind that survives is the one of the point whose onward link survives, here and at the
  // closing point below.
  head.back()->kind = tail.front()->kind;
  Spool_FreeAligned(tail.front());
  tail.erase(tail.begin());
  *loop = 0;
  // With head A B C and tail C D A, the tail's C and the head's A are dropped, and the loop is B C
  // D A.
  if (!tail.empty() && RailString_PointsEqual(head.front(), tail.back())) {
    tail.back()->kind = head.front()->kind;
    Spool_FreeAligned(head.front());
    head.erase(head.begin());
    *loop = 1;
  }
  *joined = head;
  joined->insert(joined->end(), tail.begin(), tail.end());
  return true;
}

}  // namespace

bool RailString_Join(SRailString* s, SRailString* t) {
  if (s->loop || t->loop) {
    QASSERT(0, "both strings must be non-loops");
    return false;
  }
  PointVec a = Points(s), b = Points(t);
  if (a.empty() || b.empty()) return false;
  // Strings that meet start to start or end to end run against each other, so t is turned round: s
  // = A B and t = A C give C A, then C A B. Only the local vector is reversed, so a refused join
  // leaves t's links as they were.
  if (RailString_PointsEqual(a.front(), b.front()) || RailString_PointsEqual(a.back(), b.back())) {
    std::reverse(b.begin(), b.end());
  }
  PointVec joined;
  int loop = 0;
  bool fits = false;
  if (RailString_PointsEqual(a.front(), b.back())) fits = JoinEnds(b, a, "from last prev not defined", &joined, &loop);
  else if (RailString_PointsEqual(b.front(), a.back())) fits = JoinEnds(a, b, "to last prev not defined", &joined, &loop);
  if (!fits) return false;
  Relink(s, joined, loop);
  Recount(s);
  // The points now belong to s; the caller still has to free t's empty record.
  Relink(t, {}, 0);
  return true;
}

namespace {

// In a loop v with shared marks, the first run that leaves the shared points and comes back:
// the shared points where it leaves (from) and comes back (to).
bool FindLoopRun(const PointVec& v, const std::vector<bool>& shared, int* from, int* to) {
  const int n = static_cast<int>(v.size());
  for (int i = 0; i < n; i++) {
    // A run starts at a shared point whose successor is not shared. With six points of which 0, 1
    // and 2 are shared, it leaves at 2 and comes back round the end of the vector at 0.
    if (!shared[i] || shared[(i + 1) % n]) continue;
    for (int k = 2; k < n; k++) {
      const int j = (i + k) % n;
      if (shared[j]) {
        if (j == i) return false;
        *from = i;
        *to = j;
        return true;
      }
    }
    return false;
  }
  return false;
}

// Merges loop a into loop b's points by a run of a: a's points from..to, then b's points from
// the match of to round to the match of from. Gives the merged order or an empty list.
PointVec MergeAlong(const PointVec& a, int from, int to, const PointVec& b, PointVec* freed) {
  const int na = static_cast<int>(a.size()), nb = static_cast<int>(b.size());
  // Example: a = A B C D and b = B E F C share B and C. The run leaves a at C and returns at B, so
  // a gives C D A B, b adds E F, and the common edge is gone. The second copies of B and C, taken
  // from b, go to freed.
  const int bTo = IndexEqual(b, a[to]);
  const int bFrom = IndexEqual(b, a[from]);
  if (bTo < 0) QASSERT(0, "No first to point found");
  if (bFrom < 0) QASSERT(0, "No first from point found");
  if (bTo < 0 || bFrom < 0 || bTo == bFrom) return {};
  // Along b from its match of to, the way that leaves the shared run.
  int step = 1;
  // The loops may run in either direction. If b's next point lies on a as well but its previous
  // one does not, b is walked backwards; a step of nb - 1 is -1 modulo nb.
  if (IndexEqual(a, b[(bTo + 1) % nb]) >= 0 && IndexEqual(a, b[(bTo + nb - 1) % nb]) < 0) step = nb - 1;
  PointVec merged;
  std::vector<bool> kept(static_cast<size_t>(na), false), keptB(static_cast<size_t>(nb), false);
  for (int i = from;; i = (i + 1) % na) {
    merged.push_back(a[i]);
    kept[i] = true;
    if (i == to) break;
  }
  // Both ends are left out, since a's copies of these two points are already in the merged order.
  for (int j = (bTo + step) % nb; j != bFrom; j = (j + step) % nb) {
    merged.push_back(b[j]);
    keptB[j] = true;
  }
  for (int i = 0; i < na; i++)
    if (!kept[i]) freed->push_back(a[i]);
  for (int j = 0; j < nb; j++)
    if (!keptB[j]) freed->push_back(b[j]);
  return merged;
}

}  // namespace

bool RailString_MergeLoops(SRailString* s, SRailString* t) {
  if (!s->loop || !t->loop) {
    QASSERT(0, "both strings must be loops");
    if (!s->loop) QASSERT(0, "Source not a loop");
    if (!t->loop) QASSERT(0, "Dest not a loop");
    return false;
  }
  PointVec a = Points(s), b = Points(t);
  if (a.size() < 2) {
    QASSERT(0, "Source is loop of one");
    return false;
  }
  if (b.size() < 2) {
    QASSERT(0, "Dest is loop of one");
    return false;
  }
  std::vector<bool> sa(a.size()), sb(b.size());
  int sharedCount = 0;
  for (size_t i = 0; i < a.size(); i++) {
    // Each loop gets its own marks because points match within a slack, not by identity.
    sa[i] = IndexEqual(b, a[i]) >= 0;
    sharedCount += sa[i];
  }
  for (size_t j = 0; j < b.size(); j++) sb[j] = IndexEqual(a, b[j]) >= 0;
  // Loops touching at one point stay apart: merged they would only split again.
  if (sharedCount < 2) return false;
  int from = 0, to = 0;
  PointVec merged, freed;
  // If a has no run of its own away from b, b's run is used instead, with the roles swapped.
  if (FindLoopRun(a, sa, &from, &to)) merged = MergeAlong(a, from, to, b, &freed);
  else if (FindLoopRun(b, sb, &from, &to)) merged = MergeAlong(b, from, to, a, &freed);
  else return false;
  if (merged.size() < 2) return false;
  // Freeing waits until the merged order is known to be usable, so a false result leaves both
  // loops whole.
  for (SRailPoint* p : freed) Spool_FreeAligned(p);
  Relink(s, merged, 1);
  Recount(s);
  Relink(t, {}, 0);
  return true;
}

SRailString* RailString_SplitSelfLoop(SRailString* s) {
  if (!s || !s->loop) return nullptr;
  PointVec v = Points(s);
  const int n = static_cast<int>(v.size());
  for (int i = 0; i < n; i++)
    for (int j = i + 1; j < n; j++) {
      // One call makes at most one split, at the first pair of points found at one place.
      if (!RailString_PointsEqual(v[i], v[j])) continue;
      if (j == i + 1 || (i == 0 && j == n - 1)) {
        // Two neighbours at one place: one of them is enough.
        Spool_FreeAligned(v[j]);
        // As j is at least 1, the loop's first point stays. The null result means no second loop,
        // though s has changed.
        v.erase(v.begin() + j);
        Relink(s, v, 1);
        Recount(s);
        return nullptr;
      }
      // A B C D B E is cut into B C D and A B E, each half keeping one of the two equal points.
      // Neighbours were dealt with above, so both halves have at least two points.
      PointVec inner(v.begin() + i, v.begin() + j);
      PointVec rest(v.begin(), v.begin() + i);
      rest.insert(rest.end(), v.begin() + j, v.end());
      SRailString* split = RailString_New();
      Relink(split, inner, 1);
      Recount(split);
      Relink(s, rest, 1);
      Recount(s);
      return split;
    }
  return nullptr;
}

namespace {

// Whether the step b->c keeps within 45 degrees of the step a->b in the x-z plane.
bool Straight(const SRailPoint* a, const SRailPoint* b, const SRailPoint* c) {
  const double x1 = b->x - a->x, z1 = b->z - a->z, x2 = c->x - b->x, z2 = c->z - b->z;
  const double l1 = std::sqrt(x1 * x1 + z1 * z1), l2 = std::sqrt(x2 * x2 + z2 * z2);
  // A step with no length in x and z, such as a vertical one, has no direction and ends a run.
  if (l1 == 0 || l2 == 0) return false;
  const int64_t ux1 = static_cast<int64_t>(x1 * 4096 / l1), uz1 = static_cast<int64_t>(z1 * 4096 / l1);
  const int64_t ux2 = static_cast<int64_t>(x2 * 4096 / l2), uz2 = static_cast<int64_t>(z2 * 4096 / l2);
  const int64_t dot = ux1 * ux2 + uz1 * uz2;
  // The steps are scaled to a length of 4096. Along x and then exactly diagonal gives 4096 * 2896
  // = 0xB50000, which is not above the limit, so a turn of a full 45 degrees does not count as
  // straight.
  return (dot & ~int64_t(4095)) > 0xB50000;
}

struct SRun {
  int start = -1;  // index in t of the first point
  int step = 0;    // +1 or -1 along t
  int length = 0;  // points
};

// A straight run of t that carries on from one end of s.
SRun FindRun(const SRailString* s, const PointVec& a, const SRailString* t, const PointVec& b) {
  SRun run;
  if (s->loop) return run;
  if (a.size() < 2) {
    QASSERT(0, "not enough points in string");
    return run;
  }
  const int nb = static_cast<int>(b.size());
  // The start of s is tried before its end, and from the matching point of t both directions; the
  // first run of two points or more wins. The point before the tip gives the direction in which s
  // arrives.
  for (int end = 0; end < 2; end++) {
    const SRailPoint* tip = end == 0 ? a[0] : a.back();
    const SRailPoint* before = end == 0 ? a[1] : a[a.size() - 2];
    const int k = IndexEqual(b, tip);
    if (k < 0) continue;
    for (int step : {1, -1}) {
      const SRailPoint* prev = before;
      int index = k, length = 1;
      // The limit of nb points stops a run from going round a loop more than once.
      while (length < nb) {
        int next = index + step;
        if (t->loop) next = (next + nb) % nb;
        else if (next < 0 || next >= nb) break;
        if (!Straight(prev, b[index], b[next])) break;
        prev = b[index];
        index = next;
        length++;
      }
      if (length >= 2) {
        run.start = k;
        run.step = step;
        run.length = length;
        return run;
      }
    }
  }
  return run;
}

}  // namespace

bool RailString_TakeSharedRun(SRailString* s, SRailString* t, SRailString** fragment) {
  *fragment = nullptr;
  if (s->loop && t->loop) {
    QASSERT(0, "at least one string must be non-loop");
    return false;
  }
  PointVec a = Points(s), b = Points(t);
  SRun run = FindRun(s, a, t, b);
  if (run.length < 2) return false;
  const int nb = static_cast<int>(b.size());
  // The run as a string of copies.
  SRailString* copy = RailString_New();
  PointVec runPoints;
  // The run is copied because its end points may have to stay in t as well, where the remaining
  // pieces still end.
  for (int i = 0, index = run.start; i < run.length; i++, index = (index + run.step + nb) % nb) {
    const SRailPoint* p = b[index];
    runPoints.push_back(RailPoint_New(p->x, p->y, p->z, p->kind, p->model));
  }
  Relink(copy, runPoints, 0);
  Recount(copy);
  // Cut the run's inner points out of t; its end points stay as the ends of what is left.
  const int last = (run.start + run.step * (run.length - 1) + nb * run.length) % nb;
  int lo = run.step > 0 ? run.start : last, hi = run.step > 0 ? last : run.start;
  if (t->loop) {
    // Open from the run's far end round to its near end.
    PointVec rest;
    // A loop of five with the run 0 1 2 is left as the open string 2 3 4 0, and point 1 is freed.
    for (int i = last;; i = (i + run.step + nb) % nb) {
      rest.push_back(b[i]);
      if (i == run.start) break;
    }
    for (int i = (run.start + run.step + nb) % nb; i != last; i = (i + run.step + nb) % nb) Spool_FreeAligned(b[i]);
    if (rest.size() < 2) {
      for (SRailPoint* p : rest) Spool_FreeAligned(p);
      rest.clear();
    }
    Relink(t, rest, 0);
    Recount(t);
  } else {
    // An open string of five with the run 1 2 3 leaves 0 1 and 3 4, and point 2 is freed. A
    // remainder of one point is no rail and is freed too.
    PointVec first(b.begin(), b.begin() + lo + 1), second(b.begin() + hi, b.end());
    for (int i = lo + 1; i < hi; i++) Spool_FreeAligned(b[i]);
    if (first.size() < 2) {
      for (SRailPoint* p : first) Spool_FreeAligned(p);
      first.clear();
    }
    if (second.size() < 2) {
      for (SRailPoint* p : second) Spool_FreeAligned(p);
      second.clear();
    }
    // What is left goes to t first, so fragment is needed only when both sides remain. If neither
    // does, t ends up without points and the caller has to remove it.
    if (first.empty()) first.swap(second);
    Relink(t, first, 0);
    Recount(t);
    if (!second.empty()) {
      *fragment = RailString_New();
      Relink(*fragment, second, 0);
      Recount(*fragment);
    }
  }
  Recount(s);
  if (!RailString_Join(s, copy)) {
    // Join refused (it would turn back on itself): the run stays apart as its own string.
    if (!*fragment) *fragment = copy;
    else (*fragment)->next = copy;
    return true;
  }
  // The join has moved the points to s, so this frees only the empty record.
  RailString_Free(copy);
  return true;
}

void LevelGen_MergeRailSet(SRailString** out, SRailString** in, int mode) {
  QASSERT(out != nullptr && in != nullptr, "null pointer");
  if (!out || !in) return;
  QASSERT(*in != nullptr, "empty rail set");
  // A work list: each pending string is compared with those in done and absorbs or cuts them, and
  // pieces cut off go to the end of pending. The input set is used up; its strings end in the
  // output or are freed.
  std::vector<SRailString*> pending, done;
  for (SRailString* s = *in; s; s = s->next) {
    if (!s->PointList) {
      QASSERT(0, "empty rail string");
      continue;
    }
    pending.push_back(s);
  }
  for (SRailString* s = *out; s; s = s->next) done.push_back(s);
  auto addPending = [&](SRailString* f) {
    while (f) {
      SRailString* next = f->next;
      // The link is cut because these strings no longer follow one another; the next links are set
      // afresh at the end.
      f->next = nullptr;
      if (f->PointList) pending.push_back(f);
      else RailString_Free(f);
      f = next;
    }
  };
  int steps = 0;
  size_t head = 0;
  while (head < pending.size()) {
    SRailString* s = pending[head];
    bool combined = false;
    bool dropped = false;
    for (size_t i = 0; i < done.size(); i++) {
      // This counts comparisons, not successful merges, so a large set without a single merge can
      // reach the limit too.
      if (++steps > kMaxMergeSteps) {
        Log_Printf("Park rails: too many rail combinations, merge stopped\n");
        break;
      }
      SRailString* t = done[i];
      if (!s->PointList) break;
      if (!t->PointList || !BoxesTouch(s, t)) continue;
      bool merged = false;
      if (mode == 0 && s->loop && t->loop) merged = RailString_MergeLoops(s, t);
      else if (mode == 1 && !s->loop && !t->loop) merged = RailString_Join(s, t);
      if (merged) {
        // The points of t already belong to s, so only the record goes.
        RailString_Free(t);
        done.erase(done.begin() + static_cast<long>(i));
        // A merged loop can touch itself at a second place. The part split off is queued to be
        // compared like any other string.
        addPending(RailString_SplitSelfLoop(s));
        combined = true;
        i = static_cast<size_t>(-1);  // from the start of the out set again
        continue;
      }
      if (mode == 1 && !(s->loop && t->loop)) {
        SRailString* fragment = nullptr;
        if (RailString_TakeSharedRun(s, t, &fragment)) {
          addPending(fragment);
          combined = true;
          if (!t->PointList) {
            RailString_Free(t);
            done.erase(done.begin() + static_cast<long>(i));
            // The erase moved the next string to index i. For i = 0 the unsigned index wraps
            // round, and the loop's increment brings it back to 0.
            i--;
          }
          continue;
        }
        // The other way round: t carries on along a part of s. As t has changed, it leaves done
        // and is queued again.
        if (RailString_TakeSharedRun(t, s, &fragment)) {
          addPending(fragment);
          done.erase(done.begin() + static_cast<long>(i));
          // Without this addPending would follow the old link and queue t's former neighbours as
          // well.
          t->next = nullptr;
          addPending(t);
          if (!s->PointList) {
            dropped = true;
            break;
          }
          i--;
          continue;
        }
      }
    }
    head++;
    if (dropped || !s->PointList) {
      RailString_Free(s);
      continue;
    }
    (void)combined;
    done.push_back(s);
    if (steps > kMaxMergeSteps) {
      // Whatever is left goes out as it is.
      for (size_t k = head; k < pending.size(); k++) done.push_back(pending[k]);
      break;
    }
  }
  *in = nullptr;
  *out = nullptr;
  // The next links were stale during the merge, so the output list is linked anew in the order of
  // done.
  SRailString** tail = out;
  for (SRailString* s : done) {
    s->next = nullptr;
    *tail = s;
    tail = &s->next;
  }
}

void LevelGen_FreeThemeRails(CLevelGen* generator) {
  for (SSourcePiece& source : generator->mSources) {
    // Placed rails are copies, so freeing these leaves mRailStrings intact. CreateRails finds
    // nothing to place until the rails are read again.
    RailSet_Free(source.rails);
    source.rails = nullptr;
  }
}

void LevelGen_LoadThemeRails(CLevelGen* generator, const char* trigName) {
  Trig_LoadFile(trigName);
  if (!pTrigFile) return;
  // Positions and kinds are copied into the points, so the trigger file can be unloaded straight
  // after.
  LevelGen_ReadThemeRails(generator, trigName);
  Trig_UnloadFile();
}

void LevelGen_ReadThemeRails(CLevelGen* generator, const char* trigName) {
  if (!pTrigFile) return;
  const int modelCount = generator->mSourceCount;
  const SRegion* region = generator->mThemeRegion >= 0 ? &Regions[generator->mThemeRegion] : nullptr;
  for (int i = 1; i < NumNodes; i++) {
    if (!Rail_IsRailNode(i) || Rail_GetNumLinks(i) == 0) continue;
    int trickOb = -1;
    for (int l = 0; l < Rail_GetNumLinks(i); l++) {
      const int link = Rail_GetLink(i, l);
      // The link to a trick object marks the start of a chain and names its piece by checksum;
      // with several such links the last one counts.
      if (Trig_NodeType(link) == TRIG_TRICKOB) trickOb = link;
    }
    if (trickOb < 0) continue;
    int32_t checksum = 0;
    if (!Trig_GetChecksum(trickOb, &checksum)) continue;
    int model = -1;
    for (int m = 0; m < modelCount && region && region->modelChecksums; m++)
      if (region->modelChecksums[m] == static_cast<uint32_t>(checksum) && generator->mSources[m].model) {
        model = m;
        break;
      }
    if (model < 0) {
      QASSERT(0, "no model found matching trickob");
      continue;
    }
    SSourcePiece& source = generator->mSources[model];
    SRailString* string = RailString_New();
    SRailString** tail = &source.rails;
    while (*tail) tail = &(*tail)->next;
    *tail = string;
    // Walk the chain; a chain that runs into a cycle away from its start is cut there.
    std::vector<bool> seen(static_cast<size_t>(NumNodes), false);
    int node = i;
    while (node > 0 && node < NumNodes) {
      if (seen[node]) {
        Log_Printf("Park rails: rail at node %d of %s runs into itself at node %d\n", i, trigName, node);
        break;
      }
      seen[node] = true;
      CVector position;
      const void* after = Trig_GetPosition(&position, node);
      int kind = 0;
      // The kind is the signed 16 bit word after the position, low byte first; it stays 0 if the
      // file ends before it.
      if (after && Trig_InFile(after, 2)) {
        const auto* w = static_cast<const uint8_t*>(after);
        kind = static_cast<int16_t>(w[0] | (w[1] << 8));
      }
      const int next = Rail_GetNextNode(node);
      // Positions carry 12 fraction bits, and the piece's own position is taken off so that the
      // rail can be placed anywhere: 409600 >> 12 = 100, less an itemPos of 40, gives 60. Model -1
      // stands until placing.
      SRailPoint* point = RailPoint_New((position.x >> 12) - source.itemPos[0], (position.y >> 12) - source.itemPos[1],
                                        (position.z >> 12) - source.itemPos[2], kind, -1);
      RailString_AddPoint(string, point, next == i);
      if (next == i) break;
      node = next;
    }
    // A string of one point stays in the piece's list without a box; CreateRails passes over it.
    if (Points(string).size() < 2) {
      Log_Printf("Park rails: rail at node %d of %s has one point\n", i, trigName);
    } else {
      Countpoints(string);
      RailString_OrientLoop(string);
    }
  }
}

void CLevelGen::CreateRails() {
  // The rails of an earlier call are freed first, so this can run again after the park changes.
  RailSet_Free(mRailStrings);
  mRailStrings = nullptr;
  SRailString* set = nullptr;
  SRailString** tail = &set;
  int index = 0;
  for (EditorOutModel* out = mOutList; out; out = out->next) {
    if (out->removed) continue;
    if (out->source)
      for (SRailString* s = out->source->rails; s; s = s->next) {
        if (Points(s).size() < 2) continue;
        SRailString* placed = RailString_Place(s, out->worldX, out->worldY, out->worldZ, out->rotation, index);
        if (!placed) continue;
        *tail = placed;
        tail = &placed->next;
      }
    // Pieces without rails count too, while removed ones do not, so the number stored in the
    // points is the piece's position among those that remain.
    index++;
  }
  // Loops go first, so that adjoining pieces lose their common edges before open strings are
  // joined or take straight runs out of the loops. The test avoids the merge's assert on an empty
  // set.
  if (set) {
    SRailString* loops = nullptr;
    LevelGen_MergeRailSet(&loops, &set, 0);
    SRailString* joined = nullptr;
    if (loops) LevelGen_MergeRailSet(&joined, &loops, 1);
    set = joined;
  }
  mRailStrings = set;
  Log_Printf("Leaving CreateRails\n");
}
