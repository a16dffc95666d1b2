/* olva_diagnostics from C: every configuration the loader rejects gives its
 * own result and an English line naming the problem; the findings of a
 * manifest arrive through the callback, a misspelt output with the name it
 * was meant to be; every result code the headers define has its name. */
#include <olva/olva_diagnostics.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int g_failures = 0;

/* Prints the source line and the condition text of a failed check, then " -- " and the detail when
   one is given (a null detail adds nothing), and counts the failure so that main can exit with 1
   after every test has run. */
static void Check(int ok, int line, const char* what, const char* detail)
{
    if (!ok) {
        fprintf(stderr, "diagnostics_test.c:%d: failed: %s%s%s\n", line, what, detail ? " -- " : "", detail ? detail : "");
        ++g_failures;
    }
}

/* Stringizing the condition puts the source expression into the report, and comparing with 0 folds
   any true value to 1 before it is passed on. */
#define CHECK(condition, detail) Check((condition) != 0, __LINE__, #condition, (detail))

static int Contains(const char* text, const char* part) { return strstr(text, part) != NULL; }

/* ---- olva_create_runtime_checked */

struct ConfigCase {
    /* The configJson text, the result it must give, and a substring the single-line message must
       contain. */
    const char* config;
    int32_t result;
    const char* messagePart;
};

/* Each of the four diagnostics results must differ from success, from each of the library's four
   results, and from the other three; starting j at i + 1 compares each pair of ours only once. */
static void ResultsAreDistinctFromTheLibrarysAndEachOther(void)
{
    const int32_t ours[] = {OLVA_DIAG_CONFIG_INVALID_JSON, OLVA_DIAG_CONFIG_NOT_OBJECT, OLVA_DIAG_CONFIG_NO_RUNTIME_PATH,
                            OLVA_DIAG_RUNTIME_NOT_OPENED};
    const int32_t library[] = {0, OLVA_RESULT_UNSUPPORTED, OLVA_RESULT_INVALID_ARGUMENT, OLVA_RESULT_INVALID_RUNTIME,
                               OLVA_RESULT_RUNTIME_FAILURE};
    size_t i, j;
    for (i = 0; i < sizeof ours / sizeof ours[0]; ++i) {
        for (j = 0; j < sizeof library / sizeof library[0]; ++j) {
            CHECK(ours[i] != library[j], "a diagnostics result equals one of the library's");
        }
        for (j = i + 1; j < sizeof ours / sizeof ours[0]; ++j) {
            CHECK(ours[i] != ours[j], "two diagnostics results are equal");
        }
    }
}

static void EachBadConfigurationGivesItsResultAndMessage(void)
{
    char noCreate[1024];
    /* A configuration naming a runtime that has no OLVA_CreateRuntime; it must return the
       library's own OLVA_RESULT_UNSUPPORTED, not a diagnostics code. */
    snprintf(noCreate, sizeof noCreate, "{\"olvaruntimepath\": \"%s\"}", OLVA_TEST_RUNTIME_NO_CREATE);
    /* The first config is valid JSON up to "}" and then has trailing text, so the error points at
       the slash: the 27 characters of the object, then a space, put it at column 29. "null" counts
       as having no runtime path rather than as a non-object, a number value names its type, and a
       key that differs only in case gets a suggestion. */
    const struct ConfigCase cases[] = {
        {"{\"olvaruntimepath\": \"x.so\"} // comment", OLVA_DIAG_CONFIG_INVALID_JSON, "at line 1, column 29"},
        {"{\"olvaruntimepath\": ", OLVA_DIAG_CONFIG_INVALID_JSON, "not valid JSON"},
        {"", OLVA_DIAG_CONFIG_INVALID_JSON, "not valid JSON"},
        {"[\"olvaruntimepath\"]", OLVA_DIAG_CONFIG_NOT_OBJECT, "must be a JSON object with \"olvaruntimepath\", not array"},
        {"\"lib.so\"", OLVA_DIAG_CONFIG_NOT_OBJECT, "not string"},
        {"{}", OLVA_DIAG_CONFIG_NO_RUNTIME_PATH, "has no \"olvaruntimepath\""},
        {"null", OLVA_DIAG_CONFIG_NO_RUNTIME_PATH, "has no \"olvaruntimepath\""},
        {"{\"olvaruntimepath\": 5}", OLVA_DIAG_CONFIG_NO_RUNTIME_PATH, "\"olvaruntimepath\" is number, not a string"},
        {"{\"olvaRuntimePath\": \"lib.so\"}", OLVA_DIAG_CONFIG_NO_RUNTIME_PATH,
         "the key \"olvaRuntimePath\" is not read (keys are exact): did you mean \"olvaruntimepath\"?"},
        {"{\"olvaruntimepath\": \"/nonexistent/libruntime.so\"}", OLVA_DIAG_RUNTIME_NOT_OPENED,
         "\"/nonexistent/libruntime.so\" did not open: /nonexistent/libruntime.so: cannot open shared object file"},
        {noCreate, OLVA_RESULT_UNSUPPORTED, "has no OLVA_CreateRuntime"},
    };
    size_t i;
    for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        OLVA_RuntimeCreateInfo info;
        void* runtime = NULL;
        char message[512];
        int32_t result;
        info.configJson = cases[i].config;
        result = olva_create_runtime_checked(&info, &runtime, message, sizeof message);
        CHECK(result == cases[i].result, cases[i].config);
        CHECK(Contains(message, cases[i].messagePart), message);
        /* Even the loader's own error text, appended after "did not open:", must come back without
           a newline. */
        CHECK(strchr(message, '\n') == NULL, message);
    }
}

