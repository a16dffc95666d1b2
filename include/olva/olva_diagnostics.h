/*
 * olva_diagnostics: what an application can ask, in a debug build, about why
 * libolva_framework stays silent.
 *
 * libolva_framework keeps its own behaviour: OLVA_CreateRuntime throws C++
 * exceptions for a configuration it cannot use, and a manifest or binding
 * file whose names match nothing loads without a word. This small separate
 * library goes around it:
 *  - olva_create_runtime_checked calls OLVA_CreateRuntime, catches what it
 *    throws and answers with a result code and an English message, so that a
 *    C program can pass any configuration;
 *  - olva_check_manifest runs the checks of the olva-check tool (the same
 *    code) on an action manifest and its binding files and hands each finding
 *    to a callback;
 *  - olva_explain_action tells, inside the running application, why one
 *    action does not report, naming the first broken link from the manifest
 *    to the controller's input bits;
 *  - olva_result_name names a result code.
 *
 * Link with olva_diagnostics and olva_framework (CMake: olva::olva_diagnostics;
 * pkg-config: olva_diagnostics). Nothing here is needed in a release build.
 *
 * This header compiles as C and as C++.
 */
#ifndef OLVA_DIAGNOSTICS_H
#define OLVA_DIAGNOSTICS_H

#include <stddef.h>
#include <stdint.h>

#include <olva/olva_framework.h>

#if defined(__GNUC__)
#define OLVA_DIAG_API __attribute__((visibility("default")))
#else
#define OLVA_DIAG_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Checked runtime creation ------------------------------------------
 * Results for a configuration the loader cannot use. The values sit just
 * above OLVA_RESULT_RUNTIME_FAILURE (INT32_MIN), in the range no result of
 * the library or of a runtime reaches: the library's own codes are -2, -8
 * and -11, runtimes report small negative enumeration values, and
 * OLVA_RESULT_RUNTIME_FAILURE itself stays the answer for a runtime that
 * throws. So every value olva_create_runtime_checked returns has one
 * meaning. */
#define OLVA_DIAG_CONFIG_INVALID_JSON (-2147483647)    /* INT32_MIN + 1: not valid JSON (comments included) */
#define OLVA_DIAG_CONFIG_NOT_OBJECT (-2147483646)      /* INT32_MIN + 2: the top level is not an object */
#define OLVA_DIAG_CONFIG_NO_RUNTIME_PATH (-2147483645) /* INT32_MIN + 3: "olvaruntimepath" missing or not a string */
#define OLVA_DIAG_RUNTIME_NOT_OPENED (-2147483644)     /* INT32_MIN + 4: the dynamic loader did not open the library */

/* Calls OLVA_CreateRuntime(createInfo, runtime) and catches everything it
 * throws. Returns:
 *  - 0, or the nonzero result of the runtime library's OLVA_CreateRuntime
 *    (OLVA_RESULT_UNSUPPORTED when the library has none), unchanged;
 *  - OLVA_RESULT_INVALID_ARGUMENT for a null createInfo or a null
 *    createInfo->configJson, without calling OLVA_CreateRuntime;
 *  - one of the four OLVA_DIAG_* results above for a configuration the
 *    loader rejects (OLVA_CreateRuntime then changed what it documents);
 *  - OLVA_RESULT_RUNTIME_FAILURE for any other exception, such as one
 *    thrown by the runtime library.
 * Unless the result is 0, writes one line of English naming the problem to
 * message: the JSON parser's position for invalid JSON, the near-miss key
 * for a misspelt "olvaruntimepath", and for a library that did not open the
 * dynamic loader's own error text (the library is opened once more with
 * dlopen to ask for it). On success message becomes the empty text.
 * message may be null; otherwise at most messageSize bytes are written,
 * always NUL-terminated when messageSize > 0 and cut at a UTF-8 character
 * boundary. Like OLVA_CreateRuntime, it must not overlap any other call. */
OLVA_DIAG_API int32_t olva_create_runtime_checked(const OLVA_RuntimeCreateInfo* createInfo, void** runtime,
                                                  char* message, size_t messageSize);

/* ---- Findings on an action manifest -------------------------------------- */
#define OLVA_FINDING_ERROR 1   /* the library rejects the document */
#define OLVA_FINDING_WARNING 2 /* the library accepts it, and part of it silently never works */

/* One finding. The texts are NUL-terminated, never null (empty when there is
 * nothing to say) and valid only during the callback. */
typedef struct olva_finding {
    int32_t severity;     /* OLVA_FINDING_ERROR or OLVA_FINDING_WARNING */
    const char* code;     /* short stable name, e.g. "undeclared-action" */
    const char* file;     /* the manifest or binding file it is about */
    const char* location; /* JSON location in file, e.g. bindings["/actions/main"].sources[1].path */
    const char* message;  /* one English sentence; names that match nothing end with: did you mean "..."? */
} olva_finding;

typedef void (*olva_finding_callback)(const olva_finding* finding, void* userData);

