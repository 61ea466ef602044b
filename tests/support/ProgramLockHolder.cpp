// A second program on a folder, as small as it can be: it takes the folder's
// lock, says on stdout whether it got it ("held", "busy", "unwritable",
// "unlockable" or "failed"), and keeps it until its stdin closes or it is killed.
#include "ProgramLock.h"

#include <QString>

#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    platform::ProgramLock lock;
    const auto result = lock.acquire(QString::fromLocal8Bit(argv[1]));
    using Result = platform::ProgramLock::Result;
    const char *word = result == Result::Acquired      ? "held"
                       : result == Result::HeldByOther ? "busy"
                       : result == Result::NotWritable ? "unwritable"
                       : result == Result::CannotLock  ? "unlockable"
                                                       : "failed";
    std::printf("%s\n", word);
    std::fflush(stdout);
    char c;
    while (::read(0, &c, 1) > 0) {
    }
    return 0;
}
