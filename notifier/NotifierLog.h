#pragma once

// The notifier's lines in its log (nty.log). printf-style formats; %s takes UTF-8 text here
// and is converted for the log library. Logging never fails the caller.
namespace NotifierLog {
void info(const char* format, ...) __attribute__((format(printf, 1, 2)));
void error(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A timed section around a call that waits on an outside party.
void beginSection();
void endSection(const char* name);
} // namespace NotifierLog
