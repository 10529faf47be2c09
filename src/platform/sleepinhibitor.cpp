/*
 * Holds a logind sleep-and-idle inhibitor lock by calling logind's Manager Inhibit method over
 * D-Bus without waiting, then keeping a duplicate of the descriptor it returns. The lock lasts as
 * long as that copy stays open. hold marks the lock as wanted and starts at most one request at a
 * time. The reply handler either keeps the descriptor or, if release cleared the wish meanwhile,
 * closes it at once. Each reply, and a missing bus, is reported through answered.
 */
#include "platform/sleepinhibitor.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QLoggingCategory>

#include <fcntl.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcInhibit, "marlo.inhibit", QtInfoMsg)

SleepInhibitor::SleepInhibitor(QObject *parent) : QObject(parent) {}

SleepInhibitor::SleepInhibitor(QDBusConnection bus, QObject *parent)
    : QObject(parent), m_bus(std::move(bus))
{
}

SleepInhibitor::~SleepInhibitor()
{
    closeDescriptor();
}

void SleepInhibitor::hold(const QString &why)
{
    m_wanted = true;
    // m_wanted is set before this check, so a release then hold while a request is pending still
    // keeps the lock that request brings.
    if (m_fd >= 0 || m_asking)
        return;
    // The system bus is opened lazily, on the first hold, unless the constructor was given one.
    if (!m_bus)
        m_bus = QDBusConnection::systemBus();
    if (!m_bus->isConnected()) {
        qCDebug(lcInhibit, "no system bus: the machine may sleep during the run");
        emit answered(false);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep:idle") << QStringLiteral("Marlo Video Converter") << why
         << QStringLiteral("block");
    // Set before the call goes out, so a second hold while waiting returns early instead of asking
    // twice.
    m_asking = true;
    auto *watcher = new QDBusPendingCallWatcher(m_bus->asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher *done) {
                // The watcher is deleted later because this runs inside its own finished signal.
                done->deleteLater();
                m_asking = false;
                const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *done;
                if (reply.isError() || !reply.value().isValid()) {
                    qCDebug(lcInhibit, "no sleep lock: %s",
                            qPrintable(reply.error().message()));
                    emit answered(false);
                    return;
                }
                // The reply's descriptor closes with it: a copy of our own is kept.
                const int fd = fcntl(reply.value().fileDescriptor(), F_DUPFD_CLOEXEC, 3);
                if (fd < 0) {
                    emit answered(false);
                    return;
                }
                m_fd = fd;
                if (!m_wanted) {
                    // Released while the answer was on its way.
                    closeDescriptor();
                    emit answered(false);
                    return;
                }
                emit answered(true);
            });
}

void SleepInhibitor::release()
{
    m_wanted = false;
    closeDescriptor();
}

void SleepInhibitor::closeDescriptor()
{
    // Resetting to -1 makes repeated releases and the destructor after a release close nothing
    // twice.
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}
