#pragma once

// The person row moved to the records library; this name stays for the windows' includes.
#include "common/records/BirthdayRow.h"
