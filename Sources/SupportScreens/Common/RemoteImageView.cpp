/*
 * Shows a picture fetched by URL. The constructor centres an indeterminate progress bar and starts
 * a coroutine load. When the download returns, the decoded pixmap is stored (null on any HTTP or
 * decode failure), the spinner stays visible only on failure, and finished is emitted. Painting
 * draws the pixmap centred, scaled to fill or fit, and clipped to rounded corners.
 */
#include "SupportScreens/Common/RemoteImageView.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProgressBar>

#include <qcoro/qcorotask.h>

#include "Core/OutsidePicture.h"
#include "SupportContent/ContentSession.h"
#include "SupportScreens/Namespace.h"

namespace QM::SupportScreens {

namespace {
// The QPointer turns null if the view is deleted while the request is in flight, so the callback
// is skipped after co_await.
QCoro::Task<> loadInto(QPointer<RemoteImageView> view, QUrl url, std::function<void(RemoteImageView*, QPixmap)> done) {
    QCoro::Task<ContentSession::Download> request = ContentSession::shared().get(url, true);
    const ContentSession::Download download = co_await request;
    if (!view) co_return;
    // Outside bytes: their metadata never reaches a decoder that would quote it on the host's output.
    const QImage picture = download.isHTTPSuccess() ? Core::OutsidePicture::decode(download.body) : QImage();
    done(view.data(), QPixmap::fromImage(picture));
}
} // namespace

RemoteImageView::RemoteImageView(const QUrl& url, Scaling scaling, qreal cornerRadius, QWidget* parent)
    : QWidget(parent), url_(url), scaling_(scaling), cornerRadius_(cornerRadius) {
    setObjectName(QStringLiteral("remoteImage"));
    spinner_ = new QProgressBar(this);
    spinner_->setObjectName(QStringLiteral("spinner"));
    // A 0 to 0 range makes the bar an indeterminate busy indicator.
    spinner_->setRange(0, 0);
    spinner_->setTextVisible(false);
    spinner_->setFixedSize(40, 6);
    placeSpinner();
    load();
}

void RemoteImageView::load() {
    loadInto(this, url_, [](RemoteImageView* view, QPixmap pixmap) {
        view->pixmap_ = pixmap;
        // Until the load returns, both isLoaded and hasFailed report false.
        view->failed_ = pixmap.isNull();
        // A picture that does not load keeps the spinner in its place.
        view->spinner_->setVisible(pixmap.isNull());
        view->update();
        emit view->finished(!pixmap.isNull());
    });
}

void RemoteImageView::placeSpinner() {
    // The spinner is centred with integer division, and this runs again on each resize because the
    // size at construction is rarely final.
    spinner_->move((width() - spinner_->width()) / 2, (height() - spinner_->height()) / 2);
}

void RemoteImageView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeSpinner();
}

void RemoteImageView::paintEvent(QPaintEvent*) {
    if (pixmap_.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    if (cornerRadius_ > 0) {
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), cornerRadius_, cornerRadius_);
        painter.setClipPath(clip);
    }
    // With a 400×200 pixmap in a 200×200 view, fill gives 400×200 at x −100 (the overflow is
    // clipped to the widget), and fit gives 200×100 at y 50.
    const QSize scaled =
        pixmap_.size().scaled(size(), scaling_ == Scaling::fill ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
    painter.drawPixmap(target, pixmap_);
}

} // namespace QM::SupportScreens
