#pragma once

#include <functional>
#include <optional>

#include <QFrame>

namespace QM::UI {

// The shared message card: an icon for where the problem comes from, a title, a
// message and one control per action given.
class MessageActionView : public QFrame {
    Q_OBJECT
public:
    enum class SourceDomain { tapToPay, webFeature, transactionDeclined };
    struct Action {
        QString title;
        std::function<void()> action;
    };

    MessageActionView(const QString& title, const QString& message, SourceDomain sourceDomain,
                      std::optional<Action> action = std::nullopt, std::optional<Action> secondaryAction = std::nullopt,
                      std::optional<Action> callUsAction = std::nullopt, QWidget* parent = nullptr);

signals:
    void appeared();

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace QM::UI
