# The link to the background service, shared by both programs (core: Qt Core only).
add_library(brivano_servicelink STATIC
    ${CMAKE_CURRENT_LIST_DIR}/ServiceLink.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ServiceLink.h
    ${CMAKE_CURRENT_LIST_DIR}/ServiceControl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ServiceControl.h)
target_link_libraries(brivano_servicelink PUBLIC brivano_policy Qt6::Core brivano_platform brivano_dialogs
    brivano_lunar orv_utils orv_common orv_datetime)
