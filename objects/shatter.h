// The shattering of models.
#pragma once

// Plays the shattering sound asked for during the frame, once.
void Shatter_PlayPendingSound();
