// SPDX-License-Identifier: GPL-3.0-or-later
// The menu commands: what each item does, through the main window's interface.
#include "menu_commands.h"

#include "about_box.h"
#include "focus_return.h"
#include "help_viewer.h"
#include "main_window.h"
#include "max_number.h"

#include <QAccessible>
#include <QAction>
#include <QCoreApplication>
#include <QScrollBar>

#include <cassert>

namespace {

const char* const HelpFile = "sumwin.hlp";
const char* const HelpTopic = "HID_N0001";

}  // namespace

TMenuCommands::TMenuCommands(TForm1& form, TAboutBox& aboutBox, QObject* parent)
    : QObject(parent), Form(form), AboutBox(aboutBox)
{
    // Each item is found by its name, which is also its object name.
    // Qt ticks a checkable item before it reports the click; the handlers
    // decide the check marks themselves, so that automatic toggle is undone first.
    const std::pair<const char*, void (TMenuCommands::*)()> bindings[] = {
        {"New1", &TMenuCommands::New1Click},         {"Restart1", &TMenuCommands::Restart1Click},
        {"Exit1", &TMenuCommands::Exit1Click},       {"Chojin1", &TMenuCommands::Chojin1Click},
        {"Sumaro1", &TMenuCommands::Sumaro1Click},   {"Max1", &TMenuCommands::Max1Click},
        {"Regular1", &TMenuCommands::Regular1Click}, {"InfoBox1", &TMenuCommands::InfoBox1Click},
        {"HintBox1", &TMenuCommands::HintBox1Click}, {"Index1", &TMenuCommands::Index1Click},
        {"About1", &TMenuCommands::About1Click},
    };
    for (const auto& [name, handler] : bindings) {
        QAction* action = form.findChild<QAction*>(QLatin1String(name));
        assert(action && "each menu item carries its name as its object name");
        // An accessibility client that chose About or Max waits for the
        // action's reply, which a dialog run inside the action would hold
        // until closed: with assistive technology on, the dialog opens just after.
        const bool showsDialog = handler == &TMenuCommands::About1Click || handler == &TMenuCommands::Max1Click;
        connect(action, &QAction::triggered, this, [this, action, handler = handler, showsDialog] {
            if (action->isCheckable())
                action->setChecked(!action->isChecked());
            if (showsDialog && QAccessible::isActive())
                QMetaObject::invokeMethod(this, handler, Qt::QueuedConnection);
            else
                (this->*handler)();
        });
    }
}

void TMenuCommands::New1Click() { Form.DealAndShow(); }

void TMenuCommands::Restart1Click() { Form.RestartAndShow(); }

void TMenuCommands::Exit1Click() { QCoreApplication::exit(0); }

void TMenuCommands::Chojin1Click()
{
    if (Form.CurrentRuleType() == RuleType::Chojin)
        return;
    Form.SetRuleType(RuleType::Chojin);
    Form.DealAndShow();
}

void TMenuCommands::Sumaro1Click()
{
    if (Form.CurrentRuleType() == RuleType::Standard)
        return;
    Form.SetRuleType(RuleType::Standard);
    Form.DealAndShow();
}

void TMenuCommands::Max1Click()
{
    const int result = AboutBox.ShowMaxNumberUse(Form.MaxNumber());
    if (const std::optional<int> maxNumber = ChosenMaxNumber(result, AboutBox.ChosenPosition()))
        Form.DealWithMaxNumber(*maxNumber);
}

void TMenuCommands::Regular1Click()
{
    Form.SetRegularSort(Form.CurrentRegularSort() == RegularSort::On ? RegularSort::Off : RegularSort::On);
    Form.DealAndShow();
}

void TMenuCommands::InfoBox1Click() { Form.SetLineHint(!Form.LineHintOn()); }

void TMenuCommands::HintBox1Click() { Form.SetHintBox(!Form.HintBoxOn()); }

void TMenuCommands::Index1Click()
{
    // Made on first use: nothing of the help is loaded before it is asked for.
    if (!Help) {
        Help = new THelpViewer(&Form);
        ReturnKeyboardOnClose(*Help, Form);
    }
    if (Help->ShowContents(HelpFile))
        Help->ShowTopic(HelpTopic);
}

void TMenuCommands::About1Click() { AboutBox.ShowAboutUse(); }
