// SPDX-License-Identifier: GPL-3.0-or-later
// How many times the global operator new has run in this test program.
#pragma once

long AllocationCount();
