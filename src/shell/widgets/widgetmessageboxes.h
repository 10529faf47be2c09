#pragma once

#include "core/messageboxes.h"

#include <QPointer>

#include <functional>
#include <QWidget>

// Message boxes over the main window.
class WidgetMessageBoxes : public MessageBoxes
{
public:
    explicit WidgetMessageBoxes(QWidget *parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget *parent) { m_parent = parent; }
    // Without a window (batch): every text goes here instead of a box, and a question is
    // answered No.
    std::function<void(const QString &)> toConsole;

    void warning(const QString &text) override;
    void information(const QString &text) override;
    void question(const QString &text, std::function<void(bool yes)> answered) override;
    void error(const QString &text) override;

private:
    QPointer<QWidget> m_parent;
};
