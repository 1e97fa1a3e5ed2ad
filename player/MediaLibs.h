#pragma once

// FFmpeg's libraries pull in about 130 others (codecs, fonts, speech, GPU loaders), and the
// dynamic loader spends most of a start binding them before main runs. Where the program is
// built to load them itself (x86-64 Linux), every FFmpeg function the program calls is a small
// jump through a table that is filled when the libraries are loaded: by the first call to any
// of them, or earlier in the background once the window is on screen. Elsewhere the libraries
// are linked as usual and these do nothing.
namespace MediaLibs {

// Loads FFmpeg's libraries and fills the table, once; later and concurrent calls wait for the
// first. False when a library or function is missing (the reason goes to the log).
bool Load();

// Starts Load on a thread of its own and returns at once; the process joins it on exit.
void LoadSoon();

// Waits for the thread LoadSoon started, if any, on the thread that called LoadSoon: for an end
// of the process that runs no static destructors (Startup::Finish).
void Join();

// Whether the libraries are in the process yet.
bool Loaded();

// Whether this build loads them itself (false where they are linked).
bool Late();

} // namespace MediaLibs
