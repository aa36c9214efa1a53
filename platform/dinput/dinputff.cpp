/*
 * Converts a DirectInput effect description into the one SDL_HapticEffect union that SDL plays.
 * The parts common to the effect types (direction, times, trigger button, envelope) are checked
 * and converted first, then the type picks the union member they are copied into, along with its
 * own parameters. Microseconds become milliseconds and the 0..10000 scale becomes 0..32767.
 * Nothing is kept between calls, and the caller's description is only read.
 */
#include "platform/dinput/dinputff.h"

#include <algorithm>
#include <cstring>

namespace {

// Microseconds to SDL's milliseconds, INFINITE kept.
Uint32 LengthMs(DWORD us) { return us == INFINITE ? SDL_HAPTIC_INFINITY : us / 1000; }
// Rounds down, so 1500 us gives 1 ms and 999 us gives 0. Times beyond 65535 ms are held at that,
// since a plain cast would wrap to a short time.
Uint16 ShortMs(DWORD us) { return (Uint16)std::min<DWORD>(us / 1000, 0xFFFF); }
// DirectInput's 0..10000 levels to SDL's 0..32767, scaled by the effect's gain.
Sint16 Level(int64_t value, DWORD gain) {
  // 64 bits keep the product from overflowing. A value of 5000 with gain 5000 gives 16383, then
  // 8191. A gain above 10000 counts as 10000.
  int64_t v = value * 32767 / DI_FFNOMINALMAX;
  v = v * std::min<DWORD>(gain, DI_FFNOMINALMAX) / DI_FFNOMINALMAX;
  return (Sint16)std::clamp<int64_t>(v, -32767, 32767);
}
// Takes no gain, unlike Level: the effect's gain is applied to the force and not to the envelope.
Uint16 EnvelopeLevel(DWORD value) {
  return (Uint16)std::clamp<int64_t>((int64_t)value * 32767 / DI_FFNOMINALMAX, 0, 32767);
}

}  // namespace

HRESULT DInput_BuildHapticEffect(const GUID& type, const DIEFFECT& d, SDL_HapticEffect* out) {
  // Clears the whole union first, so fields not set below are zero and an error leaves no old
  // effect behind.
  memset(out, 0, sizeof(*out));
  if (d.cAxes == 0 || d.cAxes > 2 || !d.rglDirection) return DIERR_INCOMPLETEEFFECT;

  SDL_HapticDirection dir{};
  if (d.dwFlags & DIEFF_POLAR) {
    // Both count hundredths of a degree clockwise from north.
    if (d.cAxes != 2) return DIERR_INVALIDPARAM;
    dir.type = SDL_HAPTIC_POLAR;
    dir.dir[0] = d.rglDirection[0];
  } else if (d.dwFlags & DIEFF_CARTESIAN) {
    dir.type = SDL_HAPTIC_CARTESIAN;
    for (DWORD i = 0; i < d.cAxes; i++) dir.dir[i] = d.rglDirection[i];
  } else if (d.dwFlags & DIEFF_SPHERICAL) {
    dir.type = SDL_HAPTIC_SPHERICAL;
    // Spherical directions have one angle fewer than axes: two axes use one angle, and one axis
    // uses none.
    for (DWORD i = 0; i + 1 < d.cAxes; i++) dir.dir[i] = d.rglDirection[i];
  } else {
    return DIERR_INVALIDPARAM;
  }

  Uint32 length = LengthMs(d.dwDuration);
  Uint16 delay = d.dwSize == DIEFFECT_SIZE_DX7 ? ShortMs(d.dwStartDelay) : 0;
  // A trigger button is given as a joystick button offset; SDL numbers buttons from 1.
  Uint16 button = 0;
  if (d.dwTriggerButton != DIEB_NOTRIGGER) {
    // Accepts offsets 48 to 79, the 32 button bytes of DIJOYSTATE. Offset 50 becomes SDL button 3,
    // and 0 is left to mean no trigger.
    if (d.dwTriggerButton < (DWORD)DIJOFS_BUTTON(0) || d.dwTriggerButton >= (DWORD)DIJOFS_BUTTON(32))
      return DIERR_INVALIDPARAM;
    button = (Uint16)(d.dwTriggerButton - DIJOFS_BUTTON(0) + 1);
  }
  Uint16 interval = ShortMs(d.dwTriggerRepeatInterval);
  Uint16 attackLength = 0, attackLevel = 0, fadeLength = 0, fadeLevel = 0;
  if (d.lpEnvelope) {
    attackLength = ShortMs(d.lpEnvelope->dwAttackTime);
    attackLevel = EnvelopeLevel(d.lpEnvelope->dwAttackLevel);
    fadeLength = ShortMs(d.lpEnvelope->dwFadeTime);
    fadeLevel = EnvelopeLevel(d.lpEnvelope->dwFadeLevel);
  }

  if (type == GUID_ConstantForce) {
    if (d.cbTypeSpecificParams != sizeof(DICONSTANTFORCE) || !d.lpvTypeSpecificParams)
      return DIERR_INCOMPLETEEFFECT;
    DICONSTANTFORCE c;
    // Copied out because the untyped pointer promises no alignment.
    memcpy(&c, d.lpvTypeSpecificParams, sizeof(c));
    SDL_HapticConstant& e = out->constant;
    e.type = SDL_HAPTIC_CONSTANT;
    e.direction = dir;
    e.length = length;
    e.delay = delay;
    e.button = button;
    e.interval = interval;
    e.level = Level(c.lMagnitude, d.dwGain);
    e.attack_length = attackLength;
    e.attack_level = attackLevel;
    e.fade_length = fadeLength;
    e.fade_level = fadeLevel;
    return DI_OK;
  }
  if (type == GUID_Sine || type == GUID_Triangle) {
    if (d.cbTypeSpecificParams != sizeof(DIPERIODIC) || !d.lpvTypeSpecificParams)
      return DIERR_INCOMPLETEEFFECT;
    DIPERIODIC p;
    memcpy(&p, d.lpvTypeSpecificParams, sizeof(p));
    SDL_HapticPeriodic& e = out->periodic;
    e.type = type == GUID_Sine ? SDL_HAPTIC_SINE : SDL_HAPTIC_TRIANGLE;
    e.direction = dir;
    e.length = length;
    e.delay = delay;
    e.button = button;
    e.interval = interval;
    e.period = ShortMs(p.dwPeriod);
    e.magnitude = Level(p.dwMagnitude, d.dwGain);
    e.offset = Level(p.lOffset, d.dwGain);
    // Wraps whole turns away before narrowing to 16 bits: 45000 becomes 9000.
    e.phase = (Uint16)(p.dwPhase % 36000);
    e.attack_length = attackLength;
    e.attack_level = attackLevel;
    e.fade_length = fadeLength;
    e.fade_level = fadeLevel;
    return DI_OK;
  }
  // Other types, such as the square wave or the ramp, end here, but after the common checks, so a
  // bad description is reported first.
  return DIERR_DEVICENOTREG;
}
