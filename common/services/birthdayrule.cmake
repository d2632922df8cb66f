# The observed-birthday rule shared by the due statement, the reminder lists and the
# manager's recent view (core: Qt Core only).
add_library(brivano_birthday_rule STATIC
    ${CMAKE_CURRENT_LIST_DIR}/ObservedBirthday.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ObservedBirthday.h)
set_target_properties(brivano_birthday_rule PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_link_libraries(brivano_birthday_rule PUBLIC brivano_policy brivano_lunar orv_datetime Qt6::Core)
