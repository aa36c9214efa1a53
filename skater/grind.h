// Grinding: catching a rail, riding it and leaving it.
#pragma once
#include <cstdint>

class CRuvak;

// Grind flags read by trick-script branches: bit n of CRuvak::mGrindFlags is flag n.
constexpr int GRINDFLAG_SIDE = 1;            // the skater came from the rail's positive side
constexpr int GRINDFLAG_CROSSES = 2;         // the board crosses the rail
constexpr int GRINDFLAG_ALONG = 3;           // the board lies along the rail
constexpr int GRINDFLAG_STANCE = 4;          // the stance at the catch
constexpr int GRINDFLAG_STANCE_CHANGED = 5;  // the side differs from the stance at the catch
constexpr int GRINDFLAG_LIP_SIDE = 6;        // on a ledge: the grind faces the lip
constexpr int GRINDFLAG_LEDGE = 7;           // the rail runs along a ledge

// Grind tricks of the trick file's grind table.
constexpr int GRIND_TRICKS = 208;

// The PHYS_RAIL step.
void DoPhysicsOnRail(CRuvak* skater);
// Puts the skater on the rail it caught (fromLip: caught going up off a lip).
void StartGrind(CRuvak* skater, int fromLip);
// Starts grind trick n (0-207) of the grind table.
void StartGrindTrick(CRuvak* skater, int n);
// The grind trick a catch starts: by the side the skater came from, how the board meets the
// rail, the stance at the catch and the pad direction; a flip grind toggles crossing and stance.
int Grind_TrickNumber(bool side, bool crosses, bool along, bool stance, int direction, bool flipGrind);
// The direction code of the pad (0 none, 1-8 as the trick input codes them).
int Grind_DirectionCode(const CRuvak* skater);
// A balance step with points (the trick script's points per stretch on a rail).
void AddBalancePoints(CRuvak* skater, int points);
