#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

// Runs `start`, which opens the dialog (modal, without a loop of its own), calls
// `whileShown` once it shows, and returns when it has closed. A dialog still open after
// five seconds is closed, so that a broken case fails instead of hanging the run.
inline void runModal(QDialog &dialog, const std::function<void()> &start,
                     const std::function<void()> &whileShown)
{
    bool ran = false;
    QTimer act;
    act.setSingleShot(true);
    QObject::connect(&act, &QTimer::timeout, [&] {
        ran = true;
        EXPECT_TRUE(dialog.isVisible());
        whileShown();
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        ADD_FAILURE() << "the dialog was still open";
        dialog.done(QDialog::Rejected);
    });
    act.start(0);
    guard.start(5000);
    start();
    const QDeadlineTimer deadline(6000);
    while (!(ran && !dialog.isVisible()) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(ran);
    EXPECT_FALSE(dialog.isVisible());
}
