// The one meaning of "optimal" of densest's answers (see optimality.h).
#include "optimality.h"

#include <cmath>
#include <cstdint>

bool bounds_meet(const density_fraction& density, double upper) {
    if (!std::isfinite(upper) || upper < 0.0) return false;
    const density_fraction f = reduced(density.num, density.den);
    if (upper == 0.0) return f.num == 0;
    if (f.num == 0) return false;
    // upper = odd * 2^exponent, a reduced fraction like f: the two are equal
    // exactly when numerators and denominators are.
    int exponent = 0;
    const double mantissa = std::frexp(upper, &exponent);
    auto odd = static_cast<int64_t>(std::ldexp(mantissa, 53));
    exponent -= 53;
    while (odd % 2 == 0) {
        odd /= 2;
        ++exponent;
    }
    if (exponent >= 0)
        return f.den == 1 && exponent < 63 && odd <= (INT64_MAX >> exponent) && f.num == odd * (int64_t{1} << exponent);
    return f.num == odd && -exponent < 63 && f.den == (int64_t{1} << -exponent);
}

bool optimum_proved(bool cut_proved, const density_fraction& density, double upper) {
    return cut_proved || bounds_meet(density, upper);
}
