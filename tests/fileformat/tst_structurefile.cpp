/*
 * Checks that structure entities survive a trip through the model file and that reading into lists
 * already in use merges correctly. A lists_t holds one set of entity lists, fill() puts a small
 * known model into it, text() composes the XML and read() encodes XML in a storage form before
 * handing it to a fresh reader. Tests compare the entities, names and remarks that come out, and
 * often compose the text again to show that nothing was lost or left behind. A scriptedPresenter
 * created before each read collects the messages shown, so that they can be counted and compared.
 */
#include "ormotest.h"

#include "document/entityupdate.h"
#include "entities/objmember.h"
#include "entities/vectors.h"
#include "fileformat/modelfile.h"
#include "fileformat/modelreader.h"
#include "fileformat/modelwriter.h"
#include "fileformat/structureelements.h"
#include "document/document.h"
#include "reportwindows.h"
#include "scriptedpresenter.h"

#include <memory>

// The structure kinds plugged into the file frame: writing, reading,
// merging into lists that already hold entities, and failed reads.
class tst_structurefile : public QObject {
  Q_OBJECT

  struct lists_t {
    modelGroup groups{nullptr, nullptr};
    modelDOF dofs{nullptr, nullptr};
    modelNode nodes{nullptr, nullptr};
    modelMaterial materials{nullptr, nullptr};
    modelMember members{nullptr, nullptr};
    // Runs in the constructor body, after the five lists have been built, because set() hands out
    // their addresses.
    lists_t() { connectStructureModels(set()); }
    structureModels_t set() {
      structureModels_t m;
      m.groups = &groups;
      m.dofs = &dofs;
      m.nodes = &nodes;
      m.materials = &materials;
      m.members = &members;
      return m;
    }
    std::vector<xmlElementKind> kinds() { return structureElementKinds(set()); }
    QByteArray text() { return composeModelText(kinds(), defaultFlagsFilter(), false); }
    // The default form is compressed, so tests that do not name a form still go through encoding
    // and decoding. Each call builds its own reader over the same lists, which is what lets a
    // second read merge into what is already there.
    modelFileRead_t read(const QByteArray &xml, storedForm_t form = storedForm_t::compressed) {
      modelFileReader reader(nullptr, kinds());
      return reader.readBytes(encodeModelBytes(xml, form));
    }
  };