/* On success the result is 0, the handle is set, and the buffer seeded with "left over" is
   overwritten with an empty string rather than left as it was. */
static void AGoodConfigurationCreatesTheRuntime(void)
{
    char config[1024];
    OLVA_RuntimeCreateInfo info;
    void* runtime = NULL;
    char message[64] = "left over";
    snprintf(config, sizeof config, "{\"olvaruntimepath\": \"%s\"}", OLVA_TEST_RUNTIME_FULL);
    info.configJson = config;
    CHECK(olva_create_runtime_checked(&info, &runtime, message, sizeof message) == 0, message);
    CHECK(runtime != NULL, "the runtime's handle");
    CHECK(message[0] == '\0', message);
}

static void NullArgumentsAndShortBuffers(void)
{
    OLVA_RuntimeCreateInfo info;
    char message[128];
    char full[512];
    char shortMessage[10];
    char untouched[4] = "abc";
    void* runtime = NULL;

    /* A null createInfo and a null configJson are both INVALID_ARGUMENT, each named in the
       message. */
    CHECK(olva_create_runtime_checked(NULL, &runtime, message, sizeof message) == OLVA_RESULT_INVALID_ARGUMENT, "");
    CHECK(Contains(message, "createInfo is null"), message);
    info.configJson = NULL;
    CHECK(olva_create_runtime_checked(&info, &runtime, message, sizeof message) == OLVA_RESULT_INVALID_ARGUMENT, "");
    CHECK(Contains(message, "configJson is null"), message);

    /* The message is cut to the buffer, NUL-terminated; or not written. */
    info.configJson = "{}";
    CHECK(olva_create_runtime_checked(&info, &runtime, full, sizeof full) == OLVA_DIAG_CONFIG_NO_RUNTIME_PATH, full);
    /* The ten-byte buffer gets the first nine characters of the message written into the 512-byte
       buffer, then a terminator. */
    CHECK(olva_create_runtime_checked(&info, &runtime, shortMessage, sizeof shortMessage) ==
              OLVA_DIAG_CONFIG_NO_RUNTIME_PATH, "");
    CHECK(strlen(shortMessage) == sizeof shortMessage - 1 && strncmp(shortMessage, full, sizeof shortMessage - 1) == 0,
          shortMessage);
    /* A null buffer, even with a size of 100, or a buffer with size 0 still returns the result;
       with size 0 nothing is written, so "abc" survives. */
    CHECK(olva_create_runtime_checked(&info, &runtime, NULL, 100) == OLVA_DIAG_CONFIG_NO_RUNTIME_PATH, "null message");
    CHECK(olva_create_runtime_checked(&info, &runtime, untouched, 0) == OLVA_DIAG_CONFIG_NO_RUNTIME_PATH, "");
    CHECK(strcmp(untouched, "abc") == 0, untouched);
}

/* ---- olva_check_manifest */

