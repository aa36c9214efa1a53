// The level's trigger file: a graph of typed nodes that places the level's scripted objects,
// pick-ups, restart points, rails, trick objects, camera points and lights, and binds command
// lists to collision polygons (item triggers and command points) and to the level start.
// This module loads and checks the file, creates what the nodes describe, answers the node
// queries, sends pulses and signals along the links, fires trigger polygons and restarts.
// The command lists are run by objects/trigcmd.
//
// The file stays in memory as it was read (little-endian, 4-aligned). Its node table keeps
// 32-bit byte offsets from the start of the image; Trig_GetNode turns one into an address.
// Every count, offset, link and string of the file is checked against its size when it is
// installed; a file that fails is refused with a log line and the level has no nodes.
#pragma once
#include <cstddef>
#include <cstdint>

class CGameObject;
class CRuvak;
struct CVector;

// Node types.
enum ETrigNodeType : int16_t {
  TRIG_OBJECT = 1,
  TRIG_ITEM_TRIGGER = 2,
  TRIG_LINKED_POINT = 3,
  TRIG_AUTOEXEC = 4,
  TRIG_POWERUP = 5,
  TRIG_COMMAND_POINT = 6,
  TRIG_SEEDABLE_OBJECT = 7,
  TRIG_RESTART = 8,
  TRIG_ITEM_TRIGGER_B = 9,
  TRIG_RAILPOINT = 10,
  TRIG_RAILDEF = 11,
  TRIG_TRICKOB = 12,
  TRIG_CAMERA_POINT = 13,
  TRIG_GOALOB = 14,
  TRIG_AUTOEXEC_2P = 15,
  TRIG_TERMINATOR = 255,
  TRIG_LIGHT = 500,
  TRIG_LIGHT_ON_PULSE = 501,
  TRIG_SCRIPTPOINT = 1000,
  TRIG_LINKED_POINT_B = 1001,
};

// The file's header; the node offsets follow it.
struct STrigHeader {
  char magic[4];      // "_TRG"
  uint16_t version;   // 2
  uint16_t zero;      // must be 0
  uint16_t numNodes;
  uint16_t upper;     // upper half of the count's 32-bit slot, not read
};
static_assert(sizeof(STrigHeader) == 12);
static_assert(offsetof(STrigHeader, version) == 4 && offsetof(STrigHeader, numNodes) == 8);

constexpr uint16_t TRIG_VERSION = 2;

// The start of every node record.
struct STrigNode {
  int16_t type;
};

// Object flag bytes (node types 1 and 7).
constexpr uint8_t TRIGOBJ_CREATE_AT_START = 1;
constexpr uint8_t TRIGOBJ_ACTIVE = 2;
constexpr uint8_t TRIGOBJ_NEVER_SUSPEND = 4;

// One trigger entry per item-trigger node and command point.
struct STrigEntry {
  const uint16_t* commands;  // item triggers share a two-word SendPulse list
  uint8_t touched;           // bit 0 skater 1, bit 1 skater 2: touched this frame
  uint8_t fired;             // has run for that skater and waits to be re-armed
  uint8_t initialPulsesSet;
  uint8_t pulseCount;        // pulses received, wrapping at 256
  uint16_t pulsesLeft;       // 0 none, 0xFFFF unlimited
  uint16_t node;
  int32_t checksum;
  STrigEntry* nextInBucket;
  STrigEntry* next;
};
// What the game's budget counts per entry.
constexpr int32_t TRIG_ENTRY_BYTES = 28;
// The command list every item trigger shares: SendPulse, end.
extern const uint16_t TrigSendPulseList[2];
constexpr int TRIG_HASH_SIZE = 256;

// The loaded image (null when none), its size, its node table and node count.
extern uint8_t* pTrigFile;
extern uint32_t TrigFileSize;
extern const uint32_t* pNodeTable;
extern int NumNodes;
// The base name of the file loaded last.
extern char TrigFileName[32];

extern STrigEntry* pTrigEntries;
extern STrigEntry* TrigEntryHash[TRIG_HASH_SIZE];
extern int32_t TrigEntryBytes;

