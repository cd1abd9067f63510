#include "address_table.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace plate::video::testing {

int RefusingPort() {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(socket);  // never listened on: connections to it are refused
    return ntohs(address.sin_port);
}

std::vector<AddressCase> AddressTable(const std::string& port) {
    const std::string v4 = "127.0.0.1:" + port, v6 = "[::1]:" + port;
    const auto masked = [](std::string name, std::string user, std::string password,
                           std::string rest) {
        return AddressCase{std::move(name), user + ":" + password + "@" + rest,
                           user + ":***@" + rest, password};
    };
    const auto plain = [](std::string name, std::string address) {
        return AddressCase{std::move(name), address, address, std::nullopt};
    };
    return {
        masked("user and password", "rtsp://viewer", "S3cr3t", v4 + "/live"),
        masked("slash in the password", "rtsp://viewer", "S3c/r3t", v4 + "/stream"),
        masked("at in the password", "rtsp://viewer", "S3c@r3t", v4 + "/live"),
        masked("colon in the password", "rtsp://viewer", "S3c:r3t", v4 + "/live"),
        masked("slash and at in the password", "http://viewer", "S3c/x@r3t", v4 + "/cam.mjpg"),
        masked("percent escapes", "rtsp://vi%40ewer", "S3c%2Fr3t%3A", v4 + "/live"),
        masked("slash in the user", "rtsp://vie/wer", "S3cr3t", v4 + "/live"),
        masked("at in the user", "rtsp://vie@wer", "S3cr3t", v4 + "/live"),
        masked("IPv6 host", "rtsp://viewer", "S3cr3t", v6 + "/live"),
        masked("IPv6 host, slash in the password", "rtsps://viewer", "S3c/r3t", v6 + "/live"),
        masked("empty password", "rtsp://viewer", "", v4 + "/live"),
        masked("query", "https://viewer", "S3cr3t", v4 + "/x?y=1"),
        masked("at in the path as well", "http://viewer", "S3cr3t", v4 + "/a@b"),
        masked("no port", "http://viewer", "S3c/r3t", "127.0.0.1/cam.mjpg"),
        plain("IPv6 host, no user", "rtsp://" + v6 + "/live"),
        plain("port and a path with at", "rtsp://" + v4 + "/path@x"),
        plain("IPv6 port and a path with at", "rtsp://" + v6 + "/path@x"),
        plain("user, no password", "rtsp://viewer@" + v4 + "/live"),
        plain("no user", "http://" + v4 + "/cam.mjpg"),
        plain("at in the query", "http://" + v4 + "/a?to=b@c"),
    };
}

std::string ShownSecret(const std::string& text) {
    for (const char* piece : SecretPieces)
        if (text.find(piece) != std::string::npos) return piece;
    return "";
}

}  // namespace plate::video::testing
