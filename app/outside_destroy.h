// SPDX-License-Identifier: GPL-3.0-or-later
// Notices when another X client destroys one of our windows: the main window
// then ends the game, so that a game without a window does not keep running and
// holding the single-instance lock; the dialog then closes as if cancelled, so
// that the main window it keeps disabled comes back.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

// While it lives, the destruction of window's X window by anyone but Qt itself
// calls gone. Until the widget has a new X window Qt still draws on the old
// one; the errors that earns tell nothing and are swallowed.
class TWatchDestroyedFromOutside : public QAbstractNativeEventFilter {
public:
    TWatchDestroyedFromOutside(QWidget& window, std::function<void()> gone);
    ~TWatchDestroyedFromOutside() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    QPointer<QWidget> Window;
    std::function<void()> Gone;
    std::vector<std::uint32_t> Dead;  // X windows destroyed from outside
};
