#include "Core/Defaults.h"

#include <QCoreApplication>

namespace QM {

Defaults::Defaults(std::shared_ptr<QSettings> settings, QString keyPrefix)
    : settings_(std::move(settings)), keyPrefix_(std::move(keyPrefix)) {}

std::shared_ptr<Defaults> Defaults::standard(const QString& keyPrefix) {
    const QString organization = QCoreApplication::organizationName().isEmpty() ? QStringLiteral("Quillmark")
                                                                                : QCoreApplication::organizationName();
    const QString application = QCoreApplication::applicationName().isEmpty() ? QStringLiteral("QuillmarkHost")
                                                                              : QCoreApplication::applicationName();
    return std::make_shared<Defaults>(std::make_shared<QSettings>(organization, application), keyPrefix);
}

bool Defaults::flag(const QString& key) const {
    const QVariant value = settings_->value(keyPrefix_ + key);
    // Only a real boolean counts; anything unreadable is "never written".
    if (!value.isValid()) return false;
    const QString text = value.toString().trimmed().toLower();
    return text == QLatin1String("true") || text == QLatin1String("1");
}

void Defaults::set(bool value, const QString& key) {
    settings_->setValue(keyPrefix_ + key, value);
    settings_->sync();
}

} // namespace QM
