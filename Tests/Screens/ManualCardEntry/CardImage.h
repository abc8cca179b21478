#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QStringList>

namespace QM::ManualCardTest {

// A card as a camera would see it: light print on a dark card, one value to a line.
inline QImage cardImage(const QStringList& lines) {
    QImage image(856, 540, QImage::Format_RGB32);
    image.fill(QColor(20, 40, 90));
    QPainter painter(&image);
    painter.setPen(Qt::white);
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setBold(true);
    int y = 100;
    for (const QString& line : lines) {
        font.setPixelSize(line.count(QLatin1Char(' ')) == 3 && line.size() >= 18 ? 44 : 32);
        painter.setFont(font);
        painter.drawText(60, y, line);
        y += 110;
    }
    return image;
}

} // namespace QM::ManualCardTest
