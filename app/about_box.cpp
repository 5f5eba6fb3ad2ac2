// SPDX-License-Identifier: GPL-3.0-or-later
// The program's one dialog: fixed layout, the three uses, and the keys and
// results a modal box of this program has.
#include "about_box.h"
#include "window_frame.h"

#include "dialog_accessibility.h"

#include "version.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <algorithm>

namespace {

// Metric-compatible faces keep the layout where the named faces are missing.
QFont DialogFont(const QString& family, const QString& substitute, int characterHeight)
{
    QFont font(family);
    font.setFamilies({family, substitute});
    // A pixel size is the em height, which is the character height without
    // the internal leading.
    font.setPixelSize(characterHeight);
    font.setBold(true);
    return font;
}

QLabel* MakeLabel(QWidget* parent, const QString& name, Qt::Alignment alignment)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setAlignment(alignment | Qt::AlignTop);
    label->setMargin(0);
    label->setIndent(0);
    return label;
}

QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& caption,
                        const QRect& geometry)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    return button;
}

// Fusion's metrics and buttons, which every Qt has, with a flat scroll bar of
// our own: the desktop's style may draw a bar without arrows, a thumb that
// hardly shows on its groove, or no sign of the focus at all.
class TDialogStyle : public QProxyStyle {
public:
    TDialogStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (control != CC_ScrollBar || bar == nullptr) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        const QPalette& colours = bar->palette;
        const bool enabled = bar->state & State_Enabled;
        const QColor outline = colours.color(QPalette::Shadow);
        painter->save();
        painter->setPen(Qt::NoPen);
        painter->fillRect(bar->rect, colours.color(QPalette::Base));

        const auto box = [&](const QRect& area, const QColor& fill) {
            painter->fillRect(area, fill);
            painter->setPen(outline);
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(area.adjusted(0, 0, -1, -1));
        };
        for (const SubControl part : {SC_ScrollBarSubLine, SC_ScrollBarAddLine}) {
            const QRect area = subControlRect(CC_ScrollBar, bar, part, widget);
            const bool pressed = (bar->activeSubControls & part) && (bar->state & State_Sunken);
            box(area, colours.color(pressed ? QPalette::Mid : QPalette::Button));
            DrawArrow(painter, area, part == SC_ScrollBarAddLine, bar->orientation,
                      colours.color(enabled ? QPalette::ButtonText : QPalette::Dark));
        }
        if (enabled && bar->maximum > bar->minimum)
            box(subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget), colours.color(QPalette::Dark));

        // The keyboard moves the bar only while it has the focus, so that shows.
        painter->setBrush(Qt::NoBrush);
        if (bar->state & State_HasFocus) {
            painter->setPen(QPen(colours.color(QPalette::Highlight), 2));
            painter->drawRect(QRectF(bar->rect).adjusted(1, 1, -1, -1));
        } else {
            painter->setPen(outline);
            painter->drawRect(bar->rect.adjusted(0, 0, -1, -1));
        }
        painter->restore();
    }

private:
    static void DrawArrow(QPainter* painter, const QRect& area, bool towardsMax, Qt::Orientation orientation,
                          const QColor& colour)
    {
        const QPointF c = QRectF(area).center();
        const qreal half = std::max(2.0, std::min(area.width(), area.height()) / 4.0);
        const qreal tip = towardsMax ? half : -half;
        QPolygonF arrow;
        if (orientation == Qt::Horizontal)
            arrow << QPointF(c.x() + tip / 2, c.y()) << QPointF(c.x() - tip / 2, c.y() - half)
                  << QPointF(c.x() - tip / 2, c.y() + half);
        else
            arrow << QPointF(c.x(), c.y() + tip / 2) << QPointF(c.x() - half, c.y() - tip / 2)
                  << QPointF(c.x() + half, c.y() - tip / 2);
        painter->setPen(Qt::NoPen);
        painter->setBrush(colour);
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->drawPolygon(arrow);
    }
};

