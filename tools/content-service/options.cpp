/*
 * Turns argv into ParsedOptions, taking each option as "--name value" or "--name=value", and
 * writes the usage text. Options are read left to right, and a later one overwrites an earlier
 * one. The first bad option stops parsing with an Error outcome and its message, and --help stops
 * it with Help. The redirect mode's need for a Location is checked once all options are read.
 */
#include "options.h"

#include <charconv>
#include <string_view>

namespace seo::service {
namespace {

// The whole text must be a number in [minimum, maximum]; from_chars takes no leading space or plus
// and no minus for unsigned types. So "12a", " 5" and "-1" into a size_t all fail, and `out` then
// keeps its old value.
template <class Number>
bool ParseNumber(std::string_view text, Number minimum, Number maximum, Number& out) {
    Number value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < minimum || value > maximum) return false;
    out = value;
    return true;
}

// A header value: no control characters, so nothing can end the header line early.
bool IsHeaderValue(std::string_view text) {
    if (text.empty()) return false;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // Bytes 0x80 and above pass, so UTF-8 in a URL is accepted as it is.
        if (c < 0x20 || c == 0x7F) return false;
    }
    return true;
}

}  // namespace

// Only the TLS line and the ready line differ by platform; the rest of the text is shared.
std::string Usage() {
#ifdef _WIN32
    // OpenSSL, which the TLS port is made with, has no Windows build here.
    const std::string tls =
        "  --tls-port N       accepted and ignored: the Windows build serves no TLS port\n";
    const std::string ready = "Prints \"listening on 127.0.0.1:<port>\" once ready;\n"
                              "Ctrl+C, Ctrl+Break or closing its console stops it.\n";
#else
    const std::string tls =
        "  --tls-port N       port of the same site over TLS, with a certificate made at start\n"
        "                     (default: the port after --port; 0 picks a free one)\n";
    const std::string ready = "Prints \"listening on 127.0.0.1:<port>, TLS on 127.0.0.1:<tls port>\" once ready;\n"
                              "SIGTERM or SIGINT stops it.\n";
#endif
    // The huge-bytes default, 33554432, is FaultSettings' 32u << 20, that is 32 MiB.
    return "usage: content-service [options]\n"
           "Plays the rewriting service on 127.0.0.1 for the demo and the tests.\n"
           "  --port N           port to listen on (default 8790; 0 picks a free one)\n" +
           tls +
           "  --delay-ms N       wait N ms before each answer of /api.php\n"
           "  --delay-ms MIN-MAX wait a time drawn anew between MIN and MAX ms (both included)\n"
           "  --escape-unicode   write the JSON answers in ASCII, as web languages do: \\uxxxx\n"
           "                     (lower-case hex, surrogate pairs beyond U+FFFF) for every other\n"
           "                     character, \\/ for every /\n"
           "  --fault MODE       answer /api.php as MODE says (modes below)\n"
           "  --fault-every N    only every N-th request of /api.php gets the fault (default 1)\n"
           "  --huge-bytes N     body size of the huge and the trickle answers (default 33554432)\n"
           "  --trickle-bytes-per-second N\n"
           "                     bytes of the trickle answer sent each second (default 2)\n"
           "  --retry-after N    Retry-After seconds of the quota answer (default 60)\n"
           "  --redirect-status N\n"
           "                     status of the redirect answer: 301, 302, 303, 307 or 308 (default 302)\n"
           "  --redirect-to URL  Location of the redirect answer (needed by --fault redirect)\n"
           "  --request-log FILE append one JSON line per request received\n"
           "  --hold-until FILE  hold each answer of /api.php until FILE exists, so that a test\n"
           "                     decides when a waiting request is answered\n"
           "  --threads N        most worker threads, one per open connection (default 2048)\n"
           "  --backlog N        listen backlog (default 4096)\n"
           "  --help             this text\n"
           "Fault modes, for answers of /api.php:\n" +
           FaultModeHelp() + ready;
}

