#include "models/modelsheetshells.h"

#include "models/storablevalues.h"
#include "entities/absresource.h"
#include "models/messagepresenter.h"
#include "models/modelreference.h"

#include <QFont>
#include <algorithm>
#include <cmath>

namespace {
bool displayOrEdit(int role) {
  return role == Qt::DisplayRole || role == Qt::EditRole;
}

// Millimetres on a drawing sheet are kept to a tenth, halves away from zero.
double tenths(double v) {
  return std::round(10.0 * v) / 10.0;
}

// A whole number of millimetres as typed: a text with a fraction or letters
// is no size, nor is a number with a fraction.
bool wholeMillimetres(const QVariant &value, int *out) {
  bool ok = false;
  *out = value.toString().trimmed().toInt(&ok);
  return ok;
}
} // namespace

// ---------------------------------------------------------------- titles

modelTitle::modelTitle(undoRecorder *owner, QObject *parent) : modelBaseclass(owner, parent) {}

int modelTitle::childRowCount(const QModelIndex &parent) const {
  if (!parent.isValid() || parent.parent().isValid())
    return 0;
  const absTitle *t = container.at(unsigned(parent.row()));
  return t ? lineRows(int(t->entries.size())) : 1;
}

int modelTitle::childColumnCount(const QModelIndex &parent) const {
  return parent.isValid() && !parent.parent().isValid() ? 2 : 0;
}

Qt::ItemFlags modelTitle::flags(const QModelIndex &index) const {
  if (!index.isValid())
    return Qt::NoItemFlags;
  // Lines are typed in place, not ticked.
  if (isEditable(index))
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
  if (!index.parent().isValid() && index.column() == 0)
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
  return Qt::ItemIsEnabled;
}

bool modelTitle::acceptsRole(int role, const QModelIndex &index, bool topLevel) const {
  return role == roleExactValue && !topLevel && index.column() <= 1;
}

QVariant modelTitle::cellData(const modelCell_t<absTitle> &cell) const {
  const absTitle *t = cell.entity;
  // Undo of a line puts back the whole list, so that a line typed into the
  // empty row goes again with its row.
  if (cell.role == roleExactValue)
    return !cell.topLevel && cell.childColumn <= 1 ? QVariant(t->entries) : QVariant();
  if (!displayOrEdit(cell.role))
    return QVariant();
  if (cell.topLevel)
    return cell.column == columnImage ? variantFromEntityName(t->logo) : QVariant();
  if (cell.childColumn < 0 || cell.childColumn > 1)
    return QVariant();
  const int i = 2 * cell.childRow + cell.childColumn;
  return i < t->entries.size() ? t->entries[i] : QString(QLatin1String(""));
}

bool modelTitle::setCell(cellEdit_t<absTitle> &edit, QList<cellRange_t> &refresh) {
  absTitle *t = edit.entity;
  const bool exact = edit.role == roleExactValue;
  if (!displayOrEdit(edit.role) && !exact)
    return false;
  if (edit.topLevel) {
    if (exact || edit.column != columnImage)
      return false;
    absResource *resource = nullptr;
    if (!resolveTypedReference(resourceModel, edit.value->toString(), entityType::typeResource,
                               QStringLiteral("resource"), &resource))
      return false;
    if (resource == t->logo)
      edit.changed = false;
    else
      t->setImage(resource);
    return true;
  }
  if (edit.childColumn < 0 || edit.childColumn > 1)
    return false;
  const QModelIndex parent = index(edit.row, 0);
  const int oldRows = lineRows(int(t->entries.size()));
  if (exact) {
    // The list as it was: the rows it no longer fills go (or come back).
    const QStringList entries = edit.value->toStringList();
    const int newRows = lineRows(int(entries.size()));
    if (newRows < oldRows)
      beginRemoveRows(parent, newRows - 1, oldRows - 2);
    else if (newRows > oldRows)
      beginInsertRows(parent, oldRows - 1, newRows - 2);
    t->entries = entries;
    if (newRows < oldRows)
      endRemoveRows();
    else if (newRows > oldRows)
      endInsertRows();
    t->update();
    // The edited cell may be gone: the row and its lines are announced.
    cellRange_t &first = cellEdit_t<absTitle>::firstRange(refresh);
    first.topLeft = index(edit.row, 0);
    first.bottomRight = index(edit.row, 1);
    refresh.append(cellRange_t{index(0, 0, parent), index(newRows - 1, 1, parent)});
    return true;
  }
  const int i = 2 * edit.childRow + edit.childColumn;
  // Typing into the empty row makes it a line, and a new empty row follows
  // it: the rows come after the last, so the edited cell stays where it is.
  const int newRows = lineRows(std::max(int(t->entries.size()), i + 1));
  const bool grows = newRows > oldRows;
  if (grows)
    beginInsertRows(parent, oldRows, newRows - 1);
  while (t->entries.size() <= i)
    t->entries.append(QString());
  if (grows)
    endInsertRows();
  t->entries[i] = edit.value->toString();
  t->update();
  return true;
}

