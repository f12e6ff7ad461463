#include "signals.h"

#include "clock.h"
#include "model.h"

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <unistd.h>

namespace {

volatile sig_atomic_t g_termPending = 0;
// Set once stderr is gone (the scheduler died): logging a SIGPIPE there
// would raise the next SIGPIPE, for ever.
volatile sig_atomic_t g_stderrBroken = 0;
int g_cancelDepth = 0;
void (*g_cancellation)(int) = nullptr;

// Async-signal-safe log line "DEBUG: <tag>signal <NAME> int = <n>\n".
void logSignal(const char *name, int sig)
{
    char line[160];
    size_t len = 0;
    auto put = [&](const char *s) {
        while (*s && len + 1 < sizeof line)
            line[len++] = *s++;
    };
    put("DEBUG: ");
    put(kModel.tag);
    put("signal ");
    put(name);
    put(" int = ");
    char digits[12];
    int n = 0;
    unsigned v = static_cast<unsigned>(sig);
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v && n < 11);
    while (n && len + 1 < sizeof line)
        line[len++] = digits[--n];
    line[len++] = '\n';
    if (g_stderrBroken)
        return;
    int saved = errno;
    if (write(STDERR_FILENO, line, len) < 0 && errno == EPIPE)
        g_stderrBroken = 1;
    errno = saved;
}

void pipeSig(int sig) { logSignal("SIGPIPE", sig); }
void continuei(int sig) { logSignal("SIGCONT", sig); }
void hangup(int sig) { logSignal("SIGHUP", sig); }
void onTerm(int) { g_termPending = 1; }

void install(int sig, void (*handler)(int))
{
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no SA_RESTART: waits return early and reach a safe point
    sigaction(sig, &sa, nullptr);
}

bool cancellationWaiting() { return g_termPending != 0 && g_cancelDepth < 2; }

}  // namespace

void installLogHandlers()
{
    install(SIGPIPE, pipeSig);
    install(SIGCONT, continuei);
    install(SIGHUP, hangup);
}

void installTermHandler(void (*cancellation)(int signum))
{
    g_cancellation = cancellation;
    morv::clock::setInterruptCheck(cancellationWaiting);
    install(SIGTERM, onTerm);
}

void safePoint()
{
    if (!g_termPending)
        return;
    g_termPending = 0;
    if (g_cancelDepth >= 2 || !g_cancellation)
        return;  // the second entry is already on its way out
    g_cancellation(15);
}

void pauseMicros(long long micros)
{
    morv::clock::sleepMicros(micros);
    safePoint();
}

void cancellationEntered() { ++g_cancelDepth; }
