// SPDX-License-Identifier: GPL-3.0-or-later
// The filter that hands the keyboard back to the owner of a closed window.
#include "focus_return.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace {

class TFocusReturn : public QObject {
public:
    TFocusReturn(QWidget& window, QWidget& owner) : QObject(&window), Owner(&owner) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide && watched == parent() && Owner && Owner->isVisible())
            Owner->activateWindow();
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> Owner;
};

}  // namespace

void ReturnKeyboardOnClose(QWidget& window, QWidget& owner)
{
    window.installEventFilter(new TFocusReturn(window, owner));
}
