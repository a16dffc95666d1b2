// Decimal text to float, correctly rounded, in integers where it matters.
//
// A number is read as D * 10^E, D the significant digits without leading or
// trailing zeros. Short numbers with small exponents take one exact double
// operation; the rest divide big integers for 27 bits and a sticky bit.
#include "float_text.h"

#include <cassert>
#include <cfloat>
#include <cstdint>
#include <cstring>

namespace olva::capture::text {

namespace {

// Digits past this many only matter as "something nonzero follows": a float
// halfway point has at most 113 significant digits, so no halfway point lies
// strictly between the digits kept and the number read.
constexpr int kKeptDigits = 128;

// Exponents are read up to this size and then only consumed: anything this
// large says zero or out of range whatever the digits before it.
constexpr int64_t kExponentLimit = 100000000000000000;  // 1e17

// The numbers Slow() divides: at most 10^(kKeptDigits + 45) times 2^27,
// with log2(10) < 4 and a limb to spare.
constexpr int kLimbs = (4 * (kKeptDigits + 45) + 27) / 32 + 2;

constexpr uint32_t kPow10[10] = {1,      10,      100,      1000,      10000,
                                 100000, 1000000, 10000000, 100000000, 1000000000};

constexpr uint32_t kSignBit = 0x80000000u;
constexpr uint32_t kQuietNan = 0x7fc00000u;
constexpr uint32_t kInfinity = 0x7f800000u;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Does [first, last) start with word (lower case), in any case?
bool StartsWithWord(const char* first, const char* last, const char* word)
{
    for (; *word != '\0'; ++word, ++first) {
        if (first == last) {
            return false;
        }
        const char c = (*first >= 'A' && *first <= 'Z') ? static_cast<char>(*first - 'A' + 'a') : *first;
        if (c != *word) {
            return false;
        }
    }
    return true;
}

float FromBits(uint32_t bits)
{
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The significant digits, in the integer part and the fraction around the
// point: walked in place, never copied.
class Digits {
public:
    Digits(const char* first, const char* last, const char* nextFirst, const char* nextLast)
        : p_(first), last_(last), nextFirst_(nextFirst), nextLast_(nextLast)
    {
    }

    uint32_t Take()
    {
        if (p_ == last_) {
            p_ = nextFirst_;
            last_ = nextLast_;
        }
        return static_cast<uint32_t>(*p_++ - '0');
    }

private:
    const char* p_;
    const char* last_;
    const char* nextFirst_;
    const char* nextLast_;
};

// An unsigned integer of kLimbs 32-bit limbs, least significant first, with
// only what Slow() needs. Sizes are bounded by the callers; the asserts say so.
class Big {
public:
    explicit Big(uint32_t value) : size_(value != 0 ? 1 : 0) { limbs_[0] = value; }

    void MultiplyAdd(uint32_t factor, uint32_t addend)
    {
        uint64_t carry = addend;
        for (int i = 0; i < size_; ++i) {
            const uint64_t t = static_cast<uint64_t>(limbs_[i]) * factor + carry;
            limbs_[i] = static_cast<uint32_t>(t);
            carry = t >> 32;
        }
        if (carry != 0) {
            assert(size_ < kLimbs);
            limbs_[size_++] = static_cast<uint32_t>(carry);
        }
    }

    void MultiplyPow10(int64_t power)
    {
        for (; power >= 9; power -= 9) {
            MultiplyAdd(kPow10[9], 0);
        }
        if (power > 0) {
            MultiplyAdd(kPow10[power], 0);
        }
    }

    void ShiftLeft(int bits)
    {
        if (size_ == 0 || bits == 0) {
            return;
        }
        const int whole = bits / 32;
        const int part = bits % 32;
        assert(size_ + whole < kLimbs);
        limbs_[size_ + whole] = 0;
        for (int i = size_ - 1; i >= 0; --i) {
            const uint64_t moved = static_cast<uint64_t>(limbs_[i]) << part;
            limbs_[i + whole + 1] |= static_cast<uint32_t>(moved >> 32);
            limbs_[i + whole] = static_cast<uint32_t>(moved);
        }
        for (int i = 0; i < whole; ++i) {
            limbs_[i] = 0;
        }
        size_ += whole + 1;
        Trim();
    }

    void ShiftRightOne()
    {
        for (int i = 0; i < size_; ++i) {
            limbs_[i] = (limbs_[i] >> 1) | (i + 1 < size_ ? limbs_[i + 1] << 31 : 0u);
        }
        Trim();
    }

    int BitLength() const
    {
        if (size_ == 0) {
            return 0;
        }
        int bits = 32 * (size_ - 1);
        for (uint32_t top = limbs_[size_ - 1]; top != 0; top >>= 1) {
            ++bits;
        }
        return bits;
    }

    bool IsZero() const { return size_ == 0; }

    bool AtLeast(const Big& other) const
    {
        if (size_ != other.size_) {
            return size_ > other.size_;
        }
        for (int i = size_ - 1; i >= 0; --i) {
            if (limbs_[i] != other.limbs_[i]) {
                return limbs_[i] > other.limbs_[i];
            }
        }
        return true;
    }

    // *this -= other, other <= *this.
    void Subtract(const Big& other)
    {
        uint32_t borrow = 0;
        for (int i = 0; i < size_; ++i) {
            const uint64_t take = static_cast<uint64_t>(i < other.size_ ? other.limbs_[i] : 0u) + borrow;
            borrow = limbs_[i] < take ? 1u : 0u;
            limbs_[i] = static_cast<uint32_t>(limbs_[i] - take);
        }
        Trim();
    }

private:
    void Trim()
    {
        while (size_ > 0 && limbs_[size_ - 1] == 0) {
            --size_;
        }
    }

    uint32_t limbs_[kLimbs];
    int size_;
};

// The bits of the float nearest to D * 10^exponent (D: the count digits,
// 0 < count, D not a multiple of 10), without sign; false when that is zero
// or infinity. The caller has checked that D * 10^exponent is within
// [1e-46, 1e39).
bool Slow(Digits digits, int64_t count, int64_t exponent, uint32_t& bits)
{
    bool sticky = false;  // nonzero below what the quotient holds
    if (count > kKeptDigits) {
        exponent += count - kKeptDigits;
        count = kKeptDigits;
        sticky = true;  // the last digit is not 0
    }
    Big numerator(0);
    for (int64_t done = 0; done < count;) {
        const int chunk = count - done < 9 ? static_cast<int>(count - done) : 9;
        uint32_t value = 0;
        for (int i = 0; i < chunk; ++i) {
            value = value * 10 + digits.Take();
        }
        numerator.MultiplyAdd(kPow10[chunk], value);
        done += chunk;
    }
    Big denominator(1);
    if (exponent >= 0) {
        numerator.MultiplyPow10(exponent);
    } else {
        denominator.MultiplyPow10(-exponent);
    }

    // Scale so that the quotient q has 26 or 27 bits: value = (q + f) * 2^-scale.
    const int scale = 26 + denominator.BitLength() - numerator.BitLength();
    if (scale >= 0) {
        numerator.ShiftLeft(scale);
    } else {
        denominator.ShiftLeft(-scale);
    }
    uint32_t quotient = 0;
    denominator.ShiftLeft(26);
    for (int bit = 26; bit >= 0; --bit) {
        quotient <<= 1;
        if (numerator.AtLeast(denominator)) {
            numerator.Subtract(denominator);
            quotient |= 1;
        }
        if (bit > 0) {
            denominator.ShiftRightOne();
        }
    }
    sticky = sticky || !numerator.IsZero();

    // The float's last bit is 2^lowest: 24 significant bits, or fewer below
    // the normal range.
    const int length = quotient >= (1u << 26) ? 27 : 26;
    int lowest = length - 24 - scale;
    if (lowest < -149) {
        lowest = -149;
    }
    int drop = lowest + scale;  // quotient bits below the float's last one
    if (drop > 28) {
        drop = 28;  // all of them: rounds to zero
    }
    uint32_t significand = quotient >> drop;
    const uint32_t rest = quotient & ((1u << drop) - 1);
    const uint32_t half = 1u << (drop - 1);
    if (rest > half || (rest == half && (sticky || (significand & 1) != 0))) {
        ++significand;
        if (significand == (1u << 24)) {
            significand >>= 1;
            ++lowest;
        }
    }
    if (significand == 0 || lowest > 104) {
        return false;
    }
    bits = significand < (1u << 23)
               ? significand  // subnormal
               : (static_cast<uint32_t>(lowest + 150) << 23) | (significand & 0x7fffffu);
    return true;
}

// Exact when D < 2^53 and 10^|exponent| <= 10^22: one correctly rounded
// double operation. Rounding that double to float once more is wrong only if
// the double is itself a float halfway point (no other halfway point can lie
// between the number and its nearest double); those go the slow way. Needs
// double arithmetic done in double (not x87's 80 bits).
bool Fast(Digits digits, int64_t count, int64_t exponent, float& value)
{
#if FLT_EVAL_METHOD == 0
    static constexpr double kPow10Double[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (count > 15 || exponent < -22 || exponent > 22) {
        return false;
    }
    uint64_t significand = 0;
    for (int64_t i = 0; i < count; ++i) {
        significand = significand * 10 + digits.Take();
    }
    double result = static_cast<double>(significand);
    result = exponent < 0 ? result / kPow10Double[-exponent] : result * kPow10Double[exponent];
    uint64_t bits = 0;
    std::memcpy(&bits, &result, sizeof bits);
    if ((bits & 0x1fffffffu) == 0x10000000u) {
        return false;
    }
    value = static_cast<float>(result);
    return true;
#else
    (void)digits;
    (void)count;
    (void)exponent;
    (void)value;
    return false;
#endif
}

// "inf", "infinity" or "nan" with an optional "(chars)", after the sign.
std::from_chars_result Word(const char* first, const char* p, const char* last, bool negative, float& value)
{
    const uint32_t sign = negative ? kSignBit : 0u;
    if (StartsWithWord(p, last, "nan")) {
        p += 3;
        if (p != last && *p == '(') {
            for (const char* q = p + 1; q != last; ++q) {
                if (*q == ')') {
                    p = q + 1;
                    break;
                }
                const bool allowed = IsDigit(*q) || (*q >= 'a' && *q <= 'z') || (*q >= 'A' && *q <= 'Z') || *q == '_';
                if (!allowed) {
                    break;
                }
            }
        }
        value = FromBits(kQuietNan | sign);
        return {p, std::errc()};
    }
    if (StartsWithWord(p, last, "inf")) {
        p += StartsWithWord(p + 3, last, "inity") ? 8 : 3;
        value = FromBits(kInfinity | sign);
        return {p, std::errc()};
    }
    return {first, std::errc::invalid_argument};
}

}  // namespace

std::from_chars_result FloatFromChars(const char* first, const char* last, float& value)
{
    const char* p = first;
    const bool negative = p != last && *p == '-';
    if (negative) {
        ++p;
    }
    if (p != last && !IsDigit(*p) && *p != '.') {
        return Word(first, p, last, negative, value);
    }

    const char* intFirst = p;
    while (p != last && IsDigit(*p)) {
        ++p;
    }
    const char* intLast = p;
    const char* fracFirst = p;
    const char* fracLast = p;
    if (p != last && *p == '.') {
        fracFirst = ++p;
        while (p != last && IsDigit(*p)) {
            ++p;
        }
        fracLast = p;
    }
    if (intFirst == intLast && fracFirst == fracLast) {
        return {first, std::errc::invalid_argument};
    }
    int64_t exponent = 0;
    if (p != last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        const bool exponentNegative = q != last && *q == '-';
        if (q != last && (*q == '-' || *q == '+')) {
            ++q;
        }
        if (q != last && IsDigit(*q)) {
            for (; q != last && IsDigit(*q); ++q) {
                if (exponent < kExponentLimit) {
                    exponent = exponent * 10 + (*q - '0');
                }
            }
            if (exponentNegative) {
                exponent = -exponent;
            }
            p = q;
        }
    }
    const std::from_chars_result read{p, std::errc()};
    const uint32_t sign = negative ? kSignBit : 0u;

    // Leading zeros change nothing; trailing ones move the exponent.
    exponent -= fracLast - fracFirst;
    while (intFirst != intLast && *intFirst == '0') {
        ++intFirst;
    }
    if (intFirst == intLast) {
        while (fracFirst != fracLast && *fracFirst == '0') {
            ++fracFirst;
        }
    }
    while (fracFirst != fracLast && fracLast[-1] == '0') {
        --fracLast;
        ++exponent;
    }
    if (fracFirst == fracLast) {
        while (intFirst != intLast && intLast[-1] == '0') {
            --intLast;
            ++exponent;
        }
    }
    const int64_t count = (intLast - intFirst) + (fracLast - fracFirst);
    if (count == 0) {
        value = FromBits(sign);
        return read;
    }
    const Digits digits(intFirst, intLast, fracFirst, fracLast);

    // The number lies in [10^(count + exponent - 1), 10^(count + exponent)).
    const int64_t magnitude = count + exponent;
    if (magnitude > 39 || magnitude < -45) {
        return {p, std::errc::result_out_of_range};  // >= 1e39 or < 1e-46
    }
    float result = 0.0f;
    if (Fast(digits, count, exponent, result)) {
        value = negative ? -result : result;
        return read;
    }
    uint32_t bits = 0;
    if (!Slow(digits, count, exponent, bits)) {
        return {p, std::errc::result_out_of_range};
    }
    value = FromBits(bits | sign);
    return read;
}

}  // namespace olva::capture::text
