// Trick scripts: the byte-coded programs in "tricks.bin" that drive a trick, grind, manual,
// lip trick or bail. A command is an opcode byte and its operands, unaligned: w a signed
// 16-bit little-endian word, b a byte, text bytes up to and including a NUL, target a word
// holding a byte offset from the start of the image. The state of a running script lives in
// the skater; the interpreter runs one burst of commands per frame until one yields or ends.
#pragma once
#include <cstdint>

class CRuvak;

// The opcodes.
enum ETrickOp : uint8_t {
  TOP_ANIM = 1,
  TOP_RESTART = 2,
  TOP_REVERSE = 3,
  TOP_END = 7,
  TOP_STEP = 9,
  TOP_POINTS = 10,
  TOP_NAME = 11,
  TOP_AWARD = 12,
  TOP_WAIT = 13,
  TOP_FREEZE = 14,
  TOP_VELOCITY = 15,
  TOP_WAIT_HELD = 16,
  TOP_HOLD = 17,
  TOP_IF_HELD = 18,
  TOP_MODE_HOLD = 19,
  TOP_MODE_ONCE = 20,
  TOP_JUMP = 21,
  TOP_YIELD = 22,
  TOP_LIP_BALANCE = 23,
  TOP_BLEND = 24,
  TOP_EXIT_SCRIPT = 25,
  TOP_WHILE_GRINDING = 26,
  TOP_RAIL_FLIP = 27,
  TOP_MODE_BOUNCE = 28,
  TOP_SPEED = 29,
  TOP_BAIL = 30,
  TOP_LIP_SOUND_LOG = 31,
  TOP_TRICK_DONE = 32,
  TOP_TURN = 33,
  TOP_TOGGLE_STANCE = 34,
  TOP_BALANCE_POINTS = 35,
  TOP_IF_GRIND1 = 36,  // to 40: grind flags 1-5
  TOP_IF_GRIND5 = 40,
  TOP_RAIL_SOUND = 41,
  TOP_RAIL_OLLIE_SCRIPT = 42,
  TOP_SPIN = 43,
  TOP_WHILE_SPINNING = 44,
  TOP_LANDING_WINDOW = 45,
  TOP_DAMPING = 46,
  TOP_IF_AIR = 47,
  TOP_SPLAT = 48,
  TOP_STAND_UP = 49,
  TOP_HIDE_BOARD = 50,
  TOP_SHOW_BOARD = 51,
  TOP_IF_GRIND7 = 52,
  TOP_FLIP_STANCE = 53,
  TOP_SOUND = 54,
  TOP_SOUND_VOLUME = 55,
  TOP_SOUND_PITCH = 56,
  TOP_RANDOM = 57,
  TOP_IF_SWITCH = 58,
  TOP_LOCK_SPIN = 59,
  TOP_UNLOCK_SPIN = 60,
  TOP_GOSUB = 61,
  TOP_RETURN = 62,
  TOP_RAIL_BAIL = 63,
  TOP_LANDING_BAIL = 64,
  TOP_IF_GRIND6 = 65,
  TOP_SHIFT = 66,
  TOP_IF_STANCE = 67,
  TOP_GRAVITY = 68,
  TOP_VIBRATE = 69,
  TOP_DUST = 70,
  TOP_IF_FASTER = 71,
  TOP_IF_FRAME = 72,
  TOP_HANDPLANT = 73,
  TOP_LAND = 74,
  TOP_IF_BACKWARDS = 75,
  TOP_IF_STATE = 76,
  TOP_TURN_AROUND = 77,
  TOP_IF_NOLLIE = 78,
  TOP_LIP_SOUND = 79,
  TOP_MENU_NAME = 80,
  TOP_COST = 81,
  TOP_MANUAL = 82,
  TOP_IF_GROUND_MANUAL = 83,
  TOP_MANUAL_BALANCE = 84,
  TOP_NOLLIE = 85,
  TOP_CROUCH_OR_STAND = 86,
  TOP_FLIP_GRIND = 87,
  TOP_CATEGORY = 88,
  TOP_COUNT = 89,  // opcodes from here on are undefined
};

// The frame operand that names the end frame.
constexpr int TRICK_FRAME_END = 10001;
// Commands one burst may run before the script is taken as stuck and ended.
constexpr int TRICKSCRIPT_MAX_COMMANDS = 1000;

// Starts a script for the skater (the previous one, if any, is dropped).
void StartTrickScript(CRuvak* skater, const uint8_t* script);
// Runs commands from the script pointer until one yields or the script ends.
void TrickScript_Run(CRuvak* skater);
// The command after the one at p, as every walk over a script that does not run it counts it.
// An undefined opcode is reported and steps one byte; the walk never leaves the image (the
// image end is given when a command would run past it, null when p is outside it).
const uint8_t* TrickScript_SkipCommand(const uint8_t* p);
// Bytes the interpreter takes for the command at p (opcode and operands), 0 for an undefined
// opcode; a text that runs off the image counts up to one byte past the end.
int TrickScript_CommandLength(const uint8_t* p);
// The next value of a frame following a moving target.
int StepFrameTowards(int current, int target);
// The frame a frame operand names for the skater's current animation, and whether it has
// been reached in the playing direction.
int TrickScript_ResolveFrame(const CRuvak* skater, int n);
bool TrickScript_FrameReached(const CRuvak* skater, int n);
// One balance step with p points: the balance timer grows by a frame; a lip or handplant held
// past its limit bails, otherwise the panel's top trick gains the points.
void TrickScript_BalanceStep(CRuvak* skater, int points);
// Whether grind flag n (1-7) is set.
inline bool GrindFlag(uint32_t flags, int n) { return (flags >> n) & 1u; }
