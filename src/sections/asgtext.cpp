// The drawing text of the generator (one line: variables, then elements with
// their steps), the built-in default drawing, the coalesced change notice and
// the undo list of earlier texts.
#include "sections/advancedgeneratorscene.h"

#include "entities/numeric.h"
#include "models/messagepresenter.h"

#include <QDataStream>
#include <QGraphicsPathItem>
#include <QPainterPath>
#include <cmath>

namespace {
const int undoLimit = 128;
const QString separator = QStringLiteral(";");
const QString open = QStringLiteral("[");
const QString close = QStringLiteral("]");

QString group(const QString &content) {
  return QStringLiteral("[;%1;]").arg(content);
}

// The fields of the group that starts at fields[i] ("["); i ends after its
// closing "]" (or at the end of the list).
QStringList readGroup(const QStringList &fields, int &i) {
  QStringList content;
  int depth = 1;
  for (++i; i < fields.size(); ++i) {
    if (fields[i] == open)
      ++depth;
    else if (fields[i] == close && --depth == 0) {
      ++i;
      break;
    }
    content << fields[i];
  }
  return content;
}

// The path as its stream form: element count, each element's type and
// coordinates, the start of the last sub-path and the fill rule, big-endian,
// compressed at level 9 and written in base64.
QString encodePath(const QPainterPath &path) {
  QByteArray raw;
  QDataStream out(&raw, QIODevice::WriteOnly);
  out.setByteOrder(QDataStream::BigEndian);
  out.setFloatingPointPrecision(QDataStream::DoublePrecision);
  qint32 subpathStart = 0;
  out << qint32(path.elementCount());
  for (int i = 0; i < path.elementCount(); ++i) {
    const QPainterPath::Element e = path.elementAt(i);
    if (e.type == QPainterPath::MoveToElement)
      subpathStart = i;
    out << qint32(e.type) << double(e.x) << double(e.y);
  }
  out << subpathStart << qint32(path.fillRule() == Qt::WindingFill ? 1 : 0);
  return QString::fromLatin1(qCompress(raw, 9).toBase64());
}

// A position as read; "-0" reads as 0, as it is written, so that the
// picture drawn from it is the same once read back. A number that is not
// finite stays so: the reader refuses the drawing that holds it.
double positionNumber(const QString &text) {
  const double v = text.toDouble();
  return v != 0 ? v : 0.0;
}
} // namespace

const QString &advancedGeneratorScene::defaultDrawingText() {
  static const QString text = QStringLiteral(
      "m;[;Angle;0;];i;[;L;PV;{AAAANHjaY2BgYGIAggObOxjQAKMDphgYAAB31QN6};[;;0;0;v;-1;-1;;+;];[;;57;"
      "3;;-1;-1;Angle;+;];];[;L;PE;{AAAANHjaY2BgYGJAAgc2d8CYjDCGA0IMDABcJQN6};[;;0;0;v;-1;-1;;+;];["
      ";;0;0;;0;-1;;+;];]");
  return text;
}

QString advancedGeneratorScene::step_t::encode() const {
  QStringList f;
  // Positions in their shortest exact text: six digits would move a point
  // at every save, and the picture of the path would change with it.
  f << (shift ? QStringLiteral("s") : QString()) << shortestNumberText(x) << shortestNumberText(y)
    << (pending ? QStringLiteral("v") : QString()) << QString::number(ref1) << QString::number(ref2)
    << text << (flip ? QStringLiteral("-") : QStringLiteral("+"));
  return f.join(separator);
}

void advancedGeneratorScene::step_t::decode(const QString &source, QStringList *refused) {
  const QStringList f = source.split(separator);
  shift = f.value(0).compare(QLatin1String("s"), Qt::CaseInsensitive) == 0;
  x = positionNumber(f.value(1));
  y = positionNumber(f.value(2));
  pending = f.value(3).compare(QLatin1String("v"), Qt::CaseInsensitive) == 0;
  ref1 = f.value(4).toInt();
  ref2 = f.value(5).toInt();
  text = f.value(6);
  flip = f.value(7) == QLatin1String("-");
  // More than eight fields: the formula held ";" or a group of its own.
  if (f.size() > 8 || breaksFields(text)) {
    *refused << f.mid(6, f.size() - 7).join(separator);
    text.clear();
  }
}

