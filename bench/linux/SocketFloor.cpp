// The floor under the bridge's round trip: a synchronous ping-pong between two processes over a
// local stream socket, one write and one read a side, with frames the size of a bridge call. Its
// time is what any channel of this shape costs before a byte of the bridge's own work.
// usage: kiv_socket_floor [CALLS]   prints "floor <microseconds a round trip>"
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A request and an answer as long as a trivial command's, with their length headers.
constexpr std::size_t kRequestBytes = 4 + 56;
constexpr std::size_t kAnswerBytes = 4 + 18;

bool Exchange(int fd, const char* pOut, std::size_t outSize, char* pIn, std::size_t inSize)
{
    if (write(fd, pOut, outSize) != static_cast<ssize_t>(outSize)) {
        return false;
    }
    std::size_t have = 0;
    while (have < inSize) {
        const ssize_t done = read(fd, pIn + have, inSize - have);
        if (done <= 0) {
            return false;
        }
        have += static_cast<std::size_t>(done);
    }
    return true;
}

int Echo(int fd)
{
    char request[kRequestBytes];
    const char answer[kAnswerBytes] = {};
    for (;;) {
        std::size_t have = 0;
        while (have < sizeof request) {
            const ssize_t done = read(fd, request + have, sizeof request - have);
            if (done <= 0) {
                return 0;
            }
            have += static_cast<std::size_t>(done);
        }
        if (write(fd, answer, sizeof answer) != static_cast<ssize_t>(sizeof answer)) {
            return 1;
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    const long calls = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 100000;
    if (calls <= 0) {
        std::fprintf(stderr, "kiv_socket_floor: the number of calls must be positive\n");
        return 2;
    }
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        std::perror("kiv_socket_floor: socketpair");
        return 1;
    }
    const pid_t child = fork();
    if (child < 0) {
        std::perror("kiv_socket_floor: fork");
        return 1;
    }
    if (child == 0) {
        close(pair[0]);
        _exit(Echo(pair[1]));
    }
    close(pair[1]);
    const char request[kRequestBytes] = {56};
    char answer[kAnswerBytes];
    // Warm both processes up before the clock starts.
    for (long i = 0; i < 1000; ++i) {
        if (!Exchange(pair[0], request, sizeof request, answer, sizeof answer)) {
            std::fprintf(stderr, "kiv_socket_floor: the echoing process went away\n");
            return 1;
        }
    }
    const auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < calls; ++i) {
        if (!Exchange(pair[0], request, sizeof request, answer, sizeof answer)) {
            std::fprintf(stderr, "kiv_socket_floor: the echoing process went away\n");
            return 1;
        }
    }
    const std::chrono::duration<double, std::micro> spent =
        std::chrono::steady_clock::now() - start;
    close(pair[0]);
    waitpid(child, nullptr, 0);
    std::printf("floor %.1f\n", spent.count() / static_cast<double>(calls));
    return 0;
}
