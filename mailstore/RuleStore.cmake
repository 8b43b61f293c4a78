# The printing instructions and the print choice in the registry (CRegPublication,
# CRegPubIter, CUserChoices), exported by MailStore.
target_sources(MailStore PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/CRegPublication.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CRegPublicationList.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CRegPubIter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CUserChoices.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RuleEngineKey.cpp)

if(QV_TESTS)
    qv_test(rulestore_tests
        SOURCES
            ${CMAKE_CURRENT_LIST_DIR}/tests/RuleStoreTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/RegistryTestHelpers.cpp
        LIBS MailStore QuorvexRegistryFaults QuorvexPlatform
        LABELS unit)
endif()
