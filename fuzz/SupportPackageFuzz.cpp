// Feeds arbitrary bytes to the support-content decoder: it must answer with a package
// or an error, never crash, and a package it accepts must survive a write and re-read.
#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "SupportContent/Package.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QM::SupportContent::HostApp host{QStringLiteral("co.example.pos"), QStringLiteral("1.2.3")};
    const auto package = QM::SupportContent::Package::decode(bytes, host);
    if (package.isSuccess()) {
        const auto& p = package.value();
        (void)p.pageSetsByID();
        (void)p.minimumDuration(QM::SupportContent::LoadingFlow::tapToPay);
        const auto again = QM::SupportContent::Package::decode(QM::Core::Json::serialize(p.toJson()), host);
        if (!again.isSuccess()) __builtin_trap();
    }
    (void)QM::SupportContent::Target::fromString(QString::fromUtf8(bytes));
    (void)QM::SupportContent::SemanticVersion::parse(QString::fromUtf8(bytes));
    return 0;
}