ParsedOptions ParseOptions(int argc, const char* const* argv) {
    ParsedOptions parsed;
    // Marks the result as an error and returns a copy of it, so each failing path is a single
    // return.
    auto fail = [&parsed](std::string message) {
        parsed.outcome = ParsedOptions::Outcome::Error;
        parsed.error = std::move(message);
        return parsed;
    };
    ServiceOptions& o = parsed.options;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // Help wins only where it stands: an earlier bad option has already returned, and no later
        // option is looked at.
        if (arg == "--help" || arg == "-h") {
            parsed.outcome = ParsedOptions::Outcome::Help;
            return parsed;
        }
        // This is the one flag without a value, so it is matched before any value is split off.
        if (arg == "--escape-unicode") {
            o.escaping = JsonEscaping::Ascii;
            continue;
        }
        std::string_view value;
        const std::size_t eq = arg.find('=');
        // "--name=value" splits at the first '=', so a value may hold more '='. Otherwise the next
        // argument is the value whatever it looks like, so "--request-log --port" logs to a file
        // named --port.
        if (arg.starts_with("--") && eq != std::string_view::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            if (arg == "--escape-unicode") return fail("--escape-unicode takes no value");
        } else if (i + 1 < argc) {
            value = argv[++i];
        } else {
            return fail("missing value for " + std::string(arg));
        }
        bool ok = true;
        if (arg == "--port") {
            ok = ParseNumber(value, 0, 65535, o.port);
        } else if (arg == "--tls-port") {
            ok = ParseNumber(value, 0, 65535, o.tlsPort);
        } else if (arg == "--delay-ms") {
            const auto range = ParseDelayRange(value);
            ok = range.has_value();
            // A reversed range gets its own message; any other bad text falls to the generic
            // message below.
            if (ok && range->maxMs < range->minMs) {
                return fail("bad value for --delay-ms: " + std::string(value) + " (MAX is below MIN in MIN-MAX)");
            }
            if (ok) o.delay = *range;
        } else if (arg == "--fault") {
            const auto mode = ParseFaultMode(value);
            ok = mode.has_value();
            if (ok) o.fault.mode = *mode;
        } else if (arg == "--fault-every") {
            ok = ParseNumber(value, std::size_t{1}, std::size_t{1} << 40, o.fault.every);
        } else if (arg == "--huge-bytes") {
            // At most 1 << 34, that is 17179869184 bytes (16 GiB); zero is accepted.
            ok = ParseNumber(value, std::size_t{0}, std::size_t{1} << 34, o.fault.hugeBytes);
        } else if (arg == "--trickle-bytes-per-second") {
            ok = ParseNumber(value, std::size_t{1}, std::size_t{1} << 30, o.fault.trickleBytesPerSecond);
        } else if (arg == "--retry-after") {
            ok = ParseNumber(value, 0, 86400, o.fault.retryAfterSeconds);
        } else if (arg == "--redirect-status") {
            // A status in range must still be one of the five redirects, so 304 passes the first
            // check but fails the second; either way this specific message is used.
            ok = ParseNumber(value, 300, 399, o.fault.redirectStatus) && IsRedirectStatus(o.fault.redirectStatus);
            if (!ok) {
                return fail("bad value for --redirect-status: " + std::string(value) + " (301, 302, 303, 307 or 308)");
            }
        } else if (arg == "--redirect-to") {
            ok = IsHeaderValue(value);
            // The value is stored even when refused, but the refusal returns before it is used.
            o.fault.redirectTo = std::string(value);
        } else if (arg == "--request-log") {
            // An empty path is refused, since empty means no log in ServiceOptions.
            ok = !value.empty();
            o.requestLog = std::string(value);
        } else if (arg == "--hold-until") {
            ok = !value.empty();
            o.holdUntil = std::string(value);
        } else if (arg == "--threads") {
            ok = ParseNumber(value, std::size_t{1}, std::size_t{100000}, o.threads);
        } else if (arg == "--backlog") {
            ok = ParseNumber(value, 1, 65535, o.backlog);
        } else {
            return fail("unknown option " + std::string(arg));
        }
        if (!ok) return fail("bad value for " + std::string(arg) + ": " + std::string(value));
    }
    // Checked after the loop, so --redirect-to may come before or after --fault redirect.
    if (o.fault.mode == FaultMode::Redirect && o.fault.redirectTo.empty()) {
        return fail("--fault redirect needs --redirect-to URL");
    }
    return parsed;
}

}  // namespace seo::service
