#pragma once
// Compressed replies (Content-Encoding gzip or deflate), as proxies and web servers send them
// to a client that asks for them, turned back into the bytes the service sent.
#include <cstddef>
#include <string>
#include <string_view>

namespace k3 {

// The codings a client of ours asks for when its caller names none.
inline constexpr const char* kAcceptedContentCodings = "gzip, deflate";

enum class ContentCoding { Identity, Gzip, Deflate, Unsupported };

// The coding a Content-Encoding value names; "" and "identity" are Identity, and so is a list
// of identities.  More than one real coding, or one we cannot read, is Unsupported.
ContentCoding contentCodingOf(std::string_view contentEncoding);

// Replaces `body` by its decoded bytes.  False, with `body` unchanged, when the bytes are no
// complete stream of that coding or decode to more than `maxBytes` (a small reply may unpack
// to gigabytes).  Deflate is read with its zlib wrapper or raw, as servers send both.
bool decodeContent(ContentCoding coding, std::string& body, std::size_t maxBytes);

}  // namespace k3