struct Collected {
    /* The number of findings, how many are errors, whether the expected typo finding arrived, and
       every code separated by spaces, which serves as the failure detail. */
    int count;
    int errors;
    int sawTypo;
    char codes[512];
};

static void Collect(const olva_finding* finding, void* userData)
{
    struct Collected* collected = (struct Collected*)userData;
    ++collected->count;
    collected->errors += finding->severity == OLVA_FINDING_ERROR;
    /* The limit leaves room for the space and the terminator: with 500 characters already in
       codes, at most 10 are copied, the terminator goes at 510, and the space then fits at 510
       with its terminator at 511. */
    strncat(collected->codes, finding->code, sizeof collected->codes - strlen(collected->codes) - 2);
    strcat(collected->codes, " ");
    /* sawTypo is set only by the one finding that matches on every field: code, warning severity,
       a message with the suggestion, the file, and the exact location of the misspelt output. */
    if (strcmp(finding->code, "undeclared-action") == 0 && finding->severity == OLVA_FINDING_WARNING &&
        Contains(finding->message, "action \"jmup\" is not declared") &&
        Contains(finding->message, "did you mean \"jump\"?") && Contains(finding->file, "misspelt_output/bindings.json") &&
        strcmp(finding->location, "bindings[\"/actions/main\"].sources[1].inputs.click.output") == 0) {
        collected->sawTypo = 1;
    }
}

static void AMisspeltOutputGetsTheDeclaredName(void)
{
    struct Collected collected;
    memset(&collected, 0, sizeof collected);
    /* "left=joystick" chooses the controller setup that is checked. A result of 0 means there are
       no error findings, though warnings still reach the callback. */
    CHECK(olva_check_manifest(OLVA_CHECK_DATA_DIR "/misspelt_output/actions.json", "left=joystick", Collect,
                              &collected) == 0,
          "no errors: the library accepts the files");
    CHECK(collected.sawTypo, collected.codes);
    /* Exactly two findings arrive: the misspelt output and the unsourced "jump". */
    CHECK(collected.count == 2, collected.codes); /* and "jump" has no source */
}

static void ErrorsAreCountedAndBadArgumentsRefused(void)
{
    struct Collected collected;
    memset(&collected, 0, sizeof collected);
    /* A manifest that is not valid JSON gives a result of 1, matching the single error finding,
       whose code is invalid-json. */
    CHECK(olva_check_manifest(OLVA_CHECK_DATA_DIR "/invalid_json_manifest/actions.json", NULL, Collect, &collected) == 1,
          collected.codes);
    CHECK(collected.errors == 1 && Contains(collected.codes, "invalid-json"), collected.codes);

    /* The bundled example is clean for every default setup. */
    memset(&collected, 0, sizeof collected);
    CHECK(olva_check_manifest(OLVA_EXAMPLE_MANIFEST, NULL, Collect, &collected) == 0, collected.codes);
    CHECK(collected.count == 0, collected.codes);
    /* The callback may be null, and the setup string may hold several setups separated by ';'. */
    CHECK(olva_check_manifest(OLVA_EXAMPLE_MANIFEST, "left=touch,right=touch;none", NULL, NULL) == 0, "two setups");

    memset(&collected, 0, sizeof collected);
    CHECK(olva_check_manifest(NULL, NULL, Collect, &collected) == OLVA_RESULT_INVALID_ARGUMENT, "null path");
    CHECK(olva_check_manifest("", NULL, Collect, &collected) == OLVA_RESULT_INVALID_ARGUMENT, "empty path");
    /* A setup string that does not parse is refused like a null or empty path, and the callback
       must not run for any of the three refused calls. */
    CHECK(olva_check_manifest(OLVA_EXAMPLE_MANIFEST, "left=stick", Collect, &collected) == OLVA_RESULT_INVALID_ARGUMENT,
          "setup that does not parse");
    CHECK(collected.count == 0, "no callback for a refused call");
}

/* ---- olva_explain_action: refused arguments reach neither the runtime nor
 * the callback (the runtime pointer is never used, so any address does). */

struct ExplainArguments {
    /* useRuntime chooses between NULL and the address of a local int as the runtime argument. */
    int useRuntime;
    const char* manifest;
    const char* action;
    const char* hand;
    int32_t result;
};

static void CountStep(const olva_explain_step* step, void* userData)
{
    (void)step;
    ++*(int*)userData;
}

