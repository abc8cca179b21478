#pragma once

#include <QWidget>

#include "Screens/Namespace.h"

namespace QM::Screens {

// The teaching picture: the merchant's phone with a card, or a second phone, held to its top.
class EducationIllustration : public QWidget {
    Q_OBJECT
public:
    enum class Subject { card, phone };
    explicit EducationIllustration(Subject subject, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {270, 220}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Subject subject_;
};

} // namespace QM::Screens
