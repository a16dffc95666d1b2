// Reading a 32-bit float from decimal text, correctly rounded, without the
// locale and without std::from_chars(float), which libc++ lacks.
#pragma once

#include <charconv>

namespace olva::capture::text {

// Reads what std::from_chars(first, last, value) reads in the general format
// and answers the same way: ptr past the number and ec == errc() on success;
// ptr == first and invalid_argument when there is no number; ptr past the
// number and result_out_of_range when a nonzero number rounds to zero or to
// infinity. value is only written on success.
//
// Accepted: an optional '-' (no '+'), digits with an optional '.' and
// fraction (at least one digit in all), an optional exponent e/E with an
// optional sign and at least one digit (else the 'e' is not consumed);
// "inf" or "infinity"; "nan", optionally followed by "(chars)" of letters,
// digits and '_'. Case does not matter in the words. Any NaN reads as the
// default quiet NaN with the sign given: its bits travel as '#' and hex.
//
// Rounds to nearest, ties to even, for any number of digits.
std::from_chars_result FloatFromChars(const char* first, const char* last, float& value);

}  // namespace olva::capture::text
