# The first application of docs/first-app.md, built and run as the page says:
# the library installed into a scratch prefix (the runtime, development and
# sim components), the example's CMakeLists.txt configured against it with
# find_package, and, where pkg-config is installed, the page's pkg-config
# command line; each program runs on the installed simulated runtime from the
# example's folder and must print exactly the page's output.
# The scratch folder is made by mktemp, so concurrent runs do not share it.
set(example ${SOURCE_DIR}/docs/examples/first-app)
file(MAKE_DIRECTORY ${WORK_BASE})
execute_process(COMMAND mktemp -d ${WORK_BASE}/first-app.XXXXXX
    OUTPUT_VARIABLE work OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE result)
if(result)
    message(FATAL_ERROR "mktemp failed")
endif()
set(prefix ${work}/prefix)

function(check_run what)
    if(result)
        message(FATAL_ERROR "${what} failed (${result}); scratch folder kept: ${work}")
    endif()
endfunction()

foreach(component IN ITEMS runtime development sim)
    execute_process(COMMAND ${CMAKE_COMMAND} --install ${BINARY_DIR} --prefix ${prefix} --component ${component}
        OUTPUT_QUIET RESULT_VARIABLE result)
    check_run("installing the ${component} component")
endforeach()
set(sim ${prefix}/${INSTALL_LIBDIR}/olva/libolva_sim_runtime.so)
file(READ ${example}/output.txt expected)

# Runs the program $1 on the installed simulated runtime and compares what it
# prints with the page's output.
function(run_first_app program)
    message(STATUS "running ${program}")
    execute_process(COMMAND ${program} ${sim} WORKING_DIRECTORY ${example}
        OUTPUT_VARIABLE printed ERROR_VARIABLE messages RESULT_VARIABLE result)
    check_run("running ${program}: ${messages}")
    if(NOT printed STREQUAL expected)
        message(FATAL_ERROR "${program} printed\n${printed}\ninstead of\n${expected}")
    endif()
endfunction()

execute_process(COMMAND ${CMAKE_COMMAND} -S ${example} -B ${work}/build -G ${GENERATOR}
        "-DCMAKE_PREFIX_PATH=${prefix};${PREFIX_PATH}"
        -DCMAKE_C_COMPILER=${C_COMPILER}
        "-DCMAKE_C_FLAGS=${C_FLAGS}"
        "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}"
    OUTPUT_QUIET RESULT_VARIABLE result)
check_run("configuring the first application against the installed package")
execute_process(COMMAND ${CMAKE_COMMAND} --build ${work}/build OUTPUT_QUIET RESULT_VARIABLE result)
check_run("building the first application with find_package")
run_first_app(${work}/build/first_app)

find_program(PKG_CONFIG pkg-config)
if(PKG_CONFIG)
    file(GLOB pc_dir LIST_DIRECTORIES true ${prefix}/lib*/pkgconfig ${prefix}/lib/*/pkgconfig)
    separate_arguments(c_flags UNIX_COMMAND "${C_FLAGS} ${LINKER_FLAGS}")
    # The page's line: cc first_app.c $(pkg-config --cflags --libs olva_framework) -Wl,-rpath,...
    execute_process(COMMAND ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${pc_dir}
            sh -c "\"$0\" \"$@\" first_app.c $(pkg-config --cflags --libs olva_framework) \
-Wl,-rpath,$(pkg-config --variable=libdir olva_framework) -o \"${work}/first_app_pkg_config\""
            ${C_COMPILER} ${c_flags}
        WORKING_DIRECTORY ${example} RESULT_VARIABLE result)
    check_run("building the first application with pkg-config")
    run_first_app(${work}/first_app_pkg_config)
endif()

file(REMOVE_RECURSE ${work})
