#pragma once

#include <QStringList>
#include <QWidget>

#include "Screens/Namespace.h"

class QAbstractButton;

namespace QM::Screens {

// The bar over the keyboard of the receipt's contact field: buttons that type the pieces of
// an e-mail address a phone keypad lacks.
class SymbolBar : public QWidget {
    Q_OBJECT
public:
    explicit SymbolBar(QWidget* parent = nullptr);
    static QStringList symbols();
    QList<QAbstractButton*> buttons() const { return buttons_; }

signals:
    void symbolTapped(const QString& symbol);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<QAbstractButton*> buttons_;
};

} // namespace QM::Screens
