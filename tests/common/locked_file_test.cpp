// Whole-file rewrites and bounded lock waits of the shared state files.
#include "locked_file.h"

#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace lockedfile = morv::lockedfile;

namespace {

struct TempFile {
    TempFile()
    {
        char tmpl[] = "/tmp/morv-locked-XXXXXX";
        fd = mkstemp(tmpl);
        path = tmpl;
    }
    ~TempFile()
    {
        close(fd);
        unlink(path.c_str());
    }
    int fd;
    std::string path;
};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// Caps the address space of this (forked) process at what it uses now plus
// `extra` bytes.
bool capAddressSpace(unsigned long long extra)
{
    std::ifstream statm("/proc/self/statm");
    unsigned long long pages = 0;
    if (!(statm >> pages))
        return false;
    const rlimit cap{pages * static_cast<unsigned long long>(sysconf(_SC_PAGESIZE)) + extra, RLIM_INFINITY};
    return setrlimit(RLIMIT_AS, &cap) == 0;
}

}  // namespace

// What a reader that does not take the lock sees between the steps of a
// rewrite is what a process killed between them leaves behind.  The kept
// first line must be there at every moment.
TEST(LockedFile, ARewriteNeverLeavesTheFileWithoutItsKeptLines)
{
    TempFile f;
    const std::string kept = "57->QueueA->CODE=7777\n";
    const std::string a = kept + "58->QueueB->CODE=1001\n59->QueueC->CODE=3004\n";
    const std::string b = kept + "58->QueueB->CODE=20\n";
    ASSERT_TRUE(lockedfile::replaceAll(f.fd, a));
    std::atomic<bool> stop{false};
    std::atomic<long> reads{0}, missing{0};
    std::thread reader([&] {
        int fd = open(f.path.c_str(), O_RDONLY);
        char buf[256];
        while (!stop) {
            ssize_t n = pread(fd, buf, sizeof buf, 0);
            ++reads;
            if (n < static_cast<ssize_t>(kept.size()) || std::string(buf, kept.size()) != kept)
                ++missing;
        }
        close(fd);
    });
    for (int i = 0; i < 20000; ++i)
        ASSERT_TRUE(lockedfile::replaceAll(f.fd, i % 2 ? a : b));
    stop = true;
    reader.join();
    EXPECT_GT(reads.load(), 100);
    EXPECT_EQ(missing.load(), 0) << "of " << reads.load() << " reads";
    std::string content;
    ASSERT_TRUE(lockedfile::readWhole(f.fd, content));
    EXPECT_EQ(content, a);   // cut to the length of the last content
}

TEST(LockedFile, AFailedReadIsNotTakenForTheEndOfTheFile)
{
    TempFile f;
    ASSERT_TRUE(lockedfile::replaceAll(f.fd, "57->Q->OK\n"));
    int writeOnly = open(f.path.c_str(), O_WRONLY);
    std::string content;
    EXPECT_FALSE(lockedfile::readWhole(writeOnly, content));
    close(writeOnly);
    EXPECT_TRUE(lockedfile::readWhole(f.fd, content));
    EXPECT_EQ(content, "57->Q->OK\n");
}

TEST(LockedFile, ALockHeldByAnotherProcessIsWaitedForOnlyABoundedTime)
{
    TempFile f;
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        int fd = open(f.path.c_str(), O_RDONLY);   // a read-only descriptor is enough
        flock(fd, LOCK_SH);
        char one = 1;
        if (write(ready[1], &one, 1) != 1)
            _exit(1);
        pause();
        _exit(0);
    }
    char one = 0;
    ASSERT_EQ(read(ready[0], &one, 1), 1);   // the holder has its lock
    close(ready[0]);
    close(ready[1]);
    int fd = open(f.path.c_str(), O_RDWR);
    EXPECT_EQ(lockedfile::tryLockFor(fd, LOCK_EX, 0.05), lockedfile::LockResult::Busy);
    EXPECT_EQ(lockedfile::tryLockFor(fd, LOCK_EX, 0.0), lockedfile::LockResult::Busy);
    static std::atomic<bool> cancel{false};
    cancel = true;
    EXPECT_EQ(lockedfile::tryLockFor(fd, LOCK_EX, 3600, [] { return cancel.load(); }),
              lockedfile::LockResult::Cancelled);
    EXPECT_EQ(lockedfile::tryLockFor(fd, LOCK_SH, 0.0), lockedfile::LockResult::Locked);   // shared with the holder
    flock(fd, LOCK_UN);
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    EXPECT_EQ(lockedfile::tryLockFor(fd, LOCK_EX, 0.0), lockedfile::LockResult::Locked);
    close(fd);
}

// A file exactly at the limit is read; one byte more and it is refused, with
// nothing of it handed out.
TEST(LockedFile, AFileLargerThanTheLimitIsRefused)
{
    struct Case { long long size; bool read; };
    const Case cases[] = {
        {0, true},
        {lockedfile::kMaxFileBytes, true},
        {lockedfile::kMaxFileBytes + 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        TempFile f;
        ASSERT_EQ(ftruncate(f.fd, static_cast<off_t>(c.size)), 0);
        std::string content = "left over";
        errno = 0;
        EXPECT_EQ(lockedfile::readWhole(f.fd, content), c.read);
        if (c.read) {
            EXPECT_EQ(static_cast<long long>(content.size()), c.size);
        } else {
            EXPECT_EQ(errno, EFBIG);
            EXPECT_TRUE(content.empty());
            EXPECT_TRUE(lockedfile::readAll(f.fd).empty());
        }
    }
}

// A sparse 2 GiB file costs nothing to make; reading it whole would take
// 2 GiB of memory.  Neither it nor a file that never ends (/dev/zero, whose
// size says nothing) is read past the limit: a reader whose address space
// leaves room for the limit and little more still refuses them.
TEST(LockedFile, AnOversizedFileIsRefusedWithoutBeingReadWhole)
{
    TempFile sparse;
    ASSERT_EQ(ftruncate(sparse.fd, static_cast<off_t>(2LL << 30)), 0);
    for (const std::string &path : {sparse.path, std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        pid_t reader = fork();
        ASSERT_GE(reader, 0);
        if (reader == 0) {
            // AddressSanitizer reserves terabytes of address space up front,
            // so the cap cannot be applied there; the result is still checked.
            if (!kAddressSanitizer && !capAddressSpace(64ULL << 20))
                _exit(3);
            try {
                int fd = open(path.c_str(), O_RDONLY);
                std::string content;
                errno = 0;
                const bool read = lockedfile::readWhole(fd, content);
                _exit(fd < 0 ? 4 : read ? 1 : errno != EFBIG || !content.empty() ? 2 : 0);
            } catch (...) {
                _exit(5);   // out of memory: the file was being read whole
            }
        }
        int status = 0;
        ASSERT_EQ(waitpid(reader, &status, 0), reader);
        ASSERT_TRUE(WIFEXITED(status)) << "reader ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}
