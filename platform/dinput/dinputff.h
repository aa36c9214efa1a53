// Inside the platform layer only: force-feedback effect descriptions turned into SDL haptic
// effects.
#pragma once
#include <SDL2/SDL.h>

#include "platform/dinput/dinput.h"

// Builds the SDL effect for an effect type and a complete description. Returns DI_OK,
// DIERR_DEVICENOTREG for a type SDL cannot play, or DIERR_INVALIDPARAM / DIERR_INCOMPLETEEFFECT
// for a description that lacks what the type needs.
HRESULT DInput_BuildHapticEffect(const GUID& type, const DIEFFECT& desc, SDL_HapticEffect* out);
