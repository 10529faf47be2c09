/*
 * Shows warnings, information, questions and errors as application-modal message boxes that return
 * at once and delete themselves once closed. When toConsole is set, every text goes there instead
 * and no box opens.
 */
#include "shell/widgets/widgetmessageboxes.h"

#include <QApplication>
#include <QMessageBox>

namespace
{

// A box modal to the whole program that goes once answered; the caller goes on at once.
QMessageBox *openBox(QWidget *parent, QMessageBox::Icon icon, const QString &text,
                     QMessageBox::StandardButtons buttons)
{
    auto *box = new QMessageBox(icon, QApplication::applicationDisplayName(), text, buttons, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // This blocks input to all of the program's windows, but show() does not wait, so the caller
    // continues before any answer.
    box->setWindowModality(Qt::ApplicationModal);
    box->show();
    return box;
}

} // namespace

void WidgetMessageBoxes::warning(const QString &text)
{
    if (toConsole)
        return toConsole(text);
    openBox(m_parent, QMessageBox::Warning, text, QMessageBox::Ok);
}

void WidgetMessageBoxes::information(const QString &text)
{
    if (toConsole)
        return toConsole(text);
    openBox(m_parent, QMessageBox::Information, text, QMessageBox::Ok);
}

void WidgetMessageBoxes::question(const QString &text, std::function<void(bool yes)> answered)
{
    if (toConsole) {
        toConsole(text);
        if (answered)
            answered(false);
        return;
    }
    QMessageBox *box =
        openBox(m_parent, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No);
    box->setDefaultButton(QMessageBox::Yes);
    // The handler is tied to the box and goes when it is deleted. Any result other than Yes
    // reaches answered as false.
    QObject::connect(box, &QMessageBox::finished, box,
                     [answered = std::move(answered)](int result) {
                         if (answered)
                             answered(result == QMessageBox::Yes);
                     });
}

void WidgetMessageBoxes::error(const QString &text)
{
    if (toConsole)
        return toConsole(text);
    openBox(m_parent, QMessageBox::Critical, text, QMessageBox::Ok);
}
