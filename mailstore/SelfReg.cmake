# Self-registration of in-process components (RegisterComponent.h): compiled into every
# component and plug-in and into MailStore. Its symbols are hidden, so each library that links
# it keeps a copy of its own that no other library interposes; that copy's module is the file
# it registers.
qv_library(QuorvexSelfReg STATIC
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/RegisterComponent.cpp
    LIBS QuorvexPlatform)
set_target_properties(QuorvexSelfReg PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)

if(QV_TESTS)
    # Registry failures on demand for the test programs that link it (RegistryFaults.h).
    add_library(QuorvexRegistryFaults OBJECT ${CMAKE_CURRENT_LIST_DIR}/tests/RegistryFaults.cpp)
    target_include_directories(QuorvexRegistryFaults PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(QuorvexRegistryFaults PUBLIC QuorvexPlatform ${CMAKE_DL_LIBS})
    # The program's own registry functions must be the ones the libraries it loads call.
    target_link_options(QuorvexRegistryFaults INTERFACE -Wl,--export-dynamic)

    # A component that registers itself with the module. Kept out of the bin folder so that the
    # install step, which registers every library there, never sees it.
    qv_library(QvSelfRegTestComponent COMPONENT
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/SelfRegTestComponent.cpp
        LIBS QuorvexSelfReg QuorvexPlatform)
    set_target_properties(QvSelfRegTestComponent PROPERTIES
        LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests
        BUILD_RPATH "${QV_BIN_DIR}")

    qv_test(selfreg_tests
        SOURCES
            ${CMAKE_CURRENT_LIST_DIR}/tests/SelfRegTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/SelfRegComponentTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/RegistryTestHelpers.cpp
        LIBS QuorvexSelfReg QuorvexRegistryFaults QuorvexPlatform
        LABELS unit)
    target_compile_definitions(selfreg_tests PRIVATE
        QV_SELFREG_TEST_COMPONENT="$<TARGET_FILE:QvSelfRegTestComponent>")
    add_dependencies(selfreg_tests regsvr QvSelfRegTestComponent)
endif()
