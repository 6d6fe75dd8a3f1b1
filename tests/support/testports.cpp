#include "testports.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <mutex>
#include <string>

namespace {

constexpr int kFirstPort = 20000;
constexpr const char* kClaimFolder = "/tmp/qpa3600-test-ports";

int FirstEphemeralPort()
{
    std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range");
    int low = 32768;
    int high = 60999;
    return (range >> low >> high) ? low : 32768;
}

// The lock stays held (its descriptor open) for the rest of the process.
bool Claim(int port)
{
    ::mkdir(kClaimFolder, 01777);
    ::chmod(kClaimFolder, 01777); // whoever runs the next test may claim too
    const std::string path = std::string(kClaimFolder) + "/" + std::to_string(port);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    return true;
}

// Whether a server could listen there now, as the servers the tests start
// do (with SO_REUSEADDR, so that a port another test has just left is fine).
bool Bindable(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(std::uint16_t(port));
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

} // namespace

int ClaimTestPort()
{
    static std::mutex mutex;
    const std::lock_guard<std::mutex> lock(mutex);
    const int count = FirstEphemeralPort() - kFirstPort;
    if (count <= 0)
        return 0;
    // Each process starts somewhere else, so claims seldom meet.
    static int next = int((unsigned(::getpid()) * 97U) % unsigned(count));
    for (int tried = 0; tried < count; ++tried) {
        const int port = kFirstPort + next;
        next = (next + 1) % count;
        if (Claim(port) && Bindable(port))
            return port;
    }
    return 0;
}
