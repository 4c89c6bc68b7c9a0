// Opening and filling the report window through the hooks its layer
// installs.

#include "document/document.h"

// One set of hooks serves all documents, and each is tested before its call, so a report whose
// hook is not installed is silently skipped.
document::reportWindowHooks_t document::reportWindowHooks;

widgetReport *document::reportWidget(const QString &title) {
  widgetReport *window = nullptr;
  // The answer comes back through a pointer to a local, so a receiver has to be connected
  // directly: a queued one would run after this function had returned.
  emit signal_openReportWidget(title, &window);
  // Used only when no receiver supplied a window. Without this hook too, null is returned, which
  // the fill functions below accept.
  if (!window && reportWindowHooks.create)
    window = reportWindowHooks.create(this, title, nullptr);
  if (window && reportWindowHooks.showRaised)
    reportWindowHooks.showRaised(window);
  return window;
}

void document::reportEntityList(widgetReport *window, const QString &title, const QString &text,
                                const ptrarray<abstractEntity> &entities) {
  if (window && reportWindowHooks.entityList)
    reportWindowHooks.entityList(window, title, text, entities);
}

void document::reportNameList(widgetReport *window, const QString &title, const QString &text,
                              const QStringList &names) {
  if (window && reportWindowHooks.nameList)
    reportWindowHooks.nameList(window, title, text, names);
}

void document::reportNameMapping(widgetReport *window, const QString &title, const QString &text,
                                 const QMap<QString, QString> &map) {
  if (window && reportWindowHooks.nameMapping)
    reportWindowHooks.nameMapping(window, title, text, map);
}
