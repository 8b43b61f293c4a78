# Helpers shared by every folder.
#
# qv_library(<name> [COMPONENT] SOURCES ... [LIBS ...])
#   A shared library in the build's bin folder. COMPONENT marks an in-process component or
#   plug-in loaded by CoCreateInstance: it binds its own symbols to itself (-Bsymbolic), so the
#   modules compiled into several components never call into another component's copy.
# qv_program(<name> SOURCES ... [LIBS ...])
#   A program in the build's bin folder.
# qv_version_record(<target>)
#   Builds the module's version record into a program or shared library (qv_program and
#   qv_library call it for every module they make): an ELF note that GetFileVersionInfoA
#   (platform/version/VersionInfo.h) reads from the file without loading it. Product "Quorvex",
#   company "Zantor", the original file name is the target's; set these target properties (at any
#   point of the configure step) to change the rest: QV_FILE_VERSION ("a.b.c.d", default the
#   project's version with ".0"), QV_PRODUCT_VERSION (default the project's version) and
#   QV_FILE_DESCRIPTION (default the target's name). Values may not hold '"' or '\'.
# qv_test(<name> SOURCES ... [LIBS ...] [LABELS ...] [ENVIRONMENT ...] [RESOURCE_LOCK ...])
#   A GoogleTest program; every test case is its own CTest test, run in its own process.
#   LABELS: "unit" (also run under the sanitizers) or "integration" (real peers).
#   RESOURCE_LOCK: names of shared resources (e.g. "cups", the test printer); tests that name
#   the same resource never run at the same time.
# qv_finish_targets()
#   Called once by the top CMakeLists.txt after every folder is added; walks every target:
#   - "relay" builds what the install step copies: every program and shared library whose file
#     lands in the bin folder (test programs, test stand-ins and fuzzers are kept out of it).
#     scripts/run-relay.sh builds it; "all" builds the tests besides.
#   - In a sanitizer build (QV_SANITIZE), every program gets the run-time's default options and
#     the leak suppressions of scripts/lsan.supp (cmake/SanitizerDefaults.c.in says why).

function(qv_library name)
    cmake_parse_arguments(A "COMPONENT;STATIC" "" "SOURCES;LIBS" ${ARGN})
    if(A_STATIC)
        add_library(${name} STATIC ${A_SOURCES})
    else()
        add_library(${name} SHARED ${A_SOURCES})
    endif()
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(${name} PUBLIC ${A_LIBS})
    if(A_COMPONENT)
        target_link_options(${name} PRIVATE -Wl,-Bsymbolic -Wl,--no-undefined)
    elseif(NOT A_STATIC)
        target_link_options(${name} PRIVATE -Wl,--no-undefined)
    endif()
    if(NOT A_STATIC)
        qv_version_record(${name})
    endif()
endfunction()

function(qv_program name)
    cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${A_SOURCES})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(${name} PRIVATE ${A_LIBS})
    qv_version_record(${name})
endfunction()

set(QV_VERSION_RECORD_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/VersionRecord.cpp.in)

function(qv_version_record target)
    get_target_property(done ${target} QV_HAS_VERSION_RECORD)
    if(done)
        return()
    endif()
    set_target_properties(${target} PROPERTIES QV_HAS_VERSION_RECORD ON)
    set(default_version ${PROJECT_VERSION})
    file(READ ${QV_VERSION_RECORD_TEMPLATE} template)
    string(CONFIGURE "${template}" content @ONLY)
    set(out ${PROJECT_BINARY_DIR}/generated/version/${target}.version.cpp)
    file(GENERATE OUTPUT ${out} CONTENT "${content}")
    set_source_files_properties(${out} PROPERTIES GENERATED TRUE)
    target_sources(${target} PRIVATE ${out})
endfunction()

function(qv_test name)
    if(NOT QV_TESTS)
        return()
    endif()
    cmake_parse_arguments(A "" "TIMEOUT" "SOURCES;LIBS;LABELS;ENVIRONMENT;RESOURCE_LOCK" ${ARGN})
    if(NOT A_LABELS)
        set(A_LABELS unit)
    endif()
    if(NOT A_TIMEOUT)
        set(A_TIMEOUT 120)
    endif()
    add_executable(${name} ${A_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
    set_target_properties(${name} PROPERTIES BUILD_RPATH "${QV_BIN_DIR}")
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(${name} PRIVATE QuorvexTestSupport ${A_LIBS} GTest::gtest GTest::gmock)
    target_compile_definitions(${name} PRIVATE
        QV_SOURCE_DIR="${PROJECT_SOURCE_DIR}" QV_BIN_DIR="${QV_BIN_DIR}")
    set(extra_properties)
    if(A_RESOURCE_LOCK)
        set(extra_properties RESOURCE_LOCK "${A_RESOURCE_LOCK}")
    endif()
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        PROPERTIES LABELS "${A_LABELS}" TIMEOUT ${A_TIMEOUT}
                   ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${A_ENVIRONMENT}"
                   ${extra_properties})
endfunction()

# The sanitizer build's default options and leak suppressions (scripts/lsan.supp as a C string).
function(qv_write_sanitizer_defaults out)
    set(suppressions ${PROJECT_SOURCE_DIR}/scripts/lsan.supp)
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${suppressions})
    file(READ ${suppressions} text)
    string(REPLACE "\\" "\\\\" text "${text}")
    string(REPLACE "\"" "\\\"" text "${text}")
    string(REPLACE "\n" "\\n" text "${text}")
    set(QV_LSAN_SUPPRESSIONS "${text}")
    configure_file(${QV_SANITIZER_DEFAULTS_TEMPLATE} ${out} @ONLY)
endfunction()
set(QV_SANITIZER_DEFAULTS_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/SanitizerDefaults.c.in)

# The targets defined in <dir> and the folders below it.
function(qv_targets_below dir out)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir IN LISTS subdirs)
        qv_targets_below(${subdir} below)
        list(APPEND targets ${below})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(qv_finish_targets)
    set(sanitizer_defaults ${PROJECT_BINARY_DIR}/generated/SanitizerDefaults.c)
    if(QV_SANITIZE)
        qv_write_sanitizer_defaults(${sanitizer_defaults})
    endif()
    qv_targets_below(${PROJECT_SOURCE_DIR} targets)
    set(relay_targets)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "EXECUTABLE")
            get_target_property(folder ${target} RUNTIME_OUTPUT_DIRECTORY)
            if(QV_SANITIZE)
                target_sources(${target} PRIVATE ${sanitizer_defaults})
            endif()
        elseif(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
            get_target_property(folder ${target} LIBRARY_OUTPUT_DIRECTORY)
        else()
            continue()
        endif()
        if(folder STREQUAL QV_BIN_DIR)
            list(APPEND relay_targets ${target})
        endif()
    endforeach()
    add_custom_target(relay)
    add_dependencies(relay ${relay_targets})
endfunction()
