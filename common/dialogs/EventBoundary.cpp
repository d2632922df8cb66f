#include "common/dialogs/EventBoundary.h"

#include <cstdio>

void ReportAtEventBoundary(const QString& text, QObject* owner)
{
    const QString shown = text.isEmpty() ? QStringLiteral("发生未知错误。") : text;
    std::fprintf(stderr, "error at the event loop: %s\n", shown.toUtf8().constData());
    try {
        Dialogs::instance().message(Dialogs::Kind::Error, shown, QString(), owner);
    } catch (...) {
        // Nothing more can be shown; the message above is on standard error.
    }
}
