// SPDX-License-Identifier: GPL-3.0-or-later
// Painting of the table's cells, and the notices of their changes that
// assistive technology needs.
#include "table_label.h"

#include <QAccessible>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

#include <utility>

TTableLabel::TTableLabel(const QString& name, QWidget* parent) : QWidget(parent)
{
    setObjectName(name);
    setFocusPolicy(Qt::NoFocus);
    // The colours and fonts are fixed by the table, not by the desktop's theme.
    setAutoFillBackground(false);
    if (parent)
        parent->installEventFilter(this);
}

void TTableLabel::setText(const QString& text)
{
    if (text == Text)
        return;
    const QString before = std::exchange(Text, text);
    update();
    if (!QAccessible::isActive())
        return;
    // The name change that a label tells, for readers that follow names; readers
    // that cache the text need the text itself.
    if (accessibleName().isEmpty()) {
        QAccessibleEvent renamed(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&renamed);
    }
    QAccessibleTextUpdateEvent changed(this, 0, before, text);
    QAccessible::updateAccessibility(&changed);
}

void TTableLabel::setAlignment(Qt::Alignment alignment)
{
    Align = alignment;
    update();
}

bool TTableLabel::event(QEvent* event)
{
    // The foundations' tool-tips are their accessible descriptions.
    if (event->type() == QEvent::ToolTipChange && QAccessible::isActive()) {
        QAccessibleEvent changed(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&changed);
    }
    return QWidget::event(event);
}

bool TTableLabel::eventFilter(QObject* watched, QEvent* event)
{
    // A cell that the window's new height uncovers or covers (the Info box with
    // Line Hint) comes into or out of view without any event of its own.
    if (watched == parentWidget() && event->type() == QEvent::Resize && !isHidden() &&
        QAccessible::isActive()) {
        const auto* resize = static_cast<const QResizeEvent*>(event);
        const bool before = geometry().intersects(QRect(QPoint(), resize->oldSize()));
        const bool now = geometry().intersects(QRect(QPoint(), resize->size()));
        if (before != now) {
            QAccessibleEvent changed(this, now ? QAccessible::ObjectShow : QAccessible::ObjectHide);
            QAccessible::updateAccessibility(&changed);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TTableLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(font());
    // Only the horizontal part of the alignment applies: text always starts at the top.
    const Qt::Alignment horizontal = alignment() & Qt::AlignHorizontal_Mask;
    painter.drawText(rect(), static_cast<int>(horizontal | Qt::AlignTop) | Qt::TextWordWrap, text());
}

void TTableLabel::mousePressEvent(QMouseEvent* event)
{
    if (!OnMouseDown) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    OnMouseDown(this, event->button(), event->modifiers(), at.x(), at.y());
}
