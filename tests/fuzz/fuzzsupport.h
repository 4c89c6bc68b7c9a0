#pragma once
// What every fuzz target shares: a Qt application without an X server and
// a message presenter that answers every box at once, so that a read which
// reports a problem never blocks. Both live for the whole run.

#include <cstddef>
#include <cstdint>

class document;

namespace ormofuzz {
// Creates the application (off-screen platform) and installs the silent
// presenter; called once before the first input.
void startApplication(int *argc, char ***argv);
// Delivers what the input left posted (deferred deletes, update events), so
// one input's events never reach the next one.
void settleEvents();
// The libraries every later reset of the document reads. By default the
// base library without the built-in regional ones: an empty library in a
// folder of its own claims every region, as a user's library would. The
// regional sections are many times the rest of a new model and read again
// at each input's reset they took nearly all the time. With the
// environment variable ORMO_FUZZ_LIBRARIES=builtin (a slower run, and a
// replay of the seeds in every build) the real built-in libraries are
// read, so that inputs meet the sections, shapes and materials of every
// region, and the targets may read inputs as libraries too.
void chooseLibraries(document &doc);
// Whether the real built-in libraries are read (ORMO_FUZZ_LIBRARIES=builtin).
bool builtInLibraries();
// Makes every later reset of the document read the base library and the
// one empty library, whatever the configuration: for a document that reads
// inputs as user libraries, whose resets must stay quick.
void leaveOutRegionalLibraries(document &doc);
} // namespace ormofuzz

// The libFuzzer entry points; the replay main calls them too.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
