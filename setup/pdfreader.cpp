// pdfReader FILE: shows a document in the desktop's own viewer.  The
// settings tool starts it for its help documents and waits for it.
//
// The desktop's choice of viewer is asked through xdg-open, which takes the
// place of this process: its exit status is ours.  A wrong argument count,
// a file that cannot be read or a missing xdg-open is told on standard
// error and ends with a non-zero status.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kOpener[] = "xdg-open";

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: pdfReader FILE\n");
        return 2;
    }
    std::string file = argv[1];
    struct stat st {};
    if (stat(file.c_str(), &st) != 0) {
        std::fprintf(stderr, "pdfReader: %s: %s\n", file.c_str(), std::strerror(errno));
        return 1;
    }
    if (!S_ISREG(st.st_mode) || access(file.c_str(), R_OK) != 0) {
        std::fprintf(stderr, "pdfReader: %s: not a readable file\n", file.c_str());
        return 1;
    }
    // xdg-open takes no "--": a name that starts like an option is made a
    // path.
    if (file[0] == '-')
        file = "./" + file;
    execlp(kOpener, kOpener, file.c_str(), static_cast<char *>(nullptr));
    std::fprintf(stderr, "pdfReader: cannot start the document viewer %s: %s\n", kOpener, std::strerror(errno));
    return 127;
}
