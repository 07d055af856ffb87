/*
 * Prepares a response's header block and joins the cookies of its Set-Cookie lines into one
 * string.
 */
#include "http/response_headers.h"

#include "text/text_ops.h"

namespace seo {

Text FinishResponseHeaders(const Text* block) {
    // A null block, or one whose size reaches kResponseHeaderBuffer, is replaced by
    // kResponseHeaderBuffer spaces.
    Text headers = (block && block->size() < kResponseHeaderBuffer)
                       ? *block
                       : Text(kResponseHeaderBuffer, ' ');
    return Replace(headers, "Set-Cookie", "Set-Cookie", 1, 0, false);
}

Text CollectResponseCookies(const Text& responseHeaders) {
    Text cookies;
    const TextArray lines = Split(responseHeaders, "\r\n");
    for (const Text& line : lines.Items()) {
        if (Find(line, "Set-Cookie") == -1) continue;
        // For "Set-Cookie: a=1; Path=/" and "Set-Cookie: b=2" the result is "a=1; b=2": only the
        // text before a line's first ";" counts, and the final Left drops the last "; ".
        const Text value = Find(line, ";") != -1
                               ? TextBetween(line, "Set-Cookie:", ";")
                               : Replace(line, "Set-Cookie:", Text(), 1, 0, false);
        cookies += Trim(value);
        cookies += "; ";
    }
    return Left(cookies, static_cast<std::int64_t>(cookies.size()) - 2);
}

}  // namespace seo
