// velmora-fetch: fetches one URL with libcurl and writes its body to standard
// output, for the update check of the running program.
//
// Usage: velmora-fetch [--loopback] URL
//
// The transfer is https only, redirects included; with --loopback (the parent
// has checked that the URL names a loopback server) plain http is allowed too
// and no proxy is used. Certificates are checked; the body may hold at most
// VEFeedLimits::kMaxBytes, and the limits on connecting, on the whole transfer
// and on redirects apply. The body is written only when the whole transfer
// succeeded; the exit status is 0 then and 1 otherwise.
//
// The network libraries live in this short-lived program so that the program
// that stays running all day never maps them. It ends when its parent does.
#include "shell/VEFeedLimits.h"

#include <curl/curl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The body, in a buffer that never holds more than the limit. (Plain C
// memory: the program needs nothing of the C++ library, which it then does
// not load, and it starts as fast as curl's own program.)
struct Body {
    char* data = nullptr;
    size_t size = 0;
    bool tooLarge = false;
    ~Body() { std::free(data); }
};

size_t appendToBody(char* bytes, size_t size, size_t count, void* user)
{
    auto* body = static_cast<Body*>(user);
    const size_t length = size * count;
    if (body->size + length > static_cast<size_t>(VEFeedLimits::kMaxBytes)) {
        body->tooLarge = true;
        return 0; // ends the transfer with a write error
    }
    char* grown = static_cast<char*>(std::realloc(body->data, body->size + length));
    if (!grown && body->size + length > 0)
        return 0;
    body->data = grown;
    if (length > 0)
        std::memcpy(body->data + body->size, bytes, length);
    body->size += length;
    return length;
}

bool writeAll(int fd, const Body& body)
{
    size_t written = 0;
    while (written < body.size) {
        const ssize_t n = ::write(fd, body.data + written, body.size - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += static_cast<size_t>(n);
    }
    return true;
}

bool fetch(const char* url, bool loopback, Body& body)
{
    CURL* easy = curl_easy_init();
    if (!easy)
        return false;
    const char* protocols = loopback ? "http,https" : "https";
    curl_easy_setopt(easy, CURLOPT_URL, url);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, protocols);
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
    if (loopback)
        curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, VEFeedLimits::kMaxRedirects);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, VEFeedLimits::kConnectTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, VEFeedLimits::kTotalTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(VEFeedLimits::kMaxBytes));
    curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Velmora/" VELMORA_VERSION_STRING);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, appendToBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    const CURLcode result = curl_easy_perform(easy);
    curl_easy_cleanup(easy);
    return result == CURLE_OK && !body.tooLarge;
}

} // namespace

int main(int argc, char** argv)
{
    // Gone with the parent: a check abandoned at quit leaves nothing running.
    const pid_t parent = ::getppid();
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent)
        return 1;

    bool loopback = false;
    const char* url = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--loopback") == 0 && !url)
            loopback = true;
        else if (!url)
            url = argv[i];
        else
            return 1;
    }
    if (!url)
        return 1;

    ::signal(SIGPIPE, SIG_IGN);
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        return 1;
    Body body;
    const bool fetched = fetch(url, loopback, body);
    curl_global_cleanup();
    return fetched && writeAll(STDOUT_FILENO, body) ? 0 : 1;
}
