#include "menu_commands.h"

#include "about_box.h"
#include "help_viewer.h"
#include "main_window.h"
#include "max_number.h"

#include <QCoreApplication>
#include <QScrollBar>

namespace {

constexpr int LineHintHeight = 280;
constexpr int TableHeight = 170;
const char* const HelpFile = "sumwin.hlp";
const char* const HelpTopic = "HID_N0001";

}  // namespace

TMenuCommands::TMenuCommands(TForm1& form, TAboutBox& aboutBox, QObject* parent)
    : QObject(parent), Form(form), AboutBox(aboutBox)
{
    // Qt ticks a checkable item before it reports the click; the handlers
    // decide the check marks themselves, so that automatic toggle is undone first.
    const std::pair<QAction*, void (TMenuCommands::*)()> bindings[] = {
        {form.New1, &TMenuCommands::New1Click},         {form.Restart1, &TMenuCommands::Restart1Click},
        {form.Exit1, &TMenuCommands::Exit1Click},       {form.Chojin1, &TMenuCommands::Chojin1Click},
        {form.Sumaro1, &TMenuCommands::Sumaro1Click},   {form.Max1, &TMenuCommands::Max1Click},
        {form.Regular1, &TMenuCommands::Regular1Click}, {form.InfoBox1, &TMenuCommands::InfoBox1Click},
        {form.HintBox1, &TMenuCommands::HintBox1Click}, {form.Index1, &TMenuCommands::Index1Click},
        {form.About1, &TMenuCommands::About1Click},
    };
    for (const auto& [action, handler] : bindings)
        connect(action, &QAction::triggered, this, [this, action = action, handler = handler] {
            if (action->isCheckable())
                action->setChecked(!action->isChecked());
            (this->*handler)();
        });
}

void TMenuCommands::New1Click() { Form.DealAndShow(); }

void TMenuCommands::Restart1Click()
{
    RestartGame(Form.Game);
    Form.ShowStartOfGame();
}

void TMenuCommands::Exit1Click() { QCoreApplication::exit(0); }

void TMenuCommands::Chojin1Click()
{
    if (!Form.Sumaro1->isChecked())
        return;
    Form.Sumaro1->setChecked(false);
    Form.Chojin1->setChecked(true);
    Form.DiscardLabels[4]->hide();
    Form.DealAndShow();
}

void TMenuCommands::Sumaro1Click()
{
    if (!Form.Chojin1->isChecked())
        return;
    Form.Sumaro1->setChecked(true);
    Form.Chojin1->setChecked(false);
    Form.DiscardLabels[4]->show();
    Form.DealAndShow();
}

void TMenuCommands::Max1Click()
{
    const int result = AboutBox.ShowMaxNumberUse(Form.Game.Game.MaxNumber);
    if (ApplyMaxNumberResult(result, AboutBox.Bar1->value(), Form.Game, Form.CurrentRegularSort(),
                             Form.CurrentRuleType(), Form.Random)) {
        Form.ShowStartOfGame();
        Form.ShowTitle();
    }
}

void TMenuCommands::Regular1Click()
{
    Form.Regular1->setChecked(!Form.Regular1->isChecked());
    Form.DealAndShow();
}

void TMenuCommands::InfoBox1Click()
{
    const bool on = !Form.InfoBox1->isChecked();
    Form.InfoBox1->setChecked(on);
    Form.SetClientHeight(on ? LineHintHeight : TableHeight);
}

void TMenuCommands::HintBox1Click()
{
    const bool on = !Form.HintBox1->isChecked();
    Form.HintBox1->setChecked(on);
    for (int i = 1; i <= 4; ++i)
        Form.HintLabels[i]->setVisible(on);
    if (on)
        Form.RefreshHintBox();
}

void TMenuCommands::Index1Click()
{
    // Made on first use: nothing of the help is loaded before it is asked for.
    if (!Help)
        Help = new THelpViewer(&Form);
    if (Help->ShowContents(HelpFile))
        Help->ShowTopic(HelpTopic);
}

void TMenuCommands::About1Click() { AboutBox.ShowAboutUse(); }
