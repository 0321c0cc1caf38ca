/*
 * Turns map names into comparison keys: the file-name parser splits the name, alnum_lower folds
 * each part, and the folded parts are joined with separators. The text overload of name_key only
 * parses and hands its result to the overload that takes parts. name_key drops version words
 * before folding, while identity_key removes just the list number.
 */
#include "inbox/name_key.hpp"

#include "platform/text.hpp"

namespace vantrel::inbox {

std::string alnum_lower(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  std::string one;
  for (std::size_t pos = 0; pos < in.size();) {
    const std::size_t at = pos;
    const char32_t c = text::decode(in, pos);
    if (c < 0x80) {
      if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')) out += static_cast<char>(c);
      else if (c >= 'A' && c <= 'Z') out += static_cast<char>(c - 'A' + 'a');
    } else if (text::is_alphanumeric(c)) {
      // Non-ASCII letters go through the text library from their original bytes; `one` is a buffer
      // reused between characters.
      text::to_lower_into(in.substr(at, pos - at), one);
      out += one;
    }
  }
  return out;
}

// The display-name split is the file-name parser with the built-in mode words.
std::string name_key(std::string_view name) { return name_key(naming::parse_file_name_builtin(name)); }

std::string name_key(const naming::FileNameParts& parts) {
  std::string_view n = text::trim(parts.name ? std::string_view(*parts.name) : std::string_view());
  auto [prefix, rest] = naming::strip_number_prefix(n);
  if (!prefix.empty()) n = rest;
  std::string key = alnum_lower(naming::remove_version_tokens(n));
  // Folded text cannot contain "[" or "|", so the parts stay apart: name "ab" with tag "c" gives
  // "ab[c", not "abc".
  if (parts.tag) key += "[" + alnum_lower(*parts.tag);
  if (parts.creator) {
    std::string creator = alnum_lower(naming::remove_version_tokens(*parts.creator));
    if (!creator.empty()) key += "|" + creator;
  }
  return key;
}

std::string identity_key(std::string_view file_name) {
  const naming::FileNameParts parts = naming::parse_file_name_builtin(file_name);
  std::string key = alnum_lower(naming::without_number_prefix(parts.name.value_or(std::string())));
  // Without this return, nameless files by one creator would all share a key such as "|bob".
  if (key.empty()) return key;
  if (parts.tag) key += "[" + alnum_lower(*parts.tag);
  if (parts.creator) {
    const std::string creator = alnum_lower(*parts.creator);
    if (!creator.empty()) key += "|" + creator;
  }
  return key;
}

}  // namespace vantrel::inbox
