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
// Files put in with Serve answer at their own path before any of these;
// a path in the folder of a served file that is not served itself answers
// 404. Every path asked for is recorded.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>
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
        {
            std::lock_guard<std::mutex> hold(filesLock_);
            stopping_ = true;
        }
        released_.notify_all();
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        thread_.join();
        for (auto& worker : workers_) worker.join();
    }
    // How a served file answers: whole, not at all (the connection closes
    // unanswered), or cut off after half its announced length.
    enum class Answering { Whole, HangUp, CutOff };
    void Serve(const std::string& path, std::string body, Answering how = Answering::Whole) {
        std::lock_guard<std::mutex> hold(filesLock_);
        files_[path] = ServedFile{std::move(body), how};
    }
    void Serve(const std::string& path, const std::vector<std::uint8_t>& body, Answering how = Answering::Whole) {
        Serve(path, std::string(body.begin(), body.end()), how);
    }
    // A held file's answer waits until it is let go.
    void Hold(const std::string& path) {
        std::lock_guard<std::mutex> hold(filesLock_);
        held_.push_back(path);
    }
    void LetGo(const std::string& path) {
        {
            std::lock_guard<std::mutex> hold(filesLock_);
            std::erase(held_, path);
        }
        released_.notify_all();
    }
    // The paths asked for so far, in the order the requests came.
    std::vector<std::string> Requests() const {
        std::lock_guard<std::mutex> hold(filesLock_);
        return requests_;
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
            workers_.emplace_back([this, client] {
                if (!AnswerServed(client)) Answer(client);
            });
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
    struct ServedFile {
        std::string body;
        Answering how = Answering::Whole;
    };
    static std::string ReadRequest(int client) {
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            ssize_t n = ::recv(client, buffer, sizeof buffer, MSG_PEEK);
            if (n <= 0) break;
            // Only the head is taken, so that Answer can read it again.
            std::string seen(buffer, static_cast<size_t>(n));
            const size_t end = seen.find("\r\n\r\n");
            const size_t take = end == std::string::npos ? seen.size() : end + 4;
            n = ::recv(client, buffer, take, 0);
            if (n <= 0) break;
            request.append(buffer, static_cast<size_t>(n));
        }
        return request;
    }
    // Answers a request for a served file, or for a file missing from a
    // served folder; false (the request left unread) for any other path.
    bool AnswerServed(int client) {
        std::string request;
        char buffer[4096];
        const ssize_t n = ::recv(client, buffer, sizeof buffer, MSG_PEEK);
        if (n > 0) request.assign(buffer, static_cast<size_t>(n));
        const size_t start = request.find(' ');
        const size_t end = start == std::string::npos ? start : request.find(' ', start + 1);
        if (end == std::string::npos) return false;
        const std::string path = request.substr(start + 1, end - start - 1);
        std::unique_lock<std::mutex> hold(filesLock_);
        requests_.push_back(path);
        auto it = files_.find(path);
        const std::string folder = path.substr(0, path.rfind('/') + 1);
        bool inServedFolder = false;
        for (const auto& [served, file] : files_) inServedFolder = inServedFolder || served.substr(0, served.rfind('/') + 1) == folder;
        if (it == files_.end() && !inServedFolder) return false;
        ReadRequest(client);
        released_.wait(hold, [&] { return stopping_ || std::find(held_.begin(), held_.end(), path) == held_.end(); });
        if (it == files_.end()) {
            hold.unlock();
            Send(client, "HTTP/1.1 404 Not Found\r\nConnection: close\r\nContent-Length: 9\r\n\r\nnot found");
        } else {
            const ServedFile file = it->second;
            hold.unlock();
            const std::string head = "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: " +
                                     std::to_string(file.body.size()) + "\r\n\r\n";
            if (file.how == Answering::Whole) Send(client, head + file.body);
            if (file.how == Answering::CutOff) Send(client, head + file.body.substr(0, file.body.size() / 2));
        }
        ::shutdown(client, SHUT_RDWR);
        ::close(client);
        return true;
    }
    static void Answer(int client) {
        std::string request = ReadRequest(client);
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

    mutable std::mutex filesLock_;
    std::condition_variable released_;
    std::map<std::string, ServedFile> files_;
    std::vector<std::string> held_;
    std::vector<std::string> requests_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    std::vector<std::thread> workers_;
};

}  // namespace testing_support