/* Checks the action manifest at manifestPath (UTF-8) and the binding files it
 * selects as libolva_framework would load them, without a runtime and
 * without touching the library's state, and calls callback (if not null)
 * once per finding, in the order olva-check lists them.
 * controllerSetup is NULL for the default setups (a left-hand joystick
 * controller; a right-hand touch controller; a gamepad alone; no
 * controllers), or one setup as olva-check's --controllers takes it, e.g.
 * "left=joystick,right=touch" or "none"; several may be joined with ";".
 * Returns the number of errors (0 when the library accepts everything), or
 * OLVA_RESULT_INVALID_ARGUMENT for a null or empty manifestPath or a setup
 * that does not parse (no callback is made), or OLVA_RESULT_RUNTIME_FAILURE
 * if the check itself fails (out of memory, or a callback that throws a C++
 * exception: it is caught, and the check stops). */
OLVA_DIAG_API int32_t olva_check_manifest(const char* manifestPath, const char* controllerSetup,
                                          olva_finding_callback callback, void* userData);

/* ---- Why an action does not report -------------------------------------- */

/* One step of the walk from the manifest to the input bits. The texts are
 * NUL-terminated, never null (empty when there is nothing to say) and valid
 * only during the callback. */
typedef struct olva_explain_step {
    const char* code;     /* the cause code when is_cause, else a short name of the step */
    int32_t is_cause;     /* 1 for the step that explains why the action does not report */
    const char* file;     /* the document concerned, or "" */
    const char* location; /* JSON location in it, or "" */
    const char* message;  /* one English sentence */
} olva_explain_step;

typedef void (*olva_explain_callback)(const olva_explain_step* step, void* userData);

/* Walks the action actionName from the manifest at manifestPath (the path
 * as the application passed it to OLVA_XrActionManifestPath) to its input
 * bits, as olva-check explain does, in the application's process and at
 * this moment, and calls callback (if not null) once per step taken, in
 * order; the walk stops at the first step that breaks, the cause
 * (is_cause 1), whose code is one of "manifest-unusable",
 * "action-not-declared", "wrong-query", "binding-file-missing",
 * "set-not-in-binding", "not-bound", "bound-to-other-hand",
 * "source-not-recognised", "sets-built-before-load" and "input-never-on",
 * and whose message says what to change. inputSourcePath is the hand the
 * application asks for ("/user/hand/left" or "/user/hand/right", without
 * regard to ASCII case), or NULL for both hands. The action is read with
 * the query its declared type calls for.
 *
 * What it reads: the manifest and the binding file it selects; the
 * runtime's controllers now (OLVA_GetSupportedDevices,
 * OLVA_GetSupportedDeviceInputType); each hand's raw input now
 * (OLVA_IsDeviceConnected, OLVA_GetInputClickStates,
 * OLVA_GetInputTouchStates, OLVA_GetInputIdConfiguration,
 * OLVA_GetInputAnalogState), through libolva_framework's forwarding entry
 * points; and, when the documents hold, the library's own answer to the
 * action's query for each hand. A query moves the library's edge flags and
 * last states, and even a lookup creates records, so the answer is read in a
 * short-lived copy of the process (fork), which looks the action and the
 * hands up, asks, sends the answer back through a pipe and ends with _exit:
 * it calls nothing else, no runtime function, no exit handler, and flushes
 * no stdio buffer (handlers registered with pthread_atfork run, as for any
 * fork). So, whenever it is called, nothing the application can observe
 * changes: not the edge flags, not the last states, not the records, not
 * the action data of this frame or later ones. A copy that cannot be made,
 * or gives no answer within 5 seconds (it is then killed), leaves that step
 * "not examined". The copy has ended and been waited for when the call
 * returns; a SIGCHLD handler of the application sees it end like any child.
 *
 * The answer is the one the application's next query would get. Called
 * after the application's own queries of the frame, a press or release has
 * already been reported to the application, so the answer shows the state
 * without the change; called before them, it carries this frame's press or
 * release edge, which the application then sees too.
 *
 * Returns 0 when nothing breaks (the action reports), 1 when a cause was
 * reported; OLVA_RESULT_INVALID_RUNTIME for a null runtime;
 * OLVA_RESULT_INVALID_ARGUMENT for a null or empty manifestPath or
 * actionName, or an inputSourcePath that is not NULL and names no hand (no
 * callback is made in these cases); or OLVA_RESULT_RUNTIME_FAILURE if the
 * walk itself fails (out of memory, or a callback that throws a C++
 * exception: it is caught, and the walk stops). For debug builds only: it
 * reads both documents on every call, and forks twice (once per hand)
 * whenever they hold. Like the library's input functions,
 * it must not overlap any other call of the library. */
OLVA_DIAG_API int32_t olva_explain_action(void* runtime, const char* manifestPath, const char* actionName,
                                          const char* inputSourcePath, olva_explain_callback callback,
                                          void* userData);

/* ---- Result names -------------------------------------------------------
 * The name of a result code this header or olva_framework.h defines, as
 * written there ("OLVA_RESULT_INVALID_ARGUMENT", "OLVA_DIAG_RUNTIME_NOT_OPENED"
 * ...), or "runtime result" for every other value, 0 included: the headers
 * give success no name, and the library passes on a runtime library's results
 * unchanged. The text is static: never null, never to be freed, valid for as
 * long as the library is loaded. Safe from any thread. */
OLVA_DIAG_API const char* olva_result_name(int32_t result);

#ifdef __cplusplus
}
#endif

#endif /* OLVA_DIAGNOSTICS_H */
