#pragma once

#include <QDir>
#include <QString>

namespace QM::Test {

// Where tests put pictures of screens for a person to look at.
inline QString outputDirectory() {
    QString dir =
        qEnvironmentVariable("QM_TEST_OUTPUT_DIR", QDir::tempPath() + QStringLiteral("/quillmark-test-output"));
    QDir().mkpath(dir);
    return dir;
}

} // namespace QM::Test
