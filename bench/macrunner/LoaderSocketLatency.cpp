// Per-event latency through a form's loader channel: from the host's send to the loader holding
// the whole framed message, for a run of events over the loopback address.
#include "wrappermac/LoaderSocket.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv)
{
    // atoi yields 0 for text that is not a number.
    const int events = argc > 1 ? std::atoi(argv[1]) : 1000;
    const auto port = static_cast<std::uint16_t>(argc > 2 ? std::atoi(argv[2]) : 50999);
    // Any line the socket passes to its callback is printed to stderr.
    CLoaderSocket socket(
        [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
    if (!socket.Listen(port)) {
        return 1;
    }
    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        return 1;
    }
    // Timing starts only after the listener has taken the connection, so connection setup is not
    // counted in the first event.
    while (!socket.IsConnected()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::string message = "kiv.__callFunction!}}^{}!kiv.__dispatchEvent!}}v{}!FormMove!}}v{}!"
                          "Application!}}v{}!!}}v{}!x<{z}>100<{t}>y<{z}>200";
    // The terminating zero byte is sent as part of the message and counted in its length.
    message.push_back('\0');
    std::vector<double> micros;
    micros.reserve(static_cast<std::size_t>(events));
    char buffer[4096];
    for (int i = 0; i < events; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (!socket.Send(message)) {
            std::fprintf(stderr, "send %d failed\n", i);
            return 1;
        }
        std::size_t have = 0;
        // Waits until at least as many bytes as the message has reached the client; the bytes
        // themselves are discarded.
        while (have < message.size()) {
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) {
                return 1;
            }
            have += static_cast<std::size_t>(n);
        }
        micros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(micros.begin(), micros.end());
    // Index is q times the count, capped at the last element; with 1000 events, p50 is element 500
    // and p99 element 990.
    const auto at = [&](double q) {
        return micros[std::min(micros.size() - 1, static_cast<std::size_t>(q * micros.size()))];
    };
    std::printf("loader socket: %d events, p50 %.1f us, p99 %.1f us, max %.1f us\n", events,
                at(0.50), at(0.99), micros.back());
    ::close(client);
    // Exits with 2 when p99 exceeds 2000 microseconds, so a script can treat slow runs as
    // failures.
    return at(0.99) <= 2000.0 ? 0 : 2;
}
