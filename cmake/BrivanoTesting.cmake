# brivano_add_test(<name> SOURCES <files...> LIBS <targets...> [QTEST] [TIMEOUT <s>])
# One test executable per area. Every test runs with the offscreen Qt platform, a fixed
# locale and its own HOME and XDG_* folders under the build tree, and a session bus address
# that leads nowhere, so nothing touches the developer's real settings, data or keyring (a
# test that wants a bus starts its own). GoogleTest executables get a main that also gives
# each process a fresh temporary HOME and fails a case on any Qt warning it did not declare
# (tests/support/GTestMain.cpp, ExpectQtWarning.h); Qt Test classes derive from QtTestCase,
# which does the same through QTest::failOnWarning.
function(brivano_add_test name)
    cmake_parse_arguments(T "QTEST" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE brivano_policy brivano_testsupport ${T_LIBS})
    if(T_QTEST)
        target_link_libraries(${name} PRIVATE brivano_qtest_support Qt6::Test)
    else()
        target_link_libraries(${name} PRIVATE brivano_gtest_main GTest::gtest GTest::gmock)
    endif()
    set(home ${CMAKE_BINARY_DIR}/testhome/${name})
    add_test(NAME ${name} COMMAND ${name})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;LANG=C.UTF-8;TZ=Asia/Shanghai;BRIVANO_TEST_HOME_BASE=${home};DBUS_SESSION_BUS_ADDRESS=unix:path=${home}/no-session-bus")
endfunction()
