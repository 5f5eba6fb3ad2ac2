// SPDX-License-Identifier: GPL-3.0-or-later
// The floor for the start-up figures: the least a Qt Widgets program with a
// menu bar and a table of the game's size must do before its first view.
#include "table_size.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("&Game"))->addAction(QStringLiteral("E&xit"), &app, &QApplication::quit);
    auto* table = new QLabel(&window);
    table->setAutoFillBackground(true);
    QPalette palette = table->palette();
    palette.setColor(QPalette::Window, QColor(192, 192, 192));
    table->setPalette(palette);
    table->setFixedSize(ClientWidth, TableHeight);
    window.setCentralWidget(table);
    window.setWindowTitle(QStringLiteral("floor"));
    window.show();
    return app.exec();
}
