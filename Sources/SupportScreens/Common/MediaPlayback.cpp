#include "SupportScreens/Common/MediaPlayback.h"

#include <dlfcn.h>

#include <QMediaPlayer>
#include <QStringList>

#include "Core/Log.h"
#include "SupportScreens/Namespace.h"

namespace QM::SupportScreens {

namespace {

// The elements Qt's GStreamer player builds its pipeline from; a support video reaches it from
// memory, through `appsrc` and `decodebin`. Those, `uridecodebin` and the video converters come
// from the base plugins, the rest from the core elements.
constexpr const char* kRequiredElements[] = {"uridecodebin", "appsrc",     "decodebin",  "input-selector", "queue",
                                             "videoconvert", "videoscale", "capsfilter", "identity",       "fakesink"};

// The registry is read through the same library Qt's backend loads, opened by name so
// the kit needs no GStreamer headers. gst_init_check is idempotent and is what Qt calls
// too; factory look-ups only read the registry, so a broken install reports rather than
// crashes. (A child process would survive a crash as well, but needs a probe program
// installed beside every host; this is cheaper and asks exactly what the backend asks.)
QString probeGStreamer() {
    const QByteArray backend = qgetenv("QT_MEDIA_BACKEND");
    if (!backend.isEmpty() && backend != "gstreamer") return {}; // another backend: Qt's own checks hold

    void* gst = dlopen("libgstreamer-1.0.so.0", RTLD_NOW | RTLD_GLOBAL);
    if (!gst) return {}; // Qt's GStreamer backend cannot load either, so it is not the one Qt uses

    using InitCheck = int (*)(int*, char***, void**);
    using FactoryFind = void* (*)(const char*);
    using Unref = void (*)(void*);
    auto initCheck = reinterpret_cast<InitCheck>(dlsym(gst, "gst_init_check"));
    auto factoryFind = reinterpret_cast<FactoryFind>(dlsym(gst, "gst_element_factory_find"));
    auto unref = reinterpret_cast<Unref>(dlsym(gst, "gst_object_unref"));
    if (!initCheck || !factoryFind || !unref) return QStringLiteral("GStreamer is incomplete");
    if (!initCheck(nullptr, nullptr, nullptr)) return QStringLiteral("GStreamer does not start");

    QStringList missing;
    for (const char* name : kRequiredElements) {
        if (void* factory = factoryFind(name)) unref(factory);
        else missing << QString::fromLatin1(name);
    }
    // The library stays loaded: GStreamer cannot be unloaded once initialised.
    if (missing.isEmpty()) return {};
    return QStringLiteral("GStreamer lacks %1 (install gstreamer1.0-plugins-base)")
        .arg(missing.join(QStringLiteral(", ")));
}

} // namespace

QString MediaPlayback::unavailableReason() {
    static const QString reason = [] {
        QString r = probeGStreamer();
        if (!r.isEmpty()) Log::shared().log(QStringLiteral("Video playback is off: %1").arg(r), Log::Severity::warning);
        return r;
    }();
    return reason;
}

QMediaPlayer* MediaPlayback::makePlayer(QObject* parent, QString* reason) {
    QString why = unavailableReason();
    QMediaPlayer* player = nullptr;
    if (why.isEmpty()) {
        player = new QMediaPlayer(parent);
        if (!player->isAvailable()) {
            delete player;
            player = nullptr;
            why = QStringLiteral("No media playback on this system");
        }
    }
    if (reason) *reason = why;
    return player;
}

} // namespace QM::SupportScreens
