// The one-copy socket's requests as the running copy reads them: any bytes a
// peer sends give a whole request, a wait for more, or a refusal, never a
// crash. A refusal is final (more bytes never make a refused start whole), a
// whole request was a wait at every shorter length, nothing over the size
// limit is ever whole, a whole request is exactly one of an action, a reopen
// or files to open, and it reads back the same once written again.
#include "shell/VESingleInstance.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > static_cast<size_t>(2 * VESingleInstance::kMaxRequestBytes))
        return 0;
    using State = VESingleInstance::Parsed::State;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const VESingleInstance::Parsed whole = VESingleInstance::parseRequest(bytes);
    for (const qsizetype length : {qsizetype(0), bytes.size() / 3, bytes.size() / 2, bytes.size() - 1}) {
        if (length < 0 || length >= bytes.size())
            continue;
        const State part = VESingleInstance::parseRequest(bytes.left(length)).state;
        if (part == State::Invalid && whole.state != State::Invalid)
            std::abort();
        if (whole.state == State::Complete && part != State::Incomplete)
            std::abort();
    }
    if (whole.state != State::Complete)
        return 0;
    if (bytes.size() > VESingleInstance::kMaxRequestBytes)
        std::abort();
    const VESingleInstance::Request& request = whole.request;
    const bool isAction = request.action != VESingleInstance::Action::None;
    if (isAction && (request.reopen || !request.paths.isEmpty()))
        std::abort();
    if (!isAction && request.paths.isEmpty() && !request.reopen)
        std::abort();
    for (const QString& path : request.paths)
        if (path.isEmpty())
            std::abort();
    const VESingleInstance::Parsed again = VESingleInstance::parseRequest(VESingleInstance::encodeRequest(request));
    if (again.state != State::Complete || !(again.request == request))
        std::abort();
    return 0;
}
