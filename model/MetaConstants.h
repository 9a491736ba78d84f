#pragma once

#include <cstdint>

/** The 80 numbers of the ISO 3 R80 series of preferred numbers from 1.00 to 9.75, times 100. */
extern const int32_t CNV_Iso3R80_int[80];
