// SPDX-License-Identifier: GPL-3.0-or-later
// Everything a caller of the game's rules needs.
#pragma once

#include "deal.h"
#include "game.h"
#include "move_text.h"
#include "moves.h"
#include "position_text.h"
#include "random_source.h"
