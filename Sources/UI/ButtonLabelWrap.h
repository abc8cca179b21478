#pragma once

#include <optional>

#include <QObject>

#include "UI/Namespace.h"

class QPushButton;

namespace QM::UI {

// Lets a kit button's label run over several lines when it does not fit its width: the
// button grows to hold the lines instead of letting the text spill over its edges. A label
// that fits is drawn by the style as usual.
class ButtonLabelWrap : public QObject {
    Q_OBJECT
public:
    // Installs itself on `button` once.
    static void install(QPushButton* button);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ButtonLabelWrap(QPushButton* button);
    // The label's room: the button less its padding and border.
    QRect textArea() const;
    bool fitsOnOneLine() const;
    void fitHeight();
    void paint();

    QPushButton* button_;
    // The button's own minimum height while a long label holds it taller.
    std::optional<int> ownHeight_;
};

} // namespace QM::UI
