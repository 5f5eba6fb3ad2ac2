// SPDX-License-Identifier: GPL-3.0-or-later
// The one QApplication of a widget test executable, made before the first test.
#pragma once

#include <QApplication>

#include <gtest/gtest.h>

class TQtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "sumwin_widget_test";
        static char* argv[] = {name, nullptr};
        Application = new QApplication(argc, argv);
    }
    void TearDown() override { delete Application; }

private:
    QApplication* Application = nullptr;
};

inline ::testing::Environment* const QtEnvironment = ::testing::AddGlobalTestEnvironment(new TQtEnvironment);
