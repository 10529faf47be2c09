#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <optional>

// Keeps the machine from suspending on idle while it is held: a logind inhibitor lock
// ("sleep:idle", mode "block"), which logind keeps as long as the descriptor it hands out
// stays open. Where there is no logind (no system bus, a container, another init) holding
// it does nothing and nothing fails. Nothing waits: the lock is asked for asynchronously and
// a release before the answer closes the descriptor as soon as it comes.
class SleepInhibitor : public QObject
{
    Q_OBJECT
public:
    // logind on the system bus, connected to at the first hold (not at start-up).
    explicit SleepInhibitor(QObject *parent = nullptr);
    // logind on the given bus (the tests' own).
    explicit SleepInhibitor(QDBusConnection bus, QObject *parent = nullptr);
    ~SleepInhibitor() override; // releases

    // Asks for the lock, saying why (shown by `systemd-inhibit --list`); nothing when it is
    // held or asked for already.
    void hold(const QString &why);
    void release();

    // The lock is wanted (between hold and release) / logind's descriptor is in hand.
    bool wanted() const { return m_wanted; }
    bool held() const { return m_fd >= 0; }

signals:
    // logind's answer came: the lock is held, or it could not be had (no logind).
    void answered(bool held);

private:
    void closeDescriptor();

    std::optional<QDBusConnection> m_bus;
    bool m_wanted = false;
    bool m_asking = false;
    int m_fd = -1;
};
