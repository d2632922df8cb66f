#pragma once

#include "common/records/TPersonInfoRecord.h"

// Compares a stored person with a new one: 1 = the same person with the same values,
// 2 = the same person with other values, 0 = another person.
int DuplicateTest(const TPersonInfoRecord& stored, const TPersonInfoRecord& incoming);
