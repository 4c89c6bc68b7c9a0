#include "models/modelmiscshells.h"

modelResource::modelResource(undoRecorder *owner, QObject *parent) : modelBaseclass(owner, parent) {}

modelCamera::modelCamera(undoRecorder *owner, QObject *parent) : modelBaseclass(owner, parent) {}

modelReport::modelReport(undoRecorder *owner, QObject *parent) : modelBaseclass(owner, parent) {}
