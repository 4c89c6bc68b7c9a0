#include "ormotest.h"

#include "entities/smallptrvector.h"

#include <stdexcept>

namespace {
struct item {
  int v;
};
using vec = smallPtrVector<item>;
static_assert(sizeof(vec) == 8, "one word");

bool inlineIn(const vec &v) {
  const auto *p = reinterpret_cast<const char *>(v.data());
  const auto *self = reinterpret_cast<const char *>(&v);
  return p >= self && p < self + sizeof v;
}
} // namespace

class tst_smallptrvector : public QObject {
  Q_OBJECT
  item pool[64];
  int next = 0;
  item *fresh() { return &pool[next++ % 64]; }

  // Everything a reader can see of the vector agrees with the mirror.
  static bool same(const vec &v, const std::vector<item *> &m) {
    if (v.size() != m.size() || v.empty() != m.empty() || v.capacity() < v.size())
      return false;
    if (!std::equal(v.begin(), v.end(), m.begin(), m.end()))
      return false;
    if (!std::equal(v.rbegin(), v.rend(), m.rbegin(), m.rend()))
      return false;
    for (std::size_t i = 0; i < m.size(); ++i)
      if (v[i] != m[i] || v.at(i) != m[i] || v.data()[i] != m[i])
        return false;
    if (!m.empty() && (v.front() != m.front() || v.back() != m.back()))
      return false;
    // Only one element that is not null lives in the word itself.
    if (inlineIn(v) && (v.capacity() != 1 || m.size() > 1 || (m.size() == 1 && !m[0])))
      return false;
    return v == m && v.toVector() == m;
  }

