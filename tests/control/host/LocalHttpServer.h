#pragma once
// A small HTTP server on 127.0.0.1 for the download tests. The path picks
// how it answers:
//   /whole/N     N bytes with a Content-Length
//   /slow/N      N bytes in ten pieces, 30 ms apart
//   /chunked/N   N bytes in chunked transfer encoding, pieces of 1000
//   /fail        status 500
//   /vanish/N    announces N bytes, sends half, then closes
//   /hangup      closes the connection without answering
//   /redirect/U  status 302 to the address U
// Body byte i is i % 251, so that offsets show in the content.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

class LocalHttpServer {
public:
    LocalHttpServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 16);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~LocalHttpServer() {
        stopping_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        thread_.join();
        for (auto& worker : workers_) worker.join();
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    // An address on this machine where nothing listens: a port taken and
    // given back at once.
    static std::string RefusingUrl(const std::string& path) {
        int probe = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
        ::close(probe);
        return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + path;
    }
    static std::string Body(size_t size) {
        std::string pattern(251, '\0');
        for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<char>(i);
        std::string body;
        body.reserve(size + pattern.size());
        while (body.size() < size) body += pattern;
        body.resize(size);
        return body;
    }

private:
    void Serve() {
        while (!stopping_) {
            int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0) return;
            workers_.emplace_back([client] { Answer(client); });
        }
    }
    static void Send(int client, const std::string& bytes) {
        size_t sent = 0;
        while (sent < bytes.size()) {
            ssize_t n = ::send(client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<size_t>(n);
        }
    }
    static void Answer(int client) {
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            request.append(buffer, static_cast<size_t>(n));
        }
        // A client that went away before asking anything gets nothing.
        size_t start = request.find(' ');
        size_t end = start == std::string::npos ? start : request.find(' ', start + 1);
        if (end == std::string::npos || end <= start + 1) {
            ::close(client);
            return;
        }
        std::string path = request.substr(start + 1, end - start - 1);
        size_t slash = path.find('/', 1);
        std::string mode = path.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
        size_t size = slash == std::string::npos ? 0 : std::strtoul(path.c_str() + slash + 1, nullptr, 10);
        std::string body = Body(size);
        std::string head = "HTTP/1.1 200 OK\r\nConnection: close\r\n";
        if (mode == "hangup") {
            // nothing at all
        } else if (mode == "redirect") {
            std::string target = slash == std::string::npos ? std::string() : path.substr(slash + 1);
            Send(client, "HTTP/1.1 302 Found\r\nConnection: close\r\nLocation: " + target +
                             "\r\nContent-Length: 0\r\n\r\n");
        } else if (mode == "whole") {
            Send(client, head + "Content-Length: " + std::to_string(size) + "\r\n\r\n");
            Send(client, body);
        } else if (mode == "slow") {
            Send(client, head + "Content-Length: " + std::to_string(size) + "\r\n\r\n");
            for (size_t piece = 0; piece < 10; ++piece) {
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
                Send(client, body.substr(piece * size / 10, (piece + 1) * size / 10 - piece * size / 10));
            }
        } else if (mode == "chunked") {
            Send(client, head + "Transfer-Encoding: chunked\r\n\r\n");
            for (size_t at = 0; at < size; at += 1000) {
                std::string piece = body.substr(at, 1000);
                char length[32];
                std::snprintf(length, sizeof length, "%zx\r\n", piece.size());
                Send(client, length + piece + "\r\n");
            }
            Send(client, "0\r\n\r\n");
        } else if (mode == "vanish") {
            Send(client, head + "Content-Length: " + std::to_string(size) + "\r\n\r\n" + body.substr(0, size / 2));
        } else {
            Send(client, "HTTP/1.1 500 Internal Server Error\r\nConnection: close\r\nContent-Length: 5\r\n\r\nerror");
        }
        ::shutdown(client, SHUT_RDWR);
        ::close(client);
    }

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    std::vector<std::thread> workers_;
};

}  // namespace testing_support
