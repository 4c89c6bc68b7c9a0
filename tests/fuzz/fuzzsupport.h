#pragma once
// What every fuzz target shares: a Qt application without an X server and
// a message presenter that answers every box at once, so that a read which
// reports a problem never blocks. Both live for the whole run.

#include <cstddef>
#include <cstdint>

namespace ormofuzz {
// Creates the application (off-screen platform) and installs the silent
// presenter; called once before the first input.
void startApplication(int *argc, char ***argv);
// Delivers what the input left posted (deferred deletes, update events), so
// one input's events never reach the next one.
void settleEvents();
} // namespace ormofuzz

// The libFuzzer entry points; the replay main calls them too.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
