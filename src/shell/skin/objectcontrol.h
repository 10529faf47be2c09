#pragma once

#include <QWidget>

class QAccessibleInterface;

namespace skin
{

class SkinObject;
class SkinnedWindow;

// A skin object people operate or read (a button, a slider, a text, the information
// panel and its progress) as a widget of its own laid over the drawn one. It takes the
// keyboard focus in the window's order and draws the focus ring, turns Enter into a
// click and the arrow keys into slider moves, and speaks for the object to assistive
// technology. The pointer passes through it to the skin, which keeps drawing.
class ObjectControl : public QWidget
{
    Q_OBJECT
public:
    ObjectControl(SkinnedWindow &window, SkinObject &object, QWidget *parent);

    SkinObject &object() const { return m_object; }
    SkinnedWindow &skinnedWindow() const { return m_window; }

    // Buttons, sliders and control regions take the focus; texts and panels are read.
    static bool takesFocus(const SkinObject &object);
    // Whether assistive technology is told of the object at all.
    static bool isTold(const SkinObject &object, bool hasChildren);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    SkinnedWindow &m_window;
    SkinObject &m_object;
    bool m_keyboardFocus = false;
};

// Qt's accessibility asks this for the interface of an `ObjectControl`.
QAccessibleInterface *objectControlAccessible(const QString &className, QObject *object);

} // namespace skin
