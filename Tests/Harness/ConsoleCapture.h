#pragma once

#include <unistd.h>

#include <cstdio>

#include <QFile>
#include <QString>
#include <QTemporaryFile>

namespace QM::Test {

// Everything the process writes to standard output and standard error while it lives, in one
// file. A check that fails inside leaves without finish(): what was caught is shown after all.
class ConsoleCapture {
public:
    ConsoleCapture() {
        file_.open();
        std::fflush(stdout);
        std::fflush(stderr);
        savedOut_ = ::dup(STDOUT_FILENO);
        savedErr_ = ::dup(STDERR_FILENO);
        ::dup2(file_.handle(), STDOUT_FILENO);
        ::dup2(file_.handle(), STDERR_FILENO);
    }
    ~ConsoleCapture() {
        if (savedOut_ < 0) return;
        const QByteArray text = finish().toUtf8();
        std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    }
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    // What has reached the console so far.
    QString text() {
        std::fflush(stdout);
        std::fflush(stderr);
        QFile file(file_.fileName());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    QString finish() {
        const QString caught = text();
        ::dup2(savedOut_, STDOUT_FILENO);
        ::dup2(savedErr_, STDERR_FILENO);
        ::close(savedOut_);
        ::close(savedErr_);
        savedOut_ = savedErr_ = -1;
        return caught;
    }

private:
    QTemporaryFile file_;
    int savedOut_ = -1;
    int savedErr_ = -1;
};

} // namespace QM::Test