  // pin (X, Y, Z and a spring about Z), steel, two nodes, a group of both.
  static void fill(lists_t &l) {
    objDOF *pin = l.dofs.createEntity("pin");
    // Bits 0 to 2 are X, Y and Z, so 7 fixes all three; the writer shows it as 000111.
    pin->restrained = 7;
    pin->setSpringRate(5, 1500);
    pin->updateHasSprings();
    absMaterial *steel = l.materials.createEntity("steel");
    steel->E = 2.1e11;
    steel->G = 8.1e10;
    steel->density = 7850;
    steel->alpha = 1.2e-5;
    steel->Py = 2.75e8;
    steel->link->flags = "UD";
    objNode *a = l.nodes.createEntity("n1");
    // Eight significant digits on purpose: written with six, X would come back as 1234.57 and the
    // comparison after reading would fail.
    a->setPosition(vector3(1234.5678, 0, -2));
    a->setDOF(pin);
    // The comma also separates names in a group's node list, so this name shows whether the writer
    // and reader keep the two uses apart.
    objNode *b = l.nodes.createEntity("n,2-b");
    b->setPosition(vector3(0.1, 0.2, 0.3));
    b->link->setAnnotation("see <drawing> & notes");
    groupGroup *g = l.groups.createEntity("ground floor");
    g->usage = groupGroup::usageAnnotation;
    g->sortable = false;
    g->nodeColour.setRgba(0xFFFF0000u);
    a->joinGroup(g);
    b->joinGroup(g);
    // Flushed last, once the supports and group memberships are set, so that a test starts from a
    // model with no updates waiting.
    entityUpdater().flushPendingUpdates();
  }

private slots:
  void writesAndReadsBack_data() {
    QTest::addColumn<storedForm_t>("form");
    QTest::newRow("compressed") << storedForm_t::compressed;
    QTest::newRow("plain XML") << storedForm_t::plainXml;
    QTest::newRow("old text") << storedForm_t::oldText;
    QTest::newRow("scrambled") << storedForm_t::scrambled;
  }
  void writesAndReadsBack() {
    QFETCH(storedForm_t, form);
    // Keeps the messages shown during the test; their text is printed if the read fails.
    scriptedPresenter presenter;
    lists_t source;
    fill(source);
    const QByteArray xml = source.text();
    // In the name the comma and hyphen become character references, 44 and 45, while the
    // annotation escapes only the markup characters and keeps ordinary text readable.
    QVERIFY(xml.contains("<Node name=\"n&#44;2&#45;b\">\n\t<annotation>see &lt;drawing&gt; &amp; "
                         "notes</annotation>\n\t<pos>0.1, 0.2, 0.3</pos>\n</Node>\n"));
    // The highest bit is written first, so X, Y and Z stand at the right. Spring index 5 is
    // written as krz, and the rates that were not set get no element.
    QVERIFY(xml.contains("<DOF name=\"pin\">\n\t<restrained>000111</restrained>\n"
                         "\t<krz>1500</krz>\n</DOF>\n"));
    QVERIFY(xml.contains("\t<sortable>No</sortable>\n"));
    // What is referred to comes before what refers to it: a node names its DOF and a group names
    // its nodes. indexOf gives -1 for a missing tag, so a missing Material, Node or Group also
    // fails here.
    QVERIFY(xml.indexOf("<DOF ") < xml.indexOf("<Material ") &&
            xml.indexOf("<Material ") < xml.indexOf("<Node ") &&
            xml.indexOf("<Node ") < xml.indexOf("<Group "));

    lists_t target;
    const modelFileRead_t r = target.read(xml, form);
    QVERIFY2(r.ok, qPrintable(presenter.texts().join('\n')));
    QVERIFY(r.messages.isEmpty());
    // The pin, the steel, two nodes and the group. The target was empty, so no name could clash
    // and both name maps must stay empty.
    QCOMPARE(int(r.addedEntities().size()), 5);
    QVERIFY(r.names.renamed.isEmpty() && r.names.consolidated.isEmpty());
    auto *pin = static_cast<objDOF *>(target.dofs.findByName("pin"));
    auto *steel = static_cast<absMaterial *>(target.materials.findByName("steel"));
    auto *a = static_cast<objNode *>(target.nodes.findByName("n1"));
    auto *b = static_cast<objNode *>(target.nodes.findByName("n,2-b"));
    auto *g = static_cast<groupGroup *>(target.groups.findByName("ground floor"));
    // Must come before the comparisons below, which dereference these pointers.
    QVERIFY(pin && steel && a && b && g);
    QCOMPARE(int(pin->restrained), 7);
    QCOMPARE(pin->springRate(5), 1500.0);
    QCOMPARE(steel->E, 2.1e11);
    QCOMPARE(steel->alpha, 1.2e-5);
    QCOMPARE(steel->link->flags, QStringLiteral("UD"));
    QCOMPARE(target.materials.currentEntity, steel); // default marking
    QCOMPARE(a->coordinates().x(), 1234.5678);       // not cut to six digits
    // Compares pointers: the node must refer to the target's own pin, not merely to one with equal
    // values.
    QCOMPARE(a->dof, pin);
    QCOMPARE(b->link->annotation(), QStringLiteral("see <drawing> & notes"));
    QCOMPARE(g->usage, int(groupGroup::usageAnnotation));
    QVERIFY(!g->sortable);
    QCOMPARE(g->nodeColour.rgba(), 0xFFFF0000u);
    // Both members are found only if "n,2-b" is read from the list as one name. The text
    // comparison that follows also covers values not checked singly, such as G, density and Py.
    QCOMPARE(int(g->members().size()), 2);
    // Written again, the model gives the same text.
    QCOMPARE(target.text(), xml);
  }

