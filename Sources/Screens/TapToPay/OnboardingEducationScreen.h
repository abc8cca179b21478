#pragma once

#include <QList>

#include "Screens/Namespace.h"
#include "UI/ViewController.h"

class QLabel;

namespace QM::Screens {

// One of the two short teaching pages before the first reader set-up: how to take a card, then
// a phone wallet. The page sends nothing; the flow's "Next" goes on.
class OnboardingEducationScreen : public UI::ViewController {
    Q_OBJECT
public:
    enum class Kind { cardPay, phonePay };

    explicit OnboardingEducationScreen(Kind kind, QWidget* parent = nullptr);

    Kind kind() const { return kind_; }
    QList<QLabel*> instructionsLabels() const { return instructionsLabels_; }

    // The rich text of one instruction: wrapped lines indented by 20 pixels.
    static QString indentedInstruction(const QString& text);

protected:
    void viewWillAppear() override;
    void viewDidAppear() override;

private:
    Kind kind_;
    QLabel* titleLabel_ = nullptr;
    QWidget* imageView_ = nullptr;
    QList<QLabel*> instructionsLabels_;
};

} // namespace QM::Screens
