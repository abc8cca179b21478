#include <cstdio>

#include <QDebug>
#include <QUrl>

// Writes outside text to the console around the log: the check must reject both lines, and not
// the ones that only speak of stdout in a comment or print into a string.
void report(const QUrl& url, const QString& reply) {
    std::fprintf(stderr, "%s\n", qPrintable(url.toString()));
    qWarning() << reply;
    const QString text = QString::asprintf("%d", 1); // not to stdout
}