  std::vector<item *> some(int n) {
    std::vector<item *> m;
    for (int i = 0; i < n; ++i)
      m.push_back(fresh());
    return m;
  }

private slots:
  // Each row is a sequence of operations applied to the vector and to a
  // std::vector alike; both must agree after every step. Positions: a
  // digit, 'm' for the middle or 'e' for the end.
  //   p push_back   o pop_back   iX insert at X   eX erase at X
  //   r erase the middle half    c clear          RN reserve N
  //   s shrink_to_fit            zN resize to N   V assign from std::vector
  //   C copy both ways           M move both ways A assign over a vector of 1 and of 6
  //   S self-assignment          W swap with another vector and back
  //   I insert a range of three at the middle
  //   n push_back a null pointer            u insert a null pointer at the front
  void mirrorsStdVector_data() {
    QTest::addColumn<QString>("ops");
    QTest::newRow("inline one, out to heap, back") << "p o p p o o p";
    QTest::newRow("grow past doubling") << "p p p p p p p p p p p p p p p p p p p p";
    QTest::newRow("insert front middle end") << "i0 i0 ie im i0 im ie i1 im";
    QTest::newRow("erase front middle end") << "p p p p p p p e0 em ee e1 em e0 e0";
    QTest::newRow("erase ranges") << "p p p p p p p p p r r r r";
    QTest::newRow("insert into inline and empty") << "i0 e0 i0 i0 e0 e0 ie";
    QTest::newRow("copies of inline and heap") << "C p C p C p p p C o o o C o C";
    QTest::newRow("moves of inline and heap") << "M p M p M p p p p p M o o o o o M o M";
    QTest::newRow("assignment over other shapes") << "A p A p p A p p p p p p A c A";
    QTest::newRow("self-assignment") << "S p S p p S p p p p S";
    QTest::newRow("swap") << "W p W p p W c W";
    QTest::newRow("clear keeps working") << "p p p p p c p c p p c";
    QTest::newRow("reserve and shrink") << "R0 R1 p R6 s p p R3 s o o s o s p";
    QTest::newRow("resize") << "z3 p z1 z0 p z7 z2";
    QTest::newRow("assign from std::vector") << "V p V p p p p V c V";
    QTest::newRow("range insert") << "I I p I o o o o o o o o o I";
    QTest::newRow("a single null takes a block") << "n s o s u s p s o s";
    QTest::newRow("nulls among elements") << "n p n s e0 e0 s i0 u s ee s";
    QTest::newRow("back to one element") << "p p p e0 e0 s p o s e0 s";
    QTest::newRow("shrink to none") << "p p c s p p o o s p c s";
    QTest::newRow("the word after a block") << "p p e0 e0 p s e0 p";
    QTest::newRow("resize to one") << "z1 s z0 p z1 s z2 o s";
    QTest::newRow("copies, moves and swaps of a null") << "n C M W A S s C M W A S";
    QTest::newRow("assign a single null") << "n V c V p V o V";
  }
  void mirrorsStdVector() {
    QFETCH(QString, ops);
    vec v;
    std::vector<item *> m;
    next = 0;
    const QStringList steps = ops.split(QLatin1Char(' '));
    for (const QString &op : steps) {
      auto at = [&](QChar c) -> std::size_t {
        return c == QLatin1Char('m')   ? m.size() / 2
               : c == QLatin1Char('e') ? m.size()
                                       : std::min<std::size_t>(c.digitValue(), m.size());
      };
      const char kind = op.at(0).toLatin1();
      switch (kind) {
      case 'p': {
        item *p = fresh();
        v.push_back(p);
        m.push_back(p);
        break;
      }
      case 'n':
        v.push_back(nullptr);
        m.push_back(nullptr);
        break;
      case 'u':
        QCOMPARE(*v.insert(v.begin(), nullptr), static_cast<item *>(nullptr));
        m.insert(m.begin(), nullptr);
        break;
      case 'o':
        v.pop_back();
        m.pop_back();
        break;
      case 'i': {
        item *p = fresh();
        const std::size_t k = at(op.at(1));
        QCOMPARE(*v.insert(v.begin() + k, p), p);
        m.insert(m.begin() + std::ptrdiff_t(k), p);
        break;
      }
      case 'e': {
        std::size_t k = at(op.at(1));
        if (k == m.size())
          --k;
        auto it = v.erase(v.begin() + k);
        QCOMPARE(std::size_t(it - v.begin()), k);
        m.erase(m.begin() + std::ptrdiff_t(k));
        break;
      }
      case 'r': {
        const std::size_t from = m.size() / 4, to = m.size() - m.size() / 4;
        v.erase(v.begin() + from, v.begin() + to);
        m.erase(m.begin() + std::ptrdiff_t(from), m.begin() + std::ptrdiff_t(to));
        break;
      }
      case 'c':
        v.clear();
        m.clear();
        break;
      case 'R':
        v.reserve(std::size_t(op.mid(1).toInt()));
        QVERIFY(v.capacity() >= std::size_t(op.mid(1).toInt()));
        break;
      case 's':
        v.shrink_to_fit();
        QCOMPARE(v.capacity(), std::max<std::size_t>(m.size(), 1));
        QCOMPARE(inlineIn(v), m.empty() || (m.size() == 1 && m[0]));
        break;
      case 'z':
        v.resize(std::size_t(op.mid(1).toInt()));
        m.resize(std::size_t(op.mid(1).toInt()));
        break;
      case 'V':
        v = m;
        break;
      case 'C': {
        const vec copy(v);
        QVERIFY(same(copy, m));
        vec assigned;
        assigned = copy;
        QVERIFY(same(assigned, m));
        QVERIFY(same(copy, m));
        v = assigned;
        break;
      }
      case 'M': {
        const auto *before = v.data();
        const bool heap = !inlineIn(v);
        vec moved(std::move(v));
        QVERIFY(same(moved, m));
        QVERIFY(v.empty());
        if (heap)
          QCOMPARE(moved.data(), before); // the array changes hands, no copy
        vec target = {fresh(), fresh(), fresh()};
        target = std::move(moved);
        QVERIFY(same(target, m));
        v = std::move(target);
        v.push_back(nullptr); // the moved-from and moved-to both stay usable
        v.pop_back();
        break;
      }
      case 'A': {
        vec one = {fresh()};
        vec six(some(6));
        one = v;
        six = v;
        QVERIFY(same(one, m));
        QVERIFY(same(six, m));
        break;
      }
      case 'S': {
        vec &alias = v;
        v = alias;
        QVERIFY(same(v, m));
        v = std::move(alias);
        break;
      }
      case 'W': {
        const std::vector<item *> other = some(int(m.size() % 3) * 2);
        vec w(other);
        v.swap(w);
        QVERIFY(same(v, other));
        QVERIFY(same(w, m));
        v.swap(w);
        break;
      }
      case 'I': {
        const std::vector<item *> three = some(3);
        const std::size_t k = m.size() / 2;
        v.insert(v.begin() + k, three.begin(), three.end());
        m.insert(m.begin() + std::ptrdiff_t(k), three.begin(), three.end());
        break;
      }
      default:
        QFAIL(qPrintable(QStringLiteral("unknown step ") + op));
      }
      QVERIFY2(same(v, m), qPrintable(QStringLiteral("after ") + op));
    }
  }

