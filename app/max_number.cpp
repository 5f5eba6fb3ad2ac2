// SPDX-License-Identifier: GPL-3.0-or-later
// What Rule > Max makes of the dialog's answer.
#include "max_number.h"

#include "about_box.h"

std::optional<int> ChosenMaxNumber(int modalResult, int position)
{
    if (modalResult != ResultOK)
        return std::nullopt;
    return 2 * position + 1;
}
