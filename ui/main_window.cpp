// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's layout, menu, options and start of play, and the Back button.
#include "main_window.h"

#include "keyboard_play.h"
#include "table_accessibility.h"
#include "table_size.h"
#include "window_frame.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QIcon>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>

TForm1* Form1 = nullptr;

QIcon MainIcon()
{
    // The icon sits in an object file of a static library; naming its
    // initialiser keeps the linker from dropping it.
    Q_INIT_RESOURCE(sumwin_icon);
    return QIcon(":/mainicon.xpm");
}

namespace {

const QColor Silver(192, 192, 192);
const QColor Yellow(255, 255, 0);
const QColor White(255, 255, 255);
const QColor Navy(0, 0, 128);

// The layout gives a character height: the em height, that is ascent plus
// descent less the internal leading. For a scalable face that is exactly the
// size QFont::setPixelSize sets, so the heights go in unchanged; pixels rather
// than points keep the table independent of the screen's resolution.
QFont TableFont(const QString& family, int characterHeight, bool bold)
{
    QFont font(family);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(characterHeight);
    font.setBold(bold);
    return font;
}

// Windows 3.1's silver scheme, so the bevel and the button get their usual
// white highlight and grey shadow whatever the desktop's theme.
QPalette SilverPalette()
{
    const QColor grey(128, 128, 128);
    QPalette palette(Qt::black, Silver, Qt::white, grey, QColor(160, 160, 160), Qt::black, Qt::white,
                     Qt::white, Silver);
    palette.setColor(QPalette::ToolTipText, Qt::black);
    // A disabled caption is greyed, as on the Back button while nothing can be taken back.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        palette.setColor(QPalette::Disabled, role, grey);
    return palette;
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent)
{
    Form1 = this;
    InstallTableAccessibility();
    setObjectName("Form1");
    // A fixed frame with a minimise box and no maximise box.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    AskForFrame(*this, TFrame::Main);
    setWindowIcon(MainIcon());
    // Minimised, the main window stands for the whole application and carries its title.
    setWindowIconText(QCoreApplication::applicationName());
    setPalette(SilverPalette());
    setFocusPolicy(Qt::NoFocus);
    BuildMenu();
    BuildTable();
    FormCreate();
    BindDragAndDrop();
    KeyboardPlay = new TKeyboardPlay(*this);
}

TForm1::~TForm1()
{
    if (Form1 == this)
        Form1 = nullptr;
}

TTableLabel* TForm1::AddLabel(const QString& name, QRect geometry, QColor background, const QFont& font,
                              Qt::Alignment alignment, int tag)
{
    auto* label = new TTableLabel(name, Table);
    label->setGeometry(geometry);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, background == Navy ? White : QColor(Qt::black));
    label->setPalette(palette);
    label->setFont(font);
    label->setAlignment(alignment | Qt::AlignTop);
    label->Tag = tag;
    return label;
}

