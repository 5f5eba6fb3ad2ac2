// SPDX-License-Identifier: GPL-3.0-or-later
// The max-number bar's accessible interface and the factory that gives it to Qt.
#include "dialog_accessibility.h"

#include <QScrollBar>

namespace {

// Integer halving undoes this: position 6 gives 13, and 13 / 2 is 6 again.
int MaxNumberAt(int position) { return 2 * position + 1; }

// A null result leaves the object to Qt's other factories and its built-in interfaces, so other
// widgets keep their usual ones.
QAccessibleInterface* DialogFactory(const QString&, QObject* object)
{
    auto* bar = qobject_cast<QScrollBar*>(object);
    if (bar != nullptr && bar->objectName() == QLatin1String("Bar1"))
        return new TMaxNumberBarAccessible(bar);
    return nullptr;
}

}  // namespace

void InstallDialogAccessibility()
{
    // The static initialiser runs on the first call only, so later dialogs add no second factory.
    static const bool installed = [] {
        QAccessible::installFactory(DialogFactory);
        return true;
    }();
    (void)installed;
}

TMaxNumberBarAccessible::TMaxNumberBarAccessible(QScrollBar* bar) : QAccessibleWidget(bar, QAccessible::ScrollBar) {}

QScrollBar* TMaxNumberBarAccessible::Bar() const { return static_cast<QScrollBar*>(widget()); }

QString TMaxNumberBarAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Name)
        return QStringLiteral("Max number");
    if (t == QAccessible::Value)
        return QString::number(MaxNumberAt(Bar()->value()));
    return QAccessibleWidget::text(t);
}

void* TMaxNumberBarAccessible::interface_cast(QAccessible::InterfaceType t)
{
    // The cast picks out the value interface's own base within the object; a void pointer to the
    // whole object would be read wrongly.
    if (t == QAccessible::ValueInterface)
        return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
}

QVariant TMaxNumberBarAccessible::currentValue() const { return MaxNumberAt(Bar()->value()); }

// An even number lands on the odd one above it: 14 / 2 is position 7, which reads back as 15.
void TMaxNumberBarAccessible::setCurrentValue(const QVariant& value)
{
    // The bar clamps, so any number from outside lands on a position it has.
    Bar()->setValue(value.toInt() / 2);
}

QVariant TMaxNumberBarAccessible::maximumValue() const { return MaxNumberAt(Bar()->maximum()); }
QVariant TMaxNumberBarAccessible::minimumValue() const { return MaxNumberAt(Bar()->minimum()); }
QVariant TMaxNumberBarAccessible::minimumStepSize() const { return 2 * Bar()->singleStep(); }