static void ExplainRefusesBadArguments(void)
{
    /* The second row also has a null manifest, a null action and a bad hand, yet it gives
       INVALID_RUNTIME, so the runtime is judged before the other arguments. The first row shows
       that a NULL hand is not refused on its own, while each hand string listed is. */
    const struct ExplainArguments cases[] = {
        {0, OLVA_EXAMPLE_MANIFEST, "jump", NULL, OLVA_RESULT_INVALID_RUNTIME},
        {0, NULL, NULL, "/user/head", OLVA_RESULT_INVALID_RUNTIME},
        {1, NULL, "jump", NULL, OLVA_RESULT_INVALID_ARGUMENT},
        {1, "", "jump", NULL, OLVA_RESULT_INVALID_ARGUMENT},
        {1, OLVA_EXAMPLE_MANIFEST, NULL, NULL, OLVA_RESULT_INVALID_ARGUMENT},
        {1, OLVA_EXAMPLE_MANIFEST, "", NULL, OLVA_RESULT_INVALID_ARGUMENT},
        {1, OLVA_EXAMPLE_MANIFEST, "jump", "/user/head", OLVA_RESULT_INVALID_ARGUMENT},
        {1, OLVA_EXAMPLE_MANIFEST, "jump", "/user/gamepad", OLVA_RESULT_INVALID_ARGUMENT},
        {1, OLVA_EXAMPLE_MANIFEST, "jump", "/user/hand/lefty", OLVA_RESULT_INVALID_ARGUMENT},
        {1, OLVA_EXAMPLE_MANIFEST, "jump", "/user/hand/", OLVA_RESULT_INVALID_ARGUMENT},
        {1, OLVA_EXAMPLE_MANIFEST, "jump", "", OLVA_RESULT_INVALID_ARGUMENT},
    };
    int notARuntime = 0;
    size_t i;
    for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        int steps = 0;
        char detail[256];
        snprintf(detail, sizeof detail, "case %u: %s, %s, %s", (unsigned)i,
                 cases[i].manifest ? cases[i].manifest : "NULL", cases[i].action ? cases[i].action : "NULL",
                 cases[i].hand ? cases[i].hand : "NULL");
        CHECK(olva_explain_action(cases[i].useRuntime ? &notARuntime : NULL, cases[i].manifest, cases[i].action,
                                  cases[i].hand, CountStep, &steps) == cases[i].result,
              detail);
        /* A refused call must invoke no step callback, whichever check refused it. */
        CHECK(steps == 0, detail);
    }
}

/* ---- olva_result_name */

struct NamedResult {
    int32_t result;
    const char* name;
};

/* Stringizing the code makes the macro's own spelling the name the library must return. */
#define NAMED_RESULT(code) {code, #code}
static const struct NamedResult kNamedResults[] = {
    NAMED_RESULT(OLVA_RESULT_UNSUPPORTED),       NAMED_RESULT(OLVA_RESULT_INVALID_ARGUMENT),
    NAMED_RESULT(OLVA_RESULT_INVALID_RUNTIME),   NAMED_RESULT(OLVA_RESULT_RUNTIME_FAILURE),
    NAMED_RESULT(OLVA_DIAG_CONFIG_INVALID_JSON), NAMED_RESULT(OLVA_DIAG_CONFIG_NOT_OBJECT),
    NAMED_RESULT(OLVA_DIAG_CONFIG_NO_RUNTIME_PATH), NAMED_RESULT(OLVA_DIAG_RUNTIME_NOT_OPENED),
};

static void EachResultGetsItsName(void)
{
    /* 0 included: the headers give success no name. */
    const int32_t others[] = {0, 1, -1, -3, -9, 2147483647, -2147483647 + 4};
    size_t i;
    for (i = 0; i < sizeof kNamedResults / sizeof kNamedResults[0]; ++i) {
        CHECK(strcmp(olva_result_name(kNamedResults[i].result), kNamedResults[i].name) == 0, kNamedResults[i].name);
    }
    for (i = 0; i < sizeof others / sizeof others[0]; ++i) {
        /* Any value outside the table, including success and both ends of the int32_t range, gets
           the fallback "runtime result". */
        CHECK(strcmp(olva_result_name(others[i]), "runtime result") == 0, olva_result_name(others[i]));
    }
}