void TForm1::BuildTable()
{
    // The form's font goes on the table, not the window, so the menu bar keeps the desktop's.
    const QFont formFont = TableFont("Arial", 15, true);
    const QFont cardFont = TableFont("Arial", 19, true);
    const QFont infoFont = TableFont("Arial", 16, false);
    const QFont hintFont = TableFont("Arial", 11, false);

    Table = new QWidget(this);
    Table->setObjectName("Table");
    Table->setFont(formFont);
    Table->setAutoFillBackground(true);
    Table->setFocusPolicy(Qt::NoFocus);
    Table->setFixedSize(ClientWidth, TableHeight);
    setCentralWidget(Table);
    // The window follows the table's fixed size and cannot be resized.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    Bevel1 = new QFrame(Table);
    Bevel1->setObjectName("Bevel1");
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Bevel1->setLineWidth(1);
    Bevel1->setGeometry(36, 0, 6, 166);

    // In order of creation; no two overlap.
    const Qt::Alignment left = Qt::AlignLeft, centre = Qt::AlignHCenter;
    sute1 = AddLabel("sute1", {48, 6, 337, 20}, Yellow, formFont, left, 1);
    sute2 = AddLabel("sute2", {48, 40, 337, 20}, Yellow, formFont, left, 2);
    sute3 = AddLabel("sute3", {48, 74, 337, 20}, Yellow, formFont, left, 3);
    sute4 = AddLabel("sute4", {48, 108, 337, 20}, Yellow, formFont, left, 4);
    l_point = AddLabel("l_point", {256, 146, 65, 16}, Silver, formFont, left, 0);
    l_point->setText("Point:0");
    l_rest = AddLabel("l_rest", {176, 146, 65, 16}, Silver, formFont, left, 0);
    l_rest->setText("Rest:0");
    card1 = AddLabel("card1", {8, 6, 24, 20}, White, cardFont, centre, 1);
    card2 = AddLabel("card2", {8, 40, 24, 20}, White, cardFont, centre, 2);
    card3 = AddLabel("card3", {8, 74, 24, 20}, White, cardFont, centre, 3);
    card4 = AddLabel("card4", {8, 108, 24, 20}, White, cardFont, centre, 4);
    for (TTableLabel* card : {card1, card2, card3, card4})
        card->setToolTip("Next:");
    card5 = AddLabel("card5", {48, 142, 24, 20}, Yellow, cardFont, centre, 5);
    Info = AddLabel("Info", {8, 178, 377, 97}, Navy, infoFont, left, 0);
    Hint1 = AddLabel("Hint1", {52, 26, 329, 14}, Silver, hintFont, left, 0);
    Hint2 = AddLabel("Hint2", {52, 60, 329, 14}, Silver, hintFont, left, 0);
    Hint3 = AddLabel("Hint3", {52, 94, 329, 14}, Silver, hintFont, left, 0);
    Hint4 = AddLabel("Hint4", {52, 128, 329, 14}, Silver, hintFont, left, 0);
    for (TTableLabel* hint : {Hint1, Hint2, Hint3, Hint4})
        hint->hide();

    Backbtn = new QPushButton("Back", Table);
    Backbtn->setObjectName("Backbtn");
    Backbtn->setFlat(true);
    Backbtn->setCheckable(false);
    Backbtn->setAutoDefault(false);
    Backbtn->setFocusPolicy(Qt::NoFocus);
    Backbtn->setGeometry(328, 144, 57, 20);
    // A plain outlined face in every state and style: flat alone shows a frame
    // only while held, so the button would pass for a label. Fusion under the
    // style sheet, as some styles etch a disabled caption.
    QStyle* plainStyle = QStyleFactory::create("Fusion");
    if (plainStyle != nullptr) {
        plainStyle->setParent(Backbtn);
        Backbtn->setStyle(plainStyle);
    }
    Backbtn->setStyleSheet("QPushButton { background-color: rgb(192, 192, 192); color: black;"
                           " border: 1px solid black; padding: 0px; }"
                           "QPushButton:pressed { background-color: rgb(160, 160, 160); }"
                           "QPushButton:disabled { color: rgb(128, 128, 128); border-color: rgb(128, 128, 128); }");
    connect(Backbtn, &QPushButton::clicked, this, [this] { BackbtnClick(); });
}

