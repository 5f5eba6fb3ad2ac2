// SPDX-License-Identifier: GPL-3.0-or-later
// The menu commands of the main window, connected to its menu items.
#pragma once

#include <QObject>

class TForm1;
class TAboutBox;
class THelpViewer;

class TMenuCommands : public QObject {
    Q_OBJECT
public:
    TMenuCommands(TForm1& form, TAboutBox& aboutBox, QObject* parent = nullptr);

    // The help window, once Help > Index has opened it; owned by the main window.
    THelpViewer* Help = nullptr;

public slots:
    void New1Click();
    void Restart1Click();
    void Exit1Click();
    void Chojin1Click();
    void Sumaro1Click();
    void Max1Click();
    void Regular1Click();
    void InfoBox1Click();
    void HintBox1Click();
    void Index1Click();
    void About1Click();

private:
    TForm1& Form;
    TAboutBox& AboutBox;
};
