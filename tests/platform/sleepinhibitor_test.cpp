// The sleep lock against a stand-in for logind on a private bus (logind-run.sh): asked for
// with what logind needs, held while wanted, gone from logind's own list once released or
// once its holder ends; and no harm where there is no logind.
#include "platform/sleepinhibitor.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QElapsedTimer>
#include <QSignalSpy>

#include <functional>
#include <vector>

namespace
{

bool waitFor(const std::function<bool()> &done, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

QDBusConnection busFrom(const char *variable, const QString &name)
{
    const QString address = qEnvironmentVariable(variable);
    return QDBusConnection::connectToBus(address, name);
}

struct Lock {
    QString what, who, why, mode;
};

// logind's own account of the locks it holds.
std::vector<Lock> listed(QDBusConnection &bus)
{
    const QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("ListInhibitors"));
    const QDBusMessage reply = bus.call(call);
    std::vector<Lock> locks;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return locks;
    const QDBusArgument array = reply.arguments().at(0).value<QDBusArgument>();
    array.beginArray();
    while (!array.atEnd()) {
        Lock lock;
        uint uid = 0, pid = 0;
        array.beginStructure();
        array >> lock.what >> lock.who >> lock.why >> lock.mode >> uid >> pid;
        array.endStructure();
        locks.push_back(lock);
    }
    array.endArray();
    return locks;
}

} // namespace

TEST(SleepInhibitor, HoldsLogindsLockWhileWanted)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("MARLO_TEST_LOGIND_BUS")) << "run under logind-run.sh";
    QDBusConnection bus = busFrom("MARLO_TEST_LOGIND_BUS", QStringLiteral("checker"));
    ASSERT_TRUE(bus.isConnected());
    ASSERT_TRUE(listed(bus).empty());

    SleepInhibitor inhibitor(busFrom("MARLO_TEST_LOGIND_BUS", QStringLiteral("holder")));
    QSignalSpy answers(&inhibitor, &SleepInhibitor::answered);
    inhibitor.hold(QStringLiteral("Converting 3 files"));
    inhibitor.hold(QStringLiteral("asked again while asking"));
    ASSERT_TRUE(waitFor([&] { return answers.count() > 0; }));
    EXPECT_EQ(answers.count(), 1);
    EXPECT_TRUE(answers.at(0).at(0).toBool());
    EXPECT_TRUE(inhibitor.held());
    std::vector<Lock> locks = listed(bus);
    ASSERT_EQ(locks.size(), 1u);
    EXPECT_EQ(locks[0].what, QStringLiteral("sleep:idle"));
    EXPECT_EQ(locks[0].who, QStringLiteral("Marlo Video Converter"));
    EXPECT_EQ(locks[0].why, QStringLiteral("Converting 3 files"));
    EXPECT_EQ(locks[0].mode, QStringLiteral("block"));

    // Held again: still one lock.
    inhibitor.hold(QStringLiteral("again"));
    waitFor([] { return false; }, 100);
    EXPECT_EQ(listed(bus).size(), 1u);

    inhibitor.release();
    EXPECT_FALSE(inhibitor.held());
    EXPECT_TRUE(waitFor([&] { return listed(bus).empty(); })) << "logind still holds the lock";

    // Held anew, then the holder goes (the program ends): the lock goes with it.
    {
        SleepInhibitor second(busFrom("MARLO_TEST_LOGIND_BUS", QStringLiteral("second")));
        QSignalSpy secondAnswers(&second, &SleepInhibitor::answered);
        second.hold(QStringLiteral("Converting"));
        ASSERT_TRUE(waitFor([&] { return secondAnswers.count() > 0; }));
        EXPECT_EQ(listed(bus).size(), 1u);
    }
    EXPECT_TRUE(waitFor([&] { return listed(bus).empty(); }));
}

TEST(SleepInhibitor, AReleaseBeforeLogindAnswersLeavesNoLock)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("MARLO_TEST_LOGIND_BUS"));
    QDBusConnection bus = busFrom("MARLO_TEST_LOGIND_BUS", QStringLiteral("checker"));
    SleepInhibitor inhibitor(busFrom("MARLO_TEST_LOGIND_BUS", QStringLiteral("early")));
    QSignalSpy answers(&inhibitor, &SleepInhibitor::answered);
    inhibitor.hold(QStringLiteral("Converting"));
    inhibitor.release(); // before the event loop has seen the answer
    ASSERT_TRUE(waitFor([&] { return answers.count() > 0; }));
    EXPECT_FALSE(inhibitor.held());
    EXPECT_TRUE(waitFor([&] { return listed(bus).empty(); }));
}

// No logind on the bus, or no bus at all (a container): asking fails quietly.
TEST(SleepInhibitor, WithoutLogindNothingFails)
{
    for (const char *variable : {"MARLO_TEST_EMPTY_BUS", "MARLO_TEST_NO_SUCH_BUS"}) {
        SCOPED_TRACE(variable);
        SleepInhibitor inhibitor(busFrom(variable, QString::fromLatin1(variable)));
        QSignalSpy answers(&inhibitor, &SleepInhibitor::answered);
        inhibitor.hold(QStringLiteral("Converting"));
        ASSERT_TRUE(waitFor([&] { return answers.count() > 0; }));
        EXPECT_FALSE(answers.at(0).at(0).toBool());
        EXPECT_FALSE(inhibitor.held());
        EXPECT_TRUE(inhibitor.wanted());
        inhibitor.release();
        EXPECT_FALSE(inhibitor.wanted());
    }
}
