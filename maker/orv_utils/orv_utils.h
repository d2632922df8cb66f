#ifndef ORV_UTILS_H
#define ORV_UTILS_H

/* The message exchange with the background service nvkservice.
 *
 * The service listens on a Unix stream socket in the user's runtime folder
 * ($XDG_RUNTIME_DIR); the pipe name given by the callers ("\\.\pipe\nvkservice") selects
 * the socket by its last component. One exchange is one connection: the message goes out
 * as a frame (4-byte big-endian length, then the bytes), the service answers with one
 * frame and closes. A service run by another user is never talked to. */

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#define ORV_UTILS_API __declspec(dllexport)
#else
#define ORV_UTILS_API __attribute__((visibility("default")))
#endif

/* Results below 1: no reply was placed in the buffer. */
#define ORV_PIPE_BAD_ARGUMENT (-1)
#define ORV_PIPE_NO_SERVICE (-2)  /* no socket, nobody listening, or a listener of another user */
#define ORV_PIPE_SEND_FAILED (-3) /* the service dropped the message */
#define ORV_PIPE_TIMED_OUT (-4)
#define ORV_PIPE_BAD_REPLY (-5) /* connection closed before a whole reply header came */

/* Sends `messageLength` bytes of `message` and waits for one reply.
 *
 * The reply goes to `reply`: NUL-terminated when it is shorter than `replySize`, else
 * filling the buffer (the rest of a longer reply is dropped). Returns the number of reply
 * bytes placed (1 or more), or 0 (empty reply) or one of the negative results above.
 *
 * `timeoutMs` bounds the whole exchange (connect, send, wait). 0 asks for an answer only
 * when it is immediate: a service that is not there fails at once, and a running one gets
 * a short fixed grace to answer (ORV_PIPE_IMMEDIATE_MS), so that a status poll never sees
 * a healthy service as missing. */
#define ORV_PIPE_IMMEDIATE_MS 100
ORV_UTILS_API int sendPipeMessage2Service(const char* message, int messageLength, char* reply, int replySize,
                                          const char* pipeName, int timeoutMs);

#ifdef __cplusplus
}
#endif

#endif /* ORV_UTILS_H */
