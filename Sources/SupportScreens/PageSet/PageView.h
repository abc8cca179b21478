#pragma once

#include <QFrame>

#include "SupportContent/Page.h"
#include "SupportScreens/Namespace.h"

namespace QM::SupportScreens {

class LoopingVideoPlayer;

// One page of a page set: title, Markdown content and a picture, or a looping video
// when the picture URL ends in ".mp4". Plain: a full-height column; card: a dark card.
class PageView : public QFrame {
    Q_OBJECT
public:
    PageView(const Page& page, Page::Theme theme, QWidget* parent = nullptr);

    const Page& page() const { return page_; }
    Page::Theme theme() const { return theme_; }
    LoopingVideoPlayer* loopingVideoPlayer() const { return videoPlayer_; }

    // True when `url` names a video by its extension (exactly "mp4").
    static bool isVideo(const QUrl& url);

    bool hasHeightForWidth() const override { return theme_ == Page::Theme::card; }
    int heightForWidth(int width) const override;

private:
    QWidget* makeMediaSlot();

    Page page_;
    Page::Theme theme_;
    LoopingVideoPlayer* videoPlayer_ = nullptr;
};

} // namespace QM::SupportScreens