// ---------------------------------------------------------------- sheets

modelSheet::modelSheet(undoRecorder *owner, QObject *parent) : modelBaseclass(owner, parent) {}

bool modelSheet::acceptsRole(int role, const QModelIndex &index, bool topLevel) const {
  return role == roleExactValue && topLevel && index.column() >= columnFormat &&
         index.column() <= columnHeight;
}

QVariant modelSheet::cellData(const modelCell_t<absSheet> &cell) const {
  const absSheet *s = cell.entity;
  // The format, width and height change together: undoing an edit of one
  // puts back all three, the format's name included.
  if (cell.topLevel && cell.role == roleExactValue && cell.column >= columnFormat &&
      cell.column <= columnHeight)
    return QVariantList{s->paperFormat, s->paperWidth, s->paperHeight};
  if (!cell.topLevel || !displayOrEdit(cell.role))
    return QVariant();
  switch (cell.column) {
  case columnFormat: {
    const QStringList names = absSheet::paperFormatNames();
    return s->paperFormat >= 0 && s->paperFormat < names.size() ? names[s->paperFormat]
                                                                : QString(QLatin1String(""));
  }
  case columnWidth:
    return variantFromInt(s->paperWidth);
  case columnHeight:
    return variantFromInt(s->paperHeight);
  case columnTitle:
    return variantFromEntityName(s->titleBlock);
  default:
    return QVariant();
  }
}

QVariant modelSheet::blankCellData(const modelCell_t<absSheet> &cell) const {
  // A sheet made from the blank row takes the current title.
  if (cell.topLevel && cell.column == columnTitle && displayOrEdit(cell.role))
    return variantFromEntityName(titleModel ? titleModel->currentEntity : nullptr);
  return defaultCellData(cell);
}

