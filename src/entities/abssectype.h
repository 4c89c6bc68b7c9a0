#pragma once
// A section type: the twenty values members need (five material constants,
// fourteen section properties, the mass per metre), where they came from
// (material, library section, generator) and how members are drawn (shape
// and flip). Values taken from a material or a section follow it; writing a
// value detaches the source it came from.

#include "entities/abstractentity.h"

#include "entities/analysisinterface.h"

#include <QList>
#include <QStringList>

class QPolygonF;
class absMaterial;
class document;
class absSection;
class absSectionShape;

class absSecType : public abstractEntity {
public:
  class xmlSubhandler;
  enum { valueCount = 20, materialValues = 5, sectionValues = 14, massIndex = 19 };
  enum value_t {
    valueE = 0,
    valueG,
    valueDensity,
    valueAlpha,
    valuePy,
    valueIxx,
    valueIyy,
    valueJ,
    valueArea,
    valueDepth,
    valueWidth,
    valueZxx,
    valueZyy,
    valueFlange,
    valueWeb,
    valueD_t,
    valueB_t,
    valueSxx,
    valueSyy,
    valueMass
  };

  // The parameters of the section generator that produced the values.
  struct generator_t {
    enum kind_t { kindNone = 0, kindOpen, kindRectangular, kindElliptical, kindCustom };
    enum { paramCount = 15 };
    int kind = kindNone;
    double params[paramCount] = {};
    QString shapeName; // shape keyword chosen by the basic generator
    QString cad;       // the advanced generator's drawing text

    // Kind 0, parameters 0, drawing text empty; the shape name stays.
    void reset();
  };

  explicit absSecType(const QString &name);
  ~absSecType() override;

  QString typeName() const override;
  bool recompute() override;
  bool isValid() const override;
  bool isCoincident(const abstractEntity *other) const override;
  bool canMergeWith(const abstractEntity *other) const override;
  bool replaceReferenceTo(abstractEntity *oldEntity, abstractEntity *newEntity) override;
  QStringList sanityMessages() const override;
  QString entityInfoHtml(int pickedPart) const override;
  void forgetTarget(abstractEntity *gone) override;
  bool canReplaceReferenceTo(const abstractEntity *oldEntity,
                             const abstractEntity *newEntity) const override;

  void initFields();
  // Copies the material's constants (unrounded) and the section's properties
  // (5 significant figures), then the mass per metre; no change mark.
  void pullReferencedProperties();
  void setMaterial(absMaterial *newMaterial);
  // A section also brings its material and shape and ends the generation.
  void setSection(absSection *newSection);
  // The generator kind. The parameters belong to the kinds that take them,
  // the drawing to Custom: a kind without them holds none, as the model
  // file keeps none for it.
  void setGeneratorKind(int kind);
  static bool kindTakesParameters(int kind) {
    return kind > generator_t::kindNone && kind < generator_t::kindCustom;
  }
  bool setShape(absSectionShape *newShape);
  void setFlip(int index) { flip = index & 3; }
  // By name: a name not in the list gives 0.
  void setFlipName(const QString &flipText);
  QString flipName() const;
  // The fourteen section properties 0, detached from the library section.
  // The section-type table reports the row itself.
  void clearProperties();

  // Direct writes: rounded to 5 significant figures, then the source of the
  // value (material for 0 to 4, library section for 5 to 18) is detached.
  void setValue(int index, double v);
  void setE(double v) { setValue(valueE, v); }
  void setG(double v) { setValue(valueG, v); }
  void setDensity(double v) { setValue(valueDensity, v); }
  void setAlpha(double v) { setValue(valueAlpha, v); }
  void setPy(double v) { setValue(valuePy, v); }
  void setIxx(double v) { setValue(valueIxx, v); }
  void setIyy(double v) { setValue(valueIyy, v); }
  void setJ(double v) { setValue(valueJ, v); }
  void setArea(double v) { setValue(valueArea, v); }
  void setDepth(double v) { setValue(valueDepth, v); }
  void setWidth(double v) { setValue(valueWidth, v); }
  void setZxx(double v) { setValue(valueZxx, v); }
  void setZyy(double v) { setValue(valueZyy, v); }
  void setFlange(double v) { setValue(valueFlange, v); }
  void setWeb(double v) { setValue(valueWeb, v); }
  void setD_t(double v) { setValue(valueD_t, v); }
  void setB_t(double v) { setValue(valueB_t, v); }
  void setSxx(double v) { setValue(valueSxx, v); }
  void setSyy(double v) { setValue(valueSyy, v); }

  static double displayFactor(int index);
  static QStringList kindNames();
  static QStringList flipNames();

  // The section property generator driver (src/sections/, which may reach
  // the document): the module's twelve values are stored through the
  // setters; without a module, or when it refuses, the user is told and the
  // type is left as it was (nothing announced, so the stored results stay).
  // True when the module gave the values.
  bool generateFromParameters(document *doc);
  // Runs the module on a pool thread while the windows keep painting; asks
  // every questionIntervalMs whether to go on waiting. True when the module
  // gave the values.
  bool generateFromOutlines(document *doc, const QList<QPolygonF> &polygons);
  static bool propertyGeneratorTask(analysis_interface *module,
                                    analysis_interface::section_generator_output_t *out,
                                    const analysis_interface::polygonList_t *polygons);
  // How often the wait looks at the job, and after how long it asks.
  static int pollIntervalMs;
  static int questionIntervalMs;

  // The generator record as the model file holds it: a "generator" element
  // (when the kind is not None) and a "cad" element (Custom with a drawing).
  QString generatorXml() const;
  // Reads the "generator" element; false with a remark when it is unusable.
  bool readGeneratorElement(const QString &typeText, const QString &text, QString *remark);
  // Reads the "cad" element: kind Custom with the drawing text.
  void readCadElement(const QString &text);

  absMaterial *material = nullptr;
  absSection *section = nullptr;
  absSectionShape *shape = nullptr;
  int flip = 0;
  double values[valueCount] = {};
  generator_t generator;
};
