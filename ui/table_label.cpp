// Painting of the table's cells.
#include "table_label.h"

#include <QMouseEvent>
#include <QPainter>

TTableLabel::TTableLabel(const QString& name, QWidget* parent) : QLabel(parent)
{
    setObjectName(name);
    setFocusPolicy(Qt::NoFocus);
    // The colours and fonts are fixed by the table, not by the desktop's theme.
    setAutoFillBackground(false);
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
        QLabel::mousePressEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    OnMouseDown(this, event->button(), event->modifiers(), at.x(), at.y());
}
