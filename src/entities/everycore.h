#pragma once
// Work split into pieces that run on every core, the calling thread among
// them, on threads of its own: a caller never waits for a shared pool that a
// long job may hold. The threads stay parked between calls; a call made
// while another has them starts threads for itself.

#include <QtGlobal>
#include <functional>

// Runs work(0) .. work(count - 1) on every core, the calling thread among
// them; returns when all are done.
void runOnEveryCore(qsizetype count, const std::function<void(qsizetype)> &work);
