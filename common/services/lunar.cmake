# Lunar calendar helpers over liborv_datetime (core: Qt Core only).
add_library(brivano_lunar STATIC
    ${CMAKE_CURRENT_LIST_DIR}/Lunar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Lunar.h
    ${CMAKE_CURRENT_LIST_DIR}/EConvertError.h)
set_target_properties(brivano_lunar PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_link_libraries(brivano_lunar PUBLIC brivano_policy brivano_platform orv_datetime Qt6::Core)
