// Runs a piece of a test as an ordinary user, so that permission failures
// (a directory that may not be listed or written) happen even when the tests
// run as root, who may read and write anything.
//
// The body runs in a forked child. When the tests run as root the child
// first drops to the unprivileged user and group 65534 (no supplementary
// groups) and checks that it cannot get root back. The body returns a text
// describing what it saw, which reaches the parent through a pipe; the test
// asserts on that text in the parent, where the test framework runs.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

namespace asuser {

constexpr uid_t uid = 65534;
constexpr gid_t gid = 65534;

// Whether the child must give up root (false: it runs as the test's user).
inline bool mustdrop() { return ::geteuid() == 0; }

// The tree handed over for the next run (empty: none).
inline std::filesystem::path& handedover()
{
    static std::filesystem::path top;
    return top;
}

// Gives a tree made by the test to the user the body will run as, so that
// it is that user's own (and its owner's permission bits are what count).
// Nothing to change when the tests do not run as root.
inline void handover(const std::filesystem::path& top)
{
    handedover() = top;
    if (!mustdrop()) return;
    std::error_code ec;
    ::lchown(top.c_str(), uid, gid);
    for (auto it = std::filesystem::recursive_directory_iterator(top, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        ::lchown(it->path().c_str(), uid, gid);
}

struct Outcome {
    bool ran = false;     // false: the body did not run; why says so
    bool nouser = false;  // it did not run because root could not be given up
    std::string text;    // what the body returned
    std::string why;
};

// Runs body in a child as an ordinary user. A child that cannot drop root
// (or reach the tree handed over), or dies, gives ran = false with the reason.
inline Outcome run(const std::function<std::string()>& body)
{
    Outcome r;
    int fds[2];
    if (::pipe(fds) != 0) {
        r.why = "no pipe";
        return r;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        r.why = "no child process";
        return r;
    }
    if (pid == 0) {
        ::close(fds[0]);
        // First byte: 'R' the body ran, 'D' the drop failed; then the text.
        auto finish = [&](char mark, const std::string& text) {
            std::string all = mark + text;
            for (size_t done = 0; done < all.size();) {
                ssize_t n = ::write(fds[1], all.data() + done, all.size() - done);
                if (n <= 0) break;
                done += static_cast<size_t>(n);
            }
            ::_exit(0);
        };
        if (mustdrop()) {
            if (::setgroups(0, nullptr) != 0) finish('D', "setgroups failed");
            if (::setgid(gid) != 0) finish('D', "setgid(65534) failed");
            if (::setuid(uid) != 0) finish('D', "setuid(65534) failed");
            if (::setuid(0) == 0 || ::geteuid() != uid || ::getegid() != gid)
                finish('D', "root could be taken back");
            // A folder above the test's own (a closed TMPDIR) may keep the
            // ordinary user out of it.
            const std::filesystem::path& top = handedover();
            if (!top.empty() && ::access(top.c_str(), X_OK) != 0)
                finish('D', "uid 65534 cannot reach " + top.string());
        }
        std::string text;
        try {
            text = body();
        } catch (const std::exception& e) {
            text = std::string("uncaught exception: ") + e.what();
        } catch (...) {
            text = "uncaught exception";
        }
        finish('R', text);
    }
    ::close(fds[1]);
    handedover().clear();
    std::string got;
    char buf[4096];
    for (;;) {
        ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got.append(buf, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (got.empty()) {
        r.why = WIFSIGNALED(status) ? "the child died of signal " + std::to_string(WTERMSIG(status))
                                    : "the child reported nothing";
        return r;
    }
    if (got[0] == 'D') {
        r.nouser = true;
        r.why = "cannot run as an ordinary user: " + got.substr(1);
        return r;
    }
    r.ran = true;
    r.text = got.substr(1);
    return r;
}

} // namespace asuser

// In a test: runs body as an ordinary user into the std::string named var;
// skips when no ordinary user can be had, fails when the child went wrong.
#define VD_AS_USER(var, ...)                                                                             \
    std::string var;                                                                                     \
    do {                                                                                                 \
        asuser::Outcome vd_outcome_ = asuser::run(__VA_ARGS__);                                          \
        if (vd_outcome_.nouser)                                                                          \
            GTEST_SKIP() << vd_outcome_.why;                                                             \
        ASSERT_TRUE(vd_outcome_.ran) << vd_outcome_.why;                                                 \
        var = vd_outcome_.text;                                                                          \
    } while (0)
