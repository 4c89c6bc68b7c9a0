#include "models/modelmiscshells.h"

modelResource::modelResource(document *owner, QObject *parent) : modelBaseclass(owner, parent) {}

modelCamera::modelCamera(document *owner, QObject *parent) : modelBaseclass(owner, parent) {}

modelReport::modelReport(document *owner, QObject *parent) : modelBaseclass(owner, parent) {}