// Restarts: the selected restart node (0xFFFF none), the names of the restart nodes, the
// restart menu's names and the HORSE points' names (all pointing into the loaded file).
constexpr int TRIG_MAX_RESTARTS = 40;
constexpr int TRIG_MAX_MENU_RESTARTS = 20;
extern int GRestartNode;
extern const char* GRestartPoints[TRIG_MAX_RESTARTS];
extern int GNumRestartPoints;
extern const char* GCheatRestarts[TRIG_MAX_MENU_RESTARTS];
extern int GNumCheatRestarts;
extern const char* GHorseRestarts[TRIG_MAX_MENU_RESTARTS];
extern int GNumHorseRestarts;

// The water height under each skater, 0x7FFFFFFF for none.
extern int32_t GWaterLevel[2];

// The region of the level's track model file (set by a trigger command; -1 for none): its
// texture wibble and colour pulse step with every viewport.
extern int GTrackRegion;
// Times the node graph has been parsed.
extern int TrigParseCount;

// Pulses travel the links recursively (a command point's list pulses its own links); links may
// form cycles, so a chain of pulses is cut at this depth and one outermost pulse reaches at
// most this many nodes.
constexpr int TRIG_MAX_PULSE_DEPTH = 32;
constexpr int TRIG_MAX_PULSES = 1024;
// Brackets one entry into the graph walk (a list run, a pulse); the outermost resets the budget.
void Trig_BeginWalk();
void Trig_EndWalk();

// Loads base name + ".trg" and installs it.
void Trig_LoadFile(const char* baseName);
// Checks an image built or read in memory (a pool block from Mem_Alloc, which the trigger code
// then owns) and makes it the loaded file; false (and the block freed) when it is refused.
bool Trig_InstallImage(uint8_t* image, int32_t size, const char* baseName);
void Trig_UnloadFile();
void Trig_RunAutoexec();
void Trig_ParseNodes();
void Trig_FreeTriggers();
void Trig_ClearRestartPoints();

// The record of a node, null (reported) for a node out of range or without a file.
STrigNode* Trig_GetNode(int node);
// The type of a node, -1 for a node out of range.
int Trig_NodeType(int node);
// Writes the node's position (12 fraction bits) and gives the address just past it in the
// record; null for a node out of range or of a type without a position.
const void* Trig_GetPosition(CVector* out, int node);
// The node's link list (a u16 count, then the node indices); null when it has none.
const uint16_t* Trig_GetLinksPointer(int node);
// The link count of a node (0 when it has no link list).
int Trig_LinkCount(int node);
// The command list of an AUTOEXEC, command point or restart node, else null.
const uint16_t* Trig_GetCommandList(int node);
// The checksum of an item trigger, command point, TRICKOB or GOALOB node; false for others.
bool Trig_GetChecksum(int node, int32_t* out);
// The name of a restart node, else null.
const char* Trig_GetRestartName(int node);
// Whether n bytes at p lie inside the loaded file: readers of node data beyond what the loader
// knows (rails, camera points, object records) check their reads with it.
bool Trig_InFile(const void* p, size_t n);

CGameObject* Trig_CreateObject(int node);
void Trig_SendPulseToNode(int node);
void Trig_SendPulseToLinks(const uint16_t* links);
void Trig_SendSignal(const uint16_t* links);
void Trig_SendActivateOrSuspend(const uint16_t* links, int kind);

// The trigger entry of a command point (or item trigger) node, null when it has none.
STrigEntry* Trig_FindEntry(int node);
// A skater (pCurrentSkater) touched the collision item with that trigger checksum.
void Trig_FireTrigger(int32_t checksum);
void Trig_ClearTouchBits(int bit);
void Trig_RearmTriggers(int bit);

void Trig_SetRestartPoint(const char* name);
void Trig_ExecuteRestart();
void Trig_OrientSkater(CRuvak* skater);
// Builds a two-node file in memory (a restart point "ack" and the terminator) and selects it.
void Trig_BuildTestFile();

// Placing a skater at a restart node: position (also the previous position), angles and
// orientation. Shared with the command that puts a killed skater back.
void Trig_PlaceSkater(CRuvak* skater, int node);