QString advancedGeneratorScene::element_t::encode() const {
  QStringList f;
  f << (type == 1   ? QStringLiteral("L")
        : type == 2 ? QStringLiteral("C")
                    : QStringLiteral("K"))
    << signature;
  if (item && item->path().elementCount() > 1)
    f << QLatin1Char('{') + encodePath(item->path()) + QLatin1Char('}');
  for (const step_t &s : steps)
    f << group(s.encode());
  return f.join(separator);
}

void advancedGeneratorScene::element_t::decode(const QString &source, QStringList *refused) {
  const QStringList f = source.split(separator);
  const QString letter = f.value(0);
  type = letter == QLatin1String("L") ? 1 : letter == QLatin1String("C") ? 2 : 3;
  // The signature only says how the steps were drawn (solving derives it
  // again): a bracket there would open or close a group when written.
  signature = breaksFields(f.value(1)) ? QString() : f.value(1);
  // The stored path is only a picture of what the steps give: it is never
  // read, so nothing in it can do harm.
  int i = f.size() > 2 && f[2].startsWith(QLatin1Char('{')) ? 3 : 2;
  while (i < f.size() && f[i] == open) {
    step_t s;
    s.decode(readGroup(f, i).join(separator), refused);
    steps << s;
  }
}

QString advancedGeneratorScene::stateText() const {
  QStringList f;
  if (!variableFormulas.isEmpty()) {
    f << QStringLiteral("m");
    // A variable without a formula is written too: it is kept when read.
    for (auto it = variableFormulas.cbegin(); it != variableFormulas.cend(); ++it)
      f << group(it.key() + separator + it.value());
  }
  if (!elements.isEmpty()) {
    f << QStringLiteral("i");
    for (const element_t &e : elements)
      f << group(e.encode());
  }
  return f.join(separator);
}

void advancedGeneratorScene::loadStateText(const QString &text) {
  const QStringList fields = text.split(separator);
  // Names and formulas the panel would refuse (they would break the text
  // when written again) are left out, and the user is told.
  QStringList refused;
  // The elements are solved once the whole text is read: a variable given
  // after them (or given again) governs them as it does when the text is
  // written back, variables first.
  QList<element_t> read;
  int i = 0;
  while (i < fields.size()) {
    if (fields[i].compare(QLatin1String("m"), Qt::CaseInsensitive) == 0) {
      ++i;
      while (i < fields.size() && fields[i] == open) {
        const QStringList g = readGroup(fields, i);
        const QString name = g.value(0), formula = g.value(1);
        if (g.size() > 2 || breaksFields(name) || breaksFields(formula)) {
          refused << g.join(separator);
          continue;
        }
        if (name.isEmpty())
          continue;
        variableFormulas.insert(name, formula);
        variablesChanged();
        variableValues[name] = variableValue_t();
        emit signal_memorySet(name, formula);
      }
    } else if (fields[i].compare(QLatin1String("i"), Qt::CaseInsensitive) == 0) {
      ++i;
      while (i < fields.size() && fields[i] == open) {
        element_t e;
        e.decode(readGroup(fields, i).join(separator), &refused);
        checkReferences(e, int(elements.size() + read.size()));
        read << e;
      }
    } else {
      break;
    }
  }
  // A position that is not a finite number ("nan", "inf") places nothing:
  // the drawing is not read, as a model file holding one is not, and the
  // user is told which element holds it.
  for (int k = 0; k < read.size(); ++k)
    for (const step_t &s : std::as_const(read[k].steps))
      if (!std::isfinite(s.x) || !std::isfinite(s.y)) {
        variableFormulas.clear();
        variableValues.clear();
        variablesChanged();
        emit signal_memoryClear();
        messagePresenter::instance().show(
            messagePresenter::warning, QStringLiteral("Generator"),
            QStringLiteral("The drawing could not be read: %1 holds a position that is not a "
                           "finite number (\"%2\"). Nothing of it was read.")
                .arg(elementLabel(read[k], int(elements.size()) + k),
                     shortestNumberText(std::isfinite(s.x) ? s.y : s.x).toHtmlEscaped()));
        return;
      }
  // The variables are not evaluated yet: their values, reached through
  // their formulas, are kept while the elements are solved.
  QHash<QString, double> cache;
  evaluationCache = &cache;
  for (element_t &e : read) {
    e.item = new QGraphicsPathItem;
    updateElementGeometry(e);
    styleElement(e);
    elements << e;
    addItem(e.item);
  }
  evaluationCache = nullptr;
  evaluateVariables();
  if (!refused.isEmpty())
    messagePresenter::instance().show(
        messagePresenter::warning, QStringLiteral("Generator"),
        QStringLiteral("The drawing holds names or formulas that contain \";\", \"[\" or "
                       "\"]\"; they were left out: %1")
            .arg(refused.join(QStringLiteral(", ")).toHtmlEscaped()));
}

