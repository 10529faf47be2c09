#pragma once

#include <QString>

#include <functional>

// Modal message boxes shown by the window; tests record the calls instead. Each call
// shows its box and returns; a question's answer reaches `answered` once the box has
// closed.
class MessageBoxes
{
public:
    virtual ~MessageBoxes() = default;
    virtual void warning(const QString &text) = 0;     // warning box, OK button
    virtual void information(const QString &text) = 0; // information box, OK button
    // Yes/No; true for Yes, false for No or a box closed otherwise.
    virtual void question(const QString &text, std::function<void(bool yes)> answered) = 0;
    virtual void error(const QString &text) = 0; // the application's error box
};
