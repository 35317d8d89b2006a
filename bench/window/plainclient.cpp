// The plainest client of the kit: blocking reads and writes on a raw termios line, one byte
// and its acknowledgement after the other. The window benchmark sets it beside the real program
// on the same virtual kit.
//
//   bench-plain-client DEVICE
//
// Holds DEVICE open and takes one command a line on standard input; answers each with "ok" or
// "fail WHAT" on standard output once the exchange is over, "ok" followed by the microseconds
// from sending the command byte to receiving the last byte:
//   W  write 256 pattern bytes, each acknowledged with "w"
//   D  the same with 256 bytes 0xFF (the kit's default pattern)
//   R  read: "R", then 256 pattern bytes and "@"
//   V  firmware query: "V", then 12 bytes
// Plain POSIX on purpose: nothing of the program and no event loop.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr int patternSize = 256;

double now()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

bool writeByte(int fd, unsigned char byte)
{
    for (;;) {
        const ssize_t n = ::write(fd, &byte, 1);
        if (n == 1) {
            return true;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        return false;
    }
}

// Blocks until count bytes have come, or the line stays quiet for the 5 s of VTIME.
bool readBytes(int fd, unsigned char* to, int count)
{
    int got = 0;
    while (got < count) {
        const ssize_t n = ::read(fd, to + got, std::size_t(count - got));
        if (n > 0) {
            got += int(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return false;
        }
    }
    return true;
}

const char* writePattern(int fd, bool defaults)
{
    if (!writeByte(fd, 'W')) {
        return "sending W";
    }
    for (int i = 0; i < patternSize; ++i) {
        const unsigned char byte = defaults ? 0xFF : (unsigned char)(i * 7 + 1);
        unsigned char ack = 0;
        if (!writeByte(fd, byte)) {
            return "sending a pattern byte";
        }
        if (!readBytes(fd, &ack, 1)) {
            return "waiting for an acknowledgement";
        }
        if (ack != 'w') {
            return "a wrong acknowledgement";
        }
    }
    return nullptr;
}

const char* readReply(int fd, char command, int count, unsigned char last)
{
    unsigned char reply[patternSize + 1];
    if (!writeByte(fd, (unsigned char)command)) {
        return "sending the command";
    }
    if (!readBytes(fd, reply, count)) {
        return "waiting for the reply";
    }
    if (last != 0 && reply[count - 1] != last) {
        return "a wrong terminator";
    }
    return nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench-plain-client DEVICE\n");
        return 2;
    }
    const int fd = ::open(argv[1], O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(stderr, "bench-plain-client: %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    termios raw{};
    if (::tcgetattr(fd, &raw) != 0) {
        std::fprintf(stderr, "bench-plain-client: %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    ::cfmakeraw(&raw);
    ::cfsetispeed(&raw, B19200);
    ::cfsetospeed(&raw, B19200);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 50;

    char line[64];
    while (std::fgets(line, sizeof line, stdin)) {
        // The line is shared with the program, which may have set it up its own way meanwhile.
        ::tcsetattr(fd, TCSANOW, &raw);
        ::tcflush(fd, TCIFLUSH);
        const char* failure = nullptr;
        const double started = now();
        switch (line[0]) {
        case 'W':
            failure = writePattern(fd, false);
            break;
        case 'D':
            failure = writePattern(fd, true);
            break;
        case 'R':
            failure = readReply(fd, 'R', patternSize + 1, '@');
            break;
        case 'V':
            failure = readReply(fd, 'V', 12, 0);
            break;
        default:
            failure = "an unknown command";
            break;
        }
        const double took = now() - started;
        if (failure) {
            std::printf("fail %s\n", failure);
        } else {
            std::printf("ok %.0f\n", took * 1e6);
        }
        std::fflush(stdout);
    }
    ::close(fd);
    return 0;
}
