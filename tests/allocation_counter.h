// How many times the global operator new has run in this test program.
#pragma once

long AllocationCount();
