/*
 * Checks ptrarray, an array of pointers that can also serve as a sorted or duplicate-free set. The
 * two lowest flag bits record what is known of the contents, 1 for sorted and 2 for unique, and
 * operations set or drop them as they go. The cases follow these flags together with the contents,
 * because a wrong sorted bit would send a search down the wrong path.
 */
#include "ormotest.h"

#include "entities/ptrarray.h"

struct item {
  int v;
};
// Leaves no room for a size or flags beside the pointer. The 8 assumes 64-bit pointers.
static_assert(sizeof(ptrarray<item>) == 8, "a pointer set is one word");

class tst_ptrarray : public QObject {
  Q_OBJECT
  item pool[4];
  // All four point into one array, so their addresses rise from a to d and the sorted order is
  // known in advance.
  item *a = &pool[0], *b = &pool[1], *c = &pool[2], *d = &pool[3];

  static ptrarray<item> of(std::initializer_list<item *> l) { return ptrarray<item>(l); }

private slots:
  void flagsFollowOperations() {
    ptrarray<item> s;
    QCOMPARE(s.flags(), 3);
    s.append(c);
    QCOMPARE(s.flags(), 3); // one element is sorted and unique
    s.append(b);
    // b and c do differ, but append() does not check, so neither property is claimed any more.
    QCOMPARE(s.flags(), 0);
    s.sort();
    QCOMPARE(s.flags(), 1);
    // insert() keeps the order and accepts duplicates, so a second a costs the unique bit but not
    // the sorted one.
    s.insert(a);
    s.insert(a);
    QCOMPARE(s.size(), 4);
    QCOMPARE(s.flags(), 1); // sorted, no longer unique
    QVERIFY(s[0] == a && s[1] == a && s[2] == b && s[3] == c);
    s.makeUnique();
    QCOMPARE(s.flags(), 3);
    QCOMPARE(s.size(), 3);
    s.clear();
    QCOMPARE(s.flags(), 3);
    QVERIFY(s.isEmpty());
  }

  // No element or one is sorted and unique whatever was set; the flags of
  // a larger array travel with its contents through copies and growth.
  void flagsOfOneElementNeedNoStorage() {
    ptrarray<item> s = of({b, a});
    QCOMPARE(s.flags(), 0);
    QVERIFY(s.remove(b));
    QCOMPARE(s.flags(), 3);
    // Has no effect on a single element, which is sorted and unique by nature.
    s.setFlags(0);
    QCOMPARE(s.flags(), 3);
    s.append(c);
    QCOMPARE(s.flags(), 0);
    QVERIFY(s.contains(a) && s.contains(c) && !s.contains(b));
    // Inserting into an unsorted array sorts it first, so the flags go from 0 to 1.
    s.insert(d);
    QCOMPARE(s.flags(), 1);
    s.insert(b);
    QVERIFY(s[0] == a && s[1] == b && s[2] == c && s[3] == d);
    ptrarray<item> copy = s;
    QCOMPARE(copy.flags(), 1);
    copy.makeUnique();
    ptrarray<item> assigned;
    assigned = copy;
    QCOMPARE(assigned.flags(), 3);
    QVERIFY(assigned.contains(d));
    ptrarray<item> one = of({c});
    QCOMPARE(one.flags(), 3);
    QVERIFY(one.contains(c) && !one.contains(a));
  }

  void insertIntoUnsortedSortsAll() {
    ptrarray<item> s = of({d, b, c});
    s.insert(a);
    QCOMPARE(s.flags(), 1);
    // std::less gives a total order on pointers, which the plain operator does not guarantee.
    for (int i = 1; i < s.size(); ++i)
      QVERIFY(std::less<const void *>()(s[i - 1], s[i]));
  }

  void removeTakesFirstOnly() {
    // Runs the same removals on an unsorted and a sorted array, since the element may be searched
    // for differently.
    for (bool sorted : {false, true}) {
      ptrarray<item> s = of({c, a, b, a});
      if (sorted)
        s.sort();
      QVERIFY(s.remove(a));
      QCOMPARE(s.size(), 3);
      QVERIFY(s.contains(a));
      QVERIFY(s.remove(a));
      QVERIFY(!s.remove(a));
      QVERIFY(!s.contains(a));
      QCOMPARE(s.size(), 2);
    }
    ptrarray<item> u = of({c, a, b, a});
    u.remove(a);
    QVERIFY(u[0] == c && u[1] == b && u[2] == a); // others keep their order
  }

  void removeAllClearsSortedBit() {
    ptrarray<item> s = of({a, b, a, c});
    s.sort();
    s.removeAll(a);
    QCOMPARE(s.size(), 2);
    // The order is no longer claimed after removeAll(), so sort() is needed again before relying
    // on it.
    QCOMPARE(s.flags() & 1, 0);
    QVERIFY(s.contains(b) && s.contains(c));
  }

  void bisectionFindsInSortedSets() {
    std::vector<item> many(1000);
    ptrarray<item> s;
    // Appended from the highest address down, so that sort() has real work to do.
    for (int i = 999; i >= 0; --i)
      s.append(&many[std::size_t(i)]);
    s.sort();
    for (auto &m : many)
      QVERIFY(s.contains(&m));
    QVERIFY(!s.contains(a));
  }

  void subtract() {
    ptrarray<item> s = of({c, a, b, a});
    // The result is also made unique: taking b from c, a, b, a leaves a and c once each. d is not
    // present and is ignored.
    s.subtract(of({b, d}));
    QCOMPARE(s.flags(), 3);
    QCOMPARE(s.size(), 2);
    QVERIFY(s.contains(a) && s.contains(c));

    ptrarray<item> self = of({a, b});
    // The argument is the array being changed, so it must not be emptied while it is still read.
    self.subtract(self);
    QVERIFY(self.isEmpty());
    QCOMPARE(self.flags(), 3);

    ptrarray<item> t = of({b, a, b});
    // Even an empty argument leaves the array sorted and unique: b, a, b shrinks to two elements.
    t.subtract(ptrarray<item>());
    QCOMPARE(t.size(), 2);
    QCOMPARE(t.flags(), 3);
  }

  void equalsAsMultisets() {
    QVERIFY(of({a, b, a}).equals(of({a, a, b})));
    // Counts matter as well as members: the second b makes the difference, while order does not.
    QVERIFY(!of({a, b}).equals(of({a, b, b})));
    QVERIFY(ptrarray<item>().equals(ptrarray<item>()));
  }

  void intersects() {
    QVERIFY(!ptrarray<item>().intersects(of({a})));
    QVERIFY(!of({a}).intersects(ptrarray<item>()));
    QVERIFY(of({a, c}).intersects(of({d, c})));
    QVERIFY(!of({a, b}).intersects(of({c, d})));
  }
};

ORMO_TEST(tst_ptrarray)
#include "tst_ptrarray.moc"
