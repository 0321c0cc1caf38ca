#pragma once
// Guessing a map's category from its file name: by a category name or keyword
// before " - " (the hint), else by keywords anywhere before the last " - "
// when one category clearly dominates. Answers are category names as stored.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <string_view>
#include <vector>

#include "naming/categories.hpp"
#include "naming/scan.hpp"

namespace vantrel::naming {

// The keyword table with its normalised and lower-cased forms worked out once,
// for callers that test many file names against the same categories.
class CategoryIndex {
 public:
  explicit CategoryIndex(const KeywordTable& table);

  struct Keyword {
    std::string normalised;
    std::string key;       // " <normalised> "
    bool searchable;       // not empty and not a left-out team-size/generic word
    std::vector<std::string> words;
  };
  struct Entry {
    std::string name;        // as stored
    std::string lower_name;  // full lower-casing
    std::size_t name_chars;
    std::vector<Keyword> keywords;
  };
  const std::vector<Entry>& entries() const { return entries_; }
  // Bytes of the longest prefix key ("<lower name> - ").
  std::size_t max_prefix_bytes() const { return max_prefix_bytes_; }
  const scan::ByteSet& prefix_first_bytes() const { return prefix_first_bytes_; }

  // Searchable keywords by their first word: (entry, keyword) positions.
  struct Ref {
    std::uint32_t entry;
    std::uint32_t keyword;
  };
  const std::vector<Ref>* starting_with(std::string_view word) const;
  // Entries (ascending, once each) that have a keyword with this normalised form.
  const std::vector<std::uint32_t>* with_keyword(std::string_view normalised) const;
  // The category's aliases, as category_aliases gives them.
  std::vector<std::string> aliases(std::string_view name) const;

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  // A word's length and first two bytes folded into one of 8192 bits.
  static std::size_t word_bit(std::string_view w) {
    const std::size_t b0 = static_cast<unsigned char>(w[0]);
    const std::size_t b1 = w.size() > 1 ? static_cast<unsigned char>(w[1]) : 0;
    return ((b0 * 131 + b1) * 61 + w.size()) % 8192;
  }
  std::vector<Entry> entries_;
  std::size_t max_prefix_bytes_ = 0;
  scan::ByteSet prefix_first_bytes_;
  // The word bits of the searchable keywords' first words.
  std::uint64_t first_words_[8192 / 64] = {};
  std::unordered_map<std::string, std::vector<Ref>, Hash, std::equal_to<>> by_first_word_;
  std::unordered_map<std::string, std::vector<std::uint32_t>, Hash, std::equal_to<>> by_keyword_;
};

std::optional<std::string> category_hint_for(std::string_view file_name, const KeywordTable& table);
std::optional<std::string> category_hint_for(std::string_view file_name, const CategoryIndex& index);
std::optional<std::string> category_by_keywords(std::string_view file_name, const KeywordTable& table);
std::optional<std::string> category_by_keywords(std::string_view file_name, const CategoryIndex& index);

// Steps.
std::optional<std::string> category_by_name_prefix(std::string_view text, const CategoryIndex& index);
std::optional<std::string> category_by_keyword_prefix(std::string_view text, const CategoryIndex& index);
std::string split_glued_words(std::string_view word);


// The hint, else the keyword search, else nothing.
std::optional<std::string> detect_category(std::string_view file_name, const KeywordTable& table);
std::optional<std::string> detect_category(std::string_view file_name, const CategoryIndex& index);

}  // namespace vantrel::naming
