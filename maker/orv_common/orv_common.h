#ifndef ORV_COMMON_H
#define ORV_COMMON_H

/* The diagnostic log. Every call returns normally whatever happens to the log file
 * (a folder that cannot be made, a full disk): the log never disturbs its caller.
 * Calls may come from several threads; each writes whole lines. Formats follow printf,
 * and the compiler checks them against the values passed. */

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define ORV_PRINTF_FORMAT(f, a) __attribute__((format(printf, f, a)))
#define ORV_API __attribute__((visibility("default")))
#else
#define ORV_PRINTF_FORMAT(f, a)
#define ORV_API
#endif

/* Opens `path` for appending (creating its folder) and makes it the log the other calls
 * write to. The three integers are accepted for compatibility and have no effect. */
ORV_API void ORV_Log_QuickInit(const char* module, const char* path, int reserved1, int reserved2,
                               int reserved3);
ORV_API void ORV_Log_Info(const char* fmt, ...) ORV_PRINTF_FORMAT(1, 2);
ORV_API void ORV_Log_Error(const char* fmt, ...) ORV_PRINTF_FORMAT(1, 2);
/* A timed section: FormatPush(1), BeginTickCount(), the work, EndTickCount(name, -1),
 * FormatPop(1). Sections are kept per thread; the elapsed time is written in ms. */
ORV_API void ORV_Log_FormatPush(int flags);
ORV_API void ORV_Log_BeginTickCount(void);
ORV_API void ORV_Log_EndTickCount(const char* name, int reserved);
ORV_API void ORV_Log_FormatPop(int flags);
/* Flushes and closes every log; later calls write nothing until the next QuickInit. */
ORV_API void ORV_Log_Close_all(void);

#ifdef __cplusplus
}
#endif

#endif
