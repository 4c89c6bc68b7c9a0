#pragma once
// Answers a world view's requests for the structure it shows: the nodes
// and members of the document as points and lines, and the sphere around
// them for a view reset.

#include <QObject>

class document;
class vector3;
class worldWidget;

class sceneAnswerer : public QObject {
  Q_OBJECT
public:
  sceneAnswerer(document *doc, QObject *parent) : QObject(parent), doc(doc) {}
  document *doc;

  void connectView(worldWidget *view);
  void disconnectView(worldWidget *view);

public slots:
  void slot_worldRenderScene(worldWidget *view);
  void slot_getGeometricalCentroid(const worldWidget *view, vector3 *centre, double *radius);
};