/* The value of a #define as the headers write codes: a decimal, or a sum or
 * difference of decimals, in parentheses or not, then maybe a comment. */
static int DefineValue(const char* text, long long* value)
{
    char digits[128];
    size_t length = 0;
    const char* p;
    char* end;
    for (p = text; *p != '\0' && *p != '\n' && strncmp(p, "/*", 2) != 0 && length + 1 < sizeof digits; ++p) {
        if (*p != '(' && *p != ')') {
            digits[length++] = *p;
        }
    }
    digits[length] = '\0';
    p = digits;
    *value = strtoll(p, &end, 10);
    /* Text that does not start with a decimal, such as another macro's name, cannot be read. */
    if (end == p) {
        return 0;
    }
    /* The rest is a series of an operator and a decimal: " -1000 - 2 " reads -1000, then '-' with
       2, giving -1002. Reaching the terminator after any trailing blanks means success. */
    for (p = end;;) {
        char op;
        long long term;
        while (*p == ' ' || *p == '\t') {
            ++p;
        }
        if (*p == '\0') {
            return 1;
        }
        op = *p++;
        term = strtoll(p, &end, 10);
        /* Any other operator, such as '*', or an operator with no number after it, makes the text
           unreadable. */
        if ((op != '+' && op != '-') || end == p) {
            return 0;
        }
        *value += op == '+' ? term : -term;
        p = end;
    }
}

/* A code added to a header without a row in the library's table fails here:
 * every OLVA_RESULT_ and OLVA_DIAG_ #define of the two headers, read as
 * text, must be named, and the table above must hold them all. */
static void EveryCodeTheHeadersDefineIsNamed(void)
{
    /* The header paths come from the build, so the text read is the text that was compiled. */
    const char* const headers[] = {OLVA_FRAMEWORK_HEADER, OLVA_DIAGNOSTICS_HEADER};
    size_t found = 0;
    size_t h;
    for (h = 0; h < sizeof headers / sizeof headers[0]; ++h) {
        char line[512];
        FILE* file = fopen(headers[h], "r");
        CHECK(file != NULL, headers[h]);
        /* A header that fails to open has already been counted by the check above, and the loop is
           then skipped. */
        while (file != NULL && fgets(line, sizeof line, file) != NULL) {
            char name[128];
            int offset = 0;
            long long value = 0;
            /* %n records where the value text starts after the name. Lines that do not define an
               OLVA_RESULT_ or OLVA_DIAG_ name are skipped, as is OLVA_DIAG_API, which has no code
               value. */
            if (sscanf(line, " #define %127s%n", name, &offset) != 1 ||
                (strncmp(name, "OLVA_RESULT_", 12) != 0 && strncmp(name, "OLVA_DIAG_", 10) != 0) ||
                strcmp(name, "OLVA_DIAG_API") == 0) {
                continue;
            }
            ++found;
            CHECK(DefineValue(line + offset, &value), line);
            /* The value must fit in int32_t before the cast, or a wrapped value could match some
               other name. */
            CHECK(value >= -2147483647 - 1 && value <= 2147483647, line);
            CHECK(strcmp(olva_result_name((int32_t)value), name) == 0, name);
        }
        if (file != NULL) {
            fclose(file);
        }
    }
    /* The count must equal the table's size, so a code added to a header fails here even when the
       library already names it, until the table gains its row too. */
    CHECK(found == sizeof kNamedResults / sizeof kNamedResults[0], "the headers define codes the test's table lacks");
}

int main(void)
{
    ResultsAreDistinctFromTheLibrarysAndEachOther();
    EachBadConfigurationGivesItsResultAndMessage();
    AGoodConfigurationCreatesTheRuntime();
    NullArgumentsAndShortBuffers();
    AMisspeltOutputGetsTheDeclaredName();
    ErrorsAreCountedAndBadArgumentsRefused();
    ExplainRefusesBadArguments();
    EachResultGetsItsName();
    EveryCodeTheHeadersDefineIsNamed();
    /* Failures were counted rather than stopping the run, so every check has run before the exit
       status is decided. */
    if (g_failures != 0) {
        fprintf(stderr, "%d checks failed\n", g_failures);
        return 1;
    }
    printf("all checks passed\n");
    return 0;
}
