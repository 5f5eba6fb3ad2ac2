// SPDX-License-Identifier: GPL-3.0-or-later
// What assistive technology learns of the dialog's scroll bar: the max number
// it chooses, not its raw position.
#pragma once

#include <QAccessibleWidget>

class QScrollBar;

// The max-number bar as a screen reader sees it: named "Max number", with the
// value 2p + 1 for position p, from 5 to 25 in steps of 2; a value set from
// outside moves the bar to the position that stands for it.
class TMaxNumberBarAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit TMaxNumberBarAccessible(QScrollBar* bar);

    QString text(QAccessible::Text t) const override;
    void* interface_cast(QAccessible::InterfaceType t) override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

private:
    QScrollBar* Bar() const;
};

// Makes Qt use TMaxNumberBarAccessible for the scroll bar named "Bar1". Safe
// to call more than once.
void InstallDialogAccessibility();
