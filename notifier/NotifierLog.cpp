#include "notifier/NotifierLog.h"

#include "maker/orv_common/orv_common.h"

#include <cstdarg>
#include <cstdio>

namespace NotifierLog {

namespace {

// Formats here and hands the log one finished line, so nothing in a person's text is ever
// read as a format by the log library.
void writeLine(bool isError, const char* format, va_list args)
{
    char line[1024];
    std::vsnprintf(line, sizeof line, format, args);
    if (isError)
        ORV_Log_Error("%s", line);
    else
        ORV_Log_Info("%s", line);
}

} // namespace

void info(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    writeLine(false, format, args);
    va_end(args);
}

void error(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    writeLine(true, format, args);
    va_end(args);
}

void beginSection()
{
    ORV_Log_FormatPush(1);
    ORV_Log_BeginTickCount();
}

void endSection(const char* name)
{
    ORV_Log_EndTickCount(name, -1);
    ORV_Log_FormatPop(1);
}

} // namespace NotifierLog
