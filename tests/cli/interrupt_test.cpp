// Ctrl-C while the program waits on a stream: it ends at once, cleanly, with what it wrote so far,
// and starts no further input.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cli_run.h"
#include "picture/png_codec.h"
#include "sample/sample_scene.h"
#include "test_support.h"

namespace plate::cli {
namespace {

using namespace plate::cli::testing;

// A local HTTP server that accepts a connection and never answers: the stream delivers nothing,
// so the program is still waiting for its first frame when it is interrupted.
class SilentServer {
  public:
    SilentServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 4);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~SilentServer() {
        if (client_ >= 0) ::close(client_);
        ::close(listener_);
    }
    int port() const { return port_; }
    // Waits until the program has connected; false if it has not within a minute.
    bool accepted() {
        pollfd ready{listener_, POLLIN, 0};
        if (::poll(&ready, 1, 60000) != 1) return false;
        client_ = ::accept(listener_, nullptr, nullptr);
        return client_ >= 0;
    }

  private:
    int listener_ = -1, client_ = -1, port_ = 0;
};

struct Ended {
    int status = -1;
    std::string out;
};

// Runs the program with standard output to a file, interrupts it once it has connected to the
// server, and waits for it to end.
Ended InterruptWhileWaiting(SilentServer& server, const TempDir& dir,
                            const std::vector<std::string>& arguments) {
    const std::string outPath = (dir / "stdout").string();
    // Made before the fork: the test process has threads, so the child may not allocate.
    std::vector<char*> argv = {const_cast<char*>(PLATE_LOCALIZE_PATH)};
    for (const std::string& a : EngineLines) argv.push_back(const_cast<char*>(a.c_str()));
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::dup2(null, STDIN_FILENO);
        ::execv(PLATE_LOCALIZE_PATH, argv.data());
        ::_exit(127);
    }
    Ended ended;
    const bool connected = server.accepted();
    EXPECT_TRUE(connected) << "the program never connected";
    ::kill(child, SIGINT);
    int raw = 0;
    ::waitpid(child, &raw, 0);
    EXPECT_TRUE(WIFEXITED(raw)) << "ended by a signal, not by itself";
    ended.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    ended.out = ReadText(outPath);
    return ended;
}

TEST(Interrupt, EndsAWaitingStreamCleanly) {
    TempDir dir;
    const std::string picture = (dir / "scene.png").string();
    WriteBytes(picture, picture::EncodePng(MakeSampleScene()));
    SilentServer server;
    const std::string address = "http://127.0.0.1:" + std::to_string(server.port()) + "/cam.mjpg";

    // The picture before the stream is printed; the stream, ended by the user, is no failure.
    const Ended alone = InterruptWhileWaiting(server, dir, {"--jobs=1", picture, address});
    EXPECT_EQ(alone.status, 0);
    EXPECT_EQ(alone.out.find(address), std::string::npos) << alone.out;
    EXPECT_EQ(std::count(alone.out.begin(), alone.out.end(), '\n'), 1) << alone.out;
    EXPECT_NE(alone.out.find("\"stopped_in\":\"completed\"}\n"), std::string::npos) << alone.out;

    // With one job the picture after the stream is not started yet: it stays unread.
    SilentServer second;
    const std::string other = "http://127.0.0.1:" + std::to_string(second.port()) + "/cam.mjpg";
    const Ended cut = InterruptWhileWaiting(second, dir, {"--jobs=1", other, picture});
    EXPECT_EQ(cut.status, 130);
    EXPECT_EQ(cut.out, "");
}

}  // namespace
}  // namespace plate::cli
