// Paths as the window holds them: a text that keeps every byte of the name.
//
// A name's bytes are decoded as UTF-8; each byte that is not part of valid
// UTF-8 (a Shift-JIS name, say) becomes the lone surrogate U+DC80 + byte,
// which no decoded text holds, so the name goes back to the file system
// byte for byte. The pane and the messages show those as U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace torv {

std::u16string path_from_bytes(std::string_view bytes);
std::string path_to_bytes(std::u16string_view path);
// The path as the pane and the messages show it.
std::u16string shown_path(std::u16string_view path);

// The name in the first file URI of a text/uri-list (its raw bytes, percent
// escapes decoded); empty when it holds none.
std::string uri_list_file(std::string_view uri_list);

}  // namespace torv
