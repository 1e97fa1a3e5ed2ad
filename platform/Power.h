#pragma once

// Keeping the computer from sleeping while the learner watches or listens.
namespace Platform {

// display true keeps the display and the system awake (a video plays); false keeps only the
// system awake and lets the screen blank. Repeating the current state costs nothing.
void KeepAwake(bool display);

// Withdraws every request (when the window closes).
void AllowSleep();

} // namespace Platform
