// Fuzz target for the reader of the binary block of stored results. The
// block is read into a load case whose rows may name the nodes and members
// of a small structure; whatever was read is written again, and reading
// that must give the same block.

#include "fuzzsupport.h"
#include "results_lookup.h"

#include "entities/grouploadcase.h"
#include "entities/objmember.h"
#include "entities/objnode.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {
// Nodes N1..N3 and members M1 (N1-N2) and M2 (N2-N3), for the whole run.
struct structure_t {
  resultsTestLookup lookup;
  std::unique_ptr<objNode> nodes[3];
  std::unique_ptr<objMember> members[2];

  structure_t() {
    for (int i = 0; i < 3; ++i) {
      nodes[i] = std::make_unique<objNode>(QStringLiteral("N%1").arg(i + 1));
      lookup.addNode(nodes[i].get());
    }
    for (int i = 0; i < 2; ++i) {
      members[i] = std::make_unique<objMember>(QStringLiteral("M%1").arg(i + 1));
      members[i]->setNodeA(nodes[i].get());
      members[i]->setNodeB(nodes[i + 1].get());
      lookup.addMember(members[i].get());
    }
  }
  ~structure_t() {
    // Members before the nodes they hold.
    for (auto &m : members)
      m.reset();
  }
};
structure_t *structure = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
  ormofuzz::startApplication(argc, argv);
  structure = new structure_t;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
  {
    groupLoadcase first(QStringLiteral("LC1"));
    QString remark;
    first.readResultBlock(bytes, nullptr, &remark);
    const QByteArray written = first.resultBlock();
    groupLoadcase second(QStringLiteral("LC2"));
    QString secondRemark;
    if (!second.readResultBlock(written, nullptr, &secondRemark)) {
      fprintf(stderr, "a written block does not read back: %s\n", qPrintable(secondRemark));
      abort();
    }
    if (second.resultBlock() != written) {
      fprintf(stderr, "a block read back writes differently\n");
      abort();
    }
  }
  ormofuzz::settleEvents();
  return 0;
}
