// The game entry and the level loop.
#pragma once

int GameMain();