void TForm1::BuildMenu()
{
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName("MainMenu1");
    // Inside the window, where the layout counts on it, even on desktops with a global menu.
    MainMenu1->setNativeMenuBar(false);
    MainMenu1->setFocusPolicy(Qt::NoFocus);
    setMenuBar(MainMenu1);
    // A command chosen by its letters leaves Qt's menu bar with the focus, where
    // it would read the next letter as a menu's (H would open Help, not a hint):
    // the keys are the table's again, as after a command chosen by the mouse.
    connect(
        MainMenu1, &QMenuBar::triggered, this,
        [this] {
            if (focusWidget() == MainMenu1 && MainMenu1->activeAction() == nullptr)
                MainMenu1->clearFocus();
        },
        Qt::QueuedConnection);

    const auto item = [](QMenu* menu, const char* name, const char* caption) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(name);
        return action;
    };
    const auto option = [&item](QMenu* menu, const char* name, const char* caption, bool checked) {
        QAction* action = item(menu, name, caption);
        action->setCheckable(true);
        action->setChecked(checked);
        return action;
    };
    const auto menu = [](QWidget* owner, const char* name, const char* caption) {
        auto* added = new QMenu(caption, owner);
        added->setObjectName(name);
        return added;
    };

    Game1 = menu(MainMenu1, "Game1", "&Game");
    MainMenu1->addMenu(Game1);
    New1 = item(Game1, "New1", "&New");
    Restart1 = item(Game1, "Restart1", "&Restart");
    N3 = Game1->addSeparator();
    N3->setObjectName("N3");
    Exit1 = item(Game1, "Exit1", "E&xit");

    Rule1 = menu(MainMenu1, "Rule1", "&Rule");
    MainMenu1->addMenu(Rule1);
    Type1 = menu(Rule1, "Type1", "&Type");
    Rule1->addMenu(Type1);
    Chojin1 = option(Type1, "Chojin1", "&Chojin", false);
    Sumaro1 = option(Type1, "Sumaro1", "&Sumaro", true);
    Max1 = item(Rule1, "Max1", "&Max");
    Regular1 = option(Rule1, "Regular1", "Regular &Sort", false);
    InfoBox1 = option(Rule1, "InfoBox1", "&Line Hint", false);
    HintBox1 = option(Rule1, "HintBox1", "&HintBox", false);

    Help1 = menu(MainMenu1, "Help1", "&Help");
    MainMenu1->addMenu(Help1);
    Index1 = item(Help1, "Index1", "&Index");
    About1 = item(Help1, "About1", "&About");

    // Present but empty: no sub-items, and choosing it does nothing.
    EmptyItem = MainMenu1->addAction(QString());
    EmptyItem->setObjectName("EmptyItem");
}

RuleType TForm1::CurrentRuleType() const
{
    return Chojin1->isChecked() ? RuleType::Chojin : RuleType::Standard;
}

RegularSort TForm1::CurrentRegularSort() const
{
    return Regular1->isChecked() ? RegularSort::On : RegularSort::Off;
}

bool TForm1::LineHintOn() const
{
    return InfoBox1->isChecked();
}

bool TForm1::HintBoxOn() const
{
    return HintBox1->isChecked();
}

void TForm1::SetRuleType(RuleType type)
{
    const bool standard = type == RuleType::Standard;
    Sumaro1->setChecked(standard);
    Chojin1->setChecked(!standard);
    DiscardLabels[4]->setVisible(standard);
}

void TForm1::SetRegularSort(RegularSort sort)
{
    Regular1->setChecked(sort == RegularSort::On);
}

void TForm1::SetLineHint(bool on)
{
    InfoBox1->setChecked(on);
    // Resizing keeps the window's position, so its left and top edges stay put.
    Table->setFixedSize(ClientWidth, on ? LineHintHeight : TableHeight);
}

void TForm1::SetHintBox(bool on)
{
    HintBox1->setChecked(on);
    for (int i = 1; i <= 4; ++i)
        HintLabels[i]->setVisible(on);
    if (on)
        RefreshHintBox();
}

int TForm1::MaxNumber() const
{
    return State.Game.MaxNumber;
}

void TForm1::FormCreate()
{
    Random.SeedRandom();
    SetMaxNumber(State.Game, DefaultMaxNumber);
    FoundationLabels = {{card1, card2, card3, card4}};
    DiscardLabels = {{sute1, sute2, sute3, sute4}};
    HintLabels = {{Hint1, Hint2, Hint3, Hint4}};
    StockLabel = card5;
    ShowTitle();
    DealAndShow();
}

void TForm1::DealAndShow()
{
    NewDeal(State, CurrentRegularSort(), CurrentRuleType(), Random);
    ShowStartOfGame();
}

void TForm1::RestartAndShow()
{
    RestartGame(State);
    ShowStartOfGame();
}

void TForm1::DealWithMaxNumber(int maxNumber)
{
    SetMaxNumber(State.Game, maxNumber);
    DealAndShow();
    ShowTitle();
}

void TForm1::BackbtnClick()
{
    // The button is enabled only while a move can be taken back; a stray call changes nothing.
    if (!UndoAvailable(State))
        return;
    const int source = State.Game.LastSource;
    const int target = State.Game.LastTarget;
    UndoLastMove(State);
    ShowUndo(source, target);
}

void TForm1::Congratulate()
{
    if (ShowCongratulation)
        ShowCongratulation();
    DealAndShow();
}