// The texts are black, so everything behind them stays light on any desktop:
// Fusion's light colours, with the classic grey shadows for clear bevels.
QPalette DialogPalette(const QStyle& style)
{
    QPalette palette = style.standardPalette();
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        for (const auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
            palette.setColor(group, role, Qt::black);
    }
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Dark, QColor(128, 128, 128));
        palette.setColor(group, QPalette::Shadow, Qt::black);
    }
    // Setting each colour marks it as the dialog's own, so no class palette of
    // the desktop's theme wins over it.
    for (int group = 0; group < QPalette::NColorGroups; ++group)
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto g = static_cast<QPalette::ColorGroup>(group);
            const auto r = static_cast<QPalette::ColorRole>(role);
            palette.setBrush(g, r, palette.brush(g, r));
        }
    return palette;
}

}  // namespace

QPoint CentredOnScreen(const QRect& screen, const QSize& windowSize)
{
    const int left = std::max(0, (screen.width() - windowSize.width()) / 2);
    const int top = std::max(0, (screen.height() - windowSize.height()) / 2);
    return screen.topLeft() + QPoint(left, top);
}

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    InstallDialogAccessibility();
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("Sumaro for Win DIALOG"));
    setWindowModality(Qt::ApplicationModal);
    AskForFrame(*this, TFrame::Dialog);
    KeepDialogInSight(*this);
    setFixedSize(271, 120);
    setFont(DialogFont(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"), 15));

    // A plain box with a sunken shadow is a lowered outer and a raised inner
    // line of one pixel each, drawn the same by every style.
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Panel1->setLineWidth(1);
    Panel1->setMidLineWidth(0);
    Panel1->setGeometry(8, 8, 257, 73);
    Panel1->setFocusPolicy(Qt::NoFocus);

    ProductName = MakeLabel(Panel1, QStringLiteral("ProductName"), Qt::AlignLeft);
    ProductName->setText(QString::fromLatin1(ProductTitle) + QStringLiteral(" by its team"));
    ProductName->move(8, 8);
    ProductName->adjustSize();

    Version = MakeLabel(Panel1, QStringLiteral("Version"), Qt::AlignHCenter);
    Version->setText(QStringLiteral("(report bugs in the issue tracker)"));
    Version->move(24, 24);
    Version->adjustSize();

    Comments = MakeLabel(Panel1, QStringLiteral("Comments"), Qt::AlignHCenter);
    Comments->setFont(DialogFont(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), 16));
    Comments->setWordWrap(true);
    Comments->setGeometry(8, 48, 241, 20);

    OKbutton = MakeButton(this, QStringLiteral("OKbutton"), QStringLiteral("OK"), QRect(98, 88, 75, 25));
    OKbutton->setDefault(true);

    Bar1 = new QScrollBar(Qt::Horizontal, this);
    Bar1->setObjectName(QStringLiteral("Bar1"));
    Bar1->setGeometry(8, 92, 81, 17);
    Bar1->setRange(2, 12);
    Bar1->setValue(6);
    Bar1->setSingleStep(1);
    Bar1->setPageStep(3);
    // Scroll bars take no focus by default; this one is in the tab order.
    Bar1->setFocusPolicy(Qt::StrongFocus);
    Bar1->installEventFilter(this);
    Bar1->hide();

    Cancelbtn = MakeButton(this, QStringLiteral("Cancelbtn"), QStringLiteral("Cancel"), QRect(186, 87, 75, 25));
    Cancelbtn->hide();

    setTabOrder(OKbutton, Bar1);
    setTabOrder(Bar1, Cancelbtn);

    UseOwnLook();

    connect(OKbutton, &QPushButton::clicked, this, [this] { done(ResultOK); });
    connect(Cancelbtn, &QPushButton::clicked, this, [this] { done(ResultCancel); });
    connect(Bar1, &QScrollBar::valueChanged, this, &TAboutBox::Bar1Change);
}

