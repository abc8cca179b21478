#pragma once

#include <QWidget>

#include "Screens/Namespace.h"
#include "Screens/Transactions/Banner.h"

class QLabel;

namespace QM::Screens {

// The full-width strip of a banner: an info mark and one line of text that shrinks to half
// its size before it is cut, never lower than 53 points.
class BannerView : public QWidget {
    Q_OBJECT
public:
    explicit BannerView(QWidget* parent = nullptr);
    void setBanner(const Banner& banner);
    QString text() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fit();

    QLabel* icon_ = nullptr;
    QLabel* text_ = nullptr;
    QString fullText_;
};

} // namespace QM::Screens
