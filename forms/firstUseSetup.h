#pragma once

#include <QObject>
#include <functional>

class QWidget;

// Runs a setup once, just before a control first takes a mouse press or a
// key. A combo box's popup or a date control's calendar is a whole tree of
// widgets, built under the style sheet as soon as anything asks for it; most
// editors are closed again without either being opened, so they are only
// built, and set up, when the user may be about to open them.
class firstUseSetup : public QObject
{
public:
    // The setup belongs to the control and goes with it.
    static void attach(QWidget *control, std::function<void()> setup);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    firstUseSetup(QWidget *control, std::function<void()> setup);

    std::function<void()> m_setup;
};
