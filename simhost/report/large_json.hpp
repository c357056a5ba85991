#pragma once

// JSON too large to hold as a tree. nlohmann's values take some twenty times the bytes of their text, so
// the report of a document of 100,000 shapes would take gigabytes as one tree. Here the large arrays of a
// value are placeholders, and writing the value writes their items one at a time, each made, written and
// dropped in turn; an item may hold large arrays of its own (the points of one path of 200,000 points). The
// text is what nlohmann::json::dump(2) would write for the whole tree.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

namespace simhost {

class LargeJson {
  public:
    using Item = std::function<nlohmann::json(std::size_t)>;

    LargeJson();

    // A value that stands for an array of `count` items, item i made by `item(i)` when written. Items may
    // call this while they are made.
    nlohmann::json array(std::size_t count, Item item);

    // `value` with every placeholder written as its array, indented by two. Bytes that are no valid UTF-8
    // are written as U+FFFD. The caller checks the stream.
    void write(std::ostream& out, const nlohmann::json& value);

  private:
    struct Deferred {
        std::size_t count = 0;
        Item item;
    };
    // `value` placed `indent` in: every line after its first moves in with it.
    void writeValue(std::ostream& out, const nlohmann::json& value, const std::string& indent);

    std::string marker_;  // how a placeholder begins in the text, its number after it
    std::vector<Deferred> arrays_;
};

}  // namespace simhost