bool modelSheet::setCell(cellEdit_t<absSheet> &edit, QList<cellRange_t> &refresh) {
  const bool exact = edit.role == roleExactValue;
  if (!edit.topLevel || (!displayOrEdit(edit.role) && !exact))
    return false;
  absSheet *s = edit.entity;
  const int format = s->paperFormat, width = s->paperWidth, height = s->paperHeight;
  if (exact) {
    const QVariantList stored = edit.value->toList();
    if (edit.column < columnFormat || edit.column > columnHeight || stored.size() != 3)
      return false;
    const int f = stored[0].toInt();
    s->paperFormat = f >= 0 && f <= absSheet::customFormat ? f : 0;
    s->paperWidth = stored[1].toInt();
    s->paperHeight = stored[2].toInt();
  }
  switch (exact ? -1 : edit.column) {
  case -1:
    break;
  case columnFormat: {
    // Only a listed name is a paper. "Custom" keeps the sizes as they stand
    // and says so: under any other name they would read back as another
    // paper than the one shown.
    const QString name = edit.value->toString();
    const int index = absSheet::paperFormatNames().indexOf(name);
    if (index < 0) {
      messagePresenter::warn(
          name.trimmed().isEmpty()
              ? QStringLiteral("A sheet's paper size cannot be empty.")
              : QStringLiteral("There is no paper size named \"%1\".").arg(name.toHtmlEscaped()));
      return false;
    }
    if (index == absSheet::customFormat)
      s->paperFormat = index;
    else
      s->setPaperFormatIndex(index);
    break;
  }
  case columnWidth:
  case columnHeight: {
    int mm = 0;
    if (!wholeMillimetres(*edit.value, &mm))
      return false;
    if (edit.column == columnWidth)
      s->setPaperWidth(mm);
    else
      s->setPaperHeight(mm);
    break;
  }
  case columnTitle: {
    absTitle *title = nullptr;
    if (!resolveTypedReference(titleModel, edit.value->toString(), entityType::typeTitle,
                               QStringLiteral("title"), &title))
      return false;
    if (title == s->titleBlock)
      edit.changed = false;
    else
      s->setTitleBlock(title);
    return true;
  }
  default:
    return false;
  }
  // The format, width and height change together.
  cellRange_t &first = cellEdit_t<absSheet>::firstRange(refresh);
  first.topLeft = index(edit.row, columnFormat);
  first.bottomRight = index(edit.row, columnHeight);
  if (s->paperFormat == format && s->paperWidth == width && s->paperHeight == height)
    edit.changed = false;
  else
    s->update();
  return true;
}

// ---------------------------------------------------------------- styles

modelStyle::modelStyle(undoRecorder *owner, QObject *parent) : modelBaseclass(owner, parent) {}

namespace {
glColour_t &styleColour(absStyle *s, int column) {
  switch (column) {
  case modelStyle::columnConstruction:
    return s->constructionColour;
  case modelStyle::columnVariable:
    return s->variableColour;
  case modelStyle::columnInk:
    return s->inkColour;
  case modelStyle::columnDimension:
    return s->dimensionColour;
  default:
    return s->textColour;
  }
}

double &styleLength(absStyle *s, int column) {
  switch (column) {
  case modelStyle::columnInkWidth:
    return s->inkWidth;
  case modelStyle::columnLeaderGap:
    return s->leaderGap;
  default:
    return s->arrowSize;
  }
}

// A packed colour: a number, or a colour value. Anything else is no colour.
bool packedColour(const QVariant &value, quint32 *out) {
  if (value.typeId() == QMetaType::QColor) {
    const QColor c = value.value<QColor>();
    if (!c.isValid())
      return false;
    *out = c.rgba();
    return true;
  }
  bool ok = false;
  const qlonglong n = value.toLongLong(&ok);
  // Signed 32-bit values stand for the same packed bits.
  if (!ok || n < -2147483648LL || n > 4294967295LL)
    return false;
  *out = quint32(n);
  return true;
}
} // namespace

bool modelStyle::acceptsRole(int role, const QModelIndex &index, bool topLevel) const {
  return role == roleExactValue && topLevel && index.column() >= columnInkWidth &&
         index.column() <= columnPattern;
}

QVariant modelStyle::cellData(const modelCell_t<absStyle> &cell) const {
  if (!cell.topLevel)
    return QVariant();
  absStyle *s = cell.entity;
  // Undo keeps the stored lengths, not their one-decimal texts (an empty
  // pattern cannot be typed back).
  if (cell.role == roleExactValue) {
    if (cell.column == columnPattern) {
      QVariantList lengths;
      for (double l : s->pattern)
        lengths << l;
      return lengths;
    }
    if (cell.column >= columnInkWidth && cell.column <= columnArrowSize)
      return styleLength(s, cell.column);
    return QVariant();
  }
  if (!displayOrEdit(cell.role))
    return QVariant();
  switch (cell.column) {
  case columnConstruction:
  case columnVariable:
  case columnInk:
  case columnDimension:
  case columnText:
    return styleColour(s, cell.column).rgba();
  case columnFont:
    return s->textFont;
  case columnInkWidth:
  case columnLeaderGap:
  case columnArrowSize:
    return variantFromDouble(styleLength(s, cell.column), 1);
  case columnPattern:
    return patternText(s->pattern);
  default:
    return QVariant();
  }
}

