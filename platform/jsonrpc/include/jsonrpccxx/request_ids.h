#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "jsonrpccxx/common.h"

namespace jsonrpccxx {

// How the requests of a body give their ids, read off the text itself. The
// parsed value cannot tell the id -0 from 0, yet a client matches answers
// by the very text it sent; and the front sorts the requests nobody waits
// for from the others before anything is parsed.
class RequestIds
{
public:
    enum class Id {
        None, // no "id": a notification
        NegativeZero, // the id is spelled -0
        Other, // any other id
        NoRequest, // an element of a batch that is no object
    };

    // One entry for the body's object, or one for each element of its
    // array; empty for a body that is neither, or that the scan cannot
    // read to its end. Linear in the body's length; the text is not parsed
    // into values, and nothing it holds can make the scan recurse.
    static std::vector<Id> of(std::string_view body);

    // As of(), for writing replies: only an id spelled -0 would come back
    // as other text, so only a body that holds "-0" at all is scanned;
    // for others the list is empty. sent() reads it, Other where empty.
    static std::vector<Id> spelledBy(std::string_view body);
    static Id sent(const std::vector<Id>& ids, std::size_t request);

    // True when the body is one notification or a batch of nothing else:
    // no answer is awaited but an empty one.
    static bool onlyNotifications(std::string_view body);

    // The text of a reply to a request that gave its id as `sent`: as
    // nlohmann's compact dump writes it, but an id sent as -0 goes back as
    // -0. Text that is not UTF-8 is replaced, not thrown on.
    static std::string replyText(const json& reply, Id sent = Id::Other);
};

} // namespace jsonrpccxx
