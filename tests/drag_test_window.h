// SPDX-License-Identifier: GPL-3.0-or-later
// A small table window for the drag tests: a menu bar, drag sources, labels
// with and without drag handlers, a hidden label, a bevel and a push button,
// all wired to one TDragService that logs every handler call.
#pragma once

#include "cursor_table.h"
#include "drag_service.h"
#include "table_size.h"

#include <QFrame>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>

#include <functional>
#include <string>
#include <vector>

// Mirrors the table's labels: a public drag cursor index, 0 at creation.
class TTestLabel : public QLabel {
public:
    TTestLabel(const QString& name, QWidget* parent, QRect geometry) : QLabel(parent)
    {
        setObjectName(name);
        setGeometry(geometry);
        setAutoFillBackground(true);
    }
    int DragCursor = 0;
    std::function<void(TTestLabel*, QMouseEvent*)> OnPress;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (OnPress)
            OnPress(this, event);
    }
};

inline std::string NameOf(const QObject* object)
{
    return object ? object->objectName().toStdString() : std::string("none");
}

inline const char* StateName(TDragState state)
{
    switch (state) {
    case TDragState::Enter: return "Enter";
    case TDragState::Leave: return "Leave";
    case TDragState::Move: return "Move";
    }
    return "?";
}

class TDragTestWindow : public QMainWindow {
public:
    TDragTestWindow()
    {
        setObjectName("Form1");
        menuBar()->addMenu("&Game")->addAction("&New");
        auto* client = new QWidget(this);
        client->setObjectName("client");
        setCentralWidget(client);
        client->setFixedSize(ClientWidth, TableHeight);

        Bevel = new QFrame(client);
        Bevel->setObjectName("Bevel1");
        Bevel->setFrameStyle(QFrame::Box | QFrame::Sunken);
        Bevel->setGeometry(36, 0, 6, 166);
        Sute1 = new TTestLabel("sute1", client, QRect(48, 6, 337, 20));
        Sute4 = new TTestLabel("sute4", client, QRect(48, 108, 337, 20));
        Sute4->hide();
        Card1 = new TTestLabel("card1", client, QRect(8, 6, 24, 20));
        Card2 = new TTestLabel("card2", client, QRect(8, 40, 24, 20));
        Card5 = new TTestLabel("card5", client, QRect(48, 142, 24, 20));
        Point = new TTestLabel("l_point", client, QRect(256, 146, 65, 16));
        Backbtn = new QPushButton("Back", client);
        Backbtn->setObjectName("Backbtn");
        Backbtn->setGeometry(328, 144, 57, 20);

        Drag.SetDragCursorReader([](QObject* source) {
            return static_cast<TTestLabel*>(source)->DragCursor;
        });
        // card1 takes every card (OK), card2 refuses outright; the rows take
        // the stock's card; the rest says NG. The bevel and the button have
        // no handlers.
        Over(this, [](TTestLabel* s) { s->DragCursor = DropNG; });
        Over(Card5, [](TTestLabel* s) { s->DragCursor = DropNG; });
        Over(Point, [](TTestLabel* s) { s->DragCursor = DropNG; });
        Over(Card1, [](TTestLabel* s) { s->DragCursor = DropOK; });
        Over(Card2, [](TTestLabel* s) { s->DragCursor = DropOK; }, /*accept=*/false);
        for (TTestLabel* row : {Sute1, Sute4})
            Over(row, [this](TTestLabel* s) { s->DragCursor = s == Card5 ? DropOK : DropNG; });
        for (QWidget* target : {static_cast<QWidget*>(Card1), static_cast<QWidget*>(Card2),
                                static_cast<QWidget*>(Sute1), static_cast<QWidget*>(Sute4)}) {
            Drag.SetDragDrop(target, [this](QObject* sender, QObject* source, int, int) {
                Log.push_back("drop " + NameOf(sender) + " from " + NameOf(source));
                if (OnDrop)
                    OnDrop();
            });
        }
        Drag.AddTarget(Bevel);
        Drag.AddTarget(Backbtn);
        for (TTestLabel* source : {Card5, Sute1, Sute4}) {
            source->OnPress = [this](TTestLabel* label, QMouseEvent* event) {
                Log.push_back("press " + NameOf(label));
                Drag.BeginDrag(label, event->globalPosition().toPoint());
            };
            Drag.SetEndDrag(source, [this](QObject* sender, QObject* target, int, int) {
                Log.push_back("end " + NameOf(sender) + " target " + NameOf(target));
            });
        }
    }

    // A point in the middle of widget, in the coordinates of this window's
    // QWindow, where synthetic mouse events go.
    QPoint At(const QWidget* widget) const
    {
        return widget->mapTo(this, widget->rect().center());
    }

    TDragService Drag{this};
    QFrame* Bevel;
    TTestLabel *Sute1, *Sute4, *Card1, *Card2, *Card5, *Point;
    QPushButton* Backbtn;
    std::vector<std::string> Log;
    std::function<void()> OnDrop;

private:
    void Over(QWidget* target, std::function<void(TTestLabel*)> setCursor, bool accept = true)
    {
        Drag.SetDragOver(target, [this, setCursor, accept](QObject* sender, QObject* source, int,
                                                            int, TDragState state, bool& ok) {
            Log.push_back("over " + NameOf(sender) + " " + StateName(state));
            setCursor(static_cast<TTestLabel*>(source));
            if (!accept)
                ok = false;
        });
    }
};
