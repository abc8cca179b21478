#pragma once

#include <QPixmap>
#include <QUrl>
#include <QWidget>

#include "SupportScreens/Namespace.h"

class QProgressBar;

namespace QM::SupportScreens {

// A picture loaded from a URL through the content session (and so its cache), with a
// spinner while it loads and after it fails.
class RemoteImageView : public QWidget {
    Q_OBJECT
public:
    enum class Scaling { fill, fit };

    RemoteImageView(const QUrl& url, Scaling scaling, qreal cornerRadius = 0, QWidget* parent = nullptr);

    QUrl url() const { return url_; }
    bool isLoaded() const { return !pixmap_.isNull(); }
    bool hasFailed() const { return failed_; }

signals:
    void finished(bool loaded);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void load();
    void placeSpinner();

    QUrl url_;
    Scaling scaling_;
    qreal cornerRadius_;
    QPixmap pixmap_;
    bool failed_ = false;
    QProgressBar* spinner_ = nullptr;
};

} // namespace QM::SupportScreens
