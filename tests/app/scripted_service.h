#pragma once
// A service for window tests, on the raw capture server: each POST is answered by a script,
// and answers can be held until the test lets them go, so a test sees a run in each of its
// states for as long as it likes. Other requests (the links page's) get an empty page.
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "support/capture_server.h"

class ScriptedService {
public:
    // The answer to a POST; `post` counts the POSTs since the script was set, from 0.
    using Script = std::function<std::string(const std::string& request, int post)>;

    explicit ScriptedService(Script script) : script_(std::move(script)) {
        server_ = std::make_unique<seo::test::CaptureServer>(
            [this](const std::string& request, int) { return Answer(request); });
        address_ = server_->Address();
    }
    // Held answers go before the server waits for its connections' threads.
    ~ScriptedService() { Stop(); }
    ScriptedService(const ScriptedService&) = delete;
    ScriptedService& operator=(const ScriptedService&) = delete;

    // "127.0.0.1:<port>"; it stays the same after Stop.
    const std::string& Address() const { return address_; }

    void SetScript(Script script) {
        std::lock_guard lock(mutex_);
        script_ = std::move(script);
        posts_ = 0;
    }

    // From now on each answer waits until Release lets it go.
    void HoldAnswers() {
        std::lock_guard lock(mutex_);
        holding_ = true;
        allowed_ = answered_;
    }
    void Release(int answers = 1) {
        std::lock_guard lock(mutex_);
        allowed_ += answers;
        changed_.notify_all();
    }

    // The POST requests received so far, each exactly as it arrived.
    std::vector<std::string> Posts() const {
        std::vector<std::string> posts;
        if (!server_) return posts;
        for (const std::string& request : server_->Requests()) {
            if (request.rfind("POST ", 0) == 0) posts.push_back(request);
        }
        return posts;
    }

    // Nothing listens at the address any more.
    void Stop() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            changed_.notify_all();
        }
        server_.reset();
    }

private:
    std::string Answer(const std::string& request) {
        if (request.rfind("POST ", 0) != 0) {
            return seo::test::HttpAnswer("200 OK", {"Content-Type: text/html"}, "<html><body></body></html>");
        }
        std::unique_lock lock(mutex_);
        if (holding_) {
            changed_.wait(lock, [this] { return stopping_ || answered_ < allowed_; });
            ++answered_;
        }
        const int post = posts_++;
        const Script script = script_;
        lock.unlock();
        return script(request, post);
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    Script script_;
    int posts_ = 0;
    bool holding_ = false;
    int answered_ = 0;
    int allowed_ = 0;
    bool stopping_ = false;
    std::string address_;
    std::unique_ptr<seo::test::CaptureServer> server_;
};
