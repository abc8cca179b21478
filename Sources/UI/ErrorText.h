#pragma once

#include <QWidget>

#include "UI/Namespace.h"

class QLabel;

namespace QM::UI {

// The kit's inline error line: an info mark and a red footnote, leading-aligned.
class ErrorText : public QWidget {
    Q_OBJECT
public:
    explicit ErrorText(const QString& message, QWidget* parent = nullptr);
    void setMessage(const QString& message);
    QString message() const;

private:
    QLabel* text_ = nullptr;
};

} // namespace QM::UI
