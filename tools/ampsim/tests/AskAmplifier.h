#pragma once
// One request straight to an emulated amplifier, past any bus.
#include "Amplifier.h"

#include <optional>

namespace ampsim::testsupport {

// The reply of the amplifier to a request (addressed to `id`, its own id when
// -1), or nothing when it keeps quiet.
inline std::optional<Request> ask(Amplifier &amp, char command, const QByteArray &params = {}, qint16 id = -1)
{
    const QList<Outgoing> out = amp.handle(wire::decode(wire::encode(id < 0 ? amp.id() : id, command, params)));
    if (out.isEmpty())
        return std::nullopt;
    return wire::decode(out[0].bytes);
}

} // namespace ampsim::testsupport