void TAboutBox::UseOwnLook()
{
    // Owned by the dialog; made after the controls, so it goes after them too.
    auto* style = new TDialogStyle;
    style->setParent(this);
    const QPalette colours = DialogPalette(*style);
    // A style never passes to child widgets by itself; a palette is set on
    // each as well, so that no class palette of the desktop's theme wins.
    QList<QWidget*> widgets = findChildren<QWidget*>();
    widgets.prepend(this);
    for (QWidget* widget : widgets) {
        widget->setStyle(style);
        widget->setPalette(colours);
    }
}

void TAboutBox::Bar1Change()
{
    Comments->setText(QStringLiteral("Max Number = ") + QString::number(2 * Bar1->value() + 1));
}

int TAboutBox::ShowAboutUse()
{
    Comments->setText(QStringLiteral("Logical Card Puzzle"));
    return ShowModal();
}

int TAboutBox::ShowMaxNumberUse(int maxNumber)
{
    // setValue clamps and signals only a real change, so Bar1Change runs only then.
    Bar1->setValue(maxNumber / 2);
    Bar1->show();
    Cancelbtn->show();
    Comments->setText(QStringLiteral("Max Number = ") + QString::number(maxNumber));
    const int result = ShowModal();
    Cancelbtn->hide();
    Bar1->hide();
    return result;
}

int TAboutBox::ChosenPosition() const { return Bar1->value(); }

void TAboutBox::ShowCongratulationUse()
{
    Comments->setText(QStringLiteral("Conglatulations !"));
    ShowModal();
}

void TAboutBox::WindowDestroyed()
{
    LostWindow = true;
    if (isVisible())
        reject();
}

void TAboutBox::ForgetLostWindow()
{
    // Qt still holds the dead window and would map it again, showing nothing
    // while the main window stays disabled.
    if (LostWindow) {
        destroy();
        LostWindow = false;
    }
}

int TAboutBox::ShowModal()
{
    ForgetLostWindow();
    // Centred on the screen, not on a parent, the first time only; afterwards
    // the window reopens wherever the user left it.
    if (!ShownBefore) {
        // The platform window knows its frame, which belongs to the window's size.
        create();
        const QScreen* shownOn = screen();
        if (shownOn != nullptr)
            move(CentredOnScreen(shownOn->geometry(), frameGeometry().size()));
        ShownBefore = true;
    }
    // The window that was active gets the keyboard back afterwards; without a
    // window manager nobody else would hand it back.
    const QPointer<QWidget> previous = QApplication::activeWindow();
    OKbutton->setFocus();
    const int result = exec();
    // A loop ended from outside, as when the application quits, leaves 0 and
    // the dialog still up.
    hide();
    ForgetLostWindow();
    if (previous && previous != this && previous->isVisible())
        previous->activateWindow();
    return result == ResultOK ? ResultOK : ResultCancel;
}

bool TAboutBox::eventFilter(QObject* watched, QEvent* event)
{
    // Qt's horizontal scroll bar steps the wrong way on Left and Right; a
    // scroll bar's left arrow key moves its thumb left.
    if (watched == Bar1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Left || key == Qt::Key_Right) {
            const bool towardsMax = (key == Qt::Key_Right) != Bar1->isRightToLeft();
            Bar1->triggerAction(towardsMax ? QAbstractSlider::SliderSingleStepAdd
                                           : QAbstractSlider::SliderSingleStepSub);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TAboutBox::reject()
{
    done(ResultCancel);
}

void TAboutBox::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        auto* focused = qobject_cast<QPushButton*>(focusWidget());
        if (focused == nullptr || !focused->isVisible() || !focused->isEnabled())
            focused = OKbutton;
        focused->click();
        event->accept();
        return;
    }
    case Qt::Key_Escape:
        // Escape means Cancel, so without a visible Cancel button it does nothing.
        if (Cancelbtn->isVisible())
            Cancelbtn->click();
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}
