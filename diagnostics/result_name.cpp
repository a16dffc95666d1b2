// olva_result_name: one table for every result the two public headers define.
#include <olva/olva_diagnostics.h>

namespace {

struct NamedResult {
    int32_t result;
    const char* name;
};

#define OLVA_NAMED_RESULT_(code) {code, #code}
// A code added to either header needs its row here; tests/diagnostics reads
// the headers' #define lines to catch one that is missing.
constexpr NamedResult kNamedResults[] = {
    OLVA_NAMED_RESULT_(OLVA_RESULT_UNSUPPORTED),
    OLVA_NAMED_RESULT_(OLVA_RESULT_INVALID_ARGUMENT),
    OLVA_NAMED_RESULT_(OLVA_RESULT_INVALID_RUNTIME),
    OLVA_NAMED_RESULT_(OLVA_RESULT_RUNTIME_FAILURE),
    OLVA_NAMED_RESULT_(OLVA_DIAG_CONFIG_INVALID_JSON),
    OLVA_NAMED_RESULT_(OLVA_DIAG_CONFIG_NOT_OBJECT),
    OLVA_NAMED_RESULT_(OLVA_DIAG_CONFIG_NO_RUNTIME_PATH),
    OLVA_NAMED_RESULT_(OLVA_DIAG_RUNTIME_NOT_OPENED),
};
#undef OLVA_NAMED_RESULT_

}  // namespace

extern "C" OLVA_DIAG_API const char* olva_result_name(int32_t result)
{
    for (const NamedResult& named : kNamedResults) {
        if (named.result == result) {
            return named.name;
        }
    }
    return "runtime result";
}
