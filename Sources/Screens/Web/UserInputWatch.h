#pragma once

#include <QElapsedTimer>
#include <QObject>

#include "Screens/Namespace.h"

class QWidget;

namespace QM::Screens::Web {

// Remembers when the user last clicked, tapped or pressed Enter or Space in a widget or any
// of its children (a web view's content widget comes and goes with its page), so that a
// navigation can tell a tapped link from one a page's script started.
class UserInputWatch : public QObject {
    Q_OBJECT
public:
    explicit UserInputWatch(QWidget* watched);

    // Input arrived within the last second: long enough for the engine to ask about the
    // navigation it caused, short enough that a page's later script does not count.
    bool isRecent() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QObject* object);

    QElapsedTimer lastInput_;
};

} // namespace QM::Screens::Web
