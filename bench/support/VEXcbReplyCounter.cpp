// A preload library for the idle-cost measurement: counts the X requests of a
// process that wait for the server's answer (every reply, and every checked
// request), in an 8-byte counter of a file shared with the measuring script.
//
//   LD_PRELOAD=libve_xcb_reply_counter.so VELMORA_XCB_REPLY_COUNT=FILE program
//
// The counter is the file's first 8 bytes (native order); `od -An -t u8 -N8`
// reads it while the program runs. Without the variable nothing is counted.
#include <xcb/xcb.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

std::atomic<uint64_t>* counter()
{
    static std::atomic<uint64_t>* shared = [] () -> std::atomic<uint64_t>* {
        const char* path = std::getenv("VELMORA_XCB_REPLY_COUNT");
        if (!path)
            return nullptr;
        const int fd = ::open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return nullptr;
        void* memory = MAP_FAILED;
        if (::ftruncate(fd, sizeof(uint64_t)) == 0)
            memory = ::mmap(nullptr, sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        ::close(fd);
        return memory == MAP_FAILED ? nullptr : static_cast<std::atomic<uint64_t>*>(memory);
    }();
    return shared;
}

void count()
{
    if (std::atomic<uint64_t>* c = counter())
        c->fetch_add(1, std::memory_order_relaxed);
}

template <class F>
F next(const char* name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

void* xcb_wait_for_reply(xcb_connection_t* c, unsigned int request, xcb_generic_error_t** e)
{
    using Real = void* (*)(xcb_connection_t*, unsigned int, xcb_generic_error_t**);
    static const Real real = next<Real>("xcb_wait_for_reply");
    count();
    return real(c, request, e);
}

void* xcb_wait_for_reply64(xcb_connection_t* c, uint64_t request, xcb_generic_error_t** e)
{
    using Real = void* (*)(xcb_connection_t*, uint64_t, xcb_generic_error_t**);
    static const Real real = next<Real>("xcb_wait_for_reply64");
    count();
    return real(c, request, e);
}

xcb_generic_error_t* xcb_request_check(xcb_connection_t* c, xcb_void_cookie_t cookie)
{
    using Real = xcb_generic_error_t* (*)(xcb_connection_t*, xcb_void_cookie_t);
    static const Real real = next<Real>("xcb_request_check");
    count();
    return real(c, cookie);
}

} // extern "C"
