#pragma once

// Keeping the computer from sleeping while the learner watches or listens.
namespace Platform {

// display true keeps the display and the system awake (a video plays); false keeps only the
// system awake and lets the screen blank. Repeating the current state costs nothing.
void KeepAwake(bool display);

// Withdraws every request (nothing plays, downloads or runs an exam).
void AllowSleep();

// Withdraws every request and waits until the system has taken that in, for the ways out of
// the process (close, reset, restart).
void Release();

} // namespace Platform
