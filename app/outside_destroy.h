// SPDX-License-Identifier: GPL-3.0-or-later
// Ends the program when another X client destroys the main window, so that a
// game without a window does not keep running and holding the single-instance lock.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QWidget>

#include <cstdint>

// While it lives, the destruction of window's X window by anyone but Qt itself
// quits the message loop with exit code 0, as a close would.
class TQuitWhenDestroyedFromOutside : public QAbstractNativeEventFilter {
public:
    explicit TQuitWhenDestroyedFromOutside(QWidget& window);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    QPointer<QWidget> Window;
    std::uint32_t Gone = 0;
};