  // One slot at a time up to four, then doubling; moving to the heap keeps
  // the element that sat inline.
  void growsBySmallSteps() {
    vec v;
    QCOMPARE(v.capacity(), std::size_t(1));
    std::vector<std::size_t> seen;
    for (int i = 0; i < 9; ++i) {
      v.push_back(&pool[i]);
      seen.push_back(v.capacity());
    }
    QCOMPARE(seen, (std::vector<std::size_t>{1, 2, 3, 4, 8, 8, 8, 8, 16}));
    QCOMPARE(v.front(), &pool[0]);
  }

  // What an owner keeps in the block (two bits, one word) survives every
  // reallocation; copies take the bits but never the word, which belongs to
  // its owner; a word keeps the block even for a single element.
  void ownerBitsAndWordStayWithTheBlock() {
    vec v = {&pool[0], &pool[1]};
    QCOMPARE(v.ownerBits(), 0u);
    v.setOwnerBits(2);
    for (int i = 2; i < 20; ++i)
      v.push_back(&pool[i]);
    QCOMPARE(v.ownerBits(), 2u);
    vec copy(v);
    QCOMPARE(copy.ownerBits(), 2u);
    copy = std::vector<item *>{&pool[3], &pool[4]};
    QCOMPARE(copy.ownerBits(), 0u); // new contents, nothing known of them

    int marker = 0;
    v.setOwnerWord(&marker);
    QCOMPARE(v.ownerWord(), static_cast<void *>(&marker));
    QCOMPARE(v.ownerBits(), 2u);
    for (int i = 20; i < 40; ++i)
      v.push_back(&pool[i]);
    v.insert(v.begin(), &pool[40]);
    v.reserve(100);
    QCOMPARE(v.ownerWord(), static_cast<void *>(&marker));
    QCOMPARE(v.size(), std::size_t(41));
    QCOMPARE(v.front(), &pool[40]);
    QCOMPARE(v.back(), &pool[39]);
    QCOMPARE(vec(v).ownerWord(), static_cast<void *>(nullptr));

    v.erase(v.begin() + 1, v.end());
    v.shrink_to_fit();
    QVERIFY(!inlineIn(v));
    QCOMPARE(v.ownerWord(), static_cast<void *>(&marker));
    vec moved(std::move(v));
    QCOMPARE(moved.ownerWord(), static_cast<void *>(&marker));
    QCOMPARE(v.ownerWord(), static_cast<void *>(nullptr));
    moved.setOwnerWord(nullptr);
    moved.shrink_to_fit();
    QVERIFY(inlineIn(moved));
    QCOMPARE(moved[0], &pool[40]);

    vec one = {&pool[5]};
    one.setOwnerBits(3); // no block: nothing to keep them in
    QCOMPARE(one.ownerBits(), 0u);
    one.setOwnerWord(&marker);
    QVERIFY(!inlineIn(one));
    QCOMPARE(one.size(), std::size_t(1));
    QCOMPARE(one[0], &pool[5]);
    QCOMPARE(one.ownerWord(), static_cast<void *>(&marker));
    one.setOwnerWord(nullptr);
  }

  void atChecksTheIndex() {
    vec v = {&pool[0]};
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, v.at(1));
    v.clear();
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, v.at(0));
  }
};

ORMO_TEST(tst_smallptrvector)
#include "tst_smallptrvector.moc"
