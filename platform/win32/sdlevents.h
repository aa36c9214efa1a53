// Inside the platform layer only: the one reader of SDL's event queue. Every event goes to the
// registered listeners (the input devices build their state from them), then the window layer
// turns it into Win32 messages for the thread's queue.
#pragma once

union SDL_Event;

typedef void (*Win32EventListener)(const SDL_Event& event, void* user);

void Win32_AddEventListener(Win32EventListener listener, void* user);
void Win32_RemoveEventListener(Win32EventListener listener, void* user);

// Drains SDL's event queue (the message pump and the input devices call it).
void Win32_PumpSDLEvents();

// The window layer's translation of one event into messages; set by the window layer.
extern void (*Win32_EventToMessages)(const SDL_Event& event);
