# MailStore as an in-process component: the Database component, its class factory and the
# exports DllGetClassObject, DllRegisterServer and DllUnregisterServer.
target_sources(MailStore PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/CDatabaseComponent.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CDatabaseClassFactory.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DatabaseModule.cpp)
target_link_libraries(MailStore PRIVATE QuorvexSelfReg QuorvexInterfaces)
# MailStore is linked by the host and by components that export Dll* functions of their own:
# its calls bind to its own functions, whatever else the process has loaded. Only functions:
# programs may reach MailStore's exported data through copies made at load time, which binding
# the data to MailStore's own copy would split.
target_link_options(MailStore PRIVATE -Wl,-Bsymbolic-functions)

if(QV_TESTS)
    qv_test(dbcomponent_tests
        SOURCES
            ${CMAKE_CURRENT_LIST_DIR}/tests/DatabaseComponentTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/RegistryTestHelpers.cpp
        LIBS MailStore QuorvexStoreTestSupport QuorvexInterfaces QuorvexPlatform
        LABELS unit)
    target_include_directories(dbcomponent_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/tests)
    target_compile_definitions(dbcomponent_tests PRIVATE QV_MAILSTORE_LIBRARY="$<TARGET_FILE:MailStore>")
    add_dependencies(dbcomponent_tests regsvr)
endif()
