/*
 * Hands each SDL event to the listeners in order of registration, then to the message translator
 * if one is set.
 */
#include "platform/win32/sdlevents.h"

#include <SDL.h>

#include <algorithm>
#include <utility>
#include <vector>

void (*Win32_EventToMessages)(const SDL_Event& event);

namespace {
std::vector<std::pair<Win32EventListener, void*>>& Listeners() {
  // Built on first use, so registration works even during static initialisation.
  static std::vector<std::pair<Win32EventListener, void*>> listeners;
  return listeners;
}
}  // namespace

void Win32_AddEventListener(Win32EventListener listener, void* user) {
  Listeners().emplace_back(listener, user);
}

void Win32_RemoveEventListener(Win32EventListener listener, void* user) {
  auto& l = Listeners();
  // Function and user pointer must both match; a pair registered twice is removed entirely.
  l.erase(std::remove(l.begin(), l.end(), std::make_pair(listener, user)), l.end());
}

void Win32_PumpSDLEvents() {
  if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    auto listeners = Listeners();  // a listener may unregister itself
    for (auto& [fn, user] : listeners) fn(event, user);
    if (Win32_EventToMessages) Win32_EventToMessages(event);
  }
}
