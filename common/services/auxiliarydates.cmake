# The days of a newborn's auxiliary reminders and the keys of the expired ones (core: Qt
# Core only).
add_library(brivano_auxiliary_dates STATIC
    ${CMAKE_CURRENT_LIST_DIR}/AuxiliaryReminderDates.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AuxiliaryReminderDates.h)
set_target_properties(brivano_auxiliary_dates PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_link_libraries(brivano_auxiliary_dates PUBLIC brivano_policy brivano_lunar brivano_platform orv_datetime
    Qt6::Core)
