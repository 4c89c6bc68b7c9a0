#pragma once
// Work that allocates and frees much at once (reading a file, compiling the
// display lists of a large model, drawing its thumbnail, saving it) leaves
// the freed memory in the heap, so resident memory stays near the work's
// peak while the program idles. Such work asks for a settle; once the event
// loop has run free of work for `settleMs` after the last request, the heap
// gives its free pages back to the system, once. Small edits never ask.

#include <cstddef>
#include <functional>

class QObject;

namespace heapSettle {
// Freed memory stays in the heap for reuse instead of going back to the
// system at each free: the GL driver allocates and frees a frame's worth of
// memory at every paint, and handing it back made each paint fault all its
// pages in again. What stays goes back at the next settle. Called once, at
// the start.
void keepFreedMemory();
// Work run just before each trim, while its owner lives: caches that are
// quick to make again let their memory go with the rest.
void beforeTrim(QObject *owner, std::function<void()> work);
// Starts the wait again, counted from the end of the event that asks (on the
// GUI thread, like everything here).
void request();
// Asks only when the model's entities hold at least `largeModelBytes`:
// work on a small model leaves too little behind to be worth a trim.
void requestIfLarge();
// True while a trim waits for the program to settle.
bool pending();
// Runs a waiting trim now (what the wait would do at its end).
void settleNow();
// Trims run so far, and the milliseconds the last one took.
unsigned int trims();
double lastTrimMs();

// The quiet time before a trim, and the model size that counts as large.
extern int settleMs;
extern std::size_t largeModelBytes;
} // namespace heapSettle
