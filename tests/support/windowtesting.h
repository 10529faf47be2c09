#pragma once

// Helpers for tests that drive the real windows: answering message boxes, a
// private copy of the program folder, waiting while events are processed.
#include "support/testenv.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <vector>

// Answers every message box the program shows, with OK (a question's No), and keeps its
// text from the moment it shows.
class BoxWatcher : public QObject
{
public:
    BoxWatcher() { QCoreApplication::instance()->installEventFilter(this); }
    ~BoxWatcher() override { QCoreApplication::instance()->removeEventFilter(this); }
    QStringList texts;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            if (auto *box = qobject_cast<QMessageBox *>(watched)) {
                texts << box->text();
                QMetaObject::invokeMethod(
                    box, [box] { box->done(QMessageBox::Ok); }, Qt::QueuedConnection);
            }
        return false;
    }
};

// A copy of the staged program folder whose layout file a test may change.
class ProgramCopy
{
public:
    ProgramCopy()
    {
        const QDir from(testenv::programDir());
        QDirIterator it(from.path(), QDir::Files | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString rel = from.relativeFilePath(path);
            if (rel.startsWith(QLatin1String("marlo-")))
                continue; // the program itself is not needed
            QDir().mkpath(QFileInfo(m_dir.filePath(rel)).absolutePath());
            QFile::copy(path, m_dir.filePath(rel));
        }
    }
    QString path() const { return m_dir.path(); }
    void writeLayout(const QByteArray &text)
    {
        QFile f(m_dir.filePath(QStringLiteral("Skin.ini")));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text);
    }
    void removeLayout() { QFile::remove(m_dir.filePath(QStringLiteral("Skin.ini"))); }

private:
    QTemporaryDir m_dir;
};

// Processes events until done or ms have passed; whether it is done.
inline bool waitFor(const std::function<bool()> &done, int ms = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// Paths dropped on a window from a file manager: the drag enters, then drops.
inline void dropOnWindow(QWidget &window, const QStringList &paths)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(200, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    QDropEvent drop(QPointF(200, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
}

// Steps run by a timer, one after another, each when its condition holds: the
// preview's Play keeps its own event loop running, so a test acts from inside it.
class Script
{
public:
    struct Step {
        std::function<bool()> ready;
        std::function<void()> act;
    };
    explicit Script(std::vector<Step> steps) : m_steps(std::move(steps))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // A step may not return before the later ones have run (a click on Play), and
            // a timer's slot is not entered again while it runs: each step runs on its own.
            if (m_next < m_steps.size() && m_steps[m_next].ready())
                QTimer::singleShot(0, m_steps[m_next++].act);
        });
        m_timer.start(50);
    }
    bool done() const { return m_next == m_steps.size(); }
    void stop() { m_timer.stop(); }
    size_t reached() const { return m_next; }

private:
    std::vector<Step> m_steps;
    size_t m_next = 0;
    QTimer m_timer;
};
