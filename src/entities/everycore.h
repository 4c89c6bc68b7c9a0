#pragma once
// Work split into pieces that run on every core, the calling thread among
// them, on threads of its own: a caller never waits for a shared pool that a
// long job may hold. The threads stay parked between calls; a call made
// while another has them starts threads for itself.

#include <QtGlobal>
#include <algorithm>
#include <cstddef>
#include <functional>

// Runs work(0) .. work(count - 1) on every core, the calling thread among
// them; returns when all are done.
void runOnEveryCore(qsizetype count, const std::function<void(qsizetype)> &work);

// Calls work(begin, end) over 0 .. count - 1 in pieces of `piece` (the last
// shorter), on every core when there are two or more pieces.
template <class Work> void runInPieces(std::size_t count, std::size_t piece, Work work) {
  piece = std::max<std::size_t>(piece, 1);
  if (count <= piece) {
    work(std::size_t(0), count);
    return;
  }
  runOnEveryCore(qsizetype((count + piece - 1) / piece), [&](qsizetype p) {
    const std::size_t begin = std::size_t(p) * piece;
    work(begin, std::min(count, begin + piece));
  });
}