bool modelStyle::setCell(cellEdit_t<absStyle> &edit, QList<cellRange_t> &) {
  const bool exact = edit.role == roleExactValue;
  if (!edit.topLevel || (!displayOrEdit(edit.role) && !exact))
    return false;
  absStyle *s = edit.entity;
  // How a style draws is no input of the analysis.
  edit.analysisInput = false;
  switch (edit.column) {
  case columnConstruction:
  case columnVariable:
  case columnInk:
  case columnDimension:
  case columnText: {
    quint32 packed = 0;
    if (exact || !packedColour(*edit.value, &packed))
      return false; // never stored as transparent black
    glColour_t &colour = styleColour(s, edit.column);
    if (colour.rgba() == packed)
      edit.changed = false;
    else
      colour.setRgba(packed);
    return true;
  }
  case columnFont: {
    if (exact)
      return false;
    QFont font;
    if (edit.value->typeId() == QMetaType::QFont)
      font = edit.value->value<QFont>();
    else if (!font.fromString(edit.value->toString()))
      return false; // a text that names no font keeps the font
    if (font == s->textFont)
      edit.changed = false;
    else
      s->setFont(font);
    return true;
  }
  case columnInkWidth:
  case columnLeaderGap:
  case columnArrowSize: {
    // Kept to 0.1 mm: the rounding must stay finite.
    if (!edit.doubleValid || !std::isfinite(edit.doubleValue) ||
        !storableOrTold(std::isfinite(10.0 * edit.doubleValue), edit.doubleValue, largestTyped(10)))
      return false;
    double &length = styleLength(s, edit.column);
    const double v = exact ? edit.doubleValue : tenths(edit.doubleValue);
    if (v == length)
      edit.changed = false;
    else
      length = v;
    return true;
  }
  case columnPattern: {
    QList<double> lengths;
    if (exact) {
      // A stored pattern put back as it was, an empty one included.
      if (edit.value->typeId() != QMetaType::QVariantList)
        return false;
      for (const QVariant &l : edit.value->toList())
        lengths << l.toDouble();
    } else if (!edit.isText) {
      return false;
    } else if (double tooLarge = 0; !parsePattern(edit.value->toString(), &lengths, &tooLarge)) {
      if (tooLarge != 0)
        storableOrTold(false, tooLarge, largestTyped(10));
      return false;
    }
    if (lengths == s->pattern)
      edit.changed = false;
    else
      s->setPattern(lengths);
    return true;
  }
  default:
    return false;
  }
}

bool modelStyle::parsePattern(const QString &text, QList<double> *lengths, double *tooLarge) {
  const QStringList parts = text.split(QLatin1Char(','));
  if (parts.size() > 8)
    return false;
  QList<double> result;
  double total = 0.0;
  for (const QString &part : parts) {
    bool ok = false;
    const double v = part.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v) || v < 0.0)
      return false;
    if (!std::isfinite(10.0 * v)) {
      if (tooLarge)
        *tooLarge = v;
      return false;
    }
    result << tenths(v);
    total += result.last();
  }
  if (!(total > 0.0) || !std::isfinite(total))
    return false;
  *lengths = result;
  return true;
}

QString modelStyle::patternText(const QList<double> &lengths) {
  QStringList texts;
  for (double l : lengths)
    texts << variantFromDouble(l, 1).toString();
  return texts.join(QStringLiteral(", "));
}

ORMO_MODEL_TEMPLATE_CODE(absTitle);
ORMO_MODEL_TEMPLATE_CODE(absSheet);
ORMO_MODEL_TEMPLATE_CODE(absStyle);

#include "moc_modelsheetshells.cpp"
