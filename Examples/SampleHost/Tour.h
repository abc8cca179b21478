#pragma once

#include <functional>

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "TourBackend.h"

class SampleWindow;
class QWidget;

// A scripted walk down the main road of the Tap to Pay flow, as a merchant would take it:
// start, loading, onboarding, charge, tip, postsale, payments, the support centre, a keyed charge,
// close; then one web feature, against a backend of its own on this machine. It waits for each screen,
// lets its animations settle, saves a picture of it, then does what the merchant does there.
// It fails when a screen it expects never shows.
class Tour : public QObject {
    Q_OBJECT
public:
    Tour(SampleWindow* window, QString directory);

    void start();
    QStringList missingSteps() const { return missing_; }

signals:
    void finished(bool succeeded);

private:
    struct Step {
        Step(QString name, QString screen, std::function<bool()> act, QStringList dependents = {}, QString text = {})
            : name(std::move(name)), screen(std::move(screen)), act(std::move(act)), dependents(std::move(dependents)),
              text(std::move(text)) {}
        QString name;
        // The screen that must show (its object name), found anywhere in the host window.
        QString screen;
        // What the merchant does there; false when the screen cannot do it in this build.
        std::function<bool()> act;
        // Steps that need this step's action; skipped (and reported) when it cannot be done.
        QStringList dependents;
        // When given, the screen counts as shown only once it says this.
        QString text;
    };

    void next();
    void poll();
    QWidget* find(const QString& objectName) const;
    bool click(const QString& objectName, QWidget* within = nullptr);
    // Presses a flow's Close and counts it: the host must hear of each close once.
    bool closeFlow(QWidget* flow);
    bool startWebFeature();
    void capture(const QString& name);

    SampleWindow* window_;
    QString directory_;
    QList<Step> steps_;
    int index_ = -1;
    int shot_ = 0;
    QTimer poll_;
    QElapsedTimer waited_;
    QStringList missing_;
    int closes_ = 0;
    TourBackend backend_;
};
