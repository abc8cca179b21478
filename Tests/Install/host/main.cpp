#include <cstdio>

#include <QCoreApplication>

#include <Quillmark/Quillmark.h>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QM::Configuration& configuration = QM::Configuration::defaultConfiguration();
    std::printf("%s %s %d\n", qPrintable(QM::userAgent()), qPrintable(configuration.mode.description()),
                QM::supportsTapToPay() ? 1 : 0);
    return 0;
}
