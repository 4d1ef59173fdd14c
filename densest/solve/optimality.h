// When densest and its Python module call an answer optimal: only when it
// is proved, by the exact mode's minimum cut, or by a certified upper bound
// that equals the set's density exactly (as on a graph without edges,
// where both are 0). A bound that is merely the double nearest to the
// density proves nothing: another set could lie between them.
#pragma once

#include "density_fraction.h"

// upper == density.num / density.den as numbers, with no rounding.
bool bounds_meet(const density_fraction& density, double upper);

// `cut_proved`: the exact mode's minimum cut proved the density optimal;
// `upper`: the run's certified upper bound.
bool optimum_proved(bool cut_proved, const density_fraction& density, double upper);
