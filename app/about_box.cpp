// The program's one dialog: fixed layout, the three uses, and the keys and
// results a modal box of this program has.
#include "about_box.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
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
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("Sumaro for Win DIALOG"));
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(271, 120);
    setFont(DialogFont(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"), 15));
    QPalette black = palette();
    for (const auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        black.setColor(role, Qt::black);
    setPalette(black);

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
    ProductName->setText(QStringLiteral("Sumaro for Windows 1.31 by its team"));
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

    connect(OKbutton, &QPushButton::clicked, this, [this] { done(ResultOK); });
    connect(Cancelbtn, &QPushButton::clicked, this, [this] { done(ResultCancel); });
    connect(Bar1, &QScrollBar::valueChanged, this, &TAboutBox::Bar1Change);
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

void TAboutBox::ShowCongratulationUse()
{
    Comments->setText(QStringLiteral("Conglatulations !"));
    ShowModal();
}

int TAboutBox::ShowModal()
{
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
