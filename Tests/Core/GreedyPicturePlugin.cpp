/*
 * A picture plugin that Qt loads statically claims every picture it is asked about, but only while
 * a GreedyPicturePlugin object lives, and counts those asks. Its handler reads any bytes as one
 * white pixel. The constructor turns claiming on and zeroes the count, and the destructor turns
 * claiming off. Both share the file-level flag and counter with the plugin.
 */
#include "GreedyPicturePlugin.h"

#include <QImage>
#include <QImageIOHandler>
#include <QImageIOPlugin>
#include <QtPlugin>

namespace {

bool claiming = false;
int asked = 0;

// Reads any bytes as one white pixel.
class GreedyHandler : public QImageIOHandler {
public:
    bool canRead() const override { return true; }
    bool read(QImage* image) override {
        *image = QImage(1, 1, QImage::Format_RGB32);
        image->fill(Qt::white);
        return true;
    }
};

} // namespace

class GreedyPictureIOPlugin : public QImageIOPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "GreedyPicturePlugin.json")

public:
    Capabilities capabilities(QIODevice* device, const QByteArray&) const override {
        // With claiming off, or when asked by format alone with no device, it offers nothing, so
        // Qt's own readers decide.
        if (!claiming || !device) return {};
        ++asked;
        return CanRead;
    }
    QImageIOHandler* create(QIODevice* device, const QByteArray& format) const override {
        auto* handler = new GreedyHandler;
        handler->setDevice(device);
        handler->setFormat(format);
        return handler;
    }
};

namespace QM::Test {

GreedyPicturePlugin::GreedyPicturePlugin() {
    claiming = true;
    ::asked = 0;
}

GreedyPicturePlugin::~GreedyPicturePlugin() { claiming = false; }

int GreedyPicturePlugin::asked() const { return ::asked; }

} // namespace QM::Test

#include "GreedyPicturePlugin.moc"

Q_IMPORT_PLUGIN(GreedyPictureIOPlugin)
