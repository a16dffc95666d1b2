# The checker's engine: reading a manifest and its binding files, selecting
# for controller setups, judging every source, and the findings. olva-check
# and the olva_diagnostics library both link it, so they find the same.
#
# It calls the library's own document and rule code through the library's
# pure part, olva_input_model, which carries none of the library's state.

if(TARGET olva_check_engine)
    return()
endif()

set(OLVA_CHECK_ENGINE_DIR ${CMAKE_CURRENT_LIST_DIR})
add_library(olva_check_engine STATIC
    ${OLVA_CHECK_ENGINE_DIR}/findings.cpp
    ${OLVA_CHECK_ENGINE_DIR}/terminal.cpp
    ${OLVA_CHECK_ENGINE_DIR}/bindings_model.cpp
    ${OLVA_CHECK_ENGINE_DIR}/wording.cpp
    ${OLVA_CHECK_ENGINE_DIR}/source_verdict.cpp
    ${OLVA_CHECK_ENGINE_DIR}/bindings_selection.cpp
    ${OLVA_CHECK_ENGINE_DIR}/bindings_judgement.cpp
)
target_include_directories(olva_check_engine PUBLIC
    ${OLVA_CHECK_ENGINE_DIR} ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/include)
target_link_libraries(olva_check_engine PUBLIC olva_input_model nlohmann_json::nlohmann_json JsonCpp::JsonCpp)
set_target_properties(olva_check_engine PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