  // Written "Yes" or "No"; any case reads.
  void sortableReadsInAnyCase_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("sortable");
    QTest::newRow("Yes") << QByteArray("Yes") << true;
    QTest::newRow("yes") << QByteArray("yes") << true;
    QTest::newRow("YES") << QByteArray("YES") << true;
    QTest::newRow("No") << QByteArray("No") << false;
    QTest::newRow("no") << QByteArray("no") << false;
  }
  void sortableReadsInAnyCase() {
    QFETCH(QByteArray, text);
    QFETCH(bool, sortable);
    scriptedPresenter presenter;
    lists_t l;
    const modelFileRead_t r = l.read("<ormo version=\"0.20\"><Group name=\"g\"><sortable>" + text +
                                     "</sortable></Group></ormo>");
    QVERIFY(r.ok);
    auto *g = static_cast<groupGroup *>(l.groups.findByName("g"));
    QVERIFY(g);
    QCOMPARE(g->sortable, sortable);
    // The spelling read is not kept: YES sets the flag to true and is written back as Yes.
    QVERIFY(l.text().contains(sortable ? "<sortable>Yes</sortable>" : "<sortable>No</sortable>"));
  }

  // Each changed name is a remark up to a few; the rest are counted.
  void manyChangedNamesAreCounted() {
    scriptedPresenter presenter;
    QByteArray xml = "<ormo version=\"0.20\">";
    // The quotation mark is legal XML here but is not kept in a name: n"0 becomes n'0. The index
    // goes into each name, so the 25 new names do not clash with each other.
    for (int i = 0; i < 25; ++i)
      xml += "<Node name=\"n&quot;" + QByteArray::number(i) + "\"><pos>0,0," +
             QByteArray::number(i) + "</pos></Node>";
    lists_t l;
    const modelFileRead_t r = l.read(xml + "</ormo>");
    QVERIFY(r.ok);
    QCOMPARE(l.nodes.count(), 25);
    // Twenty single remarks plus one line counting the remaining five.
    QCOMPARE(r.messages.size(), 21);
    QVERIFY(r.messages.first().startsWith("Node 'n&quot;0' is renamed 'n'0'"));
    QCOMPARE(r.messages.last(), QStringLiteral("5 more names were changed the same way."));
  }

  void mergeRenamesOrConsolidates() {
    scriptedPresenter presenter;
    lists_t source;
    fill(source);
    const QByteArray xml = source.text();

    lists_t doc;
    fill(doc);
    // The DOF held differs, so the imported one cannot merge into it.
    static_cast<objDOF *>(doc.dofs.findByName("pin"))->restrained = 1;
    // Taken before the read, since afterwards a name alone could not tell the document's own
    // object from an imported one.
    groupGroup *existingGroup = static_cast<groupGroup *>(doc.groups.findByName("ground floor"));
    absMaterial *existingSteel = static_cast<absMaterial *>(doc.materials.findByName("steel"));

    const modelFileRead_t r = doc.read(xml);
    QVERIFY(r.ok);
    // Nodes always stay separate; an equal material is merged, a DOF that
    // differs and a group (groups never accept a merge) are renamed.
    QCOMPARE(doc.nodes.count(), 4);
    QCOMPARE(doc.materials.count(), 1);
    QCOMPARE(doc.dofs.count(), 2);
    QCOMPARE(doc.groups.count(), 2);
    // A name with a number in it gets another number in the same place: n1 becomes n2, while n,2-b
    // becomes n,1-b, so the new number may be lower. Names without a number get the suffix _(2).
    QMap<QString, QString> renamed{{"Node n1", "Node n2"},
                                   {"Node n,2-b", "Node n,1-b"},
                                   {"DOF pin", "DOF pin_(2)"},
                                   {"Group ground floor", "Group ground floor_(2)"}};
    QCOMPARE(r.names.renamed, renamed);
    // A merge is recorded even when both names are the same.
    QMap<QString, QString> consolidated{{"Material steel", "Material steel"}};
    QCOMPARE(r.names.consolidated, consolidated);
    // Four of the five entities in the file; the steel was merged and so adds no row.
    QVERIFY(r.names.anyRenamed);
    // The rows added are exactly what the file added.
    QCOMPARE(int(r.addedEntities().size()), 4);
    // The final names must be in place by the time the read returns.
    for (abstractEntity *e : r.addedEntities())
      QVERIFY(!isLoadingName(e->name()));
    // The imported nodes belong to the imported group and keep their own
    // support.
    QCOMPARE(int(existingGroup->members().size()), 2);
    QCOMPARE(
        int(static_cast<groupGroup *>(doc.groups.findByName("ground floor_(2)"))->members().size()),
        2);
    auto *imported = static_cast<objNode *>(doc.nodes.findByName("n2"));
    // The file says "pin", and the document still has a different DOF of that name. The reference
    // must follow the renamed import, or the node would lose the support it was saved with.
    QCOMPARE(imported->dof, doc.dofs.findByName("pin_(2)"));
    QCOMPARE(imported->coordinates().x(), 1234.5678);
    // The document's own object survives the merge, so pointers held to it from before the read
    // stay valid.
    QCOMPARE(doc.materials.findByName("steel"), existingSteel);

    // The report goes to a window of the document it is shown for.
    document shownFor;
    openedReports reports;
    showReadNotices(&shownFor, r);
    QCOMPARE(reports.titles(), QStringList{"Import report"});
    QCOMPARE(
        openedReports::paragraphs(reports.windows().first()),
        QList<QStringList>({{"Consolidated items"},
                            {"The following items from the imported file have been "
                             "consolidated with the specified items in the original file."},
                            {"Renamed items"},
                            {"The following items from the imported file have been renamed."}}));
    // Rows follow the key order of the QMap: "Node n,2-b" comes before "Node n1" because a comma
    // sorts before a digit.
    QCOMPARE(openedReports::tables(reports.windows().first()),
             QList<QStringList>(
                 {{"From|To", "Material steel|Material steel"},
                  {"From|To", "DOF pin|DOF pin_(2)", "Group ground floor|Group ground floor_(2)",
                   "Node n,2-b|Node n,1-b", "Node n1|Node n2"}}));
    // Only the renaming raises a message; the merged steel appears in the report alone.
    QCOMPARE(presenter.shown.size(), 1);
    QCOMPARE(presenter.shown[0].text,
             QStringLiteral("Some imported objects have had to be renamed to avoid clashing "
                            "with existing objects."));
  }

  // A coordinate too large to be kept to 0.1 mm is not taken: the file
  // loads with a remark, and what is written then reads back.
  void outOfRangePositionLoadsWithARemark_data() {
    QTest::addColumn<QByteArray>("pos");
    QTest::newRow("1e308") << QByteArray("1e308,0,0");
    QTest::newRow("-1e305") << QByteArray("0,-1e305,0");
    // The rows put the large value in X, Y and Z in turn. This one sits just past the limit: in
    // steps of 0.1 mm, 1.8e304 m is 1.8e308, above the largest double of about 1.797e308.
    QTest::newRow("1.8e304") << QByteArray("0,0,1.8e304");
  }
  void outOfRangePositionLoadsWithARemark() {
    QFETCH(QByteArray, pos);
    scriptedPresenter presenter;
    lists_t doc;
    const modelFileRead_t r = doc.read("<ormo version=\"0.20\"><Node name=\"far\"><pos>" + pos +
                                       "</pos></Node><Node name=\"near\"><pos>1,2,3</pos></Node>"
                                       "</ormo>");
    QVERIFY2(r.ok, qPrintable(presenter.texts().join('\n')));
    // One remark, quoting the position as it stands in the file; the node after it loads normally.
    QCOMPARE(r.messages, QStringList{"Node position out of range: " + QString::fromLatin1(pos)});
    auto *far = static_cast<objNode *>(doc.nodes.findByName("far"));
    auto *near = static_cast<objNode *>(doc.nodes.findByName("near"));
    QVERIFY(far && near);
    // The node itself is kept and only its position falls back to the default, so names that refer
    // to it can still be found.
    QCOMPARE(far->coordinates(), vector3());
    QCOMPARE(near->coordinates(), vector3(1, 2, 3));

    const QByteArray written = doc.text();
    lists_t again;
    const modelFileRead_t back = again.read(written);
    QVERIFY(back.ok);
    QVERIFY(back.messages.isEmpty());
    QCOMPARE(again.text(), written);
  }

  // A list's text may come in chunks (around a comment, a CDATA section): a
  // name cut between them is still one name.
  void listTextInChunks() {
    lists_t doc;
    const modelFileRead_t r =
        doc.read("<ormo version=\"0.20\"><Node name=\"n1\"><pos>1,2,3</pos></Node>"
                 "<Node name=\"n12\"><pos>1,2,4</pos></Node><Group name=\"g\">"
                 "<nodes>n<!-- cut -->1, n1<![CDATA[2]]></nodes></Group></ormo>");
    QVERIFY(r.ok);
    auto *g = static_cast<groupGroup *>(doc.groups.findByName("g"));
    QVERIFY(g);
    // The pieces join to "n1, n12". Taken chunk by chunk they would give n, 1, n1 and 2, and node
    // n12 would never be found.
    QCOMPARE(int(g->members().size()), 2);
  }

  void failedReadRemovesWhatItRead_data() {
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("message");
    // Fails only after a node and a group have been read. The group also takes in n1, which the
    // document already holds, so undoing the read must release that node as well as remove the new
    // entities.
    QTest::newRow("unknown tag")
        << QByteArray("<ormo version=\"0.20\"><Node name=\"x1\"><pos>1,2,3</pos></Node>"
                      "<Group name=\"g2\"><nodes>x1, n1</nodes></Group>"
                      "<Nodes name=\"x2\"/></ormo>")
        << "Unknown tag 'Nodes'";
    QTest::newRow("bad child")
        << QByteArray("<ormo version=\"0.20\"><DOF name=\"d\"><restrained>11</restrained></DOF>"
                      "<Node name=\"x1\"><pos>1,2</pos></Node></ormo>")
        << "could not be read.";
    // Ends inside pos, while node x1 is still unfinished.
    QTest::newRow("truncated") << QByteArray("<ormo version=\"0.20\"><Node name=\"x1\"><pos>1,2,3")
                               << "Parse error";
  }
  void failedReadRemovesWhatItRead() {
    QFETCH(QByteArray, xml);
    QFETCH(QString, message);
    scriptedPresenter presenter;
    lists_t doc;
    fill(doc);
    const QByteArray before = doc.text();
    const modelFileRead_t r = doc.read(xml);
    QVERIFY(!r.ok);
    // The result must not hand out entities that the failed read has removed.
    QVERIFY(r.addedEntities().empty());
    QCOMPARE(presenter.shown.size(), 1);
    QVERIFY2(presenter.shown[0].text.contains(message), qPrintable(presenter.shown[0].text));
    // The user must see the actual reason, not a general phrase about the parse being stopped.
    QVERIFY(!presenter.shown[0].text.contains(QLatin1String("error triggered by consumer")));
    // Equal text shows that no entity, name or membership in the document has changed.
    QCOMPARE(doc.text(), before);
    QCOMPARE(
        int(static_cast<groupGroup *>(doc.groups.findByName("ground floor"))->members().size()), 2);
  }

  void unreadableFilesSaySo() {
    scriptedPresenter presenter;
    lists_t doc;
    QVERIFY(!doc.read(QByteArray(), storedForm_t::plainXml).ok);
    QVERIFY(!doc.read("<notormo/>", storedForm_t::compressed).ok);
    // Both reads report to the same presenter, so the messages stand in the order of the calls.
    QCOMPARE(presenter.texts().size(), 2);
    QCOMPARE(presenter.texts()[0], QStringLiteral("The file is empty."));
    QVERIFY(presenter.texts()[1].contains("The file is not a ORMO file."));
    // A failed read must also leave no cursor change in force.
    QCOMPARE(presenter.cursorDepth, 0);
  }
};

// The Q_OBJECT class is defined in a source file, so the moc output is included below, after the
// class is complete.
ORMO_TEST(tst_structurefile)
#include "tst_structurefile.moc"
