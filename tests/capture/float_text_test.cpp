// The capture reader's float parser: the grammar std::from_chars reads,
// correct rounding on hard cases and halfway points, every float the writer
// writes reads back, agreement with strtof in the "C" locale, and no locale
// dependence.
#include "capture_format.h"
#include "float_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <locale.h>
#include <string>

namespace {

using olva::capture::text::FloatFromChars;

uint32_t Bits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float FromBits(uint32_t bits)
{
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

bool IsNan(uint32_t bits) { return (bits & 0x7fffffffu) > 0x7f800000u; }

enum class Outcome { Value, Invalid, OutOfRange };

struct Case {
    std::string text;
    Outcome outcome;
    uint32_t bits;         // for Value
    std::size_t consumed;  // for Value and OutOfRange; Invalid consumes nothing
};

Case ReadsPrefix(std::string text, std::size_t consumed, uint32_t bits)
{
    return {std::move(text), Outcome::Value, bits, consumed};
}

Case Reads(const std::string& text, uint32_t bits) { return ReadsPrefix(text, text.size(), bits); }

Case Refused(std::string text) { return {std::move(text), Outcome::Invalid, 0, 0}; }

Case OutOfRange(const std::string& text) { return {text, Outcome::OutOfRange, 0, text.size()}; }

void Check(const Case& c)
{
    SCOPED_TRACE("\"" + c.text + "\"");
    const float untouched = -7.0f;
    float value = untouched;
    const auto [ptr, ec] = FloatFromChars(c.text.data(), c.text.data() + c.text.size(), value);
    switch (c.outcome) {
    case Outcome::Value:
        EXPECT_EQ(ec, std::errc());
        EXPECT_EQ(static_cast<std::size_t>(ptr - c.text.data()), c.consumed);
        EXPECT_EQ(Bits(value), c.bits) << std::hex << Bits(value) << " instead of " << c.bits;
        break;
    case Outcome::Invalid:
        EXPECT_EQ(ec, std::errc::invalid_argument);
        EXPECT_EQ(ptr, c.text.data());
        EXPECT_EQ(Bits(value), Bits(untouched));
        break;
    case Outcome::OutOfRange:
        EXPECT_EQ(ec, std::errc::result_out_of_range);
        EXPECT_EQ(static_cast<std::size_t>(ptr - c.text.data()), c.consumed);
        EXPECT_EQ(Bits(value), Bits(untouched));
        break;
    }
}

// Makes a locale current on this thread for the scope, if it exists.
class ScopedLocale {
public:
    ScopedLocale(int mask, const char* name) : locale_(newlocale(mask, name, static_cast<locale_t>(0)))
    {
        if (locale_ != static_cast<locale_t>(0)) {
            previous_ = uselocale(locale_);
        }
    }
    ~ScopedLocale()
    {
        if (locale_ != static_cast<locale_t>(0)) {
            uselocale(previous_);
            freelocale(locale_);
        }
    }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

    bool Active() const { return locale_ != static_cast<locale_t>(0); }

private:
    locale_t locale_;
    locale_t previous_ = static_cast<locale_t>(0);
};

struct Random {
    uint32_t seed;
    uint32_t operator()(uint32_t bound)
    {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % bound;
    }
};

// What is a number and how much of the text it takes, as std::from_chars
// decides it: the reader's checks on the next character depend on it.
TEST(FloatText, GrammarAndLengthRead)
{
    const Case cases[] = {
        Reads("0", 0x00000000u),
        Reads("-0", 0x80000000u),
        Reads("-0.000e-999", 0x80000000u),
        Reads("1", 0x3f800000u),
        Reads(".5", 0x3f000000u),
        Reads("5.", 0x40a00000u),
        Reads("-.5", 0xbf000000u),
        Reads("1E+05", 0x47c35000u),
        Reads("0000000000000000000000000000001", 0x3f800000u),
        ReadsPrefix("1e", 1, 0x3f800000u),
        ReadsPrefix("1e+", 1, 0x3f800000u),
        ReadsPrefix("1e-x", 1, 0x3f800000u),
        ReadsPrefix("1e-5x", 4, 0x3727c5acu),
        ReadsPrefix("1.5.5", 3, 0x3fc00000u),
        ReadsPrefix("0x1", 1, 0x00000000u),
        ReadsPrefix("0.9,0", 3, 0x3f666666u),
        ReadsPrefix("1!-8", 1, 0x3f800000u),
        Reads("inf", 0x7f800000u),
        Reads("-Infinity", 0xff800000u),
        Reads("INF", 0x7f800000u),
        ReadsPrefix("infinit", 3, 0x7f800000u),
        ReadsPrefix("-infx", 4, 0xff800000u),
        Reads("nan", 0x7fc00000u),
        Reads("-NaN", 0xffc00000u),
        Reads("nan(abc_9)", 0x7fc00000u),
        Reads("-nan()", 0xffc00000u),
        ReadsPrefix("nan(a-b)", 3, 0x7fc00000u),
        ReadsPrefix("nan(", 3, 0x7fc00000u),
        ReadsPrefix("nanq", 3, 0x7fc00000u),
        Refused(""),
        Refused("-"),
        Refused("+1"),
        Refused("."),
        Refused("-."),
        Refused(".e1"),
        Refused("e1"),
        Refused(" 1"),
        Refused("--1"),
        Refused("-+1"),
        Refused("in"),
        Refused("-na"),
        Refused("#7fc00000"),
        Refused(",5"),
    };
    for (const Case& c : cases) {
        Check(c);
    }
}

// Halfway cases both ways, the edges of the subnormals and of the range,
// long digit strings and long exponents. Expected bits from exact rational
// arithmetic.
TEST(FloatText, HardCasesRoundCorrectly)
{
    const std::string halfTo149 =
        "7.00649232162408535461864791644958065640130970938257885878534141944895541342930300743319094181060791015625";
    const std::string zeros(300, '0');
    const Case cases[] = {
        // 2^24 + 1 and 2^24 + 3 are halfway: to even, down and up; anything after tips it.
        Reads("16777217", 0x4b800000u),
        Reads("16777219", 0x4b800002u),
        Reads("16777217.000000000000000000000000000001", 0x4b800001u),
        Reads("16777217." + zeros + "1", 0x4b800001u),
        Reads("16777217." + zeros, 0x4b800000u),
        Reads("1.000000059604644775390625", 0x3f800000u),
        Reads("1.0000000596046447753906250000000000000000000000000000000001", 0x3f800001u),
        Reads("1.000000059604644775390624999999999999", 0x3f800000u),
        Reads("1.000000178813934326171875", 0x3f800002u),
        // The smallest subnormal 2^-149, half of it (to even: zero), just
        // below and above the half.
        Reads("1e-45", 0x00000001u),
        Reads("-1.401298464324817e-45", 0x80000001u),
        Reads("7.1e-46", 0x00000001u),
        OutOfRange(halfTo149 + "e-46"),
        OutOfRange(halfTo149.substr(0, 60) + "e-46"),
        Reads(halfTo149 + "0000000001e-46", 0x00000001u),
        Reads(halfTo149 + zeros + "1e-46", 0x00000001u),
        OutOfRange("1e-46"),
        OutOfRange("-7e-46"),
        // 3 * 2^-150: halfway between the first two subnormals, to even.
        Reads("2.101947696487225606385594374934874196920392912814773657635602425834686624028790902229957282543"
              "182373046875e-45",
              0x00000002u),
        // The largest subnormal, the smallest normal and halfway between.
        Reads("1.1754942e-38", 0x007fffffu),
        Reads("1.17549435e-38", 0x00800000u),
        Reads("1.175494280757364291727882991035766513322858992758990427682963118425003064965173038558532425668"
              "0905818939208984375e-38",
              0x00800000u),
        Reads("1.175494280757364291727882991035766513322858992758990427682963118425003064965173038558532425668"
              "09058189392089843749e-38",
              0x007fffffu),
        Reads("9.99999e-39", 0x006ce3e7u),
        // FLT_MAX, and halfway to 2^128: that rounds to even, which is infinity.
        Reads("3.4028235e38", 0x7f7fffffu),
        Reads("-3.4028235e+38", 0xff7fffffu),
        Reads("340282346638528859811704183484516925440", 0x7f7fffffu),
        Reads("340282356779733661637539395458142568447", 0x7f7fffffu),
        OutOfRange("340282356779733661637539395458142568448"),
        OutOfRange("3.40282357e38"),
        OutOfRange("-1e39"),
        // Long digit strings and exponents with many digits.
        Reads("0." + zeros + zeros + "1e601", 0x3f800000u),
        Reads("1" + zeros + zeros + "e-600", 0x3f800000u),
        Reads("12345678901234567890123456789e-20", 0x4ceb79a3u),
        Reads("1e0000000000000000000000000000001", 0x41200000u),
        Reads("0e99999999999999999999", 0x00000000u),
        Reads("-0.0e-99999999999999999999", 0x80000000u),
        OutOfRange("1e99999999999999999999"),
        OutOfRange("1e-99999999999999999999"),
        OutOfRange("0." + zeros + "1e-20"),
        // 15 digits a hair above and below a halfway point: the nearest
        // double is the halfway point itself.
        Reads("254042072356242e-20", 0x362a7c19u),
        Reads("247965507209301e-15", 0x3e7deaacu),
        Reads("493469851789996e-18", 0x3a015c33u),
        Reads("240221529006958e-13", 0x41c02d5eu),
        // Short ones the fast way.
        Reads("0.1", 0x3dcccccdu),
        Reads("0.3", 0x3e99999au),
        Reads("8.589973e9", 0x50000026u),
        Reads("1e38", 0x7e967699u),
    };
    for (const Case& c : cases) {
        Check(c);
    }
}

void ExpectReadsBack(const char* first, const char* last, uint32_t bits)
{
    float value = 0.0f;
    const auto [ptr, ec] = FloatFromChars(first, last, value);
    ASSERT_TRUE(ec == std::errc() && ptr == last && Bits(value) == bits)
        << std::string(first, last) << " read as " << std::hex << Bits(value) << " instead of " << bits;
}

// The writer writes the shortest decimal (std::to_chars); each must read
// back bit for bit. A spread of all bit patterns, and the first and last few
// of every exponent in the other forms too (fixed gives long digit strings).
TEST(FloatText, EveryFloatTheWriterWritesReadsBack)
{
    char text[128];
    char fixed[128];
    char scientific[128];
    for (uint64_t bits = 0; bits <= 0xffffffffu; bits += 4099) {
        if (!IsNan(static_cast<uint32_t>(bits))) {
            const char* end = std::to_chars(text, text + sizeof text, FromBits(static_cast<uint32_t>(bits))).ptr;
            ExpectReadsBack(text, end, static_cast<uint32_t>(bits));
        }
    }
    for (uint32_t exponent = 0; exponent < 255; ++exponent) {
        for (uint32_t fraction : {0u, 1u, 2u, 0x3fffffu, 0x400000u, 0x7ffffeu, 0x7fffffu}) {
            for (uint32_t sign : {0u, 0x80000000u}) {
                const uint32_t bits = sign | exponent << 23 | fraction;
                const float value = FromBits(bits);
                const std::to_chars_result forms[] = {
                    std::to_chars(text, text + sizeof text, value),
                    std::to_chars(fixed, fixed + sizeof fixed, value, std::chars_format::fixed),
                    std::to_chars(scientific, scientific + sizeof scientific, value, std::chars_format::scientific,
                                  20)};
                const char* const starts[] = {text, fixed, scientific};
                for (int i = 0; i < 3; ++i) {
                    ASSERT_EQ(forms[i].ec, std::errc());
                    ExpectReadsBack(starts[i], forms[i].ptr, bits);
                }
            }
        }
    }
}

// Halfway between two neighbouring floats, exactly (a double holds it and
// std::to_chars writes it exactly): to the even one; a hair above or below
// goes to the nearer one. The hair lies past the digits kept in full.
TEST(FloatText, HalfwayPointsRoundToEven)
{
    char text[512];
    for (uint32_t bits = 0; bits < 0x7f7fffffu; bits += 65521) {
        const double halfway = (static_cast<double>(FromBits(bits)) + static_cast<double>(FromBits(bits + 1))) / 2;
        const char* end = std::to_chars(text, text + 200, halfway, std::chars_format::scientific, 120).ptr;
        const std::string exact(text, static_cast<std::size_t>(end - text));
        const std::size_t e = exact.find('e');
        const std::string mantissa = exact.substr(0, e);
        const std::string exponent = exact.substr(e);
        SCOPED_TRACE(exact);

        float value = 0.0f;
        const auto [ptr, ec] = FloatFromChars(exact.data(), exact.data() + exact.size(), value);
        if (bits == 0) {
            EXPECT_EQ(ec, std::errc::result_out_of_range);  // half of the smallest subnormal
        } else {
            EXPECT_EQ(ec, std::errc());
            EXPECT_EQ(Bits(value), (bits & 1) != 0 ? bits + 1 : bits);
        }
        EXPECT_EQ(ptr, exact.data() + exact.size());

        const std::string above = mantissa + std::string(200, '0') + "1" + exponent;
        ExpectReadsBack(above.data(), above.data() + above.size(), bits + 1);
        std::string below = mantissa;
        const std::size_t last = below.find_last_not_of("0.");
        below[last] = static_cast<char>(below[last] - 1);
        below = below.substr(0, last + 1) + (below.find('.') < last ? "" : ".") + std::string(200, '9') + exponent;
        if (bits != 0) {
            ExpectReadsBack(below.data(), below.data() + below.size(), bits);
        }
    }
}

// Decimal text of every shape the grammar allows, short and long, around
// the whole range: the same float as glibc's strtof in the "C" locale, and
// too small or too large exactly when strtof says zero or infinity.
TEST(FloatText, AgreesWithStrtof)
{
    ScopedLocale c(LC_ALL_MASK, "C");
    ASSERT_TRUE(c.Active());
    Random next{2024};
    for (int round = 0; round < 200000; ++round) {
        std::string text;
        if (next(3) == 0) {
            text += '-';
        }
        const uint32_t digits = 1 + next(next(20) == 0 ? 400 : 24);
        const uint32_t point = next(digits + 2);
        for (uint32_t i = 0; i < digits; ++i) {
            if (i == point) {
                text += '.';
            }
            text += static_cast<char>('0' + (next(5) == 0 ? 0 : next(10)));
        }
        if (next(4) != 0) {
            text += next(2) != 0 ? 'e' : 'E';
            text += std::to_string(static_cast<int>(next(110)) - 65);
        }
        SCOPED_TRACE(text);
        char* strtofEnd = nullptr;
        const float expected = std::strtof(text.c_str(), &strtofEnd);
        float value = 0.0f;
        const auto [ptr, ec] = FloatFromChars(text.data(), text.data() + text.size(), value);
        ASSERT_EQ(ptr, strtofEnd);
        const std::string digitsPart = text.substr(0, text.find_first_of("eE"));
        const bool zeroDigits = digitsPart.find_first_of("123456789") == std::string::npos;
        if (expected == 0.0f && !zeroDigits) {
            ASSERT_EQ(ec, std::errc::result_out_of_range);
        } else if (expected == std::numeric_limits<float>::infinity() ||
                   expected == -std::numeric_limits<float>::infinity()) {
            ASSERT_EQ(ec, std::errc::result_out_of_range);
        } else {
            ASSERT_EQ(ec, std::errc());
            ASSERT_EQ(Bits(value), Bits(expected));
        }
    }
}

// Scraps of number-like text: the same answer, length and error as
// std::from_chars where the C++ library has it (libstdc++ does).
TEST(FloatText, AgreesWithStdFromChars)
{
#if defined(__cpp_lib_to_chars)
    const std::string alphabet = "0123456789.eE+-0000infityaAnN()_x,";
    Random next{99};
    for (int round = 0; round < 300000; ++round) {
        std::string text;
        for (uint32_t length = next(16); length > 0; --length) {
            text += alphabet[next(static_cast<uint32_t>(alphabet.size()))];
        }
        SCOPED_TRACE(text);
        float ours = -7.0f;
        float theirs = -7.0f;
        const auto a = FloatFromChars(text.data(), text.data() + text.size(), ours);
        const auto b = std::from_chars(text.data(), text.data() + text.size(), theirs);
        ASSERT_EQ(a.ptr, b.ptr);
        ASSERT_EQ(a.ec, b.ec);
        ASSERT_EQ(Bits(ours), Bits(theirs));
    }
#else
    GTEST_SKIP() << "this C++ library has no std::from_chars for float to compare with";
#endif
}

// A locale whose decimal point is a comma, installed or compiled here with
// localedef into a folder of this process when none is installed.
std::string CommaLocaleName()
{
    // Removed at exit; the locale stays loaded until then.
    static struct Folder {
        std::string path;
        ~Folder()
        {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    } folder;
    // Found once: with LOCPATH set, glibc's newlocale keeps a copy of it that
    // LeakSanitizer reports.
    static const std::string name = [] {
        const char* const installed[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8"};
        for (const char* candidate : installed) {
            ScopedLocale comma(LC_NUMERIC_MASK, candidate);
            if (comma.Active() && std::strcmp(localeconv()->decimal_point, ",") == 0) {
                return std::string(candidate);
            }
        }
        char made[] = "/tmp/olva-locale-XXXXXX";
        if (mkdtemp(made) == nullptr) {
            return std::string();
        }
        folder.path = made;
        const std::string command = "localedef -i de_DE -f UTF-8 '" + folder.path + "/de_DE.UTF-8' 2>/dev/null";
        if (std::system(command.c_str()) != 0) {
            return std::string();
        }
        setenv("LOCPATH", made, 1);
        return std::string("de_DE.UTF-8");
    }();
    return name;
}

// A locale whose decimal point is a comma changes nothing: not the parser,
// not what the writer writes and the reader reads.
TEST(FloatText, CommaLocaleChangesNothing)
{
    const std::string name = CommaLocaleName();
    // The process's locale, not newlocale's (see above).
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    struct Restore {
        const std::string& name;
        ~Restore() { std::setlocale(LC_NUMERIC, name.c_str()); }
    } restore{previous};
    ASSERT_TRUE(!name.empty() && std::setlocale(LC_NUMERIC, name.c_str()) != nullptr)
        << "no locale with a comma decimal point, and localedef could not make one (Debian package locales)";
    ASSERT_STREQ(localeconv()->decimal_point, ",");
    char* end = nullptr;
    ASSERT_EQ(std::strtof("0.5", &end), 0.0f) << "the locale is not in force";

    const std::string half = "0.5";
    float value = 0.0f;
    const auto [ptr, ec] = FloatFromChars(half.data(), half.data() + half.size(), value);
    EXPECT_EQ(ec, std::errc());
    EXPECT_EQ(ptr, half.data() + half.size());
    EXPECT_EQ(value, 0.5f);

    using namespace olva::capture;
    FrameRecorder recorder;
    Answer answer;
    answer.written = true;
    answer.vector = {0.25f, -1.5e-7f};
    recorder.Record({Call::AnalogState, 3, 3, 8}, answer);
    Capture capture;
    std::string error;
    const std::string written = HeaderLine({{"producer", "test"}}) + std::string(recorder.EndFrame(0));
    ASSERT_TRUE(ReadCapture(written, capture, error)) << error;
    ASSERT_TRUE(capture.problems.empty()) << capture.problems[0].what;
    ASSERT_EQ(capture.entries.size(), 1u);
    EXPECT_EQ(capture.entries[0].answer.vector.x, 0.25f);
    EXPECT_EQ(capture.entries[0].answer.vector.y, -1.5e-7f);
}

}  // namespace
