// Two-player network games.
#pragma once
#include <cstdint>

#include "platform/win32/win32.h"

// The pad whose word the local keyboard, joystick and mouse build (0 or 1).
extern int GLocalPad;
// The player whose view this computer draws in a network game (0 or 1).
extern int GLocalPlayer;
// Set while a network game runs.
extern int NetGameActive;
// The local player's name and the name of a session it hosts.
extern char GNetPlayerName[64];
extern char GNetSessionName[64];

// Network start-up at program start: clears the network state and takes the player's name
// from the user name, else the computer name, else "Player".
void NETGAME_Init(HINSTANCE instance);
// Ends any session (shutting the DirectPlay object down) and zeroes the network state; safe
// when none exists.
void NETGAME_Close();

class CRuvak;
// Whether the skater is the remote player's (driven by the network, not by the physics).
bool NETGAME_IsRemoteSkater(CRuvak* skater);
// The remote skater's frame from the received state.
void NETGAME_UpdateRemoteSkater(CRuvak* skater);
// Tells the peer that the local skater hit a level item.
void NETGAME_NoteItemHit(CRuvak* skater);
// False while the network game holds the end of a run back.
bool NETGAME_MayEndRun();
// Queues a fired trigger checksum for the network peer; nothing unless a network game runs.
void NETGAME_QueueTrigger(int32_t checksum);
