#pragma once
// The text forms of the profile's numbers, in the process's current locale (std::locale()): its
// decimal separator and group separator. The engine keeps the classic locale unless told
// otherwise; a text written and read in the same locale reads back exactly as it was written.
#include <string>
#include <string_view>

namespace tf {

// Decimal digits, "-" before a negative value, no group separators: 42, -7.
std::u16string intText(int value);

// At most 7 significant digits, trailing zeros dropped. Plain when the decimal exponent e of the
// rounded value is within -5 < e < 7 (0.5, 0.3333333, 1234568, 0.0001), else scientific with a
// capital E, a sign and at least two exponent digits (1E-05, 1.234568E+07).
// Not-a-number and the infinities are "NaN", "Infinity" and "-Infinity".
std::u16string floatText(float value);

// White space around an optional sign and decimal digits, within the 32-bit range; anything
// else reads 0.
int intParse(std::u16string_view text);

// White space around an optional sign, digits that may hold group separators, an optional
// decimal separator with fraction digits and an optional exponent; or one of the not-a-number and
// infinity texts. Anything else, or a value beyond the float range, reads 0.
float floatParse(std::u16string_view text);

}  // namespace tf