void advancedGeneratorScene::emitChangedInternal() {
  if (changePending)
    return;
  changePending = true;
  emit signal_changedInternal();
}

void advancedGeneratorScene::slot_changedDelay() {
  if (!changePending)
    return;
  changePending = false;
  const QString text = stateText();
  if (text != lastStateText) {
    pushUndo(lastStateText);
    lastStateText = text;
    emit signal_changed(text);
  }
}

void advancedGeneratorScene::pushUndo(const QString &previous) {
  if (previous.isEmpty())
    return;
  undoTexts << previous;
  if (undoTexts.size() > undoLimit) {
    undoTexts.removeFirst();
    undoTruncated = true;
  }
  emit signal_canUndo(!undoTexts.isEmpty());
}

void advancedGeneratorScene::connectChangeNotice(bool on) {
  if (on)
    connect(this, &advancedGeneratorScene::signal_changedInternal, this,
            &advancedGeneratorScene::slot_changedDelay,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
  else
    disconnect(this, &advancedGeneratorScene::signal_changedInternal, this,
               &advancedGeneratorScene::slot_changedDelay);
}

void advancedGeneratorScene::replaceWith(const QString &text) {
  connectChangeNotice(false);
  clearScene();
  loadStateText(text);
  connectChangeNotice(true);
  changePending = false;
}

void advancedGeneratorScene::slot_popUndo() {
  if (undoTexts.isEmpty())
    return;
  const QString text = undoTexts.takeLast();
  replaceWith(text);
  lastStateText = text;
  emit signal_changed(text);
  emit signal_canUndo(!undoTexts.isEmpty());
}

void advancedGeneratorScene::resetHistory() {
  undoTruncated = false;
  undoTexts.clear();
  lastStateText = stateText();
  emit signal_canUndo(false);
}

void advancedGeneratorScene::reload(const QString &text) {
  replaceWith(text);
  resetHistory();
}

void advancedGeneratorScene::reloadAsChange(const QString &text) {
  replaceWith(text);
  // A step at once, not after the event loop: whoever put the drawing in
  // may ask straight away whether the panel holds changes.
  changePending = true;
  slot_changedDelay();
}

void advancedGeneratorScene::loadState(const QString &text) {
  removeMeshOverlay();
  reload(text.isEmpty() ? defaultDrawingText() : text);
}

void advancedGeneratorScene::replaceDrawing(const QString &text) {
  removeMeshOverlay();
  if (text.isEmpty())
    reloadAsChange(defaultDrawingText());
  else if (text != stateText())
    reloadAsChange(text);
}
